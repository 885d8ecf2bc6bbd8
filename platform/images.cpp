#include "platform/images.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "platform/files.h"

namespace plat {

namespace {

// An RGBA32 surface that shares the image's pixels (the image must outlive it).
SDL_Surface* WrapImage(const Image& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4)
        return nullptr;
    return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width,
                                              image.height, 32, image.width * 4,
                                              SDL_PIXELFORMAT_RGBA32);
}

}  // namespace

bool IsPng(std::span<const uint8_t> bytes) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return bytes.size() >= 8 && std::memcmp(bytes.data(), kSignature, 8) == 0;
}

bool DecodeImage(std::span<const uint8_t> bytes, Image& out) {
    out = Image{};
    if (bytes.empty() || bytes.size() > 0x7fffffff) return false;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (rw == nullptr) return false;
    SDL_Surface* loaded = IMG_Load_RW(rw, 1);
    if (loaded == nullptr) return false;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (rgba == nullptr) return false;
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(
            out.rgba.data() + static_cast<size_t>(y) * rgba->w * 4,
            static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
            static_cast<size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

bool LoadImageFile(const std::string& path, Image& out) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) {
        out = Image{};
        return false;
    }
    return DecodeImage({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, out);
}

bool SavePng(const Image& image, const std::string& path) {
    SDL_Surface* s = WrapImage(image);
    if (s == nullptr) return false;
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

bool SaveJpeg(const Image& image, const std::string& path, int quality) {
    SDL_Surface* s = WrapImage(image);
    if (s == nullptr) return false;
    bool ok = IMG_SaveJPG(s, path.c_str(), quality) == 0;
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace plat
