// Split-flap pictures and the board backgrounds. A flap picture shows its card in the
// middle 60 % of its width (the part the board draws). Frame 4 is the character at
// rest; frames 0 to 3 show its upper leaf falling: folding down to the hinge (0, 1),
// then, past the hinge, its blank back covering more and more of the lower half (2, 3).
#include <cmath>
#include <cstdio>
#include <string>

#include "artgen.h"
#include "canvas.h"
#include "platform/files.h"

namespace art {

namespace {

constexpr int kFlapW = 80, kFlapH = 96;
constexpr double kCardX = 0.2 * kFlapW + 1, kCardW = 0.6 * kFlapW - 2;
constexpr double kCardY = 2, kCardH = kFlapH - 4, kHinge = kFlapH / 2.0;
constexpr Rgb kCard{0.13, 0.13, 0.14}, kCardBack{0.2, 0.2, 0.21};

// Flap characters: 0..9 the digits, 10 blank, 11..36 "A".."Z", 37 ".".
std::string FlapChar(int c) {
    if (c < 10) return std::string(1, static_cast<char>('0' + c));
    if (c == 10) return "";
    if (c < 37) return std::string(1, static_cast<char>('A' + c - 11));
    return ".";
}

void CardHalf(cairo_t* cr, bool upper, Rgb fill) {
    const double y = upper ? kCardY : kHinge,
                 h = upper ? kHinge - kCardY : kCardY + kCardH - kHinge;
    cairo_rectangle(cr, kCardX, y, kCardW, h);
    SetColour(cr, fill);
    cairo_fill(cr);
}

// The character on the card, clipped to the band [top, bottom) and squeezed
// vertically by factor about the hinge (the folding leaf).
void CardText(cairo_t* cr, const std::string& text, Rgb ink, double top, double bottom,
              double fold) {
    if (text.empty()) return;
    cairo_save(cr);
    cairo_rectangle(cr, kCardX, top, kCardW, bottom - top);
    cairo_clip(cr);
    cairo_translate(cr, 0, kHinge);
    cairo_scale(cr, 1.0, fold);
    cairo_translate(cr, 0, -kHinge);
    SetColour(cr, ink);
    UseFace(cr, Face::CondensedBold, 0.78 * kCardH);
    // Every character on the baseline of the capitals, which are centred on the hinge.
    DrawText(cr, text, kCardX + kCardW / 2, kHinge, Align::Centre, 0.85 * kCardW, "H");
    cairo_restore(cr);
}

void Flap(cairo_t* cr, const std::string& text, Rgb ink, int frame) {
    // Lower half: the character's lower part, always there.
    CardHalf(cr, false, kCard);
    CardText(cr, text, ink, kHinge, kCardY + kCardH, 1.0);
    if (frame == 4) {
        CardHalf(cr, true, kCard);
        CardText(cr, text, ink, kCardY, kHinge, 1.0);
    } else {
        // Behind the falling leaf: the next card's blank top.
        CardHalf(cr, true, {0.09, 0.09, 0.1});
        static const double kFold[4] = {0.7, 0.3, 0.35, 0.75};
        const double f = kFold[frame];
        if (frame < 2) {  // the leaf with the character's upper part, folding down
            const double top = kHinge - f * (kHinge - kCardY);
            cairo_rectangle(cr, kCardX, top, kCardW, kHinge - top);
            SetColour(cr, kCard);
            cairo_fill(cr);
            CardText(cr, text, ink, top, kHinge, f);
        } else {  // past the hinge: the leaf's blank back over the lower half
            cairo_rectangle(cr, kCardX, kHinge, kCardW, f * (kCardY + kCardH - kHinge));
            SetColour(cr, kCardBack);
            cairo_fill(cr);
        }
    }
    // The split line and the card's edge.
    cairo_set_line_width(cr, 2);
    SetColour(cr, {0, 0, 0});
    cairo_move_to(cr, kCardX, kHinge);
    cairo_line_to(cr, kCardX + kCardW, kHinge);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, kCardX + 0.5, kCardY + 0.5, kCardW - 1, kCardH - 1);
    cairo_stroke(cr);
}

// Window fraction to picture fraction for a background drawn 1.01 W x 1.06 H large
// centred on the window.
double BgX(double f) {
    return ((f - 0.5) / 1.01 + 0.5) * 1024;
}
double BgY(double fTop) {
    return ((fTop - 0.5) / 1.06 + 0.5) * 800;
}

void Background(cairo_t* cr, const char* title) {
    cairo_rectangle(cr, 0, 0, 1024, 800);
    cairo_pattern_t* grad = cairo_pattern_create_linear(0, 0, 0, 800);
    cairo_pattern_add_color_stop_rgb(grad, 0, 0.05, 0.07, 0.12);
    cairo_pattern_add_color_stop_rgb(grad, 1, 0.02, 0.03, 0.06);
    cairo_set_source(cr, grad);
    cairo_fill(cr);
    cairo_pattern_destroy(grad);
    // Title bar and the column heads above the first row (0.24 H from the top).
    cairo_rectangle(cr, 0, BgY(0.03), 1024, BgY(0.13) - BgY(0.03));
    SetColour(cr, {0.1, 0.16, 0.3});
    cairo_fill(cr);
    SetColour(cr, {1.0, 0.85, 0.2});
    UseFace(cr, Face::SansBold, 46);
    DrawText(cr, title, BgX(0.5), BgY(0.08), Align::Centre);
    SetColour(cr, {0.85, 0.88, 0.95});
    UseFace(cr, Face::SansBold, 20);
    const double headY = BgY(0.185);
    DrawText(cr, "FLIGHT", BgX(0.067), headY, Align::Left);
    DrawText(cr, "STATUS", BgX(0.579), headY, Align::Left);
    DrawText(cr, "TIME", BgX(0.04), BgY(0.955), Align::Left);
    // Row guides behind the 11 rows.
    for (int r = 0; r < 11; ++r) {
        const double y = BgY(0.24 + 0.06 * r);
        cairo_rectangle(cr, BgX(0.06), y - 18, BgX(0.94) - BgX(0.06), 36);
        SetColour(cr, {0.0, 0.0, 0.0}, 0.35);
        cairo_fill(cr);
    }
}

}  // namespace

bool MakeFlaps(const std::string& dir, bool yellow, PackList& pack) {
    const Rgb ink = yellow ? Rgb{1.0, 0.85, 0.1} : Rgb{0.95, 0.95, 0.95};
    for (int c = 0; c < 38; ++c) {
        for (int f = 0; f < 5; ++f) {
            Picture pic(kFlapW, kFlapH);
            Flap(pic.cr(), FlapChar(c), ink, f);
            char name[32];
            std::snprintf(name, sizeof name, "Flaps%1d%02d.png", f + 1, c);
            const std::string path = plat::JoinPath(dir, name);
            if (!pic.SavePng(path)) return false;
            pack.push_back({path, name});
        }
    }
    return true;
}

bool MakeBoardBackgrounds(const std::string& dir, PackList& pack) {
    const struct {
        const char* name;
        const char* title;
    } boards[3] = {{"Ground", "GROUND TRAFFIC"}, {"Combo", "TRAFFIC"}, {"Airborne", "AIRBORNE"}};
    for (const auto& b : boards) {
        Picture pic(1024, 800);
        Background(pic.cr(), b.title);
        const std::string path = plat::JoinPath(dir, std::string(b.name) + ".png");
        if (!pic.SavePng(path)) return false;
        pack.push_back({path, b.name});
    }
    return true;
}

}  // namespace art
