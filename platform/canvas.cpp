/*
 * Implements the platform's pictures, painting, text and window presentation on cairo ARGB32 image
 * surfaces, whose pixels are stored premultiplied. Premultiply and Unpremultiply convert wherever
 * callers see straight 0xAARRGGBB or RGBA values. Every copy first cuts its source to the picture
 * with CutSource, then reads through Reading, so a picture copied onto itself reads its pixels
 * before they change. Fonts come from Liberation files through one FreeType library, with faces
 * cached for the run and sized like GDI cells. Raw pixel access flushes cairo first and marks the
 * surface dirty afterwards, so cairo drawing and direct writes stay in order.
 */
#include "platform/canvas.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>

#include "platform/files.h"
#include "platform/trace.h"
#include "platform/window_impl.h"

namespace plat {

// A picture: its cairo surface, its size, and the name its copies are traced under.
struct Surface {
    cairo_surface_t* cairo = nullptr;
    int width = 0, height = 0;
    std::string name;
};

// A sized font; cellHeight is the height asked for, not the em size.
struct Font {
    cairo_scaled_font_t* scaled = nullptr;
    int cellHeight = 0;
    double ascent = 0;  // pixels from the cell's top to the baseline
};

namespace {

constexpr const char* kFontDir = "/usr/share/fonts/truetype/liberation/";

// A handle counts only when a cairo surface is behind it.
bool Live(SurfaceHandle s) {
    return s != nullptr && s->cairo != nullptr;
}

// A drawing context on the picture; the picture is marked changed first, since pixels
// may have been written past cairo.
cairo_t* Begin(SurfaceHandle s) {
    cairo_surface_mark_dirty(s->cairo);
    return cairo_create(s->cairo);
}

void SetColour(cairo_t* cr, uint32_t rgb) {
    // Takes 0xRRGGBB; the top byte is ignored and the colour is opaque.
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0,
                         (rgb & 0xff) / 255.0);
}

// Rows are stride bytes apart, and the stride may exceed width times four, so a row is always
// found by stride.
uint32_t* Row(SurfaceHandle s, int y) {
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s->cairo) +
                                       static_cast<size_t>(y) *
                                           cairo_image_surface_get_stride(s->cairo));
}

// Premultiplies one 0xAARRGGBB pixel, as cairo keeps them.
uint32_t Premultiply(uint32_t argb) {
    // Rounds to nearest: 0x80FF0000 becomes 0x80800000, since (255 × 128 + 127) / 255 is 128.
    const uint32_t a = argb >> 24;
    auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (mul((argb >> 16) & 0xff) << 16) | (mul((argb >> 8) & 0xff) << 8) |
           mul(argb & 0xff);
}

uint32_t Unpremultiply(uint32_t p) {
    const uint32_t a = p >> 24;
    // A fully transparent pixel keeps no colour, so it comes back as 0.
    if (a == 0) return 0;
    // Rounded and capped at 255: 0x80800000 gives (128 × 255 + 64) / 128 = 255, back to
    // 0x80FF0000.
    auto div = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
    return (a << 24) | (div((p >> 16) & 0xff) << 16) | (div((p >> 8) & 0xff) << 8) | div(p & 0xff);
}

// A copy from a named picture goes into the trace: its name, the target rectangle (by its
// centre) and the source rectangle.
void TraceCopy(SurfaceHandle from, CanvasRect dst, CanvasRect src) {
    // Unnamed pictures are never traced.
    if (from->name.empty() || !TraceOn()) return;
    TraceSprite(from->name, dst.x + dst.width / 2.0, dst.y + dst.height / 2.0, dst.width,
                dst.height, src.x, src.y, src.width, src.height);
}

// Paints the `src` rectangle of the pattern's picture stretched over `dst`: the source is
// cut to its rectangle and its edge pixels repeat outward, so nothing from outside the
// rectangle bleeds in.
void PaintStretched(cairo_t* cr, cairo_surface_t* source, CanvasRect dst, CanvasRect src,
                    double alpha, cairo_filter_t filter) {
    // An empty rectangle on either side paints nothing.
    if (dst.width <= 0 || dst.height <= 0 || src.width <= 0 || src.height <= 0) return;
    cairo_surface_t* part =
        cairo_surface_create_for_rectangle(source, src.x, src.y, src.width, src.height);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(part);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, filter);
    cairo_matrix_t m;
    // The matrix maps target to pattern: a point is shifted by the target corner, then scaled by
    // source size over target size. With a source 10 wide and a target 40 wide at x 100, target x
    // 120 reads pattern x 5.
    cairo_matrix_init_scale(&m, static_cast<double>(src.width) / dst.width,
                            static_cast<double>(src.height) / dst.height);
    cairo_matrix_translate(&m, -dst.x, -dst.y);
    cairo_pattern_set_matrix(pattern, &m);
    cairo_rectangle(cr, dst.x, dst.y, dst.width, dst.height);
    // The clip stays on the context, so each caller gives PaintStretched a fresh context.
    cairo_clip(cr);
    cairo_set_source(cr, pattern);
    // Full alpha takes the plain paint.
    if (alpha >= 1.0)
        cairo_paint(cr);
    else
        cairo_paint_with_alpha(cr, alpha);
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(part);
}

// The source rectangle cut to the source picture, with the target rectangle cut by the same
// proportion; false when nothing is left.
bool CutSource(SurfaceHandle from, CanvasRect& dst, CanvasRect& src) {
    // The scale is taken before cutting, so the target shrinks in proportion to the cut source.
    if (src.width <= 0 || src.height <= 0 || dst.width <= 0 || dst.height <= 0) return false;
    const double sx = static_cast<double>(dst.width) / src.width;
    const double sy = static_cast<double>(dst.height) / src.height;
    const int x0 = std::max(src.x, 0), y0 = std::max(src.y, 0);
    const int x1 = std::min(src.x + src.width, from->width);
    const int y1 = std::min(src.y + src.height, from->height);
    if (x1 <= x0 || y1 <= y0) return false;
    // Example: a source at x −10 that is 20 wide, on a picture 100 wide, drawn to a target at x 0
    // that is 40 wide. The scale is 2, the source becomes x 0 to 10, and the target becomes x 20
    // to 40.
    const int dx0 = dst.x + static_cast<int>(std::lround((x0 - src.x) * sx));
    const int dy0 = dst.y + static_cast<int>(std::lround((y0 - src.y) * sy));
    const int dx1 = dst.x + static_cast<int>(std::lround((x1 - src.x) * sx));
    const int dy1 = dst.y + static_cast<int>(std::lround((y1 - src.y) * sy));
    // Rounding can leave no target pixel even when some source remains.
    if (dx1 <= dx0 || dy1 <= dy0) return false;
    src = {x0, y0, x1 - x0, y1 - y0};
    dst = {dx0, dy0, dx1 - dx0, dy1 - dy0};
    return true;
}

// The `src` rectangle (inside the picture) as a picture of its own, opaque in the colours
// the pixels show; the pixels of the key colour, when one is given, clear. nullptr when no
// memory is left.
cairo_surface_t* OpaquePart(SurfaceHandle from, CanvasRect src, std::optional<uint32_t> key) {
    // Pixels are converted to straight colour, so the key is compared against what the picture
    // shows.
    cairo_surface_t* part = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, src.width, src.height);
    if (cairo_surface_status(part) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(part);
        return nullptr;
    }
    // Flushed so that pending cairo drawing is in the pixels read.
    cairo_surface_flush(from->cairo);
    unsigned char* data = cairo_image_surface_get_data(part);
    const int stride = cairo_image_surface_get_stride(part);
    for (int y = 0; y < src.height; ++y) {
        const uint32_t* in = Row(from, src.y + y) + src.x;
        auto* out = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < src.width; ++x) {
            const uint32_t c = Unpremultiply(in[x]) & 0xffffff;
            // A matching pixel becomes fully transparent and every other one opaque, so straight
            // and premultiplied values agree.
            out[x] = key && c == *key ? 0 : 0xff000000u | c;
        }
    }
    // Marked dirty because its pixels were written outside cairo.
    cairo_surface_mark_dirty(part);
    return part;
}

// What a copy reads: the source picture itself, or, when the source is also the target, a
// copy of the part read, so that overlapping rectangles copy as if read before the writing.
struct Reading {
    cairo_surface_t* surface = nullptr;
    CanvasRect rect;
    bool owned = false;
    Reading() = default;
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;
    ~Reading() {
        if (owned) cairo_surface_destroy(surface);
    }
};

// A different source is read in place with its own rectangle; only a copy onto itself pays for a
// separate copy.
void ReadFrom(SurfaceHandle to, SurfaceHandle from, CanvasRect src, Reading& out) {
    out.surface = from->cairo;
    out.rect = src;
    if (to != from) return;
    cairo_surface_t* part = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, src.width, src.height);
    cairo_t* cr = cairo_create(part);
    // SOURCE copies alpha as it is, instead of compositing it onto the new blank surface.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, from->cairo, -src.x, -src.y);
    cairo_paint(cr);
    cairo_destroy(cr);
    out.surface = part;
    // The copy starts at 0, so the rectangle read moves to the origin; owned makes the destructor
    // free it.
    out.rect = {0, 0, src.width, src.height};
    out.owned = true;
}

// ---- fonts ----

struct FaceFile {
    FT_Face ft = nullptr;
    cairo_font_face_t* cairo = nullptr;
    double ascentShare = 0.8;  // of the cell
    double emPerCell = 1.0;    // em size / cell height
};

struct FontLibrary {
    std::mutex mutex;
    FT_Library ft = nullptr;
    bool tried = false;
    // std::map keeps element addresses across inserts, so the pointers LoadFace returns stay valid
    // for the whole run.
    std::map<std::string, FaceFile> faces;  // by path; kept for the whole run
};

FontLibrary& Fonts() {
    static FontLibrary lib;
    return lib;
}

// The font file for a face and weight.
std::string FontFile(std::string_view face, bool bold) {
    // Face names match without regard to case; any face other than the Courier and Times names
    // maps to the sans family.
    std::string lower;
    for (char c : face)
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    const char* family = "LiberationSans";
    if (lower == "courier new" || lower == "courier") family = "LiberationMono";
    if (lower == "times new roman" || lower == "times") family = "LiberationSerif";
    return std::string(kFontDir) + family + (bold ? "-Bold.ttf" : "-Regular.ttf");
}

const FaceFile* LoadFace(const std::string& path) {
    FontLibrary& lib = Fonts();
    std::lock_guard<std::mutex> lock(lib.mutex);
    // A face loaded before is returned without touching FreeType; failed loads are not cached and
    // are tried again on the next call.
    if (auto it = lib.faces.find(path); it != lib.faces.end()) return &it->second;
    // FreeType is initialised only on the first load; if that fails, every later load returns
    // nullptr.
    if (!lib.tried) {
        lib.tried = true;
        if (FT_Init_FreeType(&lib.ft) != 0) lib.ft = nullptr;
    }
    if (lib.ft == nullptr) return nullptr;
    FaceFile face;
    if (FT_New_Face(lib.ft, path.c_str(), 0, &face.ft) != 0) return nullptr;
    // The cell is the Windows ascent plus descent of the OS/2 table (what a GDI height
    // measures); the hhea values stand in when the table is missing.
    double ascent = face.ft->ascender, descent = -face.ft->descender;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face.ft, FT_SFNT_OS2));
        os2 != nullptr && os2->usWinAscent + os2->usWinDescent > 0) {
        ascent = os2->usWinAscent;
        descent = os2->usWinDescent;
    }
    // Example: a win ascent of 1800 and a descent of 200 with 2048 units per em make a cell of
    // 2000, an ascent share of 0.9 and 1.024 em per cell. When ascent plus descent is not
    // positive, the em itself is the cell.
    const double cell = ascent + descent > 0 ? ascent + descent : face.ft->units_per_EM;
    face.ascentShare = ascent / cell;
    face.emPerCell = face.ft->units_per_EM / cell;
    face.cairo = cairo_ft_font_face_create_for_ft_face(face.ft, 0);
    // On failure the FreeType face is freed too.
    if (cairo_font_face_status(face.cairo) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(face.cairo);
        FT_Done_Face(face.ft);
        return nullptr;
    }
    // The face is copied into the map, and its handles now belong to the cache.
    return &lib.faces.emplace(path, face).first->second;
}

// The text as valid UTF-8: a byte that starts no valid sequence is a Latin-1 character.
std::string AsUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The sequence length comes from the lead byte's top bits: 0xxxxxxx gives 1, 110xxxxx 2,
        // 1110xxxx 3 and 11110xxx 4. A continuation byte in lead position gives 0 and is never
        // valid.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool valid = len > 0 && i + len <= text.size();
        for (size_t k = 1; valid && k < len; ++k)
            valid = (static_cast<unsigned char>(text[i + k]) & 0xc0) == 0x80;
        // Lead bytes 0xC0 and 0xC1 could only encode ASCII, so they are treated as Latin-1.
        if (valid && len > 1 && c < 0xc2) valid = false;  // overlong forms
        if (valid) {
            out.append(text.substr(i, len));
            i += len;
            continue;
        }
        // A Latin-1 byte becomes two UTF-8 bytes: 0xE9 without continuation bytes after it becomes
        // 0xC3 0xA9.
        out.push_back(static_cast<char>(0xc0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
        ++i;
    }
    return out;
}

}  // namespace

// ---- pictures ----

namespace {

// A picture of that size whose pixels are not set yet; nullptr for a size of 0 or less
// (or past kMaxPictureSide).
SurfaceHandle UnfilledSurface(int width, int height, std::string_view name) {
    // Zero, negative and oversized sides give nullptr before cairo is asked.
    if (width <= 0 || height <= 0 || width > static_cast<int>(kMaxPictureSide) ||
        height > static_cast<int>(kMaxPictureSide))
        return nullptr;
    cairo_surface_t* cs = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // A surface cairo could not make is freed and reported as nullptr.
    if (cairo_surface_status(cs) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(cs);
        return nullptr;
    }
    // The caller owns the handle and frees it with DestroySurface.
    return new Surface{cs, width, height, std::string(name)};
}

}  // namespace

SurfaceHandle CreateSurface(int width, int height, std::string_view name) {
    SurfaceHandle s = UnfilledSurface(width, height, name);
    // New pictures are opaque black, because FillRect paints with SOURCE and an opaque colour.
    if (s != nullptr) FillRect(s, {0, 0, width, height}, 0);
    return s;
}

SurfaceHandle SurfaceFromImage(const Image& image, std::string_view name) {
    // The image must hold at least width × height × 4 bytes.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4)
        return nullptr;
    SurfaceHandle s = CreateSurface(image.width, image.height, name);
    if (s == nullptr) return nullptr;
    cairo_surface_flush(s->cairo);
    for (int y = 0; y < image.height; ++y) {
        uint32_t* row = Row(s, y);
        const uint8_t* p = image.rgba.data() + static_cast<size_t>(y) * image.width * 4;
        // RGBA bytes become 0xAARRGGBB and are then premultiplied, as cairo stores them.
        for (int x = 0; x < image.width; ++x, p += 4)
            row[x] = Premultiply((uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) |
                                 (uint32_t{p[1]} << 8) | p[2]);
    }
    cairo_surface_mark_dirty(s->cairo);
    return s;
}

SurfaceHandle DecodeJpegSurface(std::span<const uint8_t> jpeg, std::string_view name) {
    uint32_t width = 0, height = 0;
    // PNG data and sizes past kMaxPictureSide are refused before any surface is made.
    if (IsPng(jpeg) || !PictureSize(jpeg, width, height) || width > kMaxPictureSide ||
        height > kMaxPictureSide)
        return nullptr;
    // Not filled first: the decoder writes every pixel, and a failure drops the picture.
    SurfacePtr s(UnfilledSurface(static_cast<int>(width), static_cast<int>(height), name));
    if (!s) return nullptr;
    cairo_surface_flush(s->cairo);
    const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(s->cairo));
    // The decoder writes straight into the surface's rows, stride bytes apart, within stride ×
    // height bytes.
    if (!DecodeJpegArgb(jpeg, s->width, s->height,
                        {cairo_image_surface_get_data(s->cairo), stride * height}, stride))
        return nullptr;
    cairo_surface_mark_dirty(s->cairo);
    // Ownership passes to the caller only on success.
    return s.release();
}

SurfaceHandle LoadSurface(const std::string& path) {
    Image image;
    if (!LoadImageFile(path, image)) return nullptr;
    const size_t cut = path.find_last_of("/\\");
    // The picture is named after the part of the path that follows the last / or \.
    return SurfaceFromImage(image, cut == std::string::npos ? path : path.substr(cut + 1));
}

void DestroySurface(SurfaceHandle surface) {
    if (surface == nullptr) return;
    cairo_surface_destroy(surface->cairo);
    delete surface;
}

int SurfaceWidth(SurfaceHandle surface) {
    return surface != nullptr ? surface->width : 0;
}

int SurfaceHeight(SurfaceHandle surface) {
    return surface != nullptr ? surface->height : 0;
}

const std::string& SurfaceName(SurfaceHandle surface) {
    static const std::string none;
    return surface != nullptr ? surface->name : none;
}

uint32_t GetPixel(SurfaceHandle surface, int x, int y) {
    // Dead handles and points outside the picture read 0; a pixel comes back straight, not
    // premultiplied.
    if (!Live(surface) || x < 0 || y < 0 || x >= surface->width || y >= surface->height) return 0;
    cairo_surface_flush(surface->cairo);
    return Unpremultiply(Row(surface, y)[x]);
}

void SetPixel(SurfaceHandle surface, int x, int y, uint32_t argb) {
    // Writes outside the picture are dropped.
    if (!Live(surface) || x < 0 || y < 0 || x >= surface->width || y >= surface->height) return;
    cairo_surface_flush(surface->cairo);
    Row(surface, y)[x] = Premultiply(argb);
    cairo_surface_mark_dirty(surface->cairo);
}

bool ReadSurface(SurfaceHandle surface, Image& out) {
    if (!Live(surface)) return false;
    cairo_surface_flush(surface->cairo);
    out.width = surface->width;
    out.height = surface->height;
    // The output is tightly packed RGBA, four bytes per pixel, whatever the surface's stride.
    out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
    uint8_t* p = out.rgba.data();
    for (int y = 0; y < surface->height; ++y) {
        const uint32_t* row = Row(surface, y);
        for (int x = 0; x < surface->width; ++x, p += 4) {
            const uint32_t c = Unpremultiply(row[x]);
            p[0] = static_cast<uint8_t>(c >> 16);
            p[1] = static_cast<uint8_t>(c >> 8);
            p[2] = static_cast<uint8_t>(c);
            p[3] = static_cast<uint8_t>(c >> 24);
        }
    }
    return true;
}

// ---- painting ----

void FillRect(SurfaceHandle surface, CanvasRect rect, uint32_t rgb) {
    // SOURCE replaces pixels, alpha included, so the rectangle becomes opaque rgb.
    if (!Live(surface) || rect.width <= 0 || rect.height <= 0) return;
    cairo_t* cr = Begin(surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    SetColour(cr, rgb);
    cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
    cairo_fill(cr);
    cairo_destroy(cr);
}

void FrameRect(SurfaceHandle surface, CanvasRect rect, uint32_t rgb, int thickness) {
    if (!Live(surface) || rect.width <= 0 || rect.height <= 0 || thickness <= 0) return;
    // The thickness is capped at half of each side, rounded up, so opposite bars meet without
    // passing each other: a 5 by 3 rectangle with thickness 4 gets bars 2 thick.
    const int t = std::min({thickness, (rect.width + 1) / 2, (rect.height + 1) / 2});
    FillRect(surface, {rect.x, rect.y, rect.width, t}, rgb);
    FillRect(surface, {rect.x, rect.y + rect.height - t, rect.width, t}, rgb);
    FillRect(surface, {rect.x, rect.y, t, rect.height}, rgb);
    FillRect(surface, {rect.x + rect.width - t, rect.y, t, rect.height}, rgb);
}

void DrawLine(SurfaceHandle surface, int x0, int y0, int x1, int y1, uint32_t rgb, int penWidth) {
    if (!Live(surface) || penWidth <= 0) return;
    cairo_t* cr = Begin(surface);
    SetColour(cr, rgb);
    cairo_set_line_width(cr, penWidth);
    // A pen of odd width runs through pixel centres, so a straight line covers whole pixels.
    const double off = penWidth % 2 == 1 ? 0.5 : 0.0;
    if (penWidth == 1) {
        // Width 1 draws without antialiasing and with square caps, so the end points' pixels are
        // covered too.
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    } else {
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    }
    cairo_move_to(cr, x0 + off, y0 + off);
    cairo_line_to(cr, x1 + off, y1 + off);
    cairo_stroke(cr);
    cairo_destroy(cr);
}

// ---- copies ----

void CopyRect(SurfaceHandle to, int dx, int dy, int width, int height, SurfaceHandle from, int sx,
              int sy) {
    if (!Live(to) || !Live(from) || width <= 0 || height <= 0) return;
    CanvasRect dst{dx, dy, width, height}, src{sx, sy, width, height};
    // The copy is traced as asked, before cutting.
    TraceCopy(from, dst, src);
    // With equal sizes the scale is 1, so cutting only shifts the target along with the source.
    if (!CutSource(from, dst, src)) return;
    Reading in;
    ReadFrom(to, from, src, in);
    cairo_t* cr = Begin(to);
    // SOURCE copies pixels and alpha unchanged instead of compositing them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_rectangle(cr, dst.x, dst.y, dst.width, dst.height);
    cairo_clip(cr);
    // The source is placed so that its rectangle's corner lands on the target's corner.
    cairo_set_source_surface(cr, in.surface, dst.x - in.rect.x, dst.y - in.rect.y);
    cairo_paint(cr);
    cairo_destroy(cr);
}

void StretchRect(SurfaceHandle to, CanvasRect dst, SurfaceHandle from, CanvasRect src) {
    if (!Live(to) || !Live(from)) return;
    TraceCopy(from, dst, src);
    if (!CutSource(from, dst, src)) return;
    Reading in;
    ReadFrom(to, from, src, in);
    cairo_t* cr = Begin(to);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // The good filter smooths scaled pixels, and SOURCE makes them replace the target's.
    PaintStretched(cr, in.surface, dst, in.rect, 1.0, CAIRO_FILTER_GOOD);
    cairo_destroy(cr);
}

void TransparentCopy(SurfaceHandle to, CanvasRect dst, SurfaceHandle from, CanvasRect src,
                     uint32_t keyRgb) {
    if (!Live(to) || !Live(from)) return;
    TraceCopy(from, dst, src);
    if (!CutSource(from, dst, src)) return;
    // Only the key's RGB counts; OpaquePart drops the picture's own alpha.
    cairo_surface_t* part = OpaquePart(from, src, keyRgb & 0xffffff);
    if (part == nullptr) return;
    cairo_t* cr = Begin(to);
    // Painted with the default OVER, so keyed pixels, now transparent, leave the target as it was.
    PaintStretched(cr, part, dst, {0, 0, src.width, src.height}, 1.0, CAIRO_FILTER_GOOD);
    cairo_destroy(cr);
    cairo_surface_destroy(part);
}

void AlphaBlend(SurfaceHandle to, CanvasRect dst, SurfaceHandle from, CanvasRect src,
                uint8_t constantAlpha, bool perPixelAlpha) {
    if (!Live(to) || !Live(from)) return;
    TraceCopy(from, dst, src);
    // A constant alpha of 0 would paint nothing, so the call stops here.
    if (!CutSource(from, dst, src) || constantAlpha == 0) return;
    // Without per-pixel alpha the source is made opaque first, so only the constant alpha applies;
    // with it, the picture's own alpha is scaled by the constant. A constant of 128 gives about
    // half.
    cairo_surface_t* part = perPixelAlpha ? nullptr : OpaquePart(from, src, std::nullopt);
    if (!perPixelAlpha && part == nullptr) return;
    cairo_t* cr = Begin(to);
    if (part != nullptr)
        PaintStretched(cr, part, dst, {0, 0, src.width, src.height}, constantAlpha / 255.0,
                       CAIRO_FILTER_GOOD);
    else {
        Reading in;
        ReadFrom(to, from, src, in);
        PaintStretched(cr, in.surface, dst, in.rect, constantAlpha / 255.0, CAIRO_FILTER_GOOD);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(part);
}

SurfaceHandle RotateSurface(SurfaceHandle from, double degrees) {
    if (!Live(from)) return nullptr;
    // The output is the bounding box of the rotated picture: 90 degrees turns 100 by 50 into 50 by
    // 100. The small subtraction keeps a cosine of about 6e-17 from pushing ceil up by a pixel.
    const double a = degrees * M_PI / 180.0;
    const double c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
    const int w =
        std::max(1, static_cast<int>(std::ceil(from->width * c + from->height * s - 1e-9)));
    const int h =
        std::max(1, static_cast<int>(std::ceil(from->width * s + from->height * c - 1e-9)));
    SurfaceHandle out = CreateSurface(w, h, from->name);
    if (out == nullptr) return nullptr;
    cairo_t* cr = Begin(out);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // Cleared to transparent, since CreateSurface gives opaque black; the corners outside the
    // rotated picture stay clear.
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    // The picture's centre goes to the output's centre and is rotated about it; in cairo's y-down
    // space, positive degrees turn clockwise.
    cairo_translate(cr, w / 2.0, h / 2.0);
    cairo_rotate(cr, a);
    cairo_translate(cr, -from->width / 2.0, -from->height / 2.0);
    cairo_set_source_surface(cr, from->cairo, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);
    return out;
}

// ---- text ----

FontHandle CreateFont(std::string_view face, int cellHeight, int weight) {
    // A zero or negative cell height gives no font.
    if (cellHeight <= 0) return nullptr;
    // A weight of 600 or more takes the bold file.
    const FaceFile* file = LoadFace(FontFile(face, weight >= 600));
    if (file == nullptr) return nullptr;
    cairo_matrix_t size, identity;
    // The em size is the cell height times emPerCell, so the face's win ascent plus descent fills
    // cellHeight pixels.
    cairo_matrix_init_scale(&size, cellHeight * file->emPerCell, cellHeight * file->emPerCell);
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    // Grey antialiasing, and no hinting of outlines.
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    // Whole-pixel advances, as a GDI font has.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_scaled_font_t* scaled = cairo_scaled_font_create(file->cairo, &size, &identity, options);
    cairo_font_options_destroy(options);
    if (cairo_scaled_font_status(scaled) != CAIRO_STATUS_SUCCESS) {
        cairo_scaled_font_destroy(scaled);
        return nullptr;
    }
    // The ascent in pixels places the baseline for DrawText.
    return new Font{scaled, cellHeight, cellHeight * file->ascentShare};
}

void DestroyFont(FontHandle font) {
    if (font == nullptr) return;
    cairo_scaled_font_destroy(font->scaled);
    delete font;
}

int FontCellHeight(FontHandle font) {
    return font != nullptr ? font->cellHeight : 0;
}

int TextWidth(FontHandle font, std::string_view text) {
    if (font == nullptr || text.empty()) return 0;
    const std::string utf8 = AsUtf8(text);
    cairo_text_extents_t ext{};
    cairo_scaled_font_text_extents(font->scaled, utf8.c_str(), &ext);
    // Returns the advance rounded to whole pixels, not the inked extent.
    return static_cast<int>(std::lround(ext.x_advance));
}

void DrawText(SurfaceHandle surface, FontHandle font, int x, int y, std::string_view text,
              uint32_t rgb) {
    if (!Live(surface) || font == nullptr) return;
    // Tracing comes before the empty check, so empty text is still traced.
    if (TraceOn()) TraceText(static_cast<int>(rgb & 0xffffff), x, y, font->cellHeight, text);
    if (text.empty()) return;
    const std::string utf8 = AsUtf8(text);
    cairo_t* cr = Begin(surface);
    cairo_set_scaled_font(cr, font->scaled);
    SetColour(cr, rgb);
    // y is the top of the cell; the baseline is the rounded ascent below it.
    cairo_move_to(cr, x, y + std::round(font->ascent));
    cairo_show_text(cr, utf8.c_str());
    cairo_destroy(cr);
}

// ---- to the window ----

int PresentCanvas(WindowHandle window, SurfaceHandle surface) {
    // Returns −1 for no window, a destroyed window or a dead picture.
    if (window == nullptr || window->destroyed || !Live(surface)) return -1;
    // Flushed so that the pixels handed over include all cairo drawing.
    cairo_surface_flush(surface->cairo);
    const int result = PresentPicture(window, cairo_image_surface_get_data(surface->cairo),
                                      cairo_image_surface_get_stride(surface->cairo),
                                      surface->width, surface->height);
    // Each presented frame is traced with the window's frame count and class name.
    TraceFrame(window->frames, window->className);
    return result;
}

}  // namespace plat
