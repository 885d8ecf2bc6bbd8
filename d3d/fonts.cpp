/*
 * Maps characters to glyph cells on coloured font sheets and draws text one textured sprite per
 * glyph. InitFonts fills a 20-entry table with each sheet's texture index in a context.
 * DrawFontText picks an entry from the colour and glyph size, takes each glyph's rectangle from
 * GlyphWindow and steps the pen by the spacing factors. Until InitFonts runs, every entry is -1
 * and text draws nothing.
 */
#include "d3d/fonts.h"

#include <climits>
#include <cstdio>

#include "d3d/graphics.h"
#include "d3d/textures.h"
#include "platform/trace.h"
#include "runtime/fixedtext.h"

namespace d3d {

// Entries 1..18 run colour by colour (small, medium, large) in the order Entry computes: base 1
// white, 4 green, 7 magenta, 10 red, 13 yellow, 16 cyan.
const std::array<const char*, kFontEntries> kFontSheetNames = {nullptr,
                                                               "FontWhiteSmall",
                                                               "FontWhiteMedium",
                                                               "FontWhiteLarge",
                                                               "FontGreenSmall",
                                                               "FontGreenMedium",
                                                               "FontGreenLarge",
                                                               "FontMagentaSmall",
                                                               "FontMagentaMedium",
                                                               "FontMagentaLarge",
                                                               "FontRedSmall",
                                                               "FontRedMedium",
                                                               "FontRedLarge",
                                                               "FontYellowSmall",
                                                               "FontYellowMedium",
                                                               "FontYellowLarge",
                                                               "FontCyanSmall",
                                                               "FontCyanMedium",
                                                               "FontCyanLarge",
                                                               nullptr};

namespace {

std::array<int, kFontEntries> g_fontTable = [] {
    std::array<int, kFontEntries> t{};
    t.fill(-1);
    return t;
}();

struct Spacing {
    float leading, trailing;
};

// Spacing per glyph index, in cells. Leading is the step back before an earlier glyph when drawing
// right-aligned; trailing is the step forward after a glyph when drawing left-aligned. Glyphs not
// set here keep 1.0.
constexpr std::array<Spacing, kGlyphCount> kSpacing = [] {
    std::array<Spacing, kGlyphCount> s{};
    for (auto& e : s) e = {1.0f, 1.0f};
    auto set = [&s](char c, float lead, float trail) { s[c - 'A'] = {lead, trail}; };
    set('A', 1.0f, 1.1f);
    set('B', 0.9f, 0.9f);
    set('C', 1.05f, 1.05f);
    set('D', 1.0f, 1.05f);
    set('E', 0.9f, 1.0f);
    set('F', 0.9f, 0.9f);
    set('G', 1.1f, 1.1f);
    set('I', 0.5f, 0.5f);
    set('L', 0.9f, 0.9f);
    set('M', 1.2f, 1.1f);
    set('O', 1.1f, 1.15f);
    set('P', 0.9f, 1.0f);
    set('Q', 1.2f, 1.1f);
    set('R', 1.0f, 1.1f);
    set('S', 0.9f, 1.0f);
    set('T', 0.9f, 0.9f);
    set('V', 1.1f, 1.1f);
    set('W', 1.3f, 1.2f);
    set('X', 1.2f, 1.15f);
    s[26 + 0] = {0.8f, 0.8f};
    s[26 + 1] = {0.6f, 0.7f};
    s[26 + 2] = {0.8f, 0.8f};
    for (int d = 3; d <= 8; ++d) s[26 + d] = {0.7f, 0.8f};
    s[26 + 9] = {0.8f, 0.8f};
    s[36] = {0.3f, 0.3f};  // .
    s[37] = {0.5f, 0.5f};  // -
    s[38] = {0.5f, 0.5f};  // =
    s[39] = {0.5f, 0.5f};  // /
    s[40] = {0.7f, 0.5f};
    s[41] = {0.4f, 0.5f};
    return s;
}();

// Font table entry of a colour (1..6 after the sign is taken off) and sheet size (0..2).
int Entry(int colour, int sizeClass) {
    int base;
    switch (colour) {
        case kFontWhite:
            base = 1;
            break;
        case kFontGreen:
            base = 4;
            break;
        case kFontMagenta:
            base = 7;
            break;
        case kFontRed:
            base = 10;
            break;
        case kFontCyan:
            base = 16;
            break;
        // Yellow and every colour not listed share base 13. The size class 0..2 then picks small,
        // medium or large, so red at size class 1 gives entry 11, FontRedMedium.
        default:
            base = 13;
            break;  // yellow
    }
    return base + sizeClass;
}

}  // namespace

GlyphRect GlyphWindow(int glyph) {
    if (glyph < 0 || glyph >= kGlyphCount) glyph = 0;
    // Glyphs lie in rows of 12: glyph 13 ('N') is row 1, column 1, so u = 0.073 + 0.075 = 0.148
    // and v = 0.091 + 0.214 = 0.305.
    const int r = glyph / 12, c = glyph % 12;
    GlyphRect g{0.073f + 0.075f * c, 0.091f + 0.214f * r, 0.045f, 0.078f};
    // Glyph 22 ('W') gets a wider window, 0.06 instead of 0.045; glyph 41 (',') starts 0.01 lower
    // on the sheet.
    if (glyph == 22) g.width = 0.06f;
    if (glyph == 41) g.v += 0.01f;
    return g;
}

int GlyphOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= '0' && c <= '9') return 26 + (c - '0');
    switch (c) {
        case '.':
            return 36;
        case '-':
            return 37;
        case '=':
            return 38;
        case '/':
            return 39;
        case '+':
        case 'a':
            return 40;
        case ',':
        case 'b':
            return 41;
        case '<':
        case 'c':
            return 42;
        case '>':
        case 'd':
            return 43;
        case 'e':
            return 44;
        case 'f':
            return 45;
        case 'g':
            return 46;
        case ' ':
            return 47;
        default:
            return 0;
    }
}

float LeadingFactor(int glyph) {
    return glyph >= 0 && glyph < kGlyphCount ? kSpacing[glyph].leading : 1.0f;
}

float TrailingFactor(int glyph) {
    return glyph >= 0 && glyph < kGlyphCount ? kSpacing[glyph].trailing : 1.0f;
}

// Entries are cleared first so that no index from an earlier context survives; entries 0 and 19
// have no sheet and stay -1.
void InitFonts(int context) {
    g_fontTable.fill(-1);
    for (int e = 1; e <= 18; ++e) g_fontTable[e] = FindTexture(context, kFontSheetNames[e]);
}

int FontTexture(int entry) {
    return entry >= 0 && entry < kFontEntries ? g_fontTable[entry] : -1;
}

void DrawFontText(int colour, float x, float y, const DisplayWindow& window, std::string_view text,
                  double size, TextAlign align) {
    if (text.empty()) return;
    const float w = static_cast<float>(window.width), h = static_cast<float>(window.height);
    const double px = w * size;
    // The sheet follows the glyph width in pixels: a 400-pixel-wide window at size 0.035 gives px
    // 14, which is above 12 and not above 16, so the medium sheet is used.
    const int sizeClass = px > 16.0 ? 2 : px > 12.0 ? 1 : 0;
    bool bold = false;
    // A negative colour means bold: the sign is dropped and each glyph is drawn three times
    // instead of twice.
    if (colour < 0) {
        bold = true;
        // The lowest int has no positive counterpart; like every colour not listed, it is
        // yellow.
        colour = colour == INT_MIN ? kFontYellow : -colour;
    }
    const int index = FontTexture(Entry(colour, sizeClass));
    if (index < 0) return;
    const int ctx = window.context;
    if (plat::TraceOn())
        plat::TraceLine(rt::Format("text %d %.2f %.2f %.3f \"%.*s\"", bold ? -colour : colour, x, y,
                                   size, static_cast<int>(text.size()), text.data()));
    const float cell = static_cast<float>(px);
    const float glyphH = static_cast<float>(h * size * 0.9);
    const float b = Drawing().textBrightness;
    auto draw = [&](int glyph, float penX) {
        GlyphRect g = GlyphWindow(glyph);
        // Each pass sets up the same world transform and texture window and draws again at the
        // same place; only the pass count differs for bold.
        for (int n = 0; n < (bold ? 3 : 2); ++n) {
            ResetWorld();
            ScaleWorld(cell, glyphH);
            TranslateWorld(penX, y, 0.1f);
            SetTextureWindow(ctx, index, g.u, g.v, g.width, g.height);
            DrawTextureBright(ctx, index, b);
        }
    };
    float pen = x;
    if (align == TextAlign::Left) {
        for (char c : text) {
            int glyph = GlyphOf(c);
            draw(glyph, pen);
            // Left-aligned: the first glyph is placed at x, and each glyph moves the pen by its
            // own trailing factor. With a cell of 16, 'AB' puts A at x and B at x + 17.6.
            pen += cell * TrailingFactor(glyph);
        }
    } else {
        // Right-aligned: walks back from the last character, which is placed at x unmoved; each
        // earlier one first steps the pen back by its own leading factor, so 'AB' with a cell of
        // 16 puts B at x and A at x - 16.
        for (size_t i = text.size(); i-- > 0;) {
            int glyph = GlyphOf(text[i]);
            if (i + 1 != text.size()) pen -= cell * LeadingFactor(glyph);
            draw(glyph, pen);
        }
    }
}

}  // namespace d3d
