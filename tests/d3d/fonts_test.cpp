// Bitmap text through the draw trace: sheet choice, advances, alignment, bold, the
// character table and missing sheets.
#include "d3d/fonts.h"

#include <climits>
#include <cstdio>

#include "d3dfixture.h"

namespace {

struct Glyph {
    std::string sheet;
    float x, y, w, h, u, v, tw, th;
};

class Fonts : public D3dTest {
  protected:
    // A window 400 x 200 with every sheet but those left out.
    void OpenWith(const std::vector<std::string>& leaveOut = {}) {
        ASSERT_TRUE(Open(400, 200));
        std::vector<std::string> names;
        for (int e = 1; e <= 18; ++e)
            if (std::find(leaveOut.begin(), leaveOut.end(), d3d::kFontSheetNames[e]) ==
                leaveOut.end())
                names.push_back(d3d::kFontSheetNames[e]);
        ASSERT_TRUE(Load(PackOf(names)));
        d3d::InitFonts(win_.context);
    }
    // The glyph sprites of one text call, in drawing order.
    std::vector<Glyph> Draw(int colour, float x, std::string_view text, double size,
                            bool left = false, std::vector<std::string>* texts = nullptr) {
        StartTrace();
        d3d::DrawFontText(colour, x, 100.0f, win_, text, size,
                          left ? d3d::TextAlign::Left : d3d::TextAlign::Right);
        std::vector<Glyph> glyphs;
        for (const auto& line : TraceLines()) {
            Glyph g;
            char name[64];
            if (std::sscanf(line.c_str(), "sprite \"%63[^\"]\" %f %f %f %f %f %f %f %f", name, &g.x,
                            &g.y, &g.w, &g.h, &g.u, &g.v, &g.tw, &g.th) == 9) {
                g.sheet = name;
                glyphs.push_back(g);
            } else if (texts != nullptr) {
                texts->push_back(line);
            }
        }
        return glyphs;
    }
};

TEST_F(Fonts, AdvancesOfIAndWLeftAligned) {
    OpenWith();
    // Size 0.05 of 400 pixels: a 20-pixel cell, drawn twice per glyph.
    auto g = Draw(1, 100, "IWI", 0.05, true);
    ASSERT_EQ(g.size(), 6u);
    EXPECT_FLOAT_EQ(g[0].x, 100);
    EXPECT_FLOAT_EQ(g[1].x, 100);
    EXPECT_FLOAT_EQ(g[2].x, 110);  // "I" trails half a cell
    EXPECT_FLOAT_EQ(g[4].x, 134);  // "W" trails 1.2 cells
    EXPECT_FLOAT_EQ(g[0].w, 20);
    EXPECT_FLOAT_EQ(g[0].h, 200 * 0.05f * 0.9f);
    EXPECT_FLOAT_EQ(g[0].y, 100);
    // "W" has its wider window on the sheet; "I" the normal one at row 0, column 8.
    EXPECT_FLOAT_EQ(g[2].tw, 0.06f);
    EXPECT_NEAR(g[0].u, 0.073 + 0.075 * 8, 1e-3);
    EXPECT_NEAR(g[0].v, 0.091, 1e-3);
    EXPECT_FLOAT_EQ(g[0].tw, 0.045f);
    EXPECT_NEAR(g[0].th, 0.078, 1e-3);
}

TEST_F(Fonts, RightAlignedTextEndsCentredOnX) {
    OpenWith();
    for (std::string_view text : {"W", "AB", "IWI0.", "LONGER TEXT"}) {
        auto g = Draw(1, 200, text, 0.05);
        ASSERT_EQ(g.size(), 2 * text.size()) << text;
        EXPECT_FLOAT_EQ(g[0].x, 200) << text;  // the last character, drawn first
    }
    // Before the last: each moves left by its own leading factor.
    auto g = Draw(1, 200, "WIW", 0.05);
    ASSERT_EQ(g.size(), 6u);
    EXPECT_FLOAT_EQ(g[2].x, 190);  // "I" leads half a cell
    EXPECT_FLOAT_EQ(g[4].x, 164);  // "W" leads 1.3 cells
}

TEST_F(Fonts, BoldDrawsEveryGlyphThreeTimes) {
    OpenWith();
    EXPECT_EQ(Draw(2, 100, "AB", 0.05).size(), 4u);
    auto bold = Draw(-2, 100, "AB", 0.05);
    ASSERT_EQ(bold.size(), 6u);
    for (const auto& g : bold) EXPECT_EQ(g.sheet, "FontGreenLarge");
    EXPECT_TRUE(Draw(-2, 100, "", 0.05).empty());
    // The most negative colour has no positive counterpart: bold yellow, like every
    // colour not listed.
    auto lowest = Draw(INT_MIN, 100, "AB", 0.05);
    ASSERT_EQ(lowest.size(), 6u);
    for (const auto& g : lowest) EXPECT_EQ(g.sheet, "FontYellowLarge");
}

TEST_F(Fonts, SheetByColourAndSize) {
    OpenWith();
    struct Case {
        int colour;
        double size;  // x 400 pixels: 12 or less small, to 16 medium, above large
        const char* sheet;
    } cases[] = {{1, 0.03, "FontWhiteSmall"},    {1, 0.0301, "FontWhiteMedium"},
                 {2, 0.04, "FontGreenMedium"},   {3, 0.0401, "FontMagentaLarge"},
                 {4, 0.01, "FontRedSmall"},      {5, 0.035, "FontYellowMedium"},
                 {0, 0.035, "FontYellowMedium"}, {9, 0.05, "FontYellowLarge"},
                 {6, 0.05, "FontCyanLarge"},     {-6, 0.02, "FontCyanSmall"}};
    for (const auto& c : cases) {
        auto g = Draw(c.colour, 100, "A", c.size);
        ASSERT_FALSE(g.empty()) << c.sheet;
        EXPECT_EQ(g[0].sheet, c.sheet) << c.colour << " " << c.size;
    }
}

TEST_F(Fonts, MissingSheetDrawsNothing) {
    OpenWith({"FontRedLarge"});
    std::vector<std::string> texts;
    EXPECT_TRUE(Draw(4, 100, "RED", 0.05, false, &texts).empty());
    EXPECT_TRUE(texts.empty());
    EXPECT_EQ(Draw(4, 100, "RED", 0.02).size(), 6u);
    EXPECT_EQ(d3d::FontTexture(0), -1);
    EXPECT_EQ(d3d::FontTexture(19), -1);
}

TEST_F(Fonts, CharacterTable) {
    OpenWith();
    // Lower case: "a".."d" stand for "+ , < >", "e" "f" "g" the special glyphs, every
    // other lower-case letter (and any unknown character) draws as "A".
    auto rect = [](int glyph) { return d3d::GlyphWindow(glyph); };
    struct Case {
        char c;
        int glyph;
    } cases[] = {{'A', 0},  {'Z', 25}, {'0', 26}, {'9', 35}, {'.', 36}, {'-', 37},
                 {'=', 38}, {'/', 39}, {'+', 40}, {'a', 40}, {',', 41}, {'b', 41},
                 {'<', 42}, {'c', 42}, {'>', 43}, {'d', 43}, {'e', 44}, {'f', 45},
                 {'g', 46}, {' ', 47}, {'h', 0},  {'z', 0},  {'*', 0},  {'\n', 0}};
    for (const auto& c : cases) {
        auto g = Draw(1, 100, std::string(1, c.c), 0.05);
        ASSERT_EQ(g.size(), 2u);
        EXPECT_NEAR(g[0].u, rect(c.glyph).u, 1e-3) << c.c;
        EXPECT_NEAR(g[0].v, rect(c.glyph).v, 1e-3) << c.c;
    }
    // Glyph 41 is taken 0.01 lower on the sheet.
    EXPECT_NEAR(rect(41).v, 0.091 + 0.214 * 3 + 0.01, 1e-6);
    EXPECT_NEAR(rect(40).v, 0.091 + 0.214 * 3, 1e-6);
    // "eeee": four entry boxes; a latitude shows its degree sign.
    auto boxes = Draw(1, 100, "eeee", 0.05, true);
    ASSERT_EQ(boxes.size(), 8u);
    for (const auto& g : boxes) EXPECT_NEAR(g.u, rect(44).u, 1e-3);
    auto lat = Draw(1, 100, "N47f27.50", 0.05, true);
    ASSERT_EQ(lat.size(), 18u);
    EXPECT_NEAR(lat[6].u, rect(45).u, 1e-3);
}

TEST_F(Fonts, TextIsTracedWithColourPlaceAndSize) {
    OpenWith();
    std::vector<std::string> texts;
    Draw(-3, 12.5f, "ACT RTE", 0.021, true, &texts);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "text -3 12.50 100.00 0.021 \"ACT RTE\"");
}

}  // namespace
