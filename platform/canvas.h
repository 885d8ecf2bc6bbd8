// The canvas: 2-D painting into memory pictures (cairo underneath) and their copy to a
// window. A program paints a whole picture off-screen (fills, frames, lines, pictures
// copied, stretched, keyed or blended, text) and presents it in one step.
//
// Pictures are 32-bit ARGB, rows from the top, pixels from the top-left corner. Colours
// are 0xRRGGBB (see Rgb); pixel reads and writes are 0xAARRGGBB with the colour not
// premultiplied. Every operation clips to the target and to the source: rectangles may
// reach past an edge or start at negative coordinates. Nothing here is thread-safe: one
// thread paints a picture at a time (the window thread).
//
// Fonts are TrueType files loaded by path, so a picture comes out the same on every
// machine: "Arial", "" (the default face) and any face not known map to Liberation Sans.
// The height asked for is the cell height (ascent + descent), and text is placed by the
// top-left corner of its cell, drawn without a background.
//
// With COCKPIT_TRACE on, every text and every copy of a named picture is written to the
// draw trace as it is drawn, and PresentCanvas ends the window's frame (platform/trace.h
// gives the canvas form of the lines).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/images.h"
#include "platform/msgbox.h"

namespace plat {

struct Surface;
using SurfaceHandle = Surface*;
struct Font;
using FontHandle = Font*;

constexpr uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b) {
    return (uint32_t{r} << 16) | (uint32_t{g} << 8) | uint32_t{b};
}

struct CanvasRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// ---- pictures ----

// A picture of width x height, opaque black; nullptr for a size of 0 or less (or past
// kMaxPictureSide). `name` (may be empty) is what the trace calls it when it is copied.
SurfaceHandle CreateSurface(int width, int height, std::string_view name = {});
// A picture holding the decoded image (alpha kept); nullptr for an empty image.
SurfaceHandle SurfaceFromImage(const Image& image, std::string_view name);
// A picture decoded from JPEG bytes straight into its pixels, with no conversion pass;
// nullptr when the bytes are no JPEG, name a side past kMaxPictureSide, or are damaged or
// cut short.
SurfaceHandle DecodeJpegSurface(std::span<const uint8_t> jpeg, std::string_view name);
// A picture read from a PNG or JPEG file, named by the file's last path component;
// nullptr when the file cannot be read or decoded.
SurfaceHandle LoadSurface(const std::string& path);
void DestroySurface(SurfaceHandle surface);
int SurfaceWidth(SurfaceHandle surface);
int SurfaceHeight(SurfaceHandle surface);
const std::string& SurfaceName(SurfaceHandle surface);

// Owning handles, for pictures and fonts that live in one scope.
struct SurfaceDeleter {
    void operator()(SurfaceHandle s) const { DestroySurface(s); }
};
using SurfacePtr = std::unique_ptr<Surface, SurfaceDeleter>;

// The pixel as 0xAARRGGBB; 0 outside the picture.
uint32_t GetPixel(SurfaceHandle surface, int x, int y);
// Sets one pixel (0xAARRGGBB, not premultiplied); nothing outside the picture.
void SetPixel(SurfaceHandle surface, int x, int y, uint32_t argb);
// The whole picture as 8-bit RGBA (for a saved picture or a comparison).
bool ReadSurface(SurfaceHandle surface, Image& out);

// ---- painting ----

// Fills the rectangle with the opaque colour.
void FillRect(SurfaceHandle surface, CanvasRect rect, uint32_t rgb);
// Draws a border `thickness` pixels wide inside the rectangle.
void FrameRect(SurfaceHandle surface, CanvasRect rect, uint32_t rgb, int thickness = 1);
// A straight line from (x0, y0) to (x1, y1) with a pen `penWidth` pixels wide (round ends
// for a pen wider than 1). A 1-pixel pen covers the pixels the line passes through.
void DrawLine(SurfaceHandle surface, int x0, int y0, int x1, int y1, uint32_t rgb,
              int penWidth = 1);

// ---- copies between pictures ----

// Copies the width x height block at (sx, sy) of `from` to (dx, dy) of `to`, pixel for
// pixel (alpha included).
void CopyRect(SurfaceHandle to, int dx, int dy, int width, int height, SurfaceHandle from, int sx,
              int sy);
// Stretches the `src` rectangle of `from` over the `dst` rectangle of `to` with linear
// filtering (halftone), covering what was there.
void StretchRect(SurfaceHandle to, CanvasRect dst, SurfaceHandle from, CanvasRect src);
// As StretchRect, but the source pixels of colour `keyRgb` are left out: what lies below
// them stays.
void TransparentCopy(SurfaceHandle to, CanvasRect dst, SurfaceHandle from, CanvasRect src,
                     uint32_t keyRgb);
// Blends the (stretched) `src` rectangle over `dst`: each source pixel weighted by
// constantAlpha / 255, and by its own alpha when perPixelAlpha is set (else the source is
// taken as opaque).
void AlphaBlend(SurfaceHandle to, CanvasRect dst, SurfaceHandle from, CanvasRect src,
                uint8_t constantAlpha, bool perPixelAlpha);
// A new picture holding `from` turned by `degrees` clockwise about its centre, just large
// enough for the turned picture, transparent where the turned picture does not reach.
SurfaceHandle RotateSurface(SurfaceHandle from, double degrees);

// ---- text ----

// The font of that face, cell height in pixels and weight (100..900; 600 and above is the
// bold face). nullptr when no font file can be loaded or the height is not positive.
FontHandle CreateFont(std::string_view face, int cellHeight, int weight);
void DestroyFont(FontHandle font);
struct FontDeleter {
    void operator()(FontHandle f) const { DestroyFont(f); }
};
using FontPtr = std::unique_ptr<Font, FontDeleter>;

// Draws the text with its cell's top-left at (x, y), in the colour, on a transparent
// background. The text is UTF-8; bytes that are no valid UTF-8 are taken as Latin-1.
void DrawText(SurfaceHandle surface, FontHandle font, int x, int y, std::string_view text,
              uint32_t rgb);
// The advance width of the text in whole pixels.
int TextWidth(FontHandle font, std::string_view text);
// The cell height the font was made with.
int FontCellHeight(FontHandle font);

// ---- to the window ----

// Copies the picture to the window's client area at (0, 0) and shows it: the window's
// next frame, on the path of the sprites (so COCKPIT_SHOT keeps it). Ends the frame in the
// trace. 0 on success, else a negative status.
int PresentCanvas(WindowHandle window, SurfaceHandle surface);

}  // namespace plat
