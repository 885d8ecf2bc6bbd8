/*
 * Implements the art generator's cairo pictures, text placement and byte-level PNG, BMP and WAV
 * writers. A Picture owns an ARGB32 image surface and a context created on it. Callers pick a face
 * with UseFace, draw through cr() with DrawText, RoundedRect and SetColour, then save the pixels.
 * Fonts are opened straight from DejaVu files and cached for the whole process, one per Face, on
 * first use. BMP and WAV files are built in memory with little-endian fields and written in one
 * go.
 */
#include "canvas.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace art {

namespace {

const char* FacePath(Face face) {
    switch (face) {
        case Face::Sans:
            return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        case Face::SansBold:
            return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
        case Face::CondensedBold:
            return "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf";
        case Face::MonoBold:
            return "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";
    }
    // Reached only for a value outside the four enumerators.
    return "";
}

// The cache is indexed by the enumerator's value, so it must stay in step with the four Face
// values. Any failure ends the process with status 1 instead of returning, so callers never get a
// null face.
cairo_font_face_t* LoadFace(Face face) {
    static FT_Library library = nullptr;
    static cairo_font_face_t* faces[4] = {};
    const int i = static_cast<int>(face);
    if (faces[i] != nullptr) return faces[i];
    if (library == nullptr && FT_Init_FreeType(&library) != 0) {
        std::fprintf(stderr, "artgen: cannot start FreeType\n");
        std::exit(1);
    }
    FT_Face ft = nullptr;
    if (FT_New_Face(library, FacePath(face), 0, &ft) != 0) {
        std::fprintf(stderr, "artgen: cannot open the font %s (package fonts-dejavu-core)\n",
                     FacePath(face));
        std::exit(1);
    }
    faces[i] = cairo_ft_font_face_create_for_ft_face(ft, 0);
    return faces[i];
}

// Appends the low `bytes` bytes of v, least significant first: v = 0x0102 with bytes 2 gives 0x02,
// 0x01; higher bytes are dropped.
void PutLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Fails if the open fails, the write is short or the close fails; the file is closed even after a
// short write.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

Picture::Picture(int width, int height)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {
    // Grey antialiasing with no hinting keeps glyph outlines and advances at their exact scaled
    // values instead of snapping them to pixels.
    cairo_font_options_t* opts = cairo_font_options_create();
    cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr_, opts);
    cairo_font_options_destroy(opts);
}

Picture::~Picture() {
    // The context goes before the surface it was created on.
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

bool Picture::SavePng(const std::string& path) const {
    // Flushing makes pending drawing reach the pixel data before it is read.
    cairo_surface_flush(surface_);
    return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

bool Picture::SaveBmp(const std::string& path) const {
    cairo_surface_flush(surface_);
    // BMP rows are padded to a multiple of 4 bytes: width 5 gives 15 bytes, rounded to 16.
    const int rowBytes = (width_ * 3 + 3) & ~3;
    std::vector<uint8_t> out;
    // The 14-byte file header: "BM", file size, a reserved word, then the pixel data offset 54 (14
    // plus the 40-byte info header).
    PutLe(out, 'B' | ('M' << 8), 2);
    PutLe(out, 54 + rowBytes * height_, 4);
    PutLe(out, 0, 4);
    PutLe(out, 54, 4);
    PutLe(out, 40, 4);
    PutLe(out, width_, 4);
    // A positive height means rows are stored bottom-up, hence the loop below.
    PutLe(out, height_, 4);
    PutLe(out, 1, 2);
    PutLe(out, 24, 2);
    PutLe(out, 0, 4);
    PutLe(out, rowBytes * height_, 4);
    PutLe(out, 2835, 4);
    PutLe(out, 2835, 4);
    PutLe(out, 0, 4);
    PutLe(out, 0, 4);
    const uint8_t* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    for (int y = height_ - 1; y >= 0; --y) {  // bottom row first
        const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < width_; ++x) {
            // Premultiplied over black: the stored colour is the picture over black.
            out.push_back(static_cast<uint8_t>(row[x] & 0xff));
            out.push_back(static_cast<uint8_t>((row[x] >> 8) & 0xff));
            out.push_back(static_cast<uint8_t>((row[x] >> 16) & 0xff));
        }
        for (int pad = width_ * 3; pad < rowBytes; ++pad) out.push_back(0);
    }
    return WriteBytes(path, out);
}

void UseFace(cairo_t* cr, Face face, double pixelSize) {
    cairo_set_font_face(cr, LoadFace(face));
    cairo_set_font_size(cr, pixelSize);
}

void DrawText(cairo_t* cr, std::string_view text, double x, double y, Align align, double maxWidth,
              std::string_view placeLike) {
    std::string s(text);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    // Empty or blank text has no ink width and draws nothing.
    if (e.width <= 0) return;
    double middle = e.y_bearing + e.height / 2;  // of the ink, from the baseline
    if (!placeLike.empty()) {
        const std::string like(placeLike);
        cairo_text_extents_t l;
        cairo_text_extents(cr, like.c_str(), &l);
        middle = l.y_bearing + l.height / 2;
    }
    // For ink 100 wide and maxWidth 80, squeeze is 0.8 and inkW 80, so Centre at x = 200 starts
    // the ink at 160.
    const double squeeze = (maxWidth > 0 && e.width > maxWidth) ? maxWidth / e.width : 1.0;
    const double inkW = e.width * squeeze;
    double left = align == Align::Left ? x : align == Align::Centre ? x - inkW / 2 : x - inkW;
    cairo_save(cr);
    cairo_translate(cr, left, y - middle);
    cairo_scale(cr, squeeze, 1.0);
    // This runs inside the scaled frame, so the bearing is squeezed too and the ink's left edge
    // lands exactly on left.
    cairo_move_to(cr, -e.x_bearing, 0);
    cairo_show_text(cr, s.c_str());
    cairo_restore(cr);
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // The radius is capped at half the shorter side: w 10, h 40, r 12 gives r 5.
    r = std::min({r, w / 2, h / 2});
    // A new sub-path keeps the first arc from being joined to any earlier current point.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
}

void SetColour(cairo_t* cr, Rgb c, double alpha) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

bool SaveWav(const std::string& path, const std::vector<int16_t>& samples, int rate) {
    std::vector<uint8_t> out;
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    for (char c : std::string_view("RIFF")) out.push_back(static_cast<uint8_t>(c));
    // The RIFF size counts everything after its first 8 bytes: 36 header bytes plus the samples.
    PutLe(out, 36 + dataBytes, 4);
    for (char c : std::string_view("WAVEfmt ")) out.push_back(static_cast<uint8_t>(c));
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);  // PCM
    PutLe(out, 1, 2);  // mono
    PutLe(out, rate, 4);
    // Byte rate and block align are for 2-byte mono samples.
    PutLe(out, rate * 2, 4);
    PutLe(out, 2, 2);
    PutLe(out, 16, 2);
    for (char c : std::string_view("data")) out.push_back(static_cast<uint8_t>(c));
    PutLe(out, dataBytes, 4);
    // Negative samples go out as their two's complement bits.
    for (int16_t s : samples) PutLe(out, static_cast<uint16_t>(s), 2);
    return WriteBytes(path, out);
}

}  // namespace art
