// The draw trace: with COCKPIT_TRACE=FILE every drawn text, sprite (or image) and frame end
// is appended to FILE as one line, so that tests can read what a program showed. The
// typed writers below are the only place where the lines are formatted:
//
//     text <colour> <x> <y> <size> "<text>"
//     sprite "<name>" <x> <y> <width> <height> <u> <v> <texture width> <texture height>
//     frame <number> <window class>
//
// Coordinates are window pixels from the bottom-left corner (a sprite's centre), x, y and
// the sprite's size with 2 decimals, the text size (a fraction of the window's width) and
// the texture window with 3. A frame line ends the frame: the lines before it, back to the
// window's previous frame line, are what it drew. Control characters in a text, a name or a
// window class are written as '?', so that every record stays on its line.
//
// A canvas window (platform/canvas.h) writes the same records in its own terms: x and y are
// pixels from the top-left corner of the picture drawn into; a text's colour is 0xRRGGBB
// written in decimal, its place the top-left corner of its cell and its size the cell height
// in pixels; a picture copied is a sprite line whose centre and size are those of the target
// rectangle and whose texture window is the source rectangle in the picture's pixels
// (x, y, width, height). The frame line comes with PresentCanvas.
#pragma once

#include <cstdint>
#include <string_view>

namespace plat {

// True when COCKPIT_TRACE names a file (read once).
bool TraceOn();

// A text drawn at (x, y); a negative colour is the bold form of the colour.
void TraceText(int colour, double x, double y, double size, std::string_view text);
// A texture (or image) of that name drawn centred on (x, y), width x height pixels large,
// showing the rectangle (u, v, textureWidth, textureHeight) of its picture.
void TraceSprite(std::string_view name, double x, double y, double width, double height, double u,
                 double v, double textureWidth, double textureHeight);
// The end of frame `number` of the window of that class.
void TraceFrame(uint64_t number, std::string_view windowClass);

// Test seam: trace into this file from now on ("" switches the trace off).
void SetTraceFile(std::string_view path);

}  // namespace plat
