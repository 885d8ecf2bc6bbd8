// The generated font sheets read at the window sizes and text sizes the cdu and the
// flipdeck draw with: whichever two glyphs stand side by side, left- or right-aligned,
// at least one dark pixel column parts them.
#include <array>
#include <string>

#include "d3d/fonts.h"
#include "d3dfixture.h"

namespace {

// A character drawn as each glyph, in glyph order.
constexpr std::string_view kGlyphChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-=/+,<>efg ";
static_assert(kGlyphChars.size() == d3d::kGlyphCount);

// A column counts as ink when one of its pixels is brighter than this (white text).
constexpr int kLit = 96;

// Lit columns of a glyph drawn alone, relative to its pen: [left, right).
struct Ink {
    int left = 0, right = 0;
    bool any = false;
};

class FontArt : public D3dTest {
  protected:
    // The ink of every glyph in white at the window size and text size.
    std::array<Ink, d3d::kGlyphCount> InkOfEveryGlyph(int width, int height, double size) {
        std::array<Ink, d3d::kGlyphCount> ink{};
        d3d::ResetGraphicsForTest();
        win_ = d3d::DisplayWindow{};
        EXPECT_TRUE(Open(width, height));
        EXPECT_TRUE(Load(testenv::ReadFile(std::string(COCKPIT_RUN_DIR) + "/cdu/CDUData.dat")));
        d3d::InitFonts(win_.context);
        const int pen = width / 2;
        for (int g = 0; g < d3d::kGlyphCount; ++g) {
            d3d::ClearFrame(win_.context);
            d3d::BeginSprites(win_.context);
            d3d::DrawFontText(d3d::kFontWhite, static_cast<float>(pen),
                              static_cast<float>(height / 2), win_, kGlyphChars.substr(g, 1), size,
                              d3d::TextAlign::Right);
            d3d::EndSprites(win_.context);
            plat::Image frame;
            EXPECT_TRUE(plat::ReadFrame(win_.handle, frame));
            for (int x = 0; x < frame.width; ++x) {
                bool lit = false;
                for (int y = 0; y < frame.height && !lit; ++y) {
                    const uint8_t* p = &frame.rgba[(static_cast<size_t>(y) * frame.width + x) * 4];
                    lit = p[0] > kLit || p[1] > kLit || p[2] > kLit;
                }
                if (!lit) continue;
                if (!ink[g].any) ink[g].left = x - pen;
                ink[g].right = x + 1 - pen;
                ink[g].any = true;
            }
        }
        return ink;
    }

    // Pairs of glyphs without a dark column between them, as "AB left" or "AB right".
    std::vector<std::string> TouchingPairs(int width, int height, double size) {
        const auto ink = InkOfEveryGlyph(width, height, size);
        const double cell = width * size;
        std::vector<std::string> touching;
        for (int a = 0; a < d3d::kGlyphCount; ++a) {
            for (int b = 0; b < d3d::kGlyphCount; ++b) {
                if (!ink[a].any || !ink[b].any) continue;
                for (bool left : {true, false}) {
                    const double advance =
                        cell * (left ? d3d::TrailingFactor(a) : d3d::LeadingFactor(a));
                    const double gap = advance + ink[b].left - ink[a].right;
                    if (gap < 1.0)
                        touching.push_back(std::string{kGlyphChars[a], kGlyphChars[b]} +
                                           (left ? " left" : " right"));
                }
            }
        }
        return touching;
    }
};

std::string Joined(const std::vector<std::string>& items) {
    std::string out;
    for (size_t i = 0; i < items.size() && i < 40; ++i) out += "[" + items[i] + "] ";
    return out;
}

TEST_F(FontArt, NeighboursNeverTouchOnTheCdu) {
    // The cdu's default window: data rows (large sheet) and label rows (medium sheet),
    // and a smaller cdu whose data rows use the small sheet.
    for (double size : {0.021, 0.019}) {
        auto touching = TouchingPairs(790, 1150, size);
        EXPECT_TRUE(touching.empty())
            << size << ": " << touching.size() << " pairs " << Joined(touching);
    }
    auto touching = TouchingPairs(550, 800, 0.021);
    EXPECT_TRUE(touching.empty()) << touching.size() << " pairs " << Joined(touching);
}

TEST_F(FontArt, NeighboursNeverTouchOnTheFlipdeck) {
    // Its main and second window at their default sizes: the setup screen, the splash
    // and the move hint.
    for (double size : {0.025, 0.035, 0.04}) {
        auto touching = TouchingPairs(1000, 800, size);
        EXPECT_TRUE(touching.empty())
            << size << ": " << touching.size() << " pairs " << Joined(touching);
    }
    auto touching = TouchingPairs(800, 600, 0.025);
    EXPECT_TRUE(touching.empty()) << touching.size() << " pairs " << Joined(touching);
}

}  // namespace
