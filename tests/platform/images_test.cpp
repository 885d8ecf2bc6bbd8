// Picture sizes from PNG and JPEG headers, and the refusal of pictures larger than any
// display before they are decoded.
#include "platform/images.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "testenv.h"

namespace {

// Builds a w by h picture with every channel 200, saves it as PNG or as JPEG at quality 80, and
// returns the saved bytes.
std::vector<uint8_t> Encoded(int w, int h, bool jpeg) {
    plat::Image img;
    img.width = w;
    img.height = h;
    img.rgba.assign(static_cast<size_t>(w) * h * 4, 200);
    testenv::TempDir dir;
    const std::string path = dir / "p";
    EXPECT_TRUE(jpeg ? plat::SaveJpeg(img, path, 80) : plat::SavePng(img, path));
    const std::string bytes = testenv::ReadFile(path);
    return {bytes.begin(), bytes.end()};
}

// The signature and IHDR chunk of a PNG that names the size, and nothing after them.
std::vector<uint8_t> PngHeader(uint32_t w, uint32_t h) {
    // The IHDR length is 13, and width then height follow as big-endian 32-bit values.
    // PngHeader(5, 5) is therefore 24 bytes, and dropping its last byte cuts the height.
    std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                              0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    for (uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(v >> shift));
    return b;
}

TEST(PictureSize, FromTheHeadersOfPngAndJpeg) {
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(plat::PictureSize(Encoded(7, 5, false), w, h));
    EXPECT_EQ(w, 7u);
    EXPECT_EQ(h, 5u);
    ASSERT_TRUE(plat::PictureSize(Encoded(30, 20, true), w, h));
    EXPECT_EQ(w, 30u);
    EXPECT_EQ(h, 20u);
    ASSERT_TRUE(plat::PictureSize(PngHeader(20000, 20000), w, h));
    EXPECT_EQ(w, 20000u);

    // Headers cut before the size, and bytes of no picture.
    const auto png = PngHeader(5, 5);
    const auto jpeg = Encoded(30, 20, true);
    // After the FF Cx marker come a two-byte length, one precision byte, then two bytes each of
    // height and width. Stopping at frame + 8 therefore keeps only the first byte of the width.
    size_t frame = 2;  // the JPEG's frame header: the first marker C0..C3
    while (frame + 1 < jpeg.size() &&
           !(jpeg[frame] == 0xff && jpeg[frame + 1] >= 0xc0 && jpeg[frame + 1] <= 0xc3))
        ++frame;
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cut[] = {
        {"png without its height", {png.begin(), png.end() - 1}},
        {"png signature alone", {png.begin(), png.begin() + 8}},
        {"jpeg without its width", {jpeg.begin(), jpeg.begin() + static_cast<long>(frame) + 8}},
        {"jpeg start alone", {0xff, 0xd8}},
        {"text", {'a', 'b', 'c'}},
        {"nothing", {}},
    };
    for (const auto& c : cut) EXPECT_FALSE(plat::PictureSize(c.bytes, w, h)) << c.what;
}

// The limit is 8192 on each side: exactly 8192 decodes, while one more in height or width is
// refused. A refused decode leaves the height at 0.
TEST(PictureSize, PicturesLargerThanAnyDisplayAreNotDecoded) {
    EXPECT_EQ(plat::PictureRefusal(PngHeader(20000, 20000)),
              "20000 x 20000 pixels, more than 8192 x 8192");
    EXPECT_EQ(plat::PictureRefusal(PngHeader(8192, 8192)), "");
    plat::Image img;
    EXPECT_TRUE(plat::DecodeImage(Encoded(1, 8192, false), img));
    EXPECT_EQ(img.height, 8192);
    EXPECT_FALSE(plat::DecodeImage(Encoded(1, 8193, false), img));
    EXPECT_EQ(img.height, 0);
    EXPECT_FALSE(plat::DecodeImage(Encoded(8193, 1, true), img));
}

TEST(EncodeJpeg, InMemoryDecodesBackAndIsTheSameEveryTime) {
    plat::Image img;
    img.width = 64;
    img.height = 48;
    // Red rises by 4 a column, so at x = 40 it is 160, the value checked after decoding. Green
    // rises by 5 a row.
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            img.rgba.insert(img.rgba.end(),
                            {static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 5), 90, 255});
    std::vector<uint8_t> a, b;
    ASSERT_TRUE(plat::EncodeJpeg(img, 85, a));
    ASSERT_TRUE(plat::EncodeJpeg(img, 85, b));
    // Two encodings of the same image must be byte for byte equal, and each starts with FF D8.
    EXPECT_EQ(a, b);
    ASSERT_GE(a.size(), 2u);
    EXPECT_EQ(a[0], 0xff);
    EXPECT_EQ(a[1], 0xd8);
    plat::Image back;
    ASSERT_TRUE(plat::DecodeImage(a, back));
    EXPECT_EQ(back.width, 64);
    EXPECT_EQ(back.height, 48);
    // Lossy, but close: the red ramp at pixel (40, 10).
    EXPECT_NEAR(back.rgba[(10 * 64 + 40) * 4], 160, 12);

    // Nothing to encode, or a picture the decoder would refuse.
    plat::Image empty;
    // A failed encode leaves the output empty. An rgba buffer one byte short of width * height * 4
    // is refused, and so is a height of 8193.
    EXPECT_FALSE(plat::EncodeJpeg(empty, 85, a));
    EXPECT_TRUE(a.empty());
    plat::Image wrong = img;
    wrong.rgba.pop_back();
    EXPECT_FALSE(plat::EncodeJpeg(wrong, 85, a));
    plat::Image tall;
    tall.width = 1;
    tall.height = 8193;
    tall.rgba.assign(8193 * 4, 0);
    EXPECT_FALSE(plat::EncodeJpeg(tall, 85, a));
}

}  // namespace

namespace {

TEST(DecodeJpegArgb, DecodesOnlyAPictureOfTheSizeAskedIntoRowsThatHoldIt) {
    // Rows are 24 bytes, so the fifth pixel starts at byte 16 and the spare pixel at byte 20. In
    // the word read back, alpha is the top byte and grey 200 sits in the low byte and in bits 16
    // to 23.
    const std::vector<uint8_t> jpeg = Encoded(5, 3, true);  // every byte 200: grey, opaque
    constexpr size_t kStride = 24;                          // 6 pixels a row: one spare
    std::vector<uint8_t> pixels(kStride * 3, 0);
    ASSERT_TRUE(plat::DecodeJpegArgb(jpeg, 5, 3, pixels, kStride));
    for (int y = 0; y < 3; ++y) {
        uint32_t word = 0;
        std::memcpy(&word, &pixels[y * kStride + 4 * 4], 4);
        EXPECT_EQ(word >> 24, 0xffu) << "opaque";
        EXPECT_NEAR(static_cast<int>(word & 0xff), 200, 2);
        EXPECT_NEAR(static_cast<int>((word >> 16) & 0xff), 200, 2);
        EXPECT_EQ(pixels[y * kStride + 20], 0) << "the spare pixel stays";
    }
    EXPECT_FALSE(plat::DecodeJpegArgb(jpeg, 4, 3, pixels, kStride)) << "another width";
    EXPECT_FALSE(plat::DecodeJpegArgb(jpeg, 5, 4, pixels, kStride)) << "another height";
    // A stride of 16 holds only four pixels.
    EXPECT_FALSE(plat::DecodeJpegArgb(jpeg, 5, 3, pixels, 16)) << "rows narrower than 5 pixels";
    // The last row needs just 5 * 4 = 20 bytes after 2 * 24, so 68 bytes are enough and 67 are
    // refused.
    EXPECT_FALSE(
        plat::DecodeJpegArgb(jpeg, 5, 3, std::span(pixels).first(kStride * 2 + 19), kStride))
        << "the last row does not fit";
    EXPECT_TRUE(
        plat::DecodeJpegArgb(jpeg, 5, 3, std::span(pixels).first(kStride * 2 + 20), kStride))
        << "the last row needs no spare";
}

}  // namespace
