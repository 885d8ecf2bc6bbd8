#include "platform/images.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>

// After <cstdio>: jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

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

namespace {

// The decoder's error handler: an error leaves through the jump back to DecodeJpegRows,
// and every warning (data damaged or cut short) is counted and refuses the picture.
struct JpegErrors {
    jpeg_error_mgr mgr;
    std::jmp_buf back;
};

[[noreturn]] void JpegFail(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->back, 1);
}

void JpegQuiet(j_common_ptr cinfo, int level) {
    if (level < 0) ++cinfo->err->num_warnings;
}

void JpegNoOutput(j_common_ptr) {}

// The decoding between setjmp and longjmp: only plain C objects live here, so the jump
// skips no destructor. cinfo is destroyed by the caller, made or not.
bool DecodeJpegRows(jpeg_decompress_struct& cinfo, JpegErrors& errors,
                    std::span<const uint8_t> jpeg, int width, int height, uint8_t* pixels,
                    size_t stride) {
    if (setjmp(errors.back) != 0) return false;
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK ||
        cinfo.image_width != static_cast<JDIMENSION>(width) ||
        cinfo.image_height != static_cast<JDIMENSION>(height))
        return false;
    // Cairo keeps 0xAARRGGBB words: B, G, R, A in memory on a little-endian machine. The
    // decoder sets the alpha byte to 255.
    cinfo.out_color_space =
        std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_width != static_cast<JDIMENSION>(width) ||
        cinfo.output_height != static_cast<JDIMENSION>(height) || cinfo.output_components != 4)
        return false;
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels + static_cast<size_t>(cinfo.output_scanline) * stride;
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) return false;
    }
    jpeg_finish_decompress(&cinfo);
    return cinfo.err->num_warnings == 0;
}

}  // namespace

bool DecodeJpegArgb(std::span<const uint8_t> jpeg, int width, int height, std::span<uint8_t> pixels,
                    size_t stride) {
    if (jpeg.empty() || jpeg.size() > 0x7fffffff || width <= 0 || height <= 0 ||
        width > static_cast<int>(kMaxPictureSide) || height > static_cast<int>(kMaxPictureSide) ||
        stride < static_cast<size_t>(width) * 4 ||
        pixels.size() < stride * static_cast<size_t>(height - 1) + static_cast<size_t>(width) * 4)
        return false;
    jpeg_decompress_struct cinfo{};
    JpegErrors errors{};
    cinfo.err = jpeg_std_error(&errors.mgr);
    errors.mgr.error_exit = JpegFail;
    errors.mgr.emit_message = JpegQuiet;
    errors.mgr.output_message = JpegNoOutput;
    const bool ok = DecodeJpegRows(cinfo, errors, jpeg, width, height, pixels.data(), stride);
    jpeg_destroy_decompress(&cinfo);
    return ok;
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
