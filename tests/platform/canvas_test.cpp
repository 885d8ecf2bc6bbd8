// The canvas: painting checked by reading pixels back, text metrics, the draw trace of a
// paint and the copy to a headless window.
#include "platform/canvas.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "drawtrace.h"
#include "platform/images.h"
#include "platform/sprites.h"
#include "platform/trace.h"
#include "platform/window.h"
#include "testenv.h"

namespace {

constexpr uint32_t kOpaque = 0xff000000u;
constexpr uint32_t kRed = plat::Rgb(255, 0, 0), kGreen = plat::Rgb(0, 255, 0),
                   kBlue = plat::Rgb(0, 0, 255), kWhite = plat::Rgb(255, 255, 255);

plat::SurfacePtr Make(int w, int h, uint32_t fill = 0, const char* name = "") {
    plat::SurfacePtr s(plat::CreateSurface(w, h, name));
    if (s) plat::FillRect(s.get(), {0, 0, w, h}, fill);
    return s;
}

// The pixels of one row as 0xRRGGBB, for a readable failure.
std::string RowColours(plat::SurfaceHandle s, int y) {
    std::string out;
    char buf[16];
    for (int x = 0; x < plat::SurfaceWidth(s); ++x) {
        std::snprintf(buf, sizeof buf, "%06x ", plat::GetPixel(s, x, y) & 0xffffff);
        out += buf;
    }
    return out;
}

TEST(Canvas, NewPictureIsOpaqueBlackAndRefusesBadSizes) {
    plat::SurfacePtr s(plat::CreateSurface(3, 2));
    ASSERT_TRUE(s);
    EXPECT_EQ(plat::GetPixel(s.get(), 2, 1), kOpaque);
    EXPECT_EQ(plat::GetPixel(s.get(), 3, 0), 0u);  // outside
    EXPECT_EQ(plat::CreateSurface(0, 5), nullptr);
    EXPECT_EQ(plat::CreateSurface(5, -1), nullptr);
    EXPECT_EQ(plat::CreateSurface(int(plat::kMaxPictureSide) + 1, 1), nullptr);
}

TEST(Canvas, FillAndFrameCoverExactlyTheirPixels) {
    auto s = Make(8, 8);
    plat::FillRect(s.get(), {-3, -3, 5, 5}, kRed);  // clipped at the top-left: 2 x 2 left
    EXPECT_EQ(plat::GetPixel(s.get(), 1, 1), kOpaque | kRed);
    EXPECT_EQ(plat::GetPixel(s.get(), 2, 1), kOpaque);
    EXPECT_EQ(plat::GetPixel(s.get(), 1, 2), kOpaque);
    plat::FrameRect(s.get(), {2, 2, 6, 5}, kGreen, 2);
    // Rows 2 and 3 are the top border, 5 and 6 the bottom one; columns 2, 3 and 6, 7.
    EXPECT_EQ(RowColours(s.get(), 4), "000000 000000 00ff00 00ff00 000000 000000 00ff00 00ff00 ")
        << "row 4 (only the side borders)";
    EXPECT_EQ(plat::GetPixel(s.get(), 4, 3), kOpaque | kGreen);
    EXPECT_EQ(plat::GetPixel(s.get(), 4, 5), kOpaque | kGreen);
    EXPECT_EQ(plat::GetPixel(s.get(), 4, 7), kOpaque);  // below the frame
}

TEST(Canvas, TextIsDrawnInItsCellAndMeasured) {
    plat::FontPtr regular(plat::CreateFont("Arial", 20, 400));
    plat::FontPtr bold(plat::CreateFont("Arial", 20, 700));
    plat::FontPtr large(plat::CreateFont("", 30, 400));
    ASSERT_TRUE(regular && bold && large);
    const int w = plat::TextWidth(regular.get(), "GEAR DOWN");
    EXPECT_GT(w, 60);
    EXPECT_LT(w, 140);
    EXPECT_GT(plat::TextWidth(bold.get(), "GEAR DOWN"), w);
    EXPECT_GT(plat::TextWidth(large.get(), "GEAR DOWN"), w);
    auto s = Make(120, 40, kWhite);
    plat::DrawText(s.get(), bold.get(), 10, 5, "HHH", 0);
    int dark = 0, outside = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) {
            if ((plat::GetPixel(s.get(), x, y) & 0xff) >= 128) continue;
            const bool inCell =
                x >= 10 && x < 10 + plat::TextWidth(bold.get(), "HHH") && y >= 5 && y < 25;
            (inCell ? dark : outside)++;
        }
    EXPECT_GT(dark, 40);
    EXPECT_EQ(outside, 0);
}

TEST(Canvas, PresentShowsThePictureInTheWindow) {
    ::setenv("COCKPIT_HEADLESS", "1", 1);
    ASSERT_TRUE(plat::RegisterWindowClass("CanvasWin"));
    plat::WindowPlace place;
    place.className = "CanvasWin";
    place.title = "Canvas";
    place.width = 16;
    place.height = 12;
    plat::WindowHandle w = plat::CreatePopupWindow(place);
    ASSERT_NE(w, nullptr);
    auto s = Make(16, 12, kBlue);
    plat::FillRect(s.get(), {8, 6, 8, 6}, kRed);
    ASSERT_EQ(plat::PresentCanvas(w, s.get()), 0);
    plat::Image frame;
    ASSERT_TRUE(plat::ReadFrame(w, frame));
    ASSERT_EQ(frame.width, 16);
    EXPECT_EQ(frame.rgba[2], 255);                       // blue at the top-left
    EXPECT_EQ(frame.rgba[(11 * 16 + 15) * 4 + 0], 255);  // red at the bottom-right
    plat::DestroyWindow(w);
    for (plat::Event ev; plat::PeekEvent(ev);) {
    }  // the Destroy event is not left to the next test
}

}  // namespace
