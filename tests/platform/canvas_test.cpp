// The canvas: painting checked by reading pixels back, text metrics, the draw trace of a
// paint and the copy to a headless window.
#include "platform/canvas.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "drawtrace.h"
#include "platform/images.h"
#include "platform/sprites.h"
#include "platform/trace.h"
#include "platform/window.h"
#include "testenv.h"

namespace {

// Pixels read as 0xAARRGGBB, with alpha in the top byte.
constexpr uint32_t kOpaque = 0xff000000u;
// Rgb gives only the colour bits, so the checks OR in kOpaque for an opaque pixel.
constexpr uint32_t kRed = plat::Rgb(255, 0, 0), kGreen = plat::Rgb(0, 255, 0),
                   kBlue = plat::Rgb(0, 0, 255), kWhite = plat::Rgb(255, 255, 255);

// FillRect gives opaque pixels whatever the colour's top byte: the tests expect kOpaque | colour
// after a fill. So the default fill of 0 yields opaque black.
plat::SurfacePtr Make(int w, int h, uint32_t fill = 0, const char* name = "") {
    plat::SurfacePtr s(plat::CreateSurface(w, h, name));
    // CreateSurface returns null for sizes it refuses, and the fill is skipped then.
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

// A headless window of its own class, destroyed at scope end with its events taken, so that
// none is left to the next test.
struct HeadlessWindow {
    plat::WindowHandle handle = nullptr;
    HeadlessWindow(const char* cls, int width, int height) {
        ::setenv("COCKPIT_HEADLESS", "1", 1);
        // If registration fails the handle stays null, and each test's ASSERT_NE on it stops the
        // test.
        if (!plat::RegisterWindowClass(cls)) return;
        plat::WindowPlace place;
        place.className = cls;
        place.width = width;
        place.height = height;
        handle = plat::CreatePopupWindow(place);
    }
    ~HeadlessWindow() {
        plat::DestroyWindow(handle);
        // PeekEvent returns false once the queue is empty, so the empty loop body only drains it.
        for (plat::Event ev; plat::PeekEvent(ev);) {
        }
    }
};

TEST(Canvas, NewPictureIsOpaqueBlackAndRefusesBadSizes) {
    plat::SurfacePtr s(plat::CreateSurface(3, 2));
    ASSERT_TRUE(s);
    // A new surface reads as opaque black. A read outside it gives 0 rather than any pixel.
    EXPECT_EQ(plat::GetPixel(s.get(), 2, 1), kOpaque);
    EXPECT_EQ(plat::GetPixel(s.get(), 3, 0), 0u);  // outside
    // A zero side, a negative side and a side past kMaxPictureSide are each refused.
    EXPECT_EQ(plat::CreateSurface(0, 5), nullptr);
    EXPECT_EQ(plat::CreateSurface(5, -1), nullptr);
    EXPECT_EQ(plat::CreateSurface(int(plat::kMaxPictureSide) + 1, 1), nullptr);
}

TEST(Canvas, FillAndFrameCoverExactlyTheirPixels) {
    auto s = Make(8, 8);
    // Rectangles are x, y, width, height, so the fill ends before column and row -3 + 5 = 2.
    plat::FillRect(s.get(), {-3, -3, 5, 5}, kRed);  // clipped at the top-left: 2 x 2 left
    EXPECT_EQ(plat::GetPixel(s.get(), 1, 1), kOpaque | kRed);
    EXPECT_EQ(plat::GetPixel(s.get(), 2, 1), kOpaque);
    EXPECT_EQ(plat::GetPixel(s.get(), 1, 2), kOpaque);
    // The border is drawn inside the rectangle: a height of 5 from row 2 covers rows 2 to 6, and a
    // pen of 2 leaves only row 4 inside.
    plat::FrameRect(s.get(), {2, 2, 6, 5}, kGreen, 2);
    // Rows 2 and 3 are the top border, 5 and 6 the bottom one; columns 2, 3 and 6, 7.
    EXPECT_EQ(RowColours(s.get(), 4), "000000 000000 00ff00 00ff00 000000 000000 00ff00 00ff00 ")
        << "row 4 (only the side borders)";
    // Column 4 lies between the side borders, so rows 3 and 5 are the top and bottom borders
    // there.
    EXPECT_EQ(plat::GetPixel(s.get(), 4, 3), kOpaque | kGreen);
    EXPECT_EQ(plat::GetPixel(s.get(), 4, 5), kOpaque | kGreen);
    EXPECT_EQ(plat::GetPixel(s.get(), 4, 7), kOpaque);  // below the frame
}

// One painting operation on a 12 x 8 picture that starts opaque black, and pixels it must
// leave behind (0xAARRGGBB, each channel within `tolerance`).
struct PixelCase {
    const char* name;
    // The cases use lambdas without captures, which convert to this function pointer.
    void (*paint)(plat::SurfaceHandle);
    std::vector<std::array<uint32_t, 3>> expect;  // x, y, argb
    // Applied to every byte of the pixel, alpha included.
    int tolerance = 0;
};

// A 4 x 2 source: top row black, red, black, green; bottom row blue, white, transparent,
// half-transparent red.
plat::SurfacePtr Source() {
    // The name matters: the trace test and the rotation test read it back.
    plat::SurfacePtr s(plat::CreateSurface(4, 2, "source.png"));
    const uint32_t px[8] = {kOpaque,         kOpaque | kRed,   kOpaque, kOpaque | kGreen,
                            kOpaque | kBlue, kOpaque | kWhite, 0,       0x80ff0000u};
    // The array is row-major, so i % 4 is x and i / 4 is y.
    for (int i = 0; i < 8; ++i) plat::SetPixel(s.get(), i % 4, i / 4, px[i]);
    return s;
}

const std::vector<PixelCase>& PixelCases() {
    // Built once, on first use, and shared by every run of the loop.
    static const std::vector<PixelCase> cases = {
        {"fill clipped at the far edges",
         [](plat::SurfaceHandle s) {
             // The rectangle starts at (10, 6) and is clipped to 2 x 2 at the right and bottom
             // edges.
             plat::FillRect(s, {10, 6, 5, 5}, kRed);
         },
         {{10, 6, kOpaque | kRed}, {11, 7, kOpaque | kRed}, {9, 7, kOpaque}, {11, 5, kOpaque}}},
        {"one-pixel line covers both ends and nothing beside",
         [](plat::SurfaceHandle s) { plat::DrawLine(s, 1, 2, 6, 2, kWhite, 1); },
         {{1, 2, kOpaque | kWhite},
          {6, 2, kOpaque | kWhite},
          {0, 2, kOpaque},
          {7, 2, kOpaque},
          {3, 1, kOpaque},
          {3, 3, kOpaque}}},
        {"vertical line of a 3-pixel pen is 3 pixels wide",
         [](plat::SurfaceHandle s) { plat::DrawLine(s, 5, 1, 5, 6, kGreen, 3); },
         {{4, 3, kOpaque | kGreen},
          {5, 3, kOpaque | kGreen},
          {6, 3, kOpaque | kGreen},
          {3, 3, kOpaque},
          {7, 3, kOpaque}}},
        {"copy at a negative offset lands only its lower-right part, alpha and all",
         [](plat::SurfaceHandle s) {
             auto src = Source();
             // Only source columns 2 and 3 of row 1 land, at (0, 0) and (1, 0). They are the clear
             // pixel and the half-transparent red, stored as they are, not blended over black.
             plat::CopyRect(s, -2, -1, 4, 2, src.get(), 0, 0);
         },
         {{0, 0, 0}, {1, 0, 0x80ff0000u}, {2, 0, kOpaque}, {0, 1, kOpaque}},
         1},
        {"copy from outside the source leaves the target alone there",
         [](plat::SurfaceHandle s) {
             plat::FillRect(s, {0, 0, 12, 8}, kBlue);
             auto src = Source();
             // Width and height 3 would read source column 4 and row 2, which do not exist, so
             // target column 2 and row 2 stay blue.
             plat::CopyRect(s, 0, 0, 3, 3, src.get(), 2, 0);  // only 2 x 2 exist
         },
         {{0, 0, kOpaque},
          {1, 0, kOpaque | kGreen},
          {2, 0, kOpaque | kBlue},
          {0, 2, kOpaque | kBlue}},
         0},
        {"colour key leaves out the key pixels, 1:1 and doubled (filtered)",
         [](plat::SurfaceHandle s) {
             plat::FillRect(s, {0, 0, 12, 8}, kBlue);
             auto src = Source();
             // Key 0 matches the opaque black pixels by colour, so they are skipped and the blue
             // shows through.
             plat::TransparentCopy(s, {0, 0, 4, 1}, src.get(), {0, 0, 4, 1}, 0);
             // Doubled and filtered, the pixels next to a red or green one mix with it. Where the
             // other pixel was keyed out, the blue behind fills that share, which gives the (64,
             // 0, 191) expected at (4, 4).
             plat::TransparentCopy(s, {0, 4, 8, 2}, src.get(), {0, 0, 4, 1}, 0);
         },
         {{0, 0, kOpaque | kBlue},
          {1, 0, kOpaque | kRed},
          {2, 0, kOpaque | kBlue},
          {3, 0, kOpaque | kGreen},
          {0, 4, kOpaque | kBlue},
          {4, 4, kOpaque | plat::Rgb(64, 0, 191)},  // a quarter red, the rest clear
          {5, 5, kOpaque | plat::Rgb(0, 64, 191)},  // a quarter green
          {7, 5, kOpaque | kGreen}},
         8},
        {"constant alpha of 128 mixes half and half",
         [](plat::SurfaceHandle s) {
             plat::FillRect(s, {0, 0, 12, 8}, kBlue);
             auto src = Source();
             // Red at half weight over blue gives about (128, 0, 127). Only the one target pixel
             // changes.
             plat::AlphaBlend(s, {0, 0, 1, 1}, src.get(), {1, 0, 1, 1}, 128, false);
         },
         {{0, 0, kOpaque | plat::Rgb(128, 0, 127)}, {1, 0, kOpaque | kBlue}},
         2},
        {"per-pixel alpha weighs each pixel by its own alpha",
         [](plat::SurfaceHandle s) {
             plat::FillRect(s, {0, 0, 12, 8}, kWhite);
             auto src = Source();
             // Over white, the clear pixel leaves white, and the half-alpha red gives half red:
             // (255, 127, 127).
             plat::AlphaBlend(s, {0, 0, 2, 1}, src.get(), {2, 1, 2, 1}, 255, true);
             // A constant of 128 times the pixel's alpha of 0x80 gives about a quarter weight, so
             // green and blue drop to about 191.
             plat::AlphaBlend(s, {0, 2, 2, 1}, src.get(), {2, 1, 2, 1}, 128, true);
         },
         {{0, 0, kOpaque | kWhite},
          {1, 0, kOpaque | plat::Rgb(255, 127, 127)},
          {1, 2, kOpaque | plat::Rgb(255, 191, 191)}},
         3},
        {"without per-pixel alpha a clear pixel shows its own colour",
         [](plat::SurfaceHandle s) {
             plat::FillRect(s, {0, 0, 12, 8}, kBlue);
             auto src = Source();
             // Without per-pixel alpha, the pixel's alpha of 0x80 is not used and the full
             // constant of 255 gives pure red.
             plat::AlphaBlend(s, {0, 0, 1, 1}, src.get(), {3, 1, 1, 1}, 255, false);
         },
         {{0, 0, kOpaque | kRed}},
         3},
        {"stretch of a part shows nothing from outside it",
         [](plat::SurfaceHandle s) {
             auto src = Source();
             // The red pixel alone, between black and blue neighbours, over 8 x 6.
             plat::StretchRect(s, {2, 1, 8, 6}, src.get(), {1, 0, 1, 1});
         },
         {{2, 1, kOpaque | kRed},
          {9, 6, kOpaque | kRed},
          {5, 3, kOpaque | kRed},
          {1, 1, kOpaque},
          {10, 6, kOpaque},
          {5, 7, kOpaque}}},
        {"stretch fills between two pixels linearly",
         [](plat::SurfaceHandle s) {
             auto src = Source();
             // The expected values fit sampling at pixel centres, u = (x + 0.5) / 4 - 0.5. For x =
             // 3 that is 0.375 of 255, or 96, and for x = 4 it is 0.625, or 159. The ends clamp to
             // black and to green.
             plat::StretchRect(s, {0, 0, 8, 1}, src.get(), {2, 0, 2, 1});  // black, green
         },
         {{0, 0, kOpaque},
          {7, 0, kOpaque | kGreen},
          {3, 0, kOpaque | plat::Rgb(0, 96, 0)},
          {4, 0, kOpaque | plat::Rgb(0, 159, 0)}},
         4},
        {"copy within one picture to an overlapping place reads before it writes",
         [](plat::SurfaceHandle s) {
             // Row 0 becomes red levels 0, 60, 120 and 180 in columns 0 to 3.
             for (int x = 0; x < 4; ++x) plat::FillRect(s, {x, 0, 1, 1}, plat::Rgb(x * 60, 0, 0));
             // Shifting right by one in place gives 0, 0, 60, 120, 180 across columns 0 to 4. A
             // copy that wrote as it read would repeat the first value along the row.
             plat::CopyRect(s, 1, 0, 4, 1, s, 0, 0);
             // A same-size stretch from column 1 puts the source's column 4, red 180, at column 3.
             plat::StretchRect(s, {0, 2, 4, 1}, s, {1, 0, 4, 1});
         },
         {{0, 0, kOpaque},
          {1, 0, kOpaque},
          {2, 0, kOpaque | plat::Rgb(60, 0, 0)},
          {4, 0, kOpaque | plat::Rgb(180, 0, 0)},
          {3, 2, kOpaque | plat::Rgb(180, 0, 0)}}},
        {"pixel set and read back, outside ignored",
         [](plat::SurfaceHandle s) {
             // SetPixel keeps the alpha it is given, so (4, 3) becomes fully clear.
             plat::SetPixel(s, 3, 3, kOpaque | plat::Rgb(1, 2, 3));
             plat::SetPixel(s, 4, 3, 0);
             // Column 12 and column -1 are outside, so the edge pixels (11, 3) and (0, 3) stay
             // opaque black.
             plat::SetPixel(s, 12, 3, kOpaque | kRed);
             plat::SetPixel(s, -1, 3, kOpaque | kRed);
         },
         {{3, 3, kOpaque | plat::Rgb(1, 2, 3)}, {4, 3, 0}, {11, 3, kOpaque}, {0, 3, kOpaque}}},
    };
    return cases;
}

TEST(Canvas, OperationsLeaveTheirPixels) {
    for (const PixelCase& c : PixelCases()) {
        auto s = Make(12, 8);
        c.paint(s.get());
        for (const auto& [x, y, want] : c.expect) {
            const uint32_t got = plat::GetPixel(s.get(), int(x), int(y));
            bool near = true;
            // Compares alpha, red, green and blue one byte at a time against the case's tolerance.
            for (int shift = 0; shift < 32; shift += 8) {
                const int a = (got >> shift) & 0xff, b = (want >> shift) & 0xff;
                near = near && std::abs(a - b) <= c.tolerance;
            }
            EXPECT_TRUE(near) << c.name << ": pixel " << x << "," << y << " is " << std::hex << got
                              << ", wanted " << want;
        }
    }
}

TEST(Canvas, HalftoneShrinkAveragesThePixels) {
    // Stripes one pixel wide shrunk to a quarter: every pixel is about half grey.
    auto s = Make(16, 16);
    // White columns at even x, black at odd x.
    for (int x = 0; x < 16; x += 2) plat::FillRect(s.get(), {x, 0, 1, 16}, kWhite);
    auto small = Make(4, 4);
    // Each output pixel covers a 4 x 4 block that is half white. A sampler that picked single
    // pixels would give all black or all white instead of grey.
    plat::StretchRect(small.get(), {0, 0, 4, 4}, s.get(), {0, 0, 16, 16});
    for (int x = 0; x < 4; ++x) {
        // The shift by 8 takes the green byte.
        const int g = (plat::GetPixel(small.get(), x, 2) >> 8) & 0xff;
        EXPECT_NEAR(g, 128, 20) << x;
    }
}

TEST(Canvas, RotationTurnsClockwiseIntoAFittingPicture) {
    auto src = Source();
    plat::SurfacePtr turned(plat::RotateSurface(src.get(), 90));
    ASSERT_TRUE(turned);
    // A 4 x 2 picture turned by 90 degrees is 2 x 4, and the surface name is kept.
    EXPECT_EQ(plat::SurfaceWidth(turned.get()), 2);
    EXPECT_EQ(plat::SurfaceHeight(turned.get()), 4);
    EXPECT_EQ(plat::SurfaceName(turned.get()), "source.png");
    // The top row now runs down the right column: black, red, black, green.
    EXPECT_EQ(plat::GetPixel(turned.get(), 1, 1), kOpaque | kRed);
    EXPECT_EQ(plat::GetPixel(turned.get(), 1, 3), kOpaque | kGreen);
    // The blue pixel at the source's bottom-left comes to the top-left when turned clockwise.
    EXPECT_EQ(plat::GetPixel(turned.get(), 0, 0), kOpaque | kBlue);
    plat::SurfacePtr diagonal(plat::RotateSurface(src.get(), 45));
    ASSERT_TRUE(diagonal);
    EXPECT_EQ(plat::SurfaceWidth(diagonal.get()), 5);           // (4 + 2) / sqrt 2 = 4.24
    // An alpha of 0 shows that the corner the rotation does not reach is clear.
    EXPECT_EQ(plat::GetPixel(diagonal.get(), 0, 0) >> 24, 0u);  // a corner it does not reach
}

TEST(Canvas, PicturesFromImagesAndFiles) {
    testenv::TempDir dir;
    // The fields are width, height and RGBA bytes: an opaque (10, 20, 30) pixel, then a pixel of
    // all zeros.
    plat::Image img{2, 1, {10, 20, 30, 255, 0, 0, 0, 0}};
    ASSERT_TRUE(plat::SavePng(img, dir / "Two.png"));
    plat::SurfacePtr s(plat::LoadSurface(dir / "Two.png"));
    ASSERT_TRUE(s);
    // The name is the file's name without its directory.
    EXPECT_EQ(plat::SurfaceName(s.get()), "Two.png");
    EXPECT_EQ(plat::GetPixel(s.get(), 0, 0), kOpaque | plat::Rgb(10, 20, 30));
    // A clear pixel loads as 0, not as opaque black.
    EXPECT_EQ(plat::GetPixel(s.get(), 1, 0), 0u);
    plat::Image back;
    ASSERT_TRUE(plat::ReadSurface(s.get(), back));
    // Reading the surface back gives the same RGBA bytes that were saved.
    EXPECT_EQ(back.rgba, img.rgba);
    EXPECT_EQ(plat::LoadSurface(dir / "missing.png"), nullptr);
    // A 2 x 2 image needs 16 RGBA bytes; three are refused.
    EXPECT_EQ(plat::SurfaceFromImage(plat::Image{2, 2, {1, 2, 3}}, "short"), nullptr);
}

// A small picture with colour changing in both directions and sharp edges, as a JPEG.
std::vector<uint8_t> SmallJpeg(int w, int h) {
    plat::Image img{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &img.rgba[(static_cast<size_t>(y) * w + x) * 4];
            // Red rises with x and green with y. Blue alternates between 220 and 30 in 8 x 8
            // squares, which gives sharp edges.
            p[0] = static_cast<uint8_t>(x * 255 / w);
            p[1] = static_cast<uint8_t>(y * 255 / h);
            p[2] = (x / 8 + y / 8) % 2 ? 220 : 30;
            p[3] = 255;
        }
    std::vector<uint8_t> jpeg;
    EXPECT_TRUE(plat::EncodeJpeg(img, 85, jpeg));
    return jpeg;
}

TEST(Canvas, AJpegDecodedIntoAPictureHasThePixelsOfTheImageDecoder) {
    // Odd sides, so that partial blocks and the chroma's halved rows are covered too.
    const std::vector<uint8_t> jpeg = SmallJpeg(37, 21);
    plat::Image image;
    ASSERT_TRUE(plat::DecodeImage(jpeg, image));
    // The reference pixels, from the general decoder.
    plat::SurfacePtr before(plat::SurfaceFromImage(image, "before"));
    plat::SurfacePtr after(plat::DecodeJpegSurface(jpeg, "M01TEST"));
    ASSERT_TRUE(before);
    ASSERT_TRUE(after);
    EXPECT_EQ(plat::SurfaceName(after.get()), "M01TEST");
    ASSERT_EQ(plat::SurfaceWidth(after.get()), 37);
    ASSERT_EQ(plat::SurfaceHeight(after.get()), 21);
    int differing = 0;
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 37; ++x) {
            const uint32_t want = plat::GetPixel(before.get(), x, y);
            // Every reference pixel must be opaque, so the comparison below also covers alpha.
            ASSERT_EQ(want >> 24, 0xffu);
            if (plat::GetPixel(after.get(), x, y) != want) ++differing;
        }
    // The two decoders must agree exactly, with no tolerance.
    EXPECT_EQ(differing, 0);
}

TEST(Canvas, ADamagedJpegMakesNoPicture) {
    const std::vector<uint8_t> jpeg = SmallJpeg(64, 48);
    ASSERT_TRUE(plat::SurfacePtr(plat::DecodeJpegSurface(jpeg, "whole")));
    // The picture data starts after the scan header (FF DA).
    size_t scan = 0;
    while (scan + 1 < jpeg.size() && !(jpeg[scan] == 0xff && jpeg[scan + 1] == 0xda)) ++scan;
    ASSERT_LT(scan + 20, jpeg.size());
    std::vector<uint8_t> garbage = jpeg;
    // From 20 bytes past the scan marker up to the last two bytes, which are left in place, so the
    // end marker stays but the data is meaningless.
    for (size_t i = scan + 20; i < garbage.size() - 2; ++i)
        garbage[i] = static_cast<uint8_t>(i * 37 + 11);
    std::vector<uint8_t> png;
    {
        // The PNG comes from SavePng through a temporary file, and the directory goes at the end
        // of this block.
        testenv::TempDir dir;
        ASSERT_TRUE(plat::SavePng(plat::Image{1, 1, {1, 2, 3, 255}}, dir / "p.png"));
        const std::string bytes = testenv::ReadFile(dir / "p.png");
        png.assign(bytes.begin(), bytes.end());
    }
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"nothing", {}},
        {"the start marker only", {0xff, 0xd8}},
        {"cut before the scan", {jpeg.begin(), jpeg.begin() + static_cast<long>(scan)}},
        {"cut halfway through the picture data",
         {jpeg.begin(), jpeg.begin() + static_cast<long>(scan + (jpeg.size() - scan) / 2)}},
        {"without its end marker", {jpeg.begin(), jpeg.end() - 2}},
        {"picture data overwritten", garbage},
        {"a PNG", png},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::DecodeJpegSurface(c.bytes, "bad"), nullptr) << c.what;
}

TEST(Canvas, TextIsDrawnInItsCellAndMeasured) {
    plat::FontPtr regular(plat::CreateFont("Arial", 20, 400));
    plat::FontPtr bold(plat::CreateFont("Arial", 20, 700));
    plat::FontPtr large(plat::CreateFont("", 30, 400));
    ASSERT_TRUE(regular && bold && large);
    // The bounds are loose, for "GEAR DOWN" in a 20-pixel cell.
    const int w = plat::TextWidth(regular.get(), "GEAR DOWN");
    EXPECT_GT(w, 60);
    EXPECT_LT(w, 140);
    EXPECT_GT(plat::TextWidth(bold.get(), "GEAR DOWN"), w);
    EXPECT_GT(plat::TextWidth(large.get(), "GEAR DOWN"), w);
    auto s = Make(120, 40, kWhite);
    // Black text at (10, 5), the top-left of its cell, on a white picture.
    plat::DrawText(s.get(), bold.get(), 10, 5, "HHH", 0);
    int dark = 0, outside = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) {
            // Only pixels whose blue byte is below 128 count as ink.
            if ((plat::GetPixel(s.get(), x, y) & 0xff) >= 128) continue;
            // The cell is the text's measured width, from x 10, and the cell height of 20, from y
            // 5.
            const bool inCell =
                x >= 10 && x < 10 + plat::TextWidth(bold.get(), "HHH") && y >= 5 && y < 25;
            (inCell ? dark : outside)++;
        }
    EXPECT_GT(dark, 40);
    EXPECT_EQ(outside, 0);
}

TEST(Canvas, CellHeightGivesArialMetrics) {
    // Liberation Sans has Arial's advance widths: "H" is 1479 and "i" 455 of 2048 units of
    // the em, and a cell (Windows ascent + descent) is 2288 units. Widths are whole pixels
    // per character.
    struct Case {
        int cell, weight;
        const char* text;
        double units;  // the text's advance in font units
    };
    const Case cases[] = {{23, 400, "HHHHHHHHHH", 14790},
                          {46, 400, "HHHHHHHHHH", 14790},
                          {20, 400, "iiiiiiiiii", 4550},
                          {20, 700, "iiiiiiiiii", 5690}};  // the bold "i" is 569
    for (const Case& c : cases) {
        // The second argument is the cell height in pixels.
        plat::FontPtr f(plat::CreateFont("Arial", c.cell, c.weight));
        ASSERT_TRUE(f);
        EXPECT_EQ(plat::FontCellHeight(f.get()), c.cell);
        // For example, a 23-pixel cell gives 14790 * 23 / 2288, about 148.7 pixels. The tolerance
        // of 5 leaves room for each of the ten characters rounding to whole pixels.
        const double want = c.units * c.cell / 2288.0;
        EXPECT_NEAR(plat::TextWidth(f.get(), c.text), want, 5.0) << c.text << " at " << c.cell;
    }
}

TEST(Canvas, FacesAndEncodings) {
    plat::FontPtr arial(plat::CreateFont("Arial", 16, 600));
    plat::FontPtr plain(plat::CreateFont("", 16, 700));
    plat::FontPtr other(plat::CreateFont("No Such Face", 16, 900));
    plat::FontPtr light(plat::CreateFont("Arial", 16, 200));
    ASSERT_TRUE(arial && plain && other && light);
    const std::string_view text = "Lat: 47.25  Long: -122.31";
    // An empty face and an unknown face measure the same as Arial here, even at weights 700 and
    // 900 against 600. The weight of 200 measures narrower.
    EXPECT_EQ(plat::TextWidth(plain.get(), text), plat::TextWidth(arial.get(), text));
    EXPECT_EQ(plat::TextWidth(other.get(), text), plat::TextWidth(arial.get(), text));
    EXPECT_LT(plat::TextWidth(light.get(), text), plat::TextWidth(arial.get(), text));
    EXPECT_EQ(plat::TextWidth(arial.get(), ""), 0);
    // Widths add up character by character, in whole pixels.
    EXPECT_EQ(plat::TextWidth(arial.get(), "WW"), 2 * plat::TextWidth(arial.get(), "W"));
    // A Latin-1 byte reads as its character: the degree sign in "%d°/%d" either way.
    EXPECT_EQ(plat::TextWidth(arial.get(), "90\xb0/250"), plat::TextWidth(arial.get(), "90°/250"));
    // The degree sign alone has a width, so it is not dropped as an unknown byte.
    EXPECT_GT(plat::TextWidth(arial.get(), "\xb0"), 0);
    EXPECT_EQ(plat::CreateFont("Arial", 0, 400), nullptr);
}

TEST(Canvas, PresentShowsThePictureInTheWindow) {
    HeadlessWindow window("CanvasWin", 16, 12);
    plat::WindowHandle w = window.handle;
    ASSERT_NE(w, nullptr);
    auto s = Make(16, 12, kBlue);
    plat::FillRect(s.get(), {8, 6, 8, 6}, kRed);
    // PresentCanvas returns 0 when the copy succeeded.
    ASSERT_EQ(plat::PresentCanvas(w, s.get()), 0);
    plat::Image frame;
    ASSERT_TRUE(plat::ReadFrame(w, frame));
    ASSERT_EQ(frame.width, 16);
    // The frame is RGBA, so byte 2 is the blue of pixel (0, 0).
    EXPECT_EQ(frame.rgba[2], 255);                       // blue at the top-left
    // (11 * 16 + 15) * 4 is the first byte of pixel (15, 11), the bottom-right one.
    EXPECT_EQ(frame.rgba[(11 * 16 + 15) * 4 + 0], 255);  // red at the bottom-right

    // A smaller picture next: what it does not cover is black, not the last picture.
    auto small = Make(8, 6, kGreen);
    ASSERT_EQ(plat::PresentCanvas(w, small.get()), 0);
    ASSERT_TRUE(plat::ReadFrame(w, frame));
    EXPECT_EQ(frame.rgba[1], 255);  // green at the top-left
    // Red, green and blue at the bottom-right are all 0.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(frame.rgba[(11 * 16 + 15) * 4 + c], 0) << c;
}

TEST(Canvas, APaintWritesItsTextsImagesAndFrameToTheTrace) {
    HeadlessWindow window("TraceCanvas", 100, 60);
    plat::WindowHandle w = window.handle;
    ASSERT_NE(w, nullptr);
    testenv::TempDir dir;
    // Tracing starts here, and the empty name passed below stops it before the file is read.
    plat::SetTraceFile(dir / "trace.txt");
    auto button = Source();  // named "source.png"
    auto scratch = Make(4, 2);
    plat::FontPtr font(plat::CreateFont("Arial", 20, 700));
    auto picture = Make(100, 60, plat::Rgb(100, 100, 100));
    // Two frames, so that the frame number can be seen to rise by one.
    for (int frame = 0; frame < 2; ++frame) {
        // The stretch from the named surface is traced as a sprite.
        plat::StretchRect(picture.get(), {10, 20, 40, 16}, button.get(), {1, 0, 2, 1});
        plat::CopyRect(picture.get(), 0, 0, 4, 2, scratch.get(), 0, 0);  // no name: not traced
        plat::DrawText(picture.get(), font.get(), 12, 22, "GEAR DOWN", plat::Rgb(255, 0, 0));
        ASSERT_EQ(plat::PresentCanvas(w, picture.get()), 0);
    }
    plat::SetTraceFile("");
    const drawtrace::Trace t = drawtrace::ReadTrace(dir / "trace.txt");
    EXPECT_EQ(t.badLines, 0);
    ASSERT_EQ(t.frames.size(), 2u);
    const drawtrace::Frame& f = t.frames[1];
    EXPECT_EQ(f.window, "TraceCanvas");
    EXPECT_EQ(f.number, t.frames[0].number + 1);
    ASSERT_EQ(f.sprites.size(), 1u);
    EXPECT_EQ(f.sprites[0].name, "source.png");
    // 10 + 40 / 2 = 30 and 20 + 16 / 2 = 28.
    EXPECT_EQ(f.sprites[0].x, 30.0);  // the centre of the target rectangle
    EXPECT_EQ(f.sprites[0].y, 28.0);
    EXPECT_EQ(f.sprites[0].width, 40.0);
    EXPECT_EQ(f.sprites[0].height, 16.0);
    EXPECT_EQ(f.sprites[0].u, 1.0);  // the source rectangle in its pixels
    // The width of the source rectangle {1, 0, 2, 1}.
    EXPECT_EQ(f.sprites[0].textureWidth, 2.0);
    ASSERT_EQ(f.texts.size(), 1u);
    const drawtrace::Text& text = f.texts[0];
    EXPECT_EQ(text.text, "GEAR DOWN");
    EXPECT_EQ(text.colour, 0xff0000);
    EXPECT_EQ(text.x, 12.0);  // the cell's top-left
    EXPECT_EQ(text.y, 22.0);
    EXPECT_EQ(text.size, 20.0);  // the cell height
    // The sprite's order is before the text's, as they were drawn.
    EXPECT_LT(f.sprites[0].order, text.order);
}

}  // namespace
