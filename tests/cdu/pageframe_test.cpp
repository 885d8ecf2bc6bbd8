// The page framework's drawing helpers through the draw trace: colour, column and
// alignment per call, and the separator drawn whole.
#include "cdu/pageframe.h"

#include "../d3d/d3dfixture.h"
#include "cdu/cdustate.h"

namespace {

// Window size in pixels. The page places texts at fractions of it, so expected positions are
// written as a fraction times W or H.
constexpr int W = 790, H = 1150;

using TracedText = drawtrace::Text;

class PageDrawing : public D3dTest {
  protected:
    void SetUp() override {
        D3dTest::SetUp();
        cdu::ResetCduState();
        ASSERT_TRUE(Open(W, H));
        ASSERT_TRUE(LoadFontSheets());
        cdu::SetPageWindow(&win_);
    }
    void TearDown() override {
        cdu::SetPageWindow(nullptr);
        D3dTest::TearDown();
    }
    // The texts and the glyphs' x positions of what the calls drew.
    template <typename Calls>
    std::vector<TracedText> Texts(Calls calls, std::vector<float>* glyphX = nullptr) {
        // Only what the calls draw between starting the trace and reading it back is returned. A
        // trace line that cannot be parsed fails the test.
        StartTrace();
        calls();
        const drawtrace::Trace trace = ReadDrawTrace();
        EXPECT_EQ(trace.badLines, 0);
        // Each sprite's x is collected only when asked, for tests that check where a text's glyphs
        // start or end.
        if (glyphX != nullptr)
            for (const drawtrace::Sprite& s : trace.open.sprites)
                glyphX->push_back(static_cast<float>(s.x));
        return trace.open.texts;
    }
};

TEST_F(PageDrawing, TheSeparatorIsDrawnWholeAboveLineSix) {
    const auto texts = Texts([] {
        cdu::DrawSeparator();
        cdu::DrawLine(cdu::Side::Left, cdu::kSeparator, cdu::RowSize::Small, 5);
    });
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, std::string(32, 'e'));
    EXPECT_FLOAT_EQ(texts[0].x, static_cast<float>(0.18 * W));
    // Row 6 lies at (0.943 - 0.0575 * 6) * 1150, about 687.7 pixels down.
    EXPECT_NEAR(texts[0].y, (0.943 - 0.0575 * 6) * H, 0.01);
    EXPECT_FLOAT_EQ(texts[0].size, 0.019f);
    EXPECT_EQ(texts[0].colour, -1);
    // A line beside a key is cut to 29 characters and kept for the key; the separator is not.
    EXPECT_EQ(texts[1].text, std::string(29, 'e'));
    EXPECT_EQ(cdu::LineTextOf(6), "");
}

TEST_F(PageDrawing, EachCallTakesItsOwnColour) {
    const auto texts = Texts([] {
        cdu::DrawLine(cdu::Side::Left, "<TO", cdu::RowSize::Large, 2, d3d::kFontGreen);
        cdu::DrawLine(cdu::Side::Left, "<TO-1", cdu::RowSize::Large, 3);
        // Setting the page colour between calls shows that it is read at each call: calls drawn
        // before it keep their colours, and later calls without one get -3.
        cdu::Cdu().TextColour = -d3d::kFontMagenta;  // the page colour, read at each call
        cdu::DrawTitle("N1 LIMITS");
        cdu::DrawPageCounter(1, 1, d3d::kFontCyan);
        cdu::DrawRowText(4, cdu::RowSize::Small, cdu::kLabelRightColumn, "96 PCNT");
        cdu::DrawSeparator(6, d3d::kFontWhite);
    });
    std::vector<std::pair<std::string, int>> got;
    for (const auto& t : texts) got.emplace_back(t.text, t.colour);
    // A call given a colour uses it. The one drawn without a colour, before the page colour is
    // set, gets -1.
    EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{{"<TO", 2},
                                                             {"<TO-1", -1},
                                                             {"N1 LIMITS", -3},
                                                             {"1/1", 6},
                                                             {"96 PCNT", -3},
                                                             {std::string(32, 'e'), 1}}));
    // DrawLine beside key 2 keeps its text for that key, whatever colour it was drawn in.
    EXPECT_EQ(cdu::LineTextOf(2), "<TO");
}

TEST_F(PageDrawing, EachCallTakesItsOwnColumnAndAlignment) {
    const cdu::Column left{0.5, cdu::Align::Left}, right{0.5, cdu::Align::Right};
    const float x = static_cast<float>(0.5 * W);
    // Left, right, then left again: the third pass shows that the second call's right alignment
    // does not carry over.
    for (const cdu::Column& column : {left, right, left}) {
        std::vector<float> glyphs;
        const auto texts =
            Texts([&] { cdu::DrawRowText(2, cdu::RowSize::Large, column, "ABC", d3d::kFontWhite); },
                  &glyphs);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_FLOAT_EQ(texts[0].x, x);
        // Row 2 in the large size lies at (0.92 - 0.0575 * 2) * 1150, about 925.8 pixels down.
        EXPECT_NEAR(texts[0].y, (0.92 - 0.0575 * 2) * H, 0.01);
        ASSERT_EQ(glyphs.size(), 6u);  // two sprites a glyph
        const auto [lo, hi] = std::minmax_element(glyphs.begin(), glyphs.end());
        // The text's x is the column's under both alignments; only the glyphs move. The first
        // glyph starts there when left-aligned, and the last ends there when right-aligned.
        if (column.align == cdu::Align::Left) {
            EXPECT_FLOAT_EQ(*lo, x) << "starts at the column";
        } else {
            EXPECT_FLOAT_EQ(*hi, x) << "ends at the column";
        }
    }
    EXPECT_EQ(cdu::LineTextOf(2), "") << "a text at a column of the page's own is not a line";
}

}  // namespace
