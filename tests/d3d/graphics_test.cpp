// The projection with rotation, scale and offset, and the presentation error rule.
#include <cmath>

#include "d3dfixture.h"
#include "platform/window.h"
#include "runtime/config.h"
#include "runtime/fixedtext.h"

namespace {

// A 400 x 200 window, so the sprite centred on (300, 150) at 100 x 50 covers x 250..350 and,
// counted from the top, y 25..75.
constexpr int kW = 400, kH = 200;

struct Box {
    // Left and top start huge and right and bottom at -1, so the first lit pixel sets all four
    // through min and max; a frame with nothing lit keeps these values and every comparison with
    // them is far off.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // lit pixels, inclusive
};

// The pixels a white 100 x 50 sprite centred on (300, 150) lights.
Box DrawnBox(d3d::DisplayWindow& win, int textureIndex) {
    // Clearing first leaves only this sprite's pixels bright.
    d3d::ClearFrame(win.context);
    d3d::ResetWorld();
    // Scale first, then translate, in the same order as the matrix built by hand in the projection
    // test, so both describe one sprite.
    d3d::ScaleWorld(100, 50);
    d3d::TranslateWorld(300, 150, 0.1f);
    d3d::DrawTexture(win.context, textureIndex);
    plat::Image img;
    // EXPECT rather than ASSERT, because a gtest fatal assertion can only be used in a function
    // returning void.
    EXPECT_TRUE(plat::ReadFrame(win.handle, img));
    Box b;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (img.rgba[(static_cast<size_t>(y) * img.width + x) * 4] > 128) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
            }
    return b;
}

class Projection : public D3dTest {};

TEST_F(Projection, CornersOfADrawnSprite) {
    // Window pixels (from the top-left) of the sprite's box, worked out by hand: the
    // sprite spans x 250..350, y 125..175 from the bottom, i.e. clip x and y 0.25..0.75;
    // the rotation turns clip space about the centre (cw: (x, y) -> (y, -x); ccw:
    // (-y, x); invert: (-x, -y)); the scale shrinks it about the centre; the offset
    // shifts it by half window widths.
    struct Case {
        const char* name;
        rt::Rotation rot;
        double scale, offset;
        int left, top, right, bottom;  // expected box, right and bottom exclusive
    } cases[] = {
        {"none", rt::Rotation::None, 1.0, 0.0, 250, 25, 350, 75},
        {"cw", rt::Rotation::Cw, 1.0, 0.0, 250, 125, 350, 175},
        {"ccw", rt::Rotation::Ccw, 1.0, 0.0, 50, 25, 150, 75},
        {"invert", rt::Rotation::Invert, 1.0, 0.0, 50, 125, 150, 175},
        {"scale 0.5", rt::Rotation::None, 0.5, 0.0, 225, 62, 275, 88},
        {"scale 0.99 is none", rt::Rotation::None, 0.99, 0.0, 250, 25, 350, 75},
        {"offset 0.25", rt::Rotation::None, 1.0, 0.25, 300, 25, 400, 75},
        {"offset 0.5 is none", rt::Rotation::None, 1.0, 0.5, 250, 25, 350, 75},
    };
    // A plain white picture, so every drawn texel passes the red threshold in DrawnBox.
    const std::string png = SolidPng(8, 8, 255, 255, 255);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The parameters are set before Reopen so that each case's window is made with its own
        // rotation, size and offset.
        rt::Params().rot = c.rot;
        rt::Params().customSize = c.scale;
        rt::Params().customOffset = c.offset;
        Reopen(kW, kH, png);

        // The corner (-0.5, +0.5) of the unit square: the image's top-left.
        d3d::GraphicsContext* ctx = d3d::Context(win_.context);
        // The same world transform that DrawnBox sets through ScaleWorld and TranslateWorld.
        d3d::Matrix world =
            d3d::Multiply(d3d::Scaling(100, 50, 1), d3d::Translation(300, 150, 0.1f));
        // Two opposite corners; a rotation can swap which one ends up left or top, hence the min
        // and max below.
        d3d::Vec2 p = d3d::ProjectToWindow(*ctx, world, -0.5f, 0.5f);
        d3d::Vec2 q = d3d::ProjectToWindow(*ctx, world, 0.5f, -0.5f);
        // The 0.51 allows the half pixels of the scaled case: from the top, y runs from (1 -
        // 0.375) x 100 = 62.5 to (1 - 0.125) x 100 = 87.5, listed as 62 and 88.
        EXPECT_NEAR(std::min(p.x, q.x), c.left, 0.51);
        EXPECT_NEAR(std::max(p.x, q.x), c.right, 0.51);
        EXPECT_NEAR(std::min(p.y, q.y), c.top, 0.51);
        EXPECT_NEAR(std::max(p.y, q.y), c.bottom, 0.51);

        Box b = DrawnBox(win_, 0);
        EXPECT_NEAR(b.left, c.left, 1);
        // DrawnBox gives inclusive edges, so adding one matches the exclusive right and bottom of
        // the cases, within a pixel.
        EXPECT_NEAR(b.right + 1, c.right, 1);
        EXPECT_NEAR(b.top, c.top, 1);
        EXPECT_NEAR(b.bottom + 1, c.bottom, 1);
    }
}

TEST_F(Projection, InvertedImageIsUpsideDown) {
    // A picture white on top, black below, drawn whole over the window.
    plat::Image img;
    img.width = 4;
    img.height = 4;
    // Sixteen opaque RGBA pixels in row order: the first eight, the top two rows, are white and
    // the last eight are black.
    for (int i = 0; i < 16; ++i) {
        uint8_t v = i < 8 ? 255 : 0;
        img.rgba.insert(img.rgba.end(), {v, v, v, 255});
    }
    const std::string png = PngOf(img);
    // The same picture is drawn unrotated and inverted; only the expected colours swap.
    for (auto rot : {rt::Rotation::None, rt::Rotation::Invert}) {
        rt::Params().rot = rot;
        Reopen(40, 40, png);
        d3d::ClearFrame(win_.context);
        d3d::ResetWorld();
        // Scaled to 40 x 40 and centred on (20, 20), the picture covers the whole 40 x 40 window.
        d3d::ScaleWorld(40, 40);
        d3d::TranslateWorld(20, 20, 1.0f);
        d3d::DrawTexture(win_.context, 0);
        plat::Image frame;
        ASSERT_TRUE(plat::ReadFrame(win_.handle, frame));
        // Red bytes at column 20 of rows 5 and 35 from the top, well inside the white and black
        // halves.
        const uint8_t top = frame.rgba[(5 * 40 + 20) * 4], bottom = frame.rgba[(35 * 40 + 20) * 4];
        EXPECT_EQ(top, rot == rt::Rotation::None ? 255 : 0);
        EXPECT_EQ(bottom, rot == rt::Rotation::None ? 0 : 255);
    }
}

TEST_F(Projection, InitLogsTheRendererAndTakesContextsInTurn) {
    ASSERT_TRUE(Open(320, 200));
    // Open took context 0; each further InitDirect3D hands out the next index up to 2, then -1.
    EXPECT_EQ(win_.context, 0);
    d3d::DisplayWindow second = win_;
    EXPECT_EQ(d3d::InitDirect3D(second), 1);
    EXPECT_EQ(d3d::InitDirect3D(second), 2);
    EXPECT_EQ(d3d::InitDirect3D(second), -1);  // three contexts per program
    std::string log = Log();
    EXPECT_NE(log.find("Graphics Mode Count: "), std::string::npos);
    EXPECT_NE(log.find("InitDirect3D() - Size  W: 320  H: 200\n"), std::string::npos);
    EXPECT_NE(log.find("VCD: software\n"), std::string::npos);
    EXPECT_NE(log.find("CreateSwapChain: 0\n"), std::string::npos);
    EXPECT_NE(log.find("W: 320  H: 200\n"), std::string::npos);
    // No display mode of that size: no refresh-rate line, and the start goes on.
    EXPECT_EQ(log.find("InitDirect3D() - N: "), std::string::npos);
}

TEST_F(Projection, AWindowOfADisplayModeSizeLogsItsRefreshRate) {
    std::vector<plat::DisplayMode> modes;
    ASSERT_TRUE(Open(64, 64));
    ASSERT_TRUE(plat::ListDisplayModes(win_.handle, modes));
    // The first listed mode gives a window size that matches a display mode.
    ASSERT_FALSE(modes.empty());
    d3d::DisplayWindow big;
    big.width = modes[0].width;
    big.height = modes[0].height;
    ASSERT_TRUE(d3d::CreateDisplayWindow(big, "D3dTestBig"));
    ASSERT_GE(d3d::InitDirect3D(big), 0);
    // The log line carries that mode's refresh rate.
    EXPECT_NE(Log().find(rt::Format("InitDirect3D() - N: %d  D: 1\n", modes[0].refreshRate)),
              std::string::npos);
}

TEST_F(Projection, BrightnessScalesTheTexelsAboveOneToo) {
    Reopen(20, 20, SolidPng(4, 4, 100, 100, 100));
    // A grey of 100 times each brightness: 1.5 gives 150, so the factor also lifts values above
    // the picture's own, and 0 gives black. Each reading may be off by 2.
    for (auto [b, expected] : {std::pair{1.0f, 100}, {0.5f, 50}, {1.5f, 150}, {0.0f, 0}}) {
        // Brightness is shared drawing state read at draw time, so it is set before each clear and
        // draw.
        d3d::Drawing().brightness = b;
        d3d::ClearFrame(win_.context);
        d3d::ResetWorld();
        d3d::ScaleWorld(20, 20);
        d3d::TranslateWorld(10, 10, 0.1f);
        d3d::DrawTexture(win_.context, 0);
        plat::Image frame;
        ASSERT_TRUE(plat::ReadFrame(win_.handle, frame));
        EXPECT_NEAR(frame.rgba[(10 * 20 + 10) * 4], expected, 2) << b;
    }
}

// The value the present hook returns; the tests set it before each PresentFrame.
uint32_t g_nextResult = 0;
// Installed as the present hook; it ignores its argument and returns the stored result.
uint32_t Result(int) {
    return g_nextResult;
}

TEST_F(Projection, TenFailedPresentationsAreTolerated) {
    ASSERT_TRUE(Open(64, 64));
    d3d::SetPresentHook(&Result);
    // Five occluded results count no error and log nothing.
    g_nextResult = d3d::kPresentOccluded;
    for (int i = 0; i < 5; ++i) d3d::PresentFrame(win_.context);
    EXPECT_EQ(d3d::Drawing().presentErrors, 0);
    EXPECT_EQ(Log().find("SwapChain Error"), std::string::npos);
    // One device-removed result counts and logs both the error and the removal reason, shown as
    // 887a0005; nine failures of another code then bring the count to ten.
    g_nextResult = d3d::kPresentDeviceRemoved;
    d3d::PresentFrame(win_.context);
    g_nextResult = 0x887A0022;
    for (int i = 0; i < 9; ++i) d3d::PresentFrame(win_.context);
    EXPECT_EQ(d3d::Drawing().presentErrors, 10);
    const std::string log = Log();
    EXPECT_NE(log.find("SwapChain Error: 887a0005\n"), std::string::npos);
    EXPECT_NE(log.find("Device Removed Reason: 887a0005\n"), std::string::npos);
    EXPECT_NE(log.find("SwapChain Error: 887a0022\n"), std::string::npos);
}

// EXPECT_EXIT runs the block in a child process: ten failures, a success, then one more failure
// must end it with code 100. Reaching exit(2) means the last failure did not end the process.
TEST_F(Projection, TheEleventhFailedPresentationEndsWith100) {
    EXPECT_EXIT(
        {
            if (!Open(64, 64)) std::exit(1);
            d3d::SetPresentHook(&Result);
            g_nextResult = 0x887A0022;
            for (int i = 0; i < 10; ++i) d3d::PresentFrame(win_.context);
            g_nextResult = 0;
            d3d::PresentFrame(win_.context);  // a success never takes a failure back
            g_nextResult = 0x887A0022;
            d3d::PresentFrame(win_.context);
            std::exit(2);
        },
        ::testing::ExitedWithCode(100), "");
    // The threshold line, written by the child before it ended, is looked for in the log read
    // here.
    EXPECT_NE(Log().find("Swap chain error threshold exceeded\n"), std::string::npos);
}

}  // namespace
