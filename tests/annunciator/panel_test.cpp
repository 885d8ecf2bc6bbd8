// The panel's geometry, the setup keys, and golden pictures of a panel and of the
// command window painted on the canvas with the generated buttons.
#include "annunciator/panel.h"

#include <gtest/gtest.h>

#include <climits>

#include "annunfixture.h"
#include "golden.h"
#include "platform/images.h"
#include "platform/window.h"
#include "runtime/fixedtext.h"

namespace {

// Cells are filled down each column first, at 200 pixels across and 100 down by default. For
// example, index 3 with 2 rows is column 1, row 1, which is (200, 100).
TEST(AnnunPanel, GridIsFilledColumnByColumn) {
    annun::PanelSettings s;
    s.rows = 2;
    s.cols = 3;
    const int want[6][2] = {{0, 0}, {0, 100}, {200, 0}, {200, 100}, {400, 0}, {400, 100}};
    for (int i = 0; i < 6; ++i) {
        const annun::Cell c = annun::GridCell(s, i);
        EXPECT_EQ(c.x, want[i][0]) << i;
        EXPECT_EQ(c.y, want[i][1]) << i;
    }
}

// The expected values fit left = x + shift + 100 - (characters × character width), where the width
// is 4.8 at font size 20. So 10 characters give 100 - 48 = 52, and with x 400 and shift -7 they
// give 445. At size 16 the width is 3.84, and 11 characters give 100 - 42.
TEST(AnnunPanel, LegendsAreCentredByTheirLength) {
    annun::PanelSettings s;
    s.fontSize = 20;
    EXPECT_EQ(annun::LegendLeft(s, 0, 0, 10), 52);
    EXPECT_EQ(annun::LegendLeft(s, 400, -7, 10), 445);
    s.fontSize = 16;  // 4.8 x 0.8 a character, truncated
    EXPECT_EQ(annun::LegendLeft(s, 0, 0, 11), 100 - 42);
}

// Sizes, shifts and font sizes from the file as large as an int takes: the paint keeps
// every place within an int (UndefinedBehaviorSanitizer watches the arithmetic).
TEST(AnnunPanel, HugeSizesFromTheFileArePaintedWithoutOverflow) {
    annun::PanelSettings huge;
    huge.rows = 72;
    huge.cols = 1;
    huge.buttonWidth = huge.buttonHeight = huge.border = huge.verticalCentering = INT_MAX;
    huge.fontSize = INT_MAX;
    // PaintingGeometry limits each size to kMaxPaintPixels, so even the 72nd cell's position, 71 ×
    // kMaxPaintPixels, stays within an int.
    const annun::PanelSettings s = annun::PaintingGeometry(huge);
    EXPECT_EQ(s.buttonWidth, annun::kMaxPaintPixels);
    EXPECT_EQ(s.fontSize, annun::kMaxPaintPixels);
    const annun::Cell last = annun::GridCell(s, 71);
    EXPECT_EQ(last.y, 71 * annun::kMaxPaintPixels);
    EXPECT_LT(annun::LegendLeft(s, last.x, annun::kMaxPaintPixels, 99), 0);
    // Negative extremes are limited too: the button width goes to 0 and the border to
    // -kMaxPaintPixels.
    huge.buttonWidth = huge.border = INT_MIN;
    EXPECT_EQ(annun::PaintingGeometry(huge).buttonWidth, 0);
    EXPECT_EQ(annun::PaintingGeometry(huge).border, -annun::kMaxPaintPixels);
}

TEST(AnnunPanel, SetupKeysMoveByTheStep) {
    annun::SetupState setup;
    int x = 30, y = 30;
    // Left moves by the default step, 30 to 25. The '9' key reports None yet makes later moves go
    // by 9: x becomes 25 + 9 = 34, and y becomes 30 + 9 - 9 + 9 = 39.
    EXPECT_EQ(annun::ApplySetupKey(setup, plat::vk::Left, x, y), annun::SetupKey::Moved);
    EXPECT_EQ(x, 25);
    EXPECT_TRUE(setup.moved);
    EXPECT_EQ(annun::ApplySetupKey(setup, '9', x, y), annun::SetupKey::None);
    EXPECT_EQ(annun::ApplySetupKey(setup, 'S', x, y), annun::SetupKey::Moved);
    EXPECT_EQ(annun::ApplySetupKey(setup, 'W', x, y), annun::SetupKey::Moved);
    EXPECT_EQ(annun::ApplySetupKey(setup, 'D', x, y), annun::SetupKey::Moved);
    EXPECT_EQ(annun::ApplySetupKey(setup, plat::vk::Down, x, y), annun::SetupKey::Moved);
    EXPECT_EQ(x, 34);
    EXPECT_EQ(y, 39);
    // The plus and minus keys report Info, F3 reports Save, and 'Q' neither moves the panel nor
    // changes x.
    for (int vk : {plat::vk::Add, plat::vk::Subtract, plat::vk::OemPlus, plat::vk::OemMinus})
        EXPECT_EQ(annun::ApplySetupKey(setup, vk, x, y), annun::SetupKey::Info);
    EXPECT_EQ(annun::ApplySetupKey(setup, plat::vk::F3, x, y), annun::SetupKey::Save);
    EXPECT_EQ(annun::ApplySetupKey(setup, 'Q', x, y), annun::SetupKey::None);
    EXPECT_EQ(x, 34);
}

// Fixture for picture comparisons. Loading stops the test if any button picture is missing and
// names the missing ones.
class AnnunGolden : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string missing;
        ASSERT_TRUE(
            annun::LoadButtonImages(std::string(COCKPIT_RUN_DIR) + "/annunciator", art, missing))
            << missing;
    }
    // Compares the picture with the golden one of that name.
    void Compare(plat::SurfaceHandle surface, const std::string& name) {
        plat::Image picture;
        ASSERT_TRUE(plat::ReadSurface(surface, picture));
        testenv::CheckGolden(picture, std::string(GOLDEN_DIR) + "/" + name + ".png",
                             std::string(ACTUAL_DIR) + "/" + name + "-actual.png");
    }
    annun::ButtonArt art;
    annuntest::FakeVars vars;
};

TEST_F(AnnunGolden, PanelOfSixLamps) {
    annun::PanelSettings s;
    s.rows = 3;
    s.cols = 2;
    s.lampCount = 6;
    s.width = 410;
    s.height = 310;
    annun::LampTable lamps;
    annun::InitLampTable(lamps);
    annun::PanelList list;
    // These are zero-based lamp indices, with -1 for a slot painted with the blank lamp.
    const int shown[] = {0, 4, 5, 70, -1, 38};  // COM CONNECT, GEAR, FLAPS, STALL, empty, FUEL
    for (int i = 0; i < 6; ++i) list.entries[size_t(i)] = shown[i];
    lamps[5].horizAdj = -20;
    annun::AnnunLamp blank = annun::BlankLamp();
    vars.reals = {{167, 50.0}, {125, 0.3}, {165, 700.0}};
    vars.ints = {{23, 1}};
    annun::LampContext ctx;
    ctx.vars = &vars;
    ctx.simConnected = true;
    ctx.netConnected = true;
    plat::FontPtr legend(plat::CreateFont("", s.fontSize, 700));
    plat::FontPtr setupFont(plat::CreateFont("", 15, 700));
    annun::SetupState setup;
    annun::PanelPaint p{&s,   &list,        &lamps,          &blank, &ctx,
                        &art, legend.get(), setupFont.get(), &setup};
    plat::SurfacePtr surface(plat::CreateSurface(s.width, s.height));
    // Painting evaluates each lamp shown, so gear position 50.0 turns the legend of lamp 5 into
    // "GEAR MOVING".
    annun::PaintPanel(surface.get(), p);
    EXPECT_EQ(rt::TextOf(lamps[4].legend), "GEAR MOVING");
    Compare(surface.get(), "panel");
}

TEST_F(AnnunGolden, CommandWindowControlsPage) {
    annun::CmdPages pages;
    annun::BuildCmdPages(pages);
    pages.current = annun::PageId::Controls;
    // The page's values are read from these variables by RefreshCmdPage before it is painted.
    vars.ints = {{72, 2}, {71, 5}, {171, 1}, {22, 1}};
    vars.reals = {{17, 280.0}};
    annun::RefreshCmdPage(pages, vars);
    plat::FontPtr font(plat::CreateFont("", 28, 700));
    plat::SurfacePtr surface(plat::CreateSurface(annun::kCmdWidth, annun::kCmdHeight));
    annun::PaintCmdPage(surface.get(), pages, vars, art, font.get());
    Compare(surface.get(), "command_controls");
}

}  // namespace
