// One frame of every text colour and sheet size and a sprite, drawn by the software
// renderer with the generated artwork, compared pixel by pixel with the picture in
// golden/. COCKPIT_UPDATE_GOLDEN=1 writes the picture anew instead.
#include "golden.h"

#include "d3d/fonts.h"
#include "d3dfixture.h"

namespace {

class Golden : public D3dTest {};

void DrawFrame(d3d::DisplayWindow& win, int bezel, int extras) {
    const int ctx = win.context;
    d3d::ClearFrame(ctx);
    d3d::BeginSpriteFrame(ctx);
    d3d::BeginSprites(ctx);
    // A shrunken bezel at the right and the lit EXEC light under it.
    d3d::ResetWorld();
    d3d::ScaleWorld(79, 115);
    d3d::TranslateWorld(270, 160, 1.0f);
    d3d::SetTextureWindow(ctx, bezel, 0, 0, 1, 1);
    d3d::DrawTexture(ctx, bezel);
    d3d::ResetWorld();
    d3d::ScaleWorld(60, 10);
    d3d::TranslateWorld(270, 90, 0.1f);
    d3d::SetTextureWindow(ctx, extras, 0.72f, 0.21f, 0.19f, 0.06f);
    d3d::DrawTexture(ctx, extras);
    // Six colours (rows), three sheet sizes (columns: 320 x size of 9.6, 14.4 and 19.2
    // pixels), the left column bold and right-aligned.
    const double sizes[3] = {0.03, 0.045, 0.06};
    for (int colour = 1; colour <= 6; ++colour) {
        const float y = 225.0f - 24.0f * (colour - 1);
        for (int s = 0; s < 3; ++s) {
            d3d::DrawFontText(s == 0 ? -colour : colour, s == 0 ? 60.0f : 70.0f + 75.0f * (s - 1),
                              y, win, s == 2 ? "W1.e" : "AZ09", sizes[s],
                              s == 0 ? d3d::TextAlign::Right : d3d::TextAlign::Left);
        }
    }
    d3d::DrawFontText(1, 10.0f, 70.0f, win, "N47f12.5 <>+,/=-g", 0.04, d3d::TextAlign::Left);
    d3d::EndSprites(ctx);
    d3d::EndSpriteFrame(ctx);
}

TEST_F(Golden, FontsAndSpriteFrame) {
    ASSERT_TRUE(Open(320, 240));
    ASSERT_TRUE(Load(testenv::ReadFile(std::string(COCKPIT_RUN_DIR) + "/cdu/CDUData.dat")));
    d3d::InitFonts(win_.context);
    const int bezel = d3d::FindTexture(win_.context, "CDU");
    const int extras = d3d::FindTexture(win_.context, "CDUExtras");
    ASSERT_GE(bezel, 0);
    ASSERT_GE(extras, 0);
    DrawFrame(win_, bezel, extras);
    plat::Image frame;
    ASSERT_TRUE(plat::ReadFrame(win_.handle, frame));

    testenv::CheckGolden(frame, std::string(GOLDEN_DIR) + "/fonts_frame.png",
                         std::string(ACTUAL_DIR) + "/fonts_frame-actual.png");
}

}  // namespace
