/*
 * Builds each frame of the chart window off screen. PaintChart, PaintNoChart and PaintSplash each
 * fill one compose surface, which is kept between paints and remade only when the client size
 * changes, and return it for the caller to show. PaintChart reads the selection and the loaded
 * picture and finds the aircraft's pixel on the map. It copies the part of the picture around that
 * pixel, then adds proximity symbols, data boxes, the airplane, traffic, plan points, notices, the
 * bezel and the link message, turns the result for the rot setting and adds the setup overlay
 * last. Symbols and fonts are loaded once into a process-wide Symbols; timing and once-only log
 * state lives in g_paint.
 */
#include "chart/paint.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "chart/geometry.h"
#include "chart/mapload.h"
#include "chart/maptable.h"
#include "chart/selection.h"
#include "platform/files.h"
#include "platform/process.h"
#include "runtime/config.h"
#include "runtime/fixedtext.h"
#include "runtime/identity.h"
#include "runtime/netnode.h"
#include "runtime/proximity.h"
#include "runtime/report.h"
#include "runtime/traffic.h"
#include "runtime/vartable.h"

namespace chart {

namespace {

// Shared variables the painter reads.
constexpr int kVarGmtSeconds = 13;
// Index into the shared variable table, read as a double through GetCRd.
constexpr int kVarAirplaneHeading = 5;
// Each show setting has two variables, and Flag treats either one being non-zero as on.
constexpr int kVarShowAirports = 230, kVarShowNavAids = 231, kVarShowWayPoints = 232;
constexpr int kVarShowAirports2 = 233, kVarShowNavAids2 = 234, kVarShowWayPoints2 = 235;

// Traffic labels placed per paint on scaled views; further aircraft get a symbol but no label.
constexpr int kMaxTrafficLabels = 20;
// Caps the "MapBitMap is NULL" log, so a long stretch without a picture does not flood the log.
constexpr int kMaxNullBitmapLogs = 10;

struct FontSize {
    int height, weight;
};
// Indexed by font number in Text and ChartFont: 4 is the 18-pixel, weight-400 font of messages and
// setup, and 6 the 13-pixel font of symbol labels.
constexpr std::array<FontSize, 7> kFonts{
    {{16, 600}, {16, 400}, {25, 200}, {15, 400}, {18, 400}, {12, 400}, {13, 400}}};

struct Symbols {
    std::array<plat::FontPtr, kFonts.size()> fonts;
    plat::SurfacePtr airplane, airport, waypoint, navaid, bezel;
    // The symbols shrunk to a fifth with black left out, and the bezel stretched over the
    // client area the same way: made once (the bezel again when the window's size
    // changes), so that a paint only lays them over the map.
    plat::SurfacePtr airportMark, waypointMark, navaidMark, bezelCover;
    // Set only after every symbol file has loaded, so after a failure LoadSymbols tries everything
    // again.
    bool loaded = false;
};
Symbols& Art() {
    static Symbols* symbols = new Symbols();  // lives for the process
    return *symbols;
}

struct PaintState {
    plat::SurfacePtr compose;
    int nullBitmapLogs = 0;
    bool bezelPainted = false;
    int lastX = 0, lastY = 0;  // the aircraft pixel of the last good lookup
    std::string shownPack;
    uint32_t packChangedAt = 0;
    bool packSeen = false;
    // -99 matches no scale, so the first paint counts as a scale change and shows the scale
    // notice.
    int shownDesired = -99, shownCurrent = -99;
    uint32_t scaleChangedAt = 0;
    // Set by the first failed map copy, so its alarm and log come once until ResetPaintState.
    bool copyFailed = false;
    // Paints counted in the current wall-clock second, and the count of the last second that had
    // paints.
    int paintsThisSecond = 0, paintsPerSecond = 0;
    int64_t second = 0;
};
PaintState g_paint;

struct Point {
    int x, y;
};

// The view of one paint: its size and the map pixel at its centre.
struct ViewBox {
    // cx, cy is the map pixel shown at the view's centre, and At shifts map pixels by it. Example:
    // w 400, cx 1000 puts map pixel x 1050 at picture x 250.
    int w = 0, h = 0, cx = 0, cy = 0;
    const MapRecord* map = nullptr;
    // The picture point of a map pixel.
    Point At(int px, int py) const { return {px - cx + w / 2, py - cy + h / 2}; }
};

// A clear picture of width x height with the `src` part of `from` stretched over it,
// black left out.
plat::SurfacePtr Keyed(plat::SurfaceHandle from, plat::CanvasRect src, int width, int height) {
    plat::Image clear;
    clear.width = width;
    clear.height = height;
    // Every byte is zero, so the start is fully transparent and pixels that the keyed copy skips
    // stay clear.
    clear.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    plat::SurfacePtr out(plat::SurfaceFromImage(clear, plat::SurfaceName(from)));
    // Black source pixels are not copied, which leaves those points transparent in the result.
    if (out) plat::TransparentCopy(out.get(), {0, 0, width, height}, from, src, kBlack);
    return out;
}

plat::SurfacePtr Mark(plat::SurfaceHandle symbol) {
    const int w = plat::SurfaceWidth(symbol), h = plat::SurfaceHeight(symbol);
    // A fifth of each side, never below one pixel: a 40 x 25 symbol gives 8 x 5.
    return Keyed(symbol, {0, 0, w, h}, std::max(w / 5, 1), std::max(h / 5, 1));
}

// Lays a picture made by Keyed over the target at (x, y), one pixel for one.
void Lay(plat::SurfaceHandle to, int x, int y, plat::SurfaceHandle keyed) {
    const int w = plat::SurfaceWidth(keyed), h = plat::SurfaceHeight(keyed);
    // Source and target rectangles have the same size, so nothing is stretched; the constant alpha
    // 255 lays the picture at full strength.
    plat::AlphaBlend(to, {x, y, w, h}, keyed, {0, 0, w, h}, 255, true);
}

plat::SurfaceHandle Compose(int width, int height) {
    plat::SurfaceHandle c = g_paint.compose.get();
    // The surface is reused while the size is unchanged and filled black on every call, so nothing
    // of the last frame remains.
    if (c == nullptr || plat::SurfaceWidth(c) != width || plat::SurfaceHeight(c) != height) {
        g_paint.compose.reset(plat::CreateSurface(width, height, "chart"));
        c = g_paint.compose.get();
    }
    if (c != nullptr) plat::FillRect(c, {0, 0, width, height}, kBlack);
    return c;
}

void Text(plat::SurfaceHandle s, int font, int x, int y, std::string_view text, uint32_t rgb) {
    plat::DrawText(s, ChartFont(font), x, y, text, rgb);
}

void Box(plat::SurfaceHandle s, plat::CanvasRect r, uint32_t inside) {
    plat::FillRect(s, r, inside);
    plat::FrameRect(s, r, kBlack, 2);
}

bool Flag(int a, int b) {
    return rt::GetCRi(a) != 0 || rt::GetCRi(b) != 0;
}

void PaintMessage(plat::SurfaceHandle s, int x, int y, Notice kind) {
    // The no-map box also shows the aircraft's position and a hint to make more maps.
    if (kind == Notice::NoMap) {
        Box(s, {x, y, 150, 75}, kNoticeGrey);
        Text(s, 4, x + 15, y + 10, "No Map Available", kBlack);
        Text(s, 4, x + 17, y + 30, "For Current Area", kBlack);
        const SelectionState& sel = Selection();
        // Position clamped to the valid latitude and longitude ranges before formatting.
        Text(s, 4, x + 17, y + 50,
             rt::Format("%7.2lf  %7.2lf", ClampReal(sel.latitude, -90, 90),
                        ClampReal(sel.longitude, -180, 180)),
             kBlack);
        Text(s, 4, x - 13, y + 95, "Make maps with mapgen", kBlack);
        Text(s, 4, x + 17, y + 115, "for additional maps", kBlack);
        return;
    }
    Box(s, {x, y, 120, 60}, kNoticeGrey);
    Text(s, 4, x + 10, y + 10, "No Connection", kBlack);
    // Any notice other than NoMap and NoSimulator reads "To Interface".
    Text(s, 4, x + 13, y + 30, kind == Notice::NoSimulator ? "To Simulator" : "To Interface",
         kBlack);
}

void PaintBezel(plat::SurfaceHandle s, int clientW, int clientH) {
    // With the bezel off, bezelPainted and the view margin are left as they are.
    if (!rt::Params().bezel) return;
    g_paint.bezelPainted = true;
    // The margin is set even when the bezel picture failed to load; PaintChart uses it to decide
    // when the aircraft is near the view's edge.
    chart::View().margin = BezelMargin(clientW);
    Symbols& art = Art();
    plat::SurfaceHandle bezel = art.bezel.get();
    if (bezel == nullptr) return;
    plat::SurfaceHandle cover = art.bezelCover.get();
    // The stretched cover is rebuilt only when the client size differs from the size it was made
    // for; LoadBezel drops it when the bezel picture changes.
    if (cover == nullptr || plat::SurfaceWidth(cover) != clientW ||
        plat::SurfaceHeight(cover) != clientH) {
        const int bw = plat::SurfaceWidth(bezel), bh = plat::SurfaceHeight(bezel);
        // The thin and the normal bezel picture each have their own border cut away before
        // stretching.
        const plat::CanvasRect src = rt::Params().thinBezel
                                         ? plat::CanvasRect{180, 24, bw - 360, bh - 49}
                                         : plat::CanvasRect{26, 6, bw - 52, bh - 18};
        // A bezel picture too small for the cut gives a non-positive size, and no bezel is drawn.
        if (src.width <= 0 || src.height <= 0) return;
        art.bezelCover = Keyed(bezel, src, clientW, clientH);
        cover = art.bezelCover.get();
        if (cover == nullptr) return;
    }
    Lay(s, 0, 0, cover);
}

void DrawSetupOverlay(plat::SurfaceHandle s, int clientW, int clientH, const SetupPanel& p) {
    // A fixed 400 x 360 panel centred on the client area.
    const int left = clientW / 2 - 200, top = clientH / 2 - 180;
    const int centre = clientW / 2;
    plat::FillRect(s, {left, top, 400, 360}, kSetupGreen);
    Text(s, 4, centre - 20, top + 20, "SETUP", kBlack);
    int y = top + 50;
    const std::pair<const char*, int> rows[] = {
        {"XLOC", p.x}, {"YLOC", p.y}, {"WIDTH", p.width}, {"HEIGHT", p.height}};
    for (const auto& [name, value] : rows) {
        Text(s, 4, left + 100, y, name, kBlack);
        Text(s, 4, left + 250, y, rt::Format("%d", value), kBlack);
        y += 20;
    }
    const std::pair<const char*, const char*> keys[] = {{"Move Left", "Left Arrow"},
                                                        {"Move Right", "Right Arrow"},
                                                        {"Move Down", "Down Arrow"},
                                                        {"Move Up", "Up Arrow"},
                                                        {"Smaller Window", "-"},
                                                        {"Larger Window", "+"},
                                                        {"Done", "F2"},
                                                        {"Save Parameters", "F3"}};
    for (const auto& [action, key] : keys) {
        // The save row is last in the list, so it is left out, and only it, while the setup values
        // are unchanged.
        if (std::string_view(key) == "F3" && !p.changed) break;
        Text(s, 4, left + 80, y, action, kBlack);
        Text(s, 4, left + 250, y, key, kBlack);
        y += 20;
    }
    Text(s, 4, centre - 125, y, "TO TERMINATE PROGRAM: EXIT SETUP", kBlack);
    Text(s, 4, centre - 80, y + 20, "THEN PRESS ESCAPE", kBlack);
}

// The symbols of one kind of proximity list.
struct KindDraw {
    plat::SurfaceHandle symbol;
    int ox, oy;
    bool labels;
};

template <typename Rec>
void DrawList(plat::SurfaceHandle s, const ViewBox& v, Rec* head, const KindDraw& k,
              LabelGrid& grid) {
    // A kind whose symbol failed to load draws neither symbols nor labels.
    if (k.symbol == nullptr) return;
    const int sw = plat::SurfaceWidth(k.symbol), sh = plat::SurfaceHeight(k.symbol);
    for (Rec* r = head; r != nullptr; r = r->next) {
        int px = 0, py = 0;
        // Records whose position has no pixel on this map are skipped.
        if (!PixelOnMap(*v.map, r->latitude, r->longitude, px, py)) continue;
        const Point p = v.At(px, py);
        // Symbols up to one symbol size outside the view are still drawn, so a symbol cut by the
        // edge shows its visible part.
        if (p.x < -sw || p.y < -sh || p.x > v.w + sw || p.y > v.h + sh) continue;
        Lay(s, kBorder + p.x + k.ox, kBorder + p.y + k.oy, k.symbol);
        if (!k.labels) continue;
        const std::string_view name = rt::TextOf(r->ident);
        // Short identifiers are shifted right a little: three characters by 1 pixel, two
        // characters by 4.
        const int shift = name.size() == 3 ? 1 : name.size() == 2 ? 4 : 0;
        const int lx = p.x - 6 + shift + k.ox, ly = p.y - 11 + k.oy;
        // The grid gives each cell to the first label only. Airports are drawn first, so they win
        // over navaids and waypoints, whose symbols are still drawn without the label.
        if (grid.Take(lx, ly)) Text(s, 6, kBorder + lx, kBorder + ly, name, kBlack);
    }
}

void DisplayData(plat::SurfaceHandle s, const ViewBox& v, int scale) {
    // Static so the grid's storage is reused; Clear sizes it to this view on every paint.
    static LabelGrid grid;
    grid.Clear(v.w, v.h);
    // Airports show only at scale indices 2 and 3, labelled only at 2.
    if (Flag(kVarShowAirports, kVarShowAirports2) && (scale == 2 || scale == 3)) {
        rt::ResourceLock lock(rt::AirportLock(), "DisplayAirports()");
        // A failed airport lock is logged and the list is drawn anyway; the navaid and waypoint
        // locks below end the process when they fail.
        if (!lock.Held()) rt::SimLog("DisplayAirports() - GetResource() - failed\n");
        DrawList(s, v, rt::AirportAnchor(), {Art().airportMark.get(), 0, 0, scale == 2}, grid);
    }
    if (Flag(kVarShowNavAids, kVarShowNavAids2)) {
        rt::ResourceLock lock(rt::NavAidLock(), "DisplayData()");
        if (!lock.Held()) {
            rt::SimLog("DisplayData() - GetResource() - failed\n");
            rt::FatalExit(10);
        }
        // Navaids show at every scale, labelled except at index 3.
        DrawList(s, v, rt::NavAidAnchor(), {Art().navaidMark.get(), -5, -2, scale != 3}, grid);
    }
    // Waypoints show only at indices 1 and 2 and are always labelled.
    if (Flag(kVarShowWayPoints, kVarShowWayPoints2) && (scale == 1 || scale == 2)) {
        rt::ResourceLock lock(rt::WayPointLock(), "DisplayData()");
        if (!lock.Held()) {
            rt::SimLog("DisplayData() - GetResource() - failed\n");
            rt::FatalExit(11);
        }
        DrawList(s, v, rt::WayPointAnchor(),
                 {Art().waypointMark.get(), -5, scale == 1 ? 0 : -2, true}, grid);
    }
}

void DataBoxes(plat::SurfaceHandle s, int w, int clientH, const SelectionState& sel) {
    const bool bezel = rt::Params().bezel;
    const int left = w / 2 - 145 + kBorder;
    int top = kBorder + 20;
    // With the bezel the top box moves down by a width-dependent step; a 600-pixel view moves it
    // 35 pixels.
    if (bezel) top += w < 400 ? 10 : w < 500 ? 25 : w >= 750 ? 45 : 35;
    Box(s, {left, top, 290, 30}, kBoxGrey);
    Text(s, 0, left + 10, top + 6, LatitudeText(sel.latitude), kBlack);
    Text(s, 0, left + 100, top + 6, LongitudeText(sel.longitude), kBlack);
    Text(s, 0, left + 205, top + 6, GmtText(rt::GetCRi(kVarGmtSeconds)), kBlack);
    // The attribution sits above the top box, in the smaller font 3.
    Text(s, 3, left + 205 - 160, top + 6 - 24, "\u00a9 OpenStreetMap contributors", kBlue);

    int bottom = clientH - 50;
    // The bottom box rises by a similar step; a 600-pixel view raises it 25 pixels.
    if (bezel) bottom -= w < 400 ? 10 : w < 500 ? 17 : w >= 750 ? 32 : 25;
    Box(s, {left, bottom, 290, 30}, kBoxGrey);
    int x = left + 10;
    Text(s, 0, x, bottom + 3, HeadingText(sel.heading), kBlack);
    // x advances with +=, so each field starts a fixed distance after the one before it.
    Text(s, 0, x += 70, bottom + 3, AltitudeText(sel.altitude), kBlack);
    Text(s, 0, x += 77, bottom + 3, AirspeedText(sel.airspeed), kBlack);
    // Scale indices are shown counted from 1: desired index 1 and current index 2 read "Map 2/3".
    Text(s, 0, x + 64, bottom + 3,
         rt::Format("Map %d/%d", sel.desiredScale + 1, sel.currentScale + 1), kBlack);
}

void Airplane(plat::SurfaceHandle s, int x, int y) {
    plat::SurfaceHandle plane = Art().airplane.get();
    if (plane == nullptr) return;
    // The heading is clamped to plus or minus 360 before the rotation.
    const double heading = ClampReal(rt::GetCRd(kVarAirplaneHeading), -360.0, 360.0);
    plat::SurfacePtr turned(plat::RotateSurface(plane, heading));
    if (!turned) return;
    // The whole turned picture, shrunk as the 200 x 200 symbol is to 60 x 60 and centred
    // where the upright symbol's centre lies, so that no turn cuts off a wing.
    const int tw = plat::SurfaceWidth(turned.get()), th = plat::SurfaceHeight(turned.get());
    // Example: a turned picture of 283 x 283 is drawn 84 x 84, since 283 * 60 / 200 is 84 in
    // integer arithmetic.
    const int w = tw * 60 / 200, h = th * 60 / 200;
    plat::AlphaBlend(s, {x + 2 - w / 2, y + 15 - h / 2, w, h}, turned.get(), {0, 0, tw, th}, 200,
                     true);
}

void ShowTraffic(plat::SurfaceHandle s, const ViewBox& v, int scale) {
    std::array<uint8_t, rt::kTrafficBlockSize> block{};
    // Scale index 0 shows the ground traffic block, any other index the airborne block.
    const int index = scale != 0 ? rt::kTrafficAirborne : rt::kTrafficGround;
    // The block is copied under the traffic lock and drawn after unlocking, so the lock is held
    // only for the copy; a failed lock skips traffic for this paint.
    if (!rt::LockTraffic("ShowTraffic()")) return;
    const auto buffer = rt::TrafficBuffer(index);
    std::copy(buffer.begin(), buffer.end(), block.begin());
    rt::UnlockTraffic("ShowTraffic()");

    std::vector<Point> labels;
    for (size_t i = 0; i < rt::kTrafficRecordsPerBlock; ++i) {
        const rt::TrafficRecord r = rt::TrafficRecordAt(block, i);
        if (r.identifier >= 0) continue;  // not an active aircraft
        int px = 0, py = 0;
        if (!PixelOnMap(*v.map, r.latitude, r.longitude, px, py)) continue;
        Point p = v.At(px, py);
        p.x += kBorder + 3;
        p.y += kBorder + 1;
        plat::DrawLine(s, p.x - 7, p.y, p.x + 7, p.y, kBlue, 3);
        plat::DrawLine(s, p.x, p.y - 7, p.x, p.y + 7, kBlue, 3);
        plat::FillRect(s, {p.x - 3, p.y - 3, 7, 7}, kBlue);
        const std::string_view call = rt::TextOf(r.callSign);
        // At scale index 0 only the call sign is drawn, above the symbol, with no overlap check
        // and no label limit.
        if (scale == 0) {
            Text(s, 0, p.x - 20, p.y - 23, call, kBlack);
            continue;
        }
        if (labels.size() >= static_cast<size_t>(kMaxTrafficLabels)) continue;
        // Places are tried in order, right of the symbol first. The first one more than 75 pixels
        // across or 45 down from every placed label wins; an aircraft with no free place gets no
        // label.
        constexpr Point kPlaces[] = {{7, -42}, {7, 0}, {-67, 0}, {-67, -42}};
        for (const Point& o : kPlaces) {
            const Point at{p.x + o.x, p.y + o.y};
            const bool free = std::all_of(labels.begin(), labels.end(), [&](const Point& q) {
                return std::abs(at.x - q.x) > 75 || std::abs(at.y - q.y) > 45;
            });
            if (!free) continue;
            labels.push_back(at);
            int indent = 0;
            // From 1000 ft on, the altitude is shown in hundreds, with a smaller indent for more
            // digits.
            const std::string altitude = TrafficAltitudeText(r.altitude, indent);
            Text(s, 0, at.x, at.y, call, kBlue);
            Text(s, 0, at.x + indent, at.y + 12, altitude, kBlue);
            Text(s, 0, at.x, at.y + 24,
                 rt::Format("%d\u00b0/%d", RoundClamped(r.heading, -999, 999),
                            RoundClamped(r.speed, -9999, 9999)),
                 kBlue);
            break;
        }
    }
}

void PlanPoints(plat::SurfaceHandle s, const ViewBox& v, const rt::TransferPlan& plan) {
    // The leg count comes from the shared plan and is clamped to the array size before indexing.
    const int count = std::clamp(plan.header.legCount, 0, rt::kPlanLegCount);
    for (int i = 0; i < count; ++i) {
        const rt::PlanLeg& leg = plan.legs[static_cast<size_t>(i)];
        int px = 0, py = 0;
        if (!PixelOnMap(*v.map, leg.latitude, leg.longitude, px, py)) continue;
        const Point p = v.At(px, py);
        const int x = kBorder + p.x - 1, y = kBorder + p.y - 5;
        // An O and a + drawn one pixel apart mark the point.
        Text(s, 3, x, y, "O", kMagenta);
        Text(s, 3, x + 1, y, "+", kMagenta);
        Text(s, 3, x - 15, y - 12, rt::TextOf(leg.name), kBlue);
    }
}

void Notices(plat::SurfaceHandle s, int w, int h, const SelectionState& sel, uint32_t now) {
    const std::string_view pack = rt::TextOf(Loaded().lastPack);
    // A new pack path restarts the notice timer, and packSeen makes the very first path count as
    // new.
    if (!g_paint.packSeen || pack != g_paint.shownPack) {
        g_paint.shownPack = std::string(pack);
        g_paint.packChangedAt = now;
        g_paint.packSeen = true;
    }
    // Unsigned subtraction keeps the age right when the tick counter wraps. Only paths longer than
    // 13 characters show: for the 20-character "abcdefghijklmnopqrst" the notice is "jklmno", 6
    // characters starting 11 from the end.
    if (now - g_paint.packChangedAt < kNoticeMs && pack.size() > 13)
        Text(s, 2, w / 8, h / 8, pack.substr(pack.size() - 11, 6), kBlack);

    // Any change of desired or current scale restarts the scale notice timer.
    if (sel.desiredScale != g_paint.shownDesired || sel.currentScale != g_paint.shownCurrent) {
        g_paint.shownDesired = sel.desiredScale;
        g_paint.shownCurrent = sel.currentScale;
        g_paint.scaleChangedAt = now;
    }
    if (now - g_paint.scaleChangedAt < kNoticeMs) {
        // The band lies at 30 percent of the view height; views 650 pixels or wider use the larger
        // font 2.
        const int band = static_cast<int>(0.3 * h);
        plat::FillRect(s, {0, band - 30, w + 2 * kBorder, 75}, kBandGrey);
        Text(s, w >= 650 ? 2 : 0, w / 4, band,
             rt::Format("REQUESTED SCALE: %d  CLOSEST SCALE: %d", sel.desiredScale + 1,
                        sel.currentScale + 1),
             kBlack);
    }
}

void LinkNotice(plat::SurfaceHandle s, int w, int h) {
    // Shown only while connected. A zero in the simulator link variable gives the "To Interface"
    // message; otherwise a zero in the interface link variable gives "To Simulator".
    if (!rt::Connected()) return;
    if (rt::GetCRi(var::SimulatorLink) == 0)
        PaintMessage(s, w / 2 - 60, h / 2 - 30, Notice::NoInterface);
    else if (rt::GetCRi(var::InterfaceLink) == 0)
        PaintMessage(s, w / 2 - 60, h / 2 - 30, Notice::NoSimulator);
}

// Turns the picture for the "rot" setting, in place.
void Turn(plat::SurfaceHandle& s) {
    const int rotation = static_cast<int>(rt::Params().rot);
    // A rot of 0 leaves the picture untouched.
    if (rotation == 0) return;
    plat::Image in, out;
    if (!plat::ReadSurface(s, in)) return;
    TurnPicture(in, rotation, out);
    // The turned image replaces the compose surface at the same size, so the next Compose reuses
    // it. The caller sees the new surface through s.
    g_paint.compose.reset(plat::SurfaceFromImage(out, "chart"));
    s = g_paint.compose.get();
}

void CountPaint() {
    const int64_t now = plat::WallSeconds();
    // When the second changes, the count just finished becomes paintsPerSecond; after a gap of
    // several seconds it still holds the count of the last second that had paints.
    if (now != g_paint.second) {
        g_paint.paintsPerSecond = g_paint.paintsThisSecond;
        g_paint.paintsThisSecond = 0;
        g_paint.second = now;
    }
    ++g_paint.paintsThisSecond;
}

// Copies the view's part of the map picture to the compose picture, cut to the picture:
// a picture smaller than the view leaves black around it.
void CopyMap(plat::SurfaceHandle s, plat::SurfaceHandle picture, const ViewBox& v) {
    // The source corner is the map pixel at the view's top left. Example: cx 100, w 400 gives sx
    // -100, so the copy starts 100 pixels into the view and is 100 pixels narrower.
    int sx = v.cx - v.w / 2, sy = v.cy - v.h / 2;
    int dx = kBorder, dy = kBorder, w = v.w, h = v.h;
    if (sx < 0) {
        dx -= sx;
        w += sx;
        sx = 0;
    }
    if (sy < 0) {
        dy -= sy;
        h += sy;
        sy = 0;
    }
    // Cut at the picture's right and bottom edges.
    w = std::min(w, plat::SurfaceWidth(picture) - sx);
    h = std::min(h, plat::SurfaceHeight(picture) - sy);
    // Nothing left to copy means the view lies off the picture.
    if (w <= 0 || h <= 0) {
        if (!g_paint.copyFailed) {
            g_paint.copyFailed = true;
            rt::RaiseAlarm(7, 2, "BitBlt fail");
            rt::SimLog("BitBlt fail\n");
        }
        return;
    }
    plat::CopyRect(s, dx, dy, w, h, picture, sx, sy);
}

int ClientSide(int side) {
    return std::max(side, kMinClientSide);
}

}  // namespace

plat::FontHandle ChartFont(int n) {
    Symbols& art = Art();
    // An out-of-range font number falls back to font 0.
    if (n < 0 || n >= static_cast<int>(kFonts.size())) n = 0;
    plat::FontPtr& font = art.fonts[static_cast<size_t>(n)];
    // Each font is created on first use and kept for the process.
    if (!font) {
        const FontSize& f = kFonts[static_cast<size_t>(n)];
        font.reset(plat::CreateFont("Arial", f.height, f.weight));
    }
    return font.get();
}

int LoadSymbols(const std::string& workDir) {
    Symbols& art = Art();
    // After a successful load, further calls do nothing and return 0.
    if (art.loaded) return 0;
    const struct {
        const char* file;
        plat::SurfacePtr* into;
        // A non-zero result tells which file failed; the airplane and airport files share a code.
        int exitCode;
    } files[] = {{"Airplane.png", &art.airplane, 111},
                 {"AirportDot.png", &art.airport, 111},
                 {"WaypointDot.png", &art.waypoint, 112},
                 {"NavAidDot.png", &art.navaid, 113}};
    for (const auto& f : files) {
        f.into->reset(plat::LoadSurface(plat::JoinPath(workDir, f.file)));
        // Stops at the first file that fails; the files before it stay loaded while loaded stays
        // false.
        if (!*f.into) return f.exitCode;
    }
    art.airportMark = Mark(art.airport.get());
    art.waypointMark = Mark(art.waypoint.get());
    art.navaidMark = Mark(art.navaid.get());
    // Creates every font now, so the first paint does not have to.
    for (int n = 0; n < static_cast<int>(kFonts.size()); ++n) ChartFont(n);
    art.loaded = true;
    return 0;
}

bool LoadBezel(const std::string& workDir, bool thin) {
    Art().bezel.reset(
        plat::LoadSurface(plat::JoinPath(workDir, thin ? "bcmtzt.rls" : "bcmtz.rls")));
    // Dropping the cover makes PaintBezel stretch the new bezel on its next call.
    Art().bezelCover.reset();
    return Art().bezel != nullptr;
}

void ResetPaintState() {
    g_paint = PaintState{};
}

plat::SurfaceHandle PaintChart(const PaintRequest& request) {
    SelectionState& sel = Selection();
    // With no current scale nothing is drawn, and oldScale is cleared so that the map replaced
    // last may be chosen again.
    if (sel.currentScale == -1) {
        sel.oldScale = -1;
        return nullptr;
    }
    const LoadedMap& loaded = Loaded();
    const MapRecord* map =
        sel.currentMap >= 0 ? GetMapPtr(sel.currentScale, sel.currentMap) : nullptr;
    // The picture must belong to exactly the selected map. Otherwise, also after a failed load,
    // the caller gets nullptr and must paint something else.
    if (map == nullptr || !loaded.picture || loaded.scaleIndex != sel.currentScale ||
        loaded.mapIndex != sel.currentMap) {
        if (g_paint.nullBitmapLogs < kMaxNullBitmapLogs) {
            ++g_paint.nullBitmapLogs;
            rt::SimLog("PaintChart() - MapBitMap is NULL\n");
        }
        return nullptr;
    }
    const int clientW = ClientSide(request.clientWidth);
    const int clientH = ClientSide(request.clientHeight);
    plat::SurfaceHandle s = Compose(clientW, clientH);
    if (s == nullptr) {
        rt::RaiseAlarm(8, 3, "Create BitMap fail");
        rt::SimLog("PaintChart() - MemBitmap fail (5)\n");
        rt::FatalExit(146);
    }
    ViewBox v;
    // The view is the client area less a kBorder frame on every side.
    v.w = clientW - 2 * kBorder;
    v.h = clientH - 2 * kBorder;
    v.map = map;
    int x = 0, y = 0;
    // When the aircraft is off this map, the view stays on the last good pixel instead of jumping.
    if (PixelOnMap(*map, sel.latitude, sel.longitude, x, y)) {
        g_paint.lastX = x;
        g_paint.lastY = y;
    } else if (rt::DebugOn(rt::DebugTopic::MapSelection)) {
        rt::RaiseAlarm(7, 2, "GetMapPoints(fail)");
    }
    v.cx = g_paint.lastX;
    v.cy = g_paint.lastY;
    int dx = 0, dy = 0;
    // dx and dy come back as the aircraft's offset from the view centre, which places the airplane
    // below.
    MapPointsToScreenPixels(map, sel.currentScale, sel.currentMap, v.w, v.h, v.cx, v.cy, dx, dy);
    const int margin = chart::View().margin;
    // With the bezel on, an aircraft closer to the view's edge than the bezel margin triggers
    // MapHitCheck.
    if (rt::Params().bezel && (std::abs(dx) > v.w / 2 - margin || std::abs(dy) > v.h / 2 - margin))
        MapHitCheck();

    // The map goes first and everything else over it. The bezel and link notice come after the
    // notices so they lie on top, and Turn comes before the setup overlay so the overlay stays
    // upright.
    CopyMap(s, loaded.picture.get(), v);
    DisplayData(s, v, sel.currentScale);
    DataBoxes(s, v.w, clientH, sel);
    // With noMap set the airplane symbol is left out.
    if (!sel.noMap) Airplane(s, kBorder + dx + v.w / 2, kBorder + dy + v.h / 2);
    ShowTraffic(s, v, sel.currentScale);
    if (sel.planValid) PlanPoints(s, v, sel.plan);
    Notices(s, v.w, v.h, sel, plat::TickCount());
    PaintBezel(s, clientW, clientH);
    LinkNotice(s, v.w, v.h);
    // May replace s with a new surface of the same size.
    Turn(s);
    if (request.setup != nullptr) DrawSetupOverlay(s, clientW, clientH, *request.setup);
    CountPaint();
    return s;
}

plat::SurfaceHandle PaintNoChart(const PaintRequest& request) {
    // As on the map: with no current map the map replaced last may be chosen again (else
    // an aircraft back on that map would stay on this screen for good).
    if (Selection().currentScale == -1) Selection().oldScale = -1;
    const int clientW = ClientSide(request.clientWidth);
    const int clientH = ClientSide(request.clientHeight);
    plat::SurfaceHandle s = Compose(clientW, clientH);
    if (s == nullptr) return nullptr;
    // Compose filled the surface black; here the whole area is painted grey.
    plat::FillRect(s, {0, 0, clientW, clientH}, kNoticeGrey);
    PaintBezel(s, clientW, clientH);
    // In setup the overlay replaces the no-map message.
    if (request.setup != nullptr) {
        DrawSetupOverlay(s, clientW, clientH, *request.setup);
        return s;
    }
    PaintMessage(s, clientW / 2 - 75, clientH / 2 - 37, Notice::NoMap);
    return s;
}

plat::SurfaceHandle PaintSplash(const PaintRequest& request) {
    const int clientW = ClientSide(request.clientWidth);
    const int clientH = ClientSide(request.clientHeight);
    plat::SurfaceHandle s = Compose(clientW, clientH);
    if (s == nullptr) return nullptr;
    const int centre = clientW / 2;
    const int top = clientH / 2 - 130;
    plat::FillRect(s, {centre - 200, top, 400, 260}, kSplashGrey);
    const struct {
        int line;
        std::string text;
        int offset;
    } lines[] = {
        {1, "Cockpit display suite: moving map", 130},
        {2, rt::Format("VER. %d.%d ", rt::ProtocolMajor, rt::ProgramVersion), 50},
        {3, "Made from open data, see README.md", 75},
        {4, "Licences of the data: see README.md", 130},
        {6, "Map Data \u00a9OpenStreetMap contributors", 130},
        {7, "Data are available under open database license.", 155},
        {8, "Cartography licensed under Creative", 120},
        {9, "Commons Attribution-ShareAlike 2.0", 120},
        {10, "naturalearthdata.com  ourairports.com", 120},
    };
    for (const auto& l : lines) {
        const int y = top + 25 + (l.line - 1) * 20 + (l.line >= 6 ? 8 : 0);
        Text(s, 4, centre - l.offset, y, l.text, kBlack);
    }
    return s;
}

std::string LatitudeText(double latitude) {
    return rt::Format("Lat: %6.2f", ClampReal(latitude, -90.0, 90.0));
}

std::string LongitudeText(double longitude) {
    const double lon = ClampReal(longitude, -180.0, 180.0);
    // Fewer decimals for wider values: -122.4 is shown with two decimals, 8.5 with three.
    if (lon < -100) return rt::Format("Long: %6.2f", lon);
    if (lon < -10) return rt::Format("Long: %5.2f", lon);
    return rt::Format("Long: %7.3f", lon);
}

std::string GmtText(int secondsOfDay) {
    const int seconds = std::max(secondsOfDay, 0);
    int hours = seconds / 3600;
    // Hours above 24 wrap, while exactly 24 is kept. Example: 90000 s gives 25 hours, which
    // becomes 1, so "GMT: 01:00".
    if (hours > 24) hours %= 24;
    return rt::Format("GMT: %02d:%02d", hours, seconds % 3600 / 60);
}

std::string HeadingText(double heading) {
    const int h = RoundClamped(heading, -999, 999);
    // Three-digit headings get a three-wide field, all others two.
    return rt::Format(h >= 100 ? "Hdg: %3d" : "Hdg: %2d", h);
}

std::string AltitudeText(double altitude) {
    // Rounded to tens: 12345.6 ft gives 12350.
    const int a = RoundClamped(altitude / 10.0, -99999, 99999) * 10;
    const char* form = a >= 100000  ? "Alt: %4d"
                       : a >= 10000 ? "Alt: %5d"
                       : a >= 1000  ? "Alt: %4d"
                       : a >= 100   ? "Alt: %3d"
                                    : "Alt: %2d";
    return rt::Format(form, a);
}

std::string AirspeedText(double airspeed) {
    const int v = RoundClamped(airspeed, -999, 9999);
    // The field width follows the number of digits.
    return rt::Format(v >= 100 ? "IAS: %3d" : v >= 10 ? "IAS: %2d" : "IAS: %1d", v);
}

std::string TrafficAltitudeText(double altitude, int& indent) {
    // Below 1000 ft the feet are shown whole; 12345 ft shows as "123" with indent 7.
    const int feet = RoundClamped(altitude, -99999, 999999);
    if (feet < 1000) {
        indent = 13;
        return rt::Format("%d", feet);
    }
    indent = feet < 10000 ? 10 : 7;
    return rt::Format("%d", feet / 100);
}

void LabelGrid::Clear(int width, int height) {
    viewWidth = width;
    viewHeight = height;
    for (auto& row : taken)
        for (bool& cell : row) cell = false;
}

bool LabelGrid::Take(int x, int y) {
    // Points outside the view, or a grid that was never sized, are refused, which also keeps the
    // cell indices below in range.
    if (viewWidth <= 0 || viewHeight <= 0 || x < 0 || y < 0 || x >= viewWidth || y >= viewHeight)
        return false;
    // Each axis is split into kLabelGridCells cells; x below viewWidth keeps col below
    // kLabelGridCells.
    const int col = x * kLabelGridCells / viewWidth;
    const int row = y * kLabelGridCells / viewHeight;
    bool& cell = taken[row][col];
    if (cell) return false;
    cell = true;
    return true;
}

void TurnPicture(const plat::Image& in, int rotation, plat::Image& out) {
    const int w = in.width, h = in.height;
    out.width = w;
    out.height = h;
    // The target starts transparent black, and pixels whose source lies outside the picture stay
    // that way.
    out.rgba.assign(in.rgba.size(), 0);
    // Each target pixel takes the source pixel that turns onto it.
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            int sx = 0, sy = 0;
            switch (rotation) {
                case 2:  // "cw": the picture turned a quarter clockwise about its centre
                    // For a non-square picture a quarter turn leaves bands uncovered. With w 800
                    // and h 600, target (0, 0) takes source y 699, which is outside the picture,
                    // so that pixel stays clear.
                    sx = (w - h) / 2 + r;
                    sy = (h + w) / 2 - 1 - c;
                    break;
                case 1:  // "ccw"
                    sx = (w + h) / 2 - 1 - r;
                    sy = (h - w) / 2 + c;
                    break;
                default:  // "invert": a half turn
                    sx = w - 1 - c;
                    sy = h - 1 - r;
                    break;
            }
            // Source points outside the picture are skipped.
            if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
            const size_t from = (static_cast<size_t>(sy) * w + sx) * 4;
            const size_t to = (static_cast<size_t>(r) * w + c) * 4;
            std::copy_n(in.rgba.begin() + static_cast<ptrdiff_t>(from), 4,
                        out.rgba.begin() + static_cast<ptrdiff_t>(to));
        }
    }
}

}  // namespace chart
