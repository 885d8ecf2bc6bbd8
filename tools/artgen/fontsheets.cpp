// Font sheets: 48 glyphs in 4 rows of 12 at the texture rectangles the text drawing
// cuts out (u = 0.073 + 0.075 c, v = 0.091 + 0.214 r, 0.045 x 0.078; "W" 0.06 wide;
// glyph 41 taken 0.01 lower).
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
};
// Cells of about 11 x 14, 16 x 20 and 29 x 26 pixels: the glyph sizes the cdu
// (790 x 1150) and the flipdeck (1000 x 800) draw at their default sizes.
constexpr SheetSize kSizes[3] = {{"Small", 256, 184}, {"Medium", 352, 256}, {"Large", 640, 336}};

struct Colour {
    const char* name;
    Rgb rgb;
};
constexpr Colour kColours[6] = {{"White", {1.0, 1.0, 1.0}},    {"Green", {0.2, 1.0, 0.3}},
                                {"Magenta", {1.0, 0.35, 1.0}}, {"Red", {1.0, 0.25, 0.2}},
                                {"Yellow", {1.0, 0.9, 0.1}},   {"Cyan", {0.2, 0.9, 1.0}}};

// Sheet names in font-table order: white, green, magenta, red, yellow, cyan.
constexpr const char* kGlyphText = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-=/+,<>";

// Draws glyph g into its cell (x0, y0, cw x ch pixels of the sheet); dc is the width of
// a drawn glyph box in sheet pixels (the "W" cell is wider and is drawn squeezed).
void DrawGlyph(cairo_t* cr, int glyph, double x0, double y0, double cw, double ch, double dc) {
    const double capH = 0.72 * ch;
    const double cx = x0 + cw / 2, cy = y0 + ch / 2;
    const double line = std::max(1.0, 0.11 * cw);
    if (glyph < 44) {
        char text[2] = {kGlyphText[glyph], '\0'};
        UseFace(cr, Face::CondensedBold, capH / 0.729);
        // On screen an "H" fills 85 % of its box (the boxes are about as wide as high);
        // a glyph that advances the pen by less than a box is kept within 90 % of its
        // advance, so that neighbours never cover it.
        cairo_text_extents_t h, e;
        cairo_text_extents(cr, "H", &h);
        cairo_text_extents(cr, text, &e);
        const double advance = std::min(d3d::LeadingFactor(glyph), d3d::TrailingFactor(glyph));
        const double widest = std::min(0.98, 0.9 * advance) * dc;
        double onScreen = 0.85 * dc / h.width;
        if (e.width * onScreen > widest) onScreen = widest / e.width;
        const double stretch = onScreen * cw / dc;
        // "." and "," sit left in their box, clear of the next character.
        const double shift = glyph == 36 ? -0.15 * dc : glyph == 41 ? -0.1 * dc : 0.0;
        const double baseline = cy + capH / 2;
        cairo_save(cr);
        cairo_translate(cr, cx + shift - (e.x_bearing + e.width / 2) * stretch, baseline);
        cairo_scale(cr, stretch, 1.0);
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
                DrawGlyph(cr, g, u * size.width, v * size.height, w * size.width,
                          0.078 * size.height, 0.045 * size.width);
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
