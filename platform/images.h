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

// Decodes a PNG or JPEG image; false (and an empty image) when the bytes are not one.
bool DecodeImage(std::span<const uint8_t> bytes, Image& out);
bool LoadImageFile(const std::string& path, Image& out);

// True when the bytes start with the PNG signature.
bool IsPng(std::span<const uint8_t> bytes);

bool SavePng(const Image& image, const std::string& path);
bool SaveJpeg(const Image& image, const std::string& path, int quality);

}  // namespace plat
