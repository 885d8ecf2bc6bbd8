#include "platform/images.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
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

uint32_t BigEndian(std::span<const uint8_t> b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | b[at + static_cast<size_t>(i)];
    return v;
}

// The frame header (SOF0..SOF15 but DHT, JPG and DAC) of a JPEG file: each segment
// before it is a marker, a 2-byte length and its data.
bool JpegSize(std::span<const uint8_t> b, uint32_t& width, uint32_t& height) {
    if (b.size() < 2 || b[0] != 0xff || b[1] != 0xd8) return false;
    size_t at = 2;
    while (at + 4 <= b.size()) {
        if (b[at] != 0xff) return false;
        const uint8_t marker = b[at + 1];
        if (marker == 0xff) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) {  // no length
            at += 2;
            continue;
        }
        if (marker == 0xd9 || marker == 0xda) return false;  // image end or scan: no frame
        const uint32_t length = BigEndian(b, at + 2, 2);
        if (length < 2) return false;
        if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 &&
            marker != 0xcc) {
            if (at + 9 > b.size()) return false;
            height = BigEndian(b, at + 5, 2);
            width = BigEndian(b, at + 7, 2);
            return true;
        }
        at += 2 + length;
    }
    return false;
}

}  // namespace

bool PictureSize(std::span<const uint8_t> bytes, uint32_t& width, uint32_t& height) {
    // A PNG file starts with its signature and the IHDR chunk: length, type, width, height.
    static const uint8_t kIhdr[4] = {'I', 'H', 'D', 'R'};
    if (IsPng(bytes)) {
        if (bytes.size() < 24 || std::memcmp(bytes.data() + 12, kIhdr, 4) != 0) return false;
        width = BigEndian(bytes, 16, 4);
        height = BigEndian(bytes, 20, 4);
        return true;
    }
    return JpegSize(bytes, width, height);
}

std::string PictureRefusal(std::span<const uint8_t> bytes) {
    uint32_t w = 0, h = 0;
    if (!PictureSize(bytes, w, h) || (w <= kMaxPictureSide && h <= kMaxPictureSide)) return {};
    return std::to_string(w) + " x " + std::to_string(h) + " pixels, more than " +
           std::to_string(kMaxPictureSide) + " x " + std::to_string(kMaxPictureSide);
}

bool IsPng(std::span<const uint8_t> bytes) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return bytes.size() >= 8 && std::memcmp(bytes.data(), kSignature, 8) == 0;
}

bool DecodeImage(std::span<const uint8_t> bytes, Image& out) {
    out = Image{};
    if (bytes.empty() || bytes.size() > 0x7fffffff || !PictureRefusal(bytes).empty()) return false;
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

namespace {

// An SDL stream that appends what is written to a vector.
size_t AppendToVector(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    auto* out = static_cast<std::vector<uint8_t>*>(rw->hidden.unknown.data1);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size * count);
    return count;
}

Sint64 VectorStreamSize(SDL_RWops* rw) {
    return static_cast<Sint64>(
        static_cast<std::vector<uint8_t>*>(rw->hidden.unknown.data1)->size());
}

Sint64 VectorStreamSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    // Only telling the position is possible: the stream is written front to back.
    if (offset != 0 || whence != RW_SEEK_CUR) return -1;
    return VectorStreamSize(rw);
}

size_t VectorStreamRead(SDL_RWops*, void*, size_t, size_t) {
    return 0;
}

int CloseVectorStream(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}

}  // namespace

bool EncodeJpeg(const Image& image, int quality, std::vector<uint8_t>& out) {
    out.clear();
    if (image.width > static_cast<int>(kMaxPictureSide) ||
        image.height > static_cast<int>(kMaxPictureSide))
        return false;
    SDL_Surface* s = WrapImage(image);
    if (s == nullptr) return false;
    SDL_RWops* rw = SDL_AllocRW();
    if (rw == nullptr) {
        SDL_FreeSurface(s);
        return false;
    }
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->size = VectorStreamSize;
    rw->seek = VectorStreamSeek;
    rw->read = VectorStreamRead;
    rw->write = AppendToVector;
    rw->close = CloseVectorStream;
    rw->hidden.unknown.data1 = &out;
    const bool ok = IMG_SaveJPG_RW(s, rw, 1, std::clamp(quality, 1, 100)) == 0 && !out.empty();
    SDL_FreeSurface(s);
    if (!ok) out.clear();
    return ok;
}

}  // namespace plat
