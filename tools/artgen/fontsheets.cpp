// Font sheets: 48 glyphs in 4 rows of 12 at the texture rectangles the text drawing
// cuts out (u = 0.073 + 0.075 c, v = 0.091 + 0.214 r, 0.045 x 0.078; "W" 0.06 wide;
// glyph 41 taken 0.01 lower).
#include <algorithm>
#include <cmath>

#include "artgen.h"
#include "canvas.h"
#include "d3d/fonts.h"
#include "platform/files.h"

namespace art {

namespace {

struct SheetSize {
    const char* name;
    int width, height;
    // The part of its advance a glyph keeps free (in box widths, half on either side of
    // its ink), so that neighbours stay apart whatever their spacing factors are: about
    // three screen pixels at the smallest size the sheet is drawn at. Letters and digits,
    // and the signs "-", "=", "+" (advance 0.5), which can spare less.
    double gap, signGap;
};
// Cells of about 11 x 14, 16 x 20 and 29 x 26 pixels: the glyph sizes the cdu
// (790 x 1150) and the flipdeck (1000 x 800) draw at their default sizes.
constexpr SheetSize kSizes[3] = {{"Small", 256, 184, 0.26, 0.22},
                                 {"Medium", 352, 256, 0.24, 0.16},
                                 {"Large", 640, 336, 0.2, 0.14}};

struct Colour {
    const char* name;
    Rgb rgb;
};
constexpr Colour kColours[6] = {{"White", {1.0, 1.0, 1.0}},    {"Green", {0.2, 1.0, 0.3}},
                                {"Magenta", {1.0, 0.35, 1.0}}, {"Red", {1.0, 0.25, 0.2}},
                                {"Yellow", {1.0, 0.9, 0.1}},   {"Cyan", {0.2, 0.9, 1.0}}};

// Sheet names in font-table order: white, green, magenta, red, yellow, cyan.
constexpr const char* kGlyphText = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-=/+,<>";

// How the glyphs fill their boxes on screen, in box widths (a box is as wide as the text
// size; the next glyph's box follows after the glyph's spacing factor, which is as small
// as 0.3 for "." and 0.5 for "I"): a wide capital ("H") is drawn this wide, and no glyph
// comes closer than kEdge to the edges of its box (the sheet is filtered when drawn).
constexpr double kCapitalWidth = 0.72;
constexpr double kEdge = 0.04;

// The signs "-", "=" and "+" are drawn as bars across their whole room, with a stroke
// thinner than the capitals', so that they stay clear where their room is small.
bool IsSign(int glyph) {
    return glyph == 37 || glyph == 38 || glyph == 40;
}

// "-", "=" or "+" with its ink from left, width wide (sheet pixels), about the height
// middle; stroke is the height of a horizontal bar, stem the width of a vertical one.
void DrawSign(cairo_t* cr, int glyph, double left, double width, double middle, double stroke,
              double stem) {
    if (glyph == 38) {
        const double apart = 1.5 * stroke;  // between the two bars
        cairo_rectangle(cr, left, middle - apart / 2 - stroke, width, stroke);
        cairo_rectangle(cr, left, middle + apart / 2, width, stroke);
    } else {
        cairo_rectangle(cr, left, middle - stroke / 2, width, stroke);
    }
    if (glyph == 40)
        cairo_rectangle(cr, left + (width - stem) / 2, middle - width / 2, stem, width);
    cairo_fill(cr);
}

// Draws glyph g into its cell (x0, y0, cw x ch pixels of the sheet); the cell is the box
// a glyph is drawn in on screen ("W" has a wider cell, drawn squeezed to a box).
//
// The glyphs before and after a glyph are drawn one spacing factor away, so that each
// glyph owns the slot from half a box left of its pen to its advance minus half a box:
// from -0.5 to f - 0.5 box widths, with f the smaller of its two factors. A glyph's ink
// sits in the middle of its slot, narrowed where it would fill more than f less the gap:
// narrow glyphs ("I", "1", ".") sit left of their box's middle, wide ones fill their
// box.
void DrawGlyph(cairo_t* cr, const SheetSize& sheet, int glyph, double x0, double y0, double cw,
               double ch) {
    const double capH = 0.72 * ch;
    const double cx = x0 + cw / 2, cy = y0 + ch / 2;
    const double line = std::max(1.0, 0.11 * cw);
    if (glyph < 44) {
        char text[2] = {kGlyphText[glyph], '\0'};
        UseFace(cr, Face::CondensedBold, capH / 0.729);
        cairo_text_extents_t h, e;
        cairo_text_extents(cr, "H", &h);
        cairo_text_extents(cr, text, &e);
        const double f = std::min(d3d::LeadingFactor(glyph), d3d::TrailingFactor(glyph));
        // Widths in boxes: the room the slot leaves, the glyph's width drawn like the
        // capitals, and the width it gets.
        const double gap = std::min(IsSign(glyph) ? sheet.signGap : sheet.gap, 0.6 * f);
        const double room = std::min(f - gap, 1.0 - 2 * kEdge);
        const double natural = e.width * kCapitalWidth / h.width;
        const double ink = IsSign(glyph) ? room : std::min(natural, room);
        const double centre =
            std::clamp((f - 1.0) / 2, -0.5 + kEdge + ink / 2, 0.5 - kEdge - ink / 2);
        const double left = cx + (centre - ink / 2) * cw;
        const double baseline = cy + capH / 2;
        if (IsSign(glyph)) {
            cairo_text_extents_t stem;
            cairo_text_extents(cr, "I", &stem);
            DrawSign(cr, glyph, left, ink * cw, baseline + e.y_bearing + e.height / 2,
                     0.65 * stem.width, 0.65 * stem.width * kCapitalWidth * cw / h.width);
            return;
        }
        const double across = ink * cw / e.width;  // sheet pixels per font pixel
        cairo_save(cr);
        cairo_translate(cr, left - e.x_bearing * across, baseline);
        cairo_scale(cr, across, 1.0);
        cairo_move_to(cr, 0, 0);
        cairo_show_text(cr, text);
        cairo_restore(cr);
        return;
    }
    cairo_set_line_width(cr, line);
    switch (glyph) {
        case 44:  // entry box
            cairo_rectangle(cr, cx - 0.3 * cw, cy - capH / 2, 0.6 * cw, capH);
            cairo_stroke(cr);
            break;
        case 45: {  // degree sign
            const double r = 0.17 * cw;
            cairo_arc(cr, cx, cy - capH / 2 + r + line / 2, r, 0, 2 * M_PI);
            cairo_stroke(cr);
            break;
        }
        case 46: {  // a filled diamond
            const double r = 0.3 * capH;
            cairo_move_to(cr, cx, cy - r);
            cairo_line_to(cr, cx + r, cy);
            cairo_line_to(cr, cx, cy + r);
            cairo_line_to(cr, cx - r, cy);
            cairo_close_path(cr);
            cairo_fill(cr);
            break;
        }
        default:
            break;  // 47: space
    }
}

}  // namespace

bool MakeFontSheets(const std::string& dir, PackList& fonts) {
    for (const Colour& colour : kColours) {
        for (const SheetSize& size : kSizes) {
            Picture pic(size.width, size.height);
            cairo_t* cr = pic.cr();
            SetColour(cr, colour.rgb);
            for (int g = 0; g < 48; ++g) {
                const int r = g / 12, c = g % 12;
                const double u = 0.073 + 0.075 * c, v = 0.091 + 0.214 * r + (g == 41 ? 0.01 : 0.0);
                const double w = g == 22 ? 0.06 : 0.045;
                DrawGlyph(cr, size, g, u * size.width, v * size.height, w * size.width,
                          0.078 * size.height);
            }
            const std::string name = std::string("Font") + colour.name + size.name;
            const std::string path = plat::JoinPath(dir, name + ".png");
            if (!pic.SavePng(path)) return false;
            fonts.push_back({path, name});
        }
    }
    return true;
}

}  // namespace art
