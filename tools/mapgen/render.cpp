/*
 * Draws one pack's square picture with cairo and turns such a picture into a chart map pack.
 * DrawPack paints the background and then layers land and borders, the graticule, VOR roses,
 * runways, airport idents and a credit, in that order, so each layer covers the ones before it. A
 * Projector built from the plan maps positions to the pack's pixels and decides which features lie
 * close enough to draw. The finished surface is copied out as opaque RGBA bytes. MakePack then
 * records the plan's box and each tile's corner positions, and encodes the picture as JPEG.
 */
#include "tools/mapgen/render.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/artgen/canvas.h"

namespace mapgen {

namespace {

constexpr art::Rgb kWater{0.67, 0.78, 0.90};
constexpr art::Rgb kLand{0.93, 0.92, 0.87};
constexpr art::Rgb kGrid{0.55, 0.55, 0.60};
constexpr art::Rgb kBorder{0.55, 0.25, 0.55};
constexpr art::Rgb kRunway{0.30, 0.30, 0.35};
constexpr art::Rgb kRose{0.20, 0.35, 0.65};
constexpr art::Rgb kText{0.15, 0.15, 0.20};

// Feet in a nautical mile; runway widths in feet become pixels through the scale's nmPerPixel.
constexpr double kFeetPerNm = 6076.12;

// Projects positions of one pack into its pixels.
class Projector {
  public:
    // The box and side are copied, and the same side serves as width and height because packs are
    // square.
    explicit Projector(const PackPlan& plan) : box_(plan.box), side_(plan.side) {}
    // Pixel of a position; far-away points are held within reach of cairo's fixed-point
    // numbers (they lie outside the picture either way).
    void At(rt::Position p, double& x, double& y) const {
        // A position that cannot be projected is put at -1e6, off the picture to the upper left,
        // so a line drawn to it still leaves the picture.
        if (!rt::ProjectToPicture(box_, p, side_, side_, x, y)) x = y = -1e6;
        x = std::clamp(x, -4e6, 4e6);
        y = std::clamp(y, -4e6, 4e6);
    }
    // Inclusive overlap of two boxes, used to skip shapes whose bounds miss the pack before any
    // path is built for them.
    bool Touches(const rt::GeoBox& b) const {
        return b.north >= box_.south && b.south <= box_.north && b.east >= box_.west &&
               b.west <= box_.east;
    }
    // True when the position projects within marginPx of the picture: with side 1024 and a margin
    // of 30, x may run from -30 to 1054.
    bool Near(rt::Position p, double marginPx) const {
        double x = 0, y = 0;
        At(p, x, y);
        return x >= -marginPx && y >= -marginPx && x <= side_ + marginPx && y <= side_ + marginPx;
    }
    const rt::GeoBox& box() const { return box_; }

  private:
    rt::GeoBox box_;
    int side_;
};

// Adds the shape's points to the current path without drawing them, so callers can gather many
// shapes into one fill or stroke; the shape needs at least one point.
void PathOf(cairo_t* cr, const Projector& pr, const Shape& s, bool close) {
    double x = 0, y = 0;
    pr.At(s.points.front(), x, y);
    cairo_move_to(cr, x, y);
    for (size_t i = 1; i < s.points.size(); ++i) {
        pr.At(s.points[i], x, y);
        cairo_line_to(cr, x, y);
    }
    if (close) cairo_close_path(cr);
}

// All touching land rings go into a single path that is filled once with the even-odd rule, so a
// lake ring inside a land ring stays water-coloured.
void DrawAtlas(cairo_t* cr, const Projector& pr, const Atlas& atlas) {
    art::SetColour(cr, kLand);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    for (const Shape& s : atlas.land)
        if (pr.Touches(s.bounds)) PathOf(cr, pr, s, true);
    cairo_fill(cr);
    art::SetColour(cr, kBorder, 0.8);
    cairo_set_line_width(cr, 2.0);
    const double dash[] = {10.0, 4.0, 2.0, 4.0};
    // Dash of 10 on, 4 off, 2 on, 4 off; it is cleared after the stroke so that later strokes are
    // solid.
    cairo_set_dash(cr, dash, 4, 0);
    for (const Shape& s : atlas.borders)
        if (pr.Touches(s.bounds)) PathOf(cr, pr, s, false);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
}

// "39°30'N" / "104°W"
std::string DegreeText(double v, char pos, char neg) {
    const double a = std::fabs(v);
    // The 1e-9 lets a value a hair below a whole degree, left by repeated adding of the step,
    // count as that degree.
    int deg = static_cast<int>(a + 1e-9);
    int min = static_cast<int>(std::lround((a - deg) * 60.0));
    // Minutes that round up to 60 carry into the degree: 104.9999 becomes "105°W" rather than
    // "104°60'W".
    if (min == 60) {
        ++deg;
        min = 0;
    }
    char buf[32];
    if (min == 0)
        std::snprintf(buf, sizeof buf, "%d\u00b0%c", deg, v < 0 ? neg : pos);
    else
        std::snprintf(buf, sizeof buf, "%d\u00b0%02d'%c", deg, min, v < 0 ? neg : pos);
    return buf;
}

// Grid lines lie at each multiple of stepDeg inside the box, the first one at ceil(south / step) *
// step: south 39.27 with a step of 0.5 starts at 39.5.
void DrawGraticule(cairo_t* cr, const Projector& pr, int side, double stepDeg) {
    const rt::GeoBox& b = pr.box();
    art::SetColour(cr, kGrid, 0.6);
    cairo_set_line_width(cr, 1.0);
    art::UseFace(cr, art::Face::Sans, 13);
    std::vector<std::pair<double, bool>> lines;  // value, is a latitude
    for (double lat = std::ceil(b.south / stepDeg) * stepDeg; lat <= b.north; lat += stepDeg)
        lines.push_back({lat, true});
    for (double lon = std::ceil(b.west / stepDeg) * stepDeg; lon <= b.east; lon += stepDeg)
        lines.push_back({lon, false});
    for (const auto& [v, isLat] : lines) {
        double x = 0, y = 0;
        // A latitude line takes its y from the west edge and a longitude line takes its x from the
        // north edge; each is then drawn straight across the whole picture.
        pr.At(isLat ? rt::Position{v, b.west} : rt::Position{b.north, v}, x, y);
        art::SetColour(cr, kGrid, 0.6);
        if (isLat) {
            // Rounding and adding 0.5 puts the one-pixel line on pixel centres, so it covers a
            // single row or column.
            cairo_move_to(cr, 0, std::round(y) + 0.5);
            cairo_line_to(cr, side, std::round(y) + 0.5);
        } else {
            cairo_move_to(cr, std::round(x) + 0.5, 0);
            cairo_line_to(cr, std::round(x) + 0.5, side);
        }
        cairo_stroke(cr);
        // A label every 512 pixels along the line, so that every view has some.
        art::SetColour(cr, kGrid);
        const std::string text = isLat ? DegreeText(v, 'N', 'S') : DegreeText(v, 'E', 'W');
        // Labels sit at 128, 640, 1152 and so on; a 1024-pixel pack gets two on each line.
        for (int at = 128; at < side; at += 512) {
            if (isLat)
                art::DrawText(cr, text, at, y - 9, art::Align::Left);
            else
                art::DrawText(cr, text, x + 4, at, art::Align::Left);
        }
    }
}

// Ticks go every 10 degrees clockwise from north, using sin for x and -cos for y; every third tick
// is twice as long (12% of the radius against 6%).
void DrawRose(cairo_t* cr, double x, double y, double radius) {
    art::SetColour(cr, kRose, 0.55);
    cairo_set_line_width(cr, 1.2);
    // Dropping the current point keeps the arc from being joined to whatever path came before it.
    cairo_new_path(cr);
    cairo_arc(cr, x, y, radius, 0, 2 * M_PI);
    cairo_stroke(cr);
    for (int deg = 0; deg < 360; deg += 10) {
        const double a = deg * M_PI / 180.0;
        const double inner = radius - (deg % 30 == 0 ? radius * 0.12 : radius * 0.06);
        cairo_move_to(cr, x + std::sin(a) * inner, y - std::cos(a) * inner);
        cairo_line_to(cr, x + std::sin(a) * radius, y - std::cos(a) * radius);
    }
    cairo_stroke(cr);
    // The north arrow.
    cairo_move_to(cr, x, y - radius - 8);
    cairo_line_to(cr, x - 4, y - radius);
    cairo_line_to(cr, x + 4, y - radius);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void DrawRunways(cairo_t* cr, const Projector& pr, const ScaleInfo& scale,
                 const std::vector<RunwayLine>& lines, bool names) {
    for (const RunwayLine& r : lines) {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        pr.At(r.ends[0], x0, y0);
        pr.At(r.ends[1], x1, y1);
        // With 150 ft at scale 0 the width is 150 / 6076.12 / 0.005, about 4.9 px; at scale 1 it
        // works out near 1.2 px and is raised to the floor of 2.
        const double width =
            std::max(scale.number == 0 ? 3.0 : 2.0, r.widthFt / kFeetPerNm / scale.nmPerPixel);
        art::SetColour(cr, kRunway);
        cairo_set_line_width(cr, width);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
        cairo_stroke(cr);
        const double len = std::hypot(x1 - x0, y1 - y0);
        // A white dashed centre line appears only on wide, long strokes: a 200 ft runway at scale
        // 0 is about 6.6 px wide and qualifies.
        if (width >= 6.0 && len > 40.0) {  // the centre line
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_set_line_width(cr, std::max(1.0, width / 12.0));
            const double dash[] = {12.0, 8.0};
            cairo_set_dash(cr, dash, 2, 0);
            cairo_move_to(cr, x0, y0);
            cairo_line_to(cr, x1, y1);
            cairo_stroke(cr);
            cairo_set_dash(cr, nullptr, 0, 0);
        }
        // Short runways are skipped here because len divides the direction below.
        if (!names || len < 1.0) continue;
        art::SetColour(cr, kText);
        art::UseFace(cr, art::Face::SansBold, 14);
        // A unit vector along the runway places each end's name 16 px outward beyond that end.
        const double ux = (x1 - x0) / len, uy = (y1 - y0) / len;
        // Each end's name just beyond its threshold.
        art::DrawText(cr, r.names[0], x0 - ux * 16, y0 - uy * 16, art::Align::Centre);
        art::DrawText(cr, r.names[1], x1 + ux * 16, y1 + uy * 16, art::Align::Centre);
    }
}

}  // namespace

plat::Image DrawPack(const PackPlan& plan, const DrawData& data) {
    const ScaleInfo& scale = *plan.scale;
    const int side = plan.side;
    art::Picture pic(side, side);
    cairo_t* cr = pic.cr();
    const Projector pr(plan);

    // Water is the background only when there is an atlas to paint land over it; without one the
    // whole picture is land.
    art::SetColour(cr, data.atlas ? kWater : kLand);
    cairo_paint(cr);
    if (data.atlas) DrawAtlas(cr, pr, *data.atlas);
    if (scale.number != 0)
        DrawGraticule(cr, pr, side, scale.number >= 10 ? 1.0 : scale.number >= 5 ? 0.5 : 0.1);

    if (scale.number >= 5) {  // compass roses of the VORs, 8 NM across the ground
        for (const NavaidMark& n : data.navaids) {
            // Only station types 1, 4 and 5 get a rose.
            if (n.stationType != 1 && n.stationType != 4 && n.stationType != 5) continue;
            // The radius is 8 NM in pixels: 80 at scale 5 and 40 at scale 10.
            const double radius = 8.0 / scale.nmPerPixel;
            // The margin of radius + 10 keeps roses whose circle or arrow reaches into the
            // picture.
            if (!pr.Near(n.pos, radius + 10)) continue;
            double x = 0, y = 0;
            pr.At(n.pos, x, y);
            DrawRose(cr, x, y, radius);
        }
    }
    if (data.runways) {
        for (const AirportMark& a : data.airports) {
            const auto it = data.runways->find(a.ident);
            // Airports up to a whole side beyond the picture are still drawn, so runways that
            // cross in from outside appear; end names are shown only at scale 0.
            if (it == data.runways->end() || !pr.Near(a.pos, side)) continue;
            DrawRunways(cr, pr, scale, it->second, scale.number == 0);
        }
    }
    if (scale.number <= 1) {  // the chart itself names airports only at the wider scales
        art::SetColour(cr, kText);
        // Idents are drawn at scales 0 and 1, larger and lower at scale 0 (60 px below the point
        // against 18).
        art::UseFace(cr, art::Face::SansBold, scale.number == 0 ? 22 : 15);
        for (const AirportMark& a : data.airports) {
            if (!pr.Near(a.pos, 20)) continue;
            double x = 0, y = 0;
            pr.At(a.pos, x, y);
            art::DrawText(cr, a.ident, x + 10, y + (scale.number == 0 ? 60 : 18), art::Align::Left);
        }
    }
    // Where the picture comes from, in its south-east corner.
    std::string sources;
    if (data.atlas) sources = "Natural Earth";
    // With both sources the credit reads "Map data: Natural Earth, OurAirports".
    if (data.runways) sources += sources.empty() ? "OurAirports" : ", OurAirports";
    if (!sources.empty()) {
        art::SetColour(cr, kText, 0.7);
        art::UseFace(cr, art::Face::Sans, 11);
        art::DrawText(cr, "Map data: " + sources, side - 8, side - 10, art::Align::Right);
    }
    // Cairo's drawing has to be flushed before its pixel memory is read directly.
    cairo_surface_flush(pic.surface());

    // Cairo's pixels are premultiplied 0xAARRGGBB words; the picture is opaque.
    plat::Image out;
    out.width = side;
    out.height = side;
    out.rgba.resize(static_cast<size_t>(side) * side * 4);
    const unsigned char* data32 = cairo_image_surface_get_data(pic.surface());
    const int stride = cairo_image_surface_get_stride(pic.surface());
    // Rows are reached through the stride, which may be larger than side * 4. Because the picture
    // is opaque, the premultiplied colour bytes equal the plain ones.
    for (int y = 0; y < side; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(data32 + static_cast<size_t>(y) * stride);
        uint8_t* o = out.rgba.data() + static_cast<size_t>(y) * side * 4;
        for (int x = 0; x < side; ++x, o += 4) {
            const uint32_t p = row[x];
            o[0] = static_cast<uint8_t>(p >> 16);
            o[1] = static_cast<uint8_t>(p >> 8);
            o[2] = static_cast<uint8_t>(p);
            o[3] = 255;
        }
    }
    return out;
}

bool MakePack(const PackPlan& plan, const plat::Image& picture, int quality, chart::MapPack& out) {
    // out is reset first, so when the size check fails it holds a default pack.
    out = chart::MapPack{};
    if (picture.width % chart::kTileSide != 0 || picture.height % chart::kTileSide != 0 ||
        picture.width <= 0 || picture.height <= 0)
        return false;
    chart::SetMapName(out.header, plan.stem);
    out.header.north = plan.box.north;
    out.header.south = plan.box.south;
    out.header.west = plan.box.west;
    out.header.east = plan.box.east;
    const int cols = picture.width / chart::kTileSide, rows = picture.height / chart::kTileSide;
    const double w = picture.width, h = picture.height;
    // Tiles go column by column, each with its top-left and bottom-right corners turned back into
    // positions.
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r) {  // column by column
            const rt::Position nw =
                rt::PictureToPosition(plan.box, c * chart::kTileSide, r * chart::kTileSide, w, h);
            const rt::Position se = rt::PictureToPosition(plan.box, (c + 1) * chart::kTileSide,
                                                          (r + 1) * chart::kTileSide, w, h);
            out.tiles.push_back({nw.latitude, se.latitude, nw.longitude, se.longitude});
        }
    // The result is whatever the JPEG encoder reports.
    return plat::EncodeJpeg(picture, quality, out.picture);
}

}  // namespace mapgen
