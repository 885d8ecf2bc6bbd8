// The cdu's bezels and lights. Keys lie in the key rectangles the cdu's mouse input
// tests (fractions of the window, measured from the top); the screen encloses the
// text rows (measured from the bottom there). The bezel is drawn centred at
// (0.502 W, 0.5 H), so a window fraction fx lies at (fx - 0.002) of the picture.
#include <array>
#include <cmath>
#include <string>

#include "artgen.h"
#include "canvas.h"
#include "platform/files.h"

namespace art {

namespace {

constexpr int kBezelW = 790, kBezelH = 1150;  // the cdu's default window

constexpr Rgb kBody{0.23, 0.24, 0.26}, kBodyDark{0.15, 0.16, 0.17}, kKey{0.33, 0.34, 0.36},
    kKeyEdge{0.12, 0.12, 0.13}, kLabel{0.95, 0.95, 0.92}, kScreen{0.02, 0.03, 0.03};

double X(double fx) {
    return (fx - 0.002) * kBezelW;
}
double Y(double fy) {
    return fy * kBezelH;
}

// A key at its top-left corner (window fractions) with a label of one or two lines.
void Key(cairo_t* cr, double fx, double fy, double fw, double fh, std::string_view label) {
    const double x = X(fx), y = Y(fy), w = fw * kBezelW, h = fh * kBezelH;
    RoundedRect(cr, x, y, w, h, 0.12 * std::min(w, h));
    cairo_pattern_t* grad = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgb(grad, 0, kKey.r + 0.08, kKey.g + 0.08, kKey.b + 0.08);
    cairo_pattern_add_color_stop_rgb(grad, 1, kKey.r - 0.06, kKey.g - 0.06, kKey.b - 0.06);
    cairo_set_source(cr, grad);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(grad);
    SetColour(cr, kKeyEdge);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // Labels on the baseline of the capitals, which are centred on the key (or on each
    // of its two lines): "." and "_" sit low.
    SetColour(cr, kLabel);
    const size_t split = label.find('\n');
    const double mid = x + w / 2;
    if (split == std::string_view::npos) {
        UseFace(cr, Face::CondensedBold, std::min(0.5 * h, 0.42 * w));
        DrawText(cr, label, mid, y + h / 2, Align::Centre, 0.86 * w, "H");
    } else {
        UseFace(cr, Face::CondensedBold, 0.36 * h);
        DrawText(cr, label.substr(0, split), mid, y + 0.32 * h, Align::Centre, 0.86 * w, "H");
        DrawText(cr, label.substr(split + 1), mid, y + 0.7 * h, Align::Centre, 0.86 * w, "H");
    }
}

// A dark recess where a light is drawn, centred on window fractions from the bottom.
void LightRecess(cairo_t* cr, double cx, double cyBottom, double fw, double fh) {
    const double w = fw * kBezelW + 6, h = fh * kBezelH + 6;
    RoundedRect(cr, X(cx) - w / 2, Y(1.0 - cyBottom) - h / 2, w, h, 3);
    SetColour(cr, {0.05, 0.05, 0.05});
    cairo_fill(cr);
}

void Bezel(cairo_t* cr, bool is777) {
    // Body with a lighter rim.
    RoundedRect(cr, 0, 0, kBezelW, kBezelH, 30);
    SetColour(cr, kBodyDark);
    cairo_fill(cr);
    RoundedRect(cr, 8, 8, kBezelW - 16, kBezelH - 16, 24);
    cairo_pattern_t* grad = cairo_pattern_create_linear(0, 0, 0, kBezelH);
    cairo_pattern_add_color_stop_rgb(grad, 0, kBody.r + 0.04, kBody.g + 0.04, kBody.b + 0.04);
    cairo_pattern_add_color_stop_rgb(grad, 1, kBody.r - 0.03, kBody.g - 0.03, kBody.b - 0.03);
    cairo_set_source(cr, grad);
    cairo_fill(cr);
    cairo_pattern_destroy(grad);

    // Screen: around the title row (0.92 H from the bottom) down to the scratchpad
    // (0.53375 H), between the line-select keys.
    const double sx = X(0.128), sy = Y(1.0 - 0.945), sw = X(0.872) - sx, sh = Y(1.0 - 0.505) - sy;
    RoundedRect(cr, sx - 6, sy - 6, sw + 12, sh + 12, 10);
    SetColour(cr, {0.08, 0.08, 0.09});
    cairo_fill(cr);
    cairo_rectangle(cr, sx, sy, sw, sh);
    SetColour(cr, kScreen);
    cairo_fill(cr);

    // Line-select keys, six a side.
    const double rows[6] = {0.125, 0.18125, 0.2375, 0.29625, 0.3525, 0.41};
    for (double ry : rows) {
        for (double kx : {0.04545, 0.88182}) {
            Key(cr, kx, ry, 0.069091, 0.03, "");
            SetColour(cr, kLabel);
            cairo_set_line_width(cr, 2);
            const double mx = X(kx) + 0.069091 * kBezelW / 2, my = Y(ry) + 0.015 * kBezelH;
            cairo_move_to(cr, mx - 8, my);
            cairo_line_to(cr, mx + 8, my);
            cairo_stroke(cr);
        }
    }

    // Function keys 1..15.
    static const std::array<const char*, 15> k737 = {
        "INIT\nREF", "RTE",  "CLB",       "CRZ", "DES",        "MENU",       "LEGS", "DEP\nARR",
        "HOLD",      "PROG", "N1\nLIMIT", "FIX", "PREV\nPAGE", "NEXT\nPAGE", "EXEC"};
    static const std::array<const char*, 15> k777 = {
        "INIT\nREF", "RTE",  "DEP\nARR", "ALTN",     "VNAV",       "FIX",        "LEGS", "DEP\nARR",
        "FMC\nCOMM", "PROG", "MENU",     "NAV\nRAD", "PREV\nPAGE", "NEXT\nPAGE", "EXEC"};
    const auto& labels = is777 ? k777 : k737;
    const double cols[5] = {0.14545, 0.26727, 0.38545, 0.50545, 0.62545};
    for (int k = 0; k < 10; ++k)
        Key(cr, cols[k % 5], k < 5 ? 0.5075 : 0.55875, 0.10455, 0.036875, labels[k]);
    const double extra[4][2] = {
        {0.14545, 0.60625}, {0.26727, 0.60625}, {0.14545, 0.655}, {0.26727, 0.655}};
    for (int k = 0; k < 4; ++k)
        Key(cr, extra[k][0], extra[k][1], 0.10455, 0.036875, labels[10 + k]);
    Key(cr, 0.77273, 0.55875, 0.10455, 0.036875, labels[14]);

    // Room for the lights: EXEC above its key, the status light left of the number block.
    LightRecess(cr, 0.827, 0.46, 0.1, 0.02);
    LightRecess(cr, 0.08, 0.245, 0.027, 0.117);

    // Letter block: 6 rows of 5.
    static const char* kLetters[30] = {"A", "B", "C", "D", "E", "F", "G",  "H",   "I", "J",
                                       "K", "L", "M", "N", "O", "P", "Q",  "R",   "S", "T",
                                       "U", "V", "W", "X", "Y", "Z", "SP", "DEL", "/", "CLR"};
    const double lrows[6] = {0.61625, 0.67625, 0.73625, 0.795, 0.855, 0.915};
    const double lcols[5] = {0.43818, 0.52727, 0.61818, 0.70909, 0.79455};
    for (int i = 0; i < 30; ++i) Key(cr, lcols[i % 5], lrows[i / 5], 0.06, 0.04, kLetters[i]);

    // Number block: 4 rows of 3; the twelfth key types "Z".
    static const char* kDigits[12] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "0", "Z"};
    const double nrows[4] = {0.72875, 0.78375, 0.84875, 0.90375};
    const double ncols[3] = {0.14909, 0.23636, 0.32727};
    for (int i = 0; i < 12; ++i) Key(cr, ncols[i % 3], nrows[i / 3], 0.059394, 0.04375, kDigits[i]);

    // Minimise button at the bottom right.
    Key(cr, 0.94182, 0.93625, 0.04727, 0.03375, "_");

    // Maker's plate.
    SetColour(cr, {0.7, 0.7, 0.68});
    UseFace(cr, Face::SansBold, 15);
    DrawText(cr, is777 ? "FMC  777" : "FMC  737", X(0.5), Y(0.975), Align::Centre);
}

bool Save(Picture& pic, const std::string& dir, const char* name, PackList& pack) {
    const std::string path = plat::JoinPath(dir, std::string(name) + ".png");
    if (!pic.SavePng(path)) return false;
    pack.push_back({path, name});
    return true;
}

// A light bar at a texture window (u, v, w, h) of the picture.
void LightBar(cairo_t* cr, const Picture& pic, double u, double v, double w, double h, Rgb colour,
              bool lit, std::string_view text, bool vertical) {
    const double x = u * pic.width(), y = v * pic.height(), bw = w * pic.width(),
                 bh = h * pic.height();
    cairo_rectangle(cr, x, y, bw, bh);
    SetColour(cr, lit ? colour : Rgb{0.12, 0.12, 0.12});
    cairo_fill(cr);
    SetColour(cr, lit ? Rgb{0.1, 0.08, 0.02} : Rgb{0.3, 0.3, 0.3});
    if (!vertical) {
        UseFace(cr, Face::SansBold, 0.7 * bh);
        DrawText(cr, text, x + bw / 2, y + bh / 2, Align::Centre, 0.9 * bw);
        return;
    }
    // Letters stacked from the top.
    const double step = bh / (text.size() + 1);
    UseFace(cr, Face::SansBold, std::min(0.8 * bw, 0.8 * step));
    for (size_t i = 0; i < text.size(); ++i)
        DrawText(cr, text.substr(i, 1), x + bw / 2, y + step * (i + 1), Align::Centre);
}

}  // namespace

bool MakeCduArt(const std::string& dir, PackList& pack) {
    {
        Picture pic(kBezelW, kBezelH);
        Bezel(pic.cr(), false);
        if (!Save(pic, dir, "CDU", pack)) return false;
    }
    {
        Picture pic(kBezelW, kBezelH);
        Bezel(pic.cr(), true);
        if (!Save(pic, dir, "CDU777", pack)) return false;
    }
    {
        // EXEC light: unlit at v 0.11, lit at v 0.21 (u 0.72, 0.19 x 0.06).
        Picture pic(512, 512);
        const Rgb amber{1.0, 0.85, 0.35};
        LightBar(pic.cr(), pic, 0.72, 0.11, 0.19, 0.06, amber, false, "", false);
        LightBar(pic.cr(), pic, 0.72, 0.21, 0.19, 0.06, amber, true, "", false);
        if (!Save(pic, dir, "CDUExtras", pack)) return false;
    }
    {
        Picture pic(256, 256);
        cairo_t* cr = pic.cr();
        RoundedRect(cr, 4, 4, 248, 248, 20);
        SetColour(cr, kBody);
        cairo_set_line_width(cr, 8);
        cairo_stroke(cr);
        if (!Save(pic, dir, "CDUBezel", pack)) return false;
    }
    {
        // Status lights at u 0.11 (no manager), 0.22 (no interface link) and 0.335 (no
        // simulator link); v 0.11, 0.076 x 0.63.
        Picture pic(512, 256);
        const Rgb amber{1.0, 0.7, 0.1};
        LightBar(pic.cr(), pic, 0.11, 0.11, 0.076, 0.63, amber, true, "COMM", true);
        LightBar(pic.cr(), pic, 0.22, 0.11, 0.076, 0.63, amber, true, "LINK", true);
        LightBar(pic.cr(), pic, 0.335, 0.11, 0.076, 0.63, amber, true, "SIM", true);
        if (!Save(pic, dir, "CDUMsgs", pack)) return false;
    }
    return true;
}

}  // namespace art
