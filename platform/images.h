// Images: PNG and JPEG decoding from files or memory, PNG and JPEG writing.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace plat {

// 8-bit RGBA pixels, rows from the top, no padding.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes
};

// The longest side of a picture the programs decode: more than any display shows, and a
// picture of 8192 x 8192 already takes 256 MB once decoded. A PNG or JPEG picture whose
// header names a longer side is refused before it is decoded.
constexpr uint32_t kMaxPictureSide = 8192;

// Width and height from the header of a PNG or JPEG picture, without decoding it; false
// when the bytes are neither or end before the size.
bool PictureSize(std::span<const uint8_t> bytes, uint32_t& width, uint32_t& height);

// Empty when the picture may be decoded; else why not ("20000 x 20000 pixels, more than
// 8192 x 8192").
std::string PictureRefusal(std::span<const uint8_t> bytes);

// Decodes a PNG or JPEG image; false (and an empty image) when the bytes are not one or
// the picture is refused (PictureRefusal).
bool DecodeImage(std::span<const uint8_t> bytes, Image& out);
bool LoadImageFile(const std::string& path, Image& out);

// Decodes a JPEG of exactly width x height straight into 32-bit pixels as the canvas keeps
// them (0xAARRGGBB words in the machine's byte order, opaque): `stride` bytes per row, at
// least width * 4, and `pixels` holds height rows. False when the bytes are no JPEG of that
// size, are damaged or cut short (any complaint of the decoder), or the rows do not fit;
// the pixels may then be partly written.
bool DecodeJpegArgb(std::span<const uint8_t> jpeg, int width, int height, std::span<uint8_t> pixels,
                    size_t stride);

// True when the bytes start with the PNG signature.
bool IsPng(std::span<const uint8_t> bytes);

bool SavePng(const Image& image, const std::string& path);
bool SaveJpeg(const Image& image, const std::string& path, int quality);

// Encodes the image as a baseline JPEG of the quality (1 .. 100) into memory; the same
// image and quality give the same bytes. False, with out empty, on failure (an empty
// or inconsistent image, a side longer than kMaxPictureSide).
bool EncodeJpeg(const Image& image, int quality, std::vector<uint8_t>& out);

}  // namespace plat
