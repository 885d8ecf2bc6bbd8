// The annunciator's button pictures and the chart's symbols and bezels.
#include <cmath>
#include <string>

#include "artgen.h"
#include "canvas.h"
#include "platform/files.h"

namespace art {

namespace {

// A glassy button filling the picture; the lamp pictures keep a rim of 5 pixels at the
// sides and 10 at top and bottom, which the panel cuts away.
void Button(cairo_t* cr, int w, int h, Rgb c, double rimX, double rimY) {
    // The dark outer plate fills the whole picture with corner radius 8, so whatever rim is left
    // around the inner button shows as near black.
    RoundedRect(cr, 0, 0, w, h, 8);
    SetColour(cr, {0.1, 0.1, 0.1});
    cairo_fill(cr);
    // The inner button is the picture less rimX at each side and rimY at top and bottom: a 200 x
    // 100 lamp with rims 5 and 10 gets a 190 x 80 button starting at (5, 10).
    const double x = rimX, y = rimY, bw = w - 2 * rimX, bh = h - 2 * rimY;
    RoundedRect(cr, x, y, bw, bh, 6);
    cairo_pattern_t* grad = cairo_pattern_create_linear(0, y, 0, y + bh);
    // The gradient runs top to bottom: a lightened stop (each channel times 1.25 plus 0.1, capped
    // at 1), the given colour at mid height, then 60 % of it at the bottom. For red 0.8 the top is
    // 1.0, cut down from 1.1, and the bottom is 0.48.
    cairo_pattern_add_color_stop_rgb(grad, 0, std::min(1.0, c.r * 1.25 + 0.1),
                                     std::min(1.0, c.g * 1.25 + 0.1),
                                     std::min(1.0, c.b * 1.25 + 0.1));
    cairo_pattern_add_color_stop_rgb(grad, 0.5, c.r, c.g, c.b);
    cairo_pattern_add_color_stop_rgb(grad, 1, c.r * 0.6, c.g * 0.6, c.b * 0.6);
    cairo_set_source(cr, grad);
    cairo_fill(cr);
    cairo_pattern_destroy(grad);
    // Highlight across the upper third.
    RoundedRect(cr, x + 4, y + 3, bw - 8, bh / 3, 5);
    SetColour(cr, {1, 1, 1}, 0.18);
    cairo_fill(cr);
}

// Each button gets its own picture, written as PNG under dir; a failed save returns false, which
// stops MakeButtons.
bool SaveButton(const std::string& dir, const char* name, int w, int h, Rgb c, double rimX,
                double rimY) {
    Picture pic(w, h);
    Button(pic.cr(), w, h, c, rimX, rimY);
    return pic.SavePng(plat::JoinPath(dir, name));
}

// A symbol on black (the chart draws them with black as the transparent colour).
void Airplane(cairo_t* cr) {
    // Pointing up, centred in 200 x 200.
    cairo_translate(cr, 100, 100);
    // Coordinates are relative to the picture's centre after the translate. The outline runs from
    // the nose at y -90 down the right side to a wing tip at x 85 and the tail, then back up the
    // mirrored left side, so the shape is symmetric about x 0.
    cairo_move_to(cr, 0, -90);
    cairo_curve_to(cr, 9, -80, 9, -60, 9, -30);
    cairo_line_to(cr, 85, 10);
    cairo_line_to(cr, 85, 25);
    cairo_line_to(cr, 9, 5);
    cairo_line_to(cr, 7, 55);
    cairo_line_to(cr, 30, 75);
    cairo_line_to(cr, 30, 85);
    cairo_line_to(cr, 0, 75);
    cairo_line_to(cr, -30, 85);
    cairo_line_to(cr, -30, 75);
    cairo_line_to(cr, -7, 55);
    cairo_line_to(cr, -9, 5);
    cairo_line_to(cr, -85, 25);
    cairo_line_to(cr, -85, 10);
    cairo_line_to(cr, -9, -30);
    cairo_curve_to(cr, -9, -60, -9, -80, 0, -90);
    cairo_close_path(cr);
    SetColour(cr, {1.0, 0.85, 0.1});
    // fill_preserve keeps the path, so the same outline is then stroked 4 wide in dark brown over
    // the yellow fill.
    cairo_fill_preserve(cr);
    SetColour(cr, {0.2, 0.1, 0.0});
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
}

bool Symbol(const std::string& dir, const char* name, int kind) {
    Picture pic(50, 50);
    cairo_t* cr = pic.cr();
    // The whole 50 x 50 square is painted black before the symbol is drawn.
    cairo_rectangle(cr, 0, 0, 50, 50);
    SetColour(cr, {0, 0, 0});
    cairo_fill(cr);
    // Width 6 serves the airport ring, its runway and the hexagon; the waypoint triangle is only
    // filled.
    cairo_set_line_width(cr, 6);
    switch (kind) {
        case 0:  // airport: a ring with a runway
            cairo_arc(cr, 25, 25, 18, 0, 2 * M_PI);
            SetColour(cr, {0.2, 0.3, 0.9});
            cairo_stroke(cr);
            cairo_move_to(cr, 25, 3);
            cairo_line_to(cr, 25, 47);
            cairo_stroke(cr);
            break;
        case 1:  // waypoint: a triangle
            cairo_move_to(cr, 25, 5);
            cairo_line_to(cr, 46, 43);
            cairo_line_to(cr, 4, 43);
            cairo_close_path(cr);
            SetColour(cr, {0.1, 0.6, 0.2});
            cairo_fill(cr);
            break;
        default:  // navaid: a hexagon with a centre dot
            // With no current point the first line_to acts as a move_to; the six corners lie 60
            // degrees apart on radius 20 about (25, 25), starting at (45, 25).
            for (int i = 0; i < 6; ++i) {
                const double a = M_PI / 3 * i;
                cairo_line_to(cr, 25 + 20 * std::cos(a), 25 + 20 * std::sin(a));
            }
            cairo_close_path(cr);
            SetColour(cr, {0.6, 0.2, 0.7});
            cairo_stroke(cr);
            // The centre dot is filled with the violet already set for the hexagon.
            cairo_arc(cr, 25, 25, 5, 0, 2 * M_PI);
            cairo_fill(cr);
            break;
    }
    return pic.SavePng(plat::JoinPath(dir, name));
}

// A frame around a black (transparent) middle: the chart stretches the part from
// (26, 6) or, thin, from (180, 24) over its window.
bool ChartBezel(const std::string& dir, const char* name, bool thin) {
    constexpr int w = 1000, h = 800;
    Picture pic(w, h);
    cairo_t* cr = pic.cr();
    cairo_rectangle(cr, 0, 0, w, h);
    SetColour(cr, {0, 0, 0});
    cairo_fill(cr);
    // The thick bezel is inset 26 by 6 with a 48-wide frame; the thin one is inset 180 by 24 with
    // a 28-wide frame.
    const double inX = thin ? 180 : 26, inY = thin ? 24 : 6;
    const double frame = thin ? 28 : 48;
    // Frame band inside the stretched part.
    cairo_rectangle(cr, inX, inY, w - 2 * inX, h - 2 * inY);
    cairo_rectangle(cr, inX + frame, inY + frame, w - 2 * (inX + frame), h - 2 * (inY + frame));
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_pattern_t* grad = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(grad, 0, 0.32, 0.33, 0.35);
    cairo_pattern_add_color_stop_rgb(grad, 1, 0.18, 0.19, 0.2);
    cairo_set_source(cr, grad);
    cairo_fill(cr);
    cairo_pattern_destroy(grad);
    // Screws in the corners.
    for (double sx : {inX + frame / 2, w - inX - frame / 2})
        for (double sy : {inY + frame / 2, h - inY - frame / 2}) {
            cairo_arc(cr, sx, sy, frame / 5, 0, 2 * M_PI);
            SetColour(cr, {0.55, 0.55, 0.55});
            cairo_fill(cr);
        }
    return pic.SaveBmp(plat::JoinPath(dir, name));
}

}  // namespace

bool MakeButtons(const std::string& dir) {
    const struct {
        const char* name;
        Rgb colour;
    } commands[4] = {{"GrayCmdButton.png", {0.5, 0.5, 0.5}},
                     {"RedCmdButton.png", {0.8, 0.1, 0.1}},
                     {"YellowCmdButton.png", {0.95, 0.8, 0.1}},
                     {"GreenCmdButton.png", {0.1, 0.7, 0.2}}},
      lamps[8] = {{"GrayButton.png", {0.45, 0.45, 0.45}},  {"GreenButton.png", {0.1, 0.75, 0.2}},
                  {"RedButton.png", {0.85, 0.1, 0.1}},     {"BlueButton.png", {0.1, 0.35, 0.95}},
                  {"OrangeButton.png", {1.0, 0.55, 0.0}},  {"SiennaButton.png", {0.63, 0.32, 0.18}},
                  {"VioletButton.png", {0.58, 0.0, 0.83}}, {"YellowButton.png", {1.0, 0.85, 0.0}}};
    // Command buttons are 240 x 80 with a 4-pixel rim all round, and lamps 200 x 100 with the 5
    // and 10 rims. The first failed save returns at once and leaves later pictures unwritten.
    for (const auto& c : commands)
        if (!SaveButton(dir, c.name, 240, 80, c.colour, 4, 4)) return false;
    for (const auto& l : lamps)
        if (!SaveButton(dir, l.name, 200, 100, l.colour, 5, 10)) return false;
    return true;
}

bool MakeChartArt(const std::string& dir) {
    {
        // The block ends the airplane picture's life before the symbols are made.
        Picture pic(200, 200);
        Airplane(pic.cr());
        if (!pic.SavePng(plat::JoinPath(dir, "Airplane.png"))) return false;
    }
    // The && chain stops at the first failure, so the files after it are not written.
    return Symbol(dir, "AirportDot.png", 0) && Symbol(dir, "WaypointDot.png", 1) &&
           Symbol(dir, "NavAidDot.png", 2) && ChartBezel(dir, "bcmtz.rls", false) &&
           ChartBezel(dir, "bcmtzt.rls", true);
}

}  // namespace art
