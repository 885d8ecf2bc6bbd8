// Bitmap fonts: 18 font sheets (six colours, three sizes) of 48 glyphs in 4 rows of 12,
// and text drawn glyph by glyph as sprites.
//
// Characters: "A".."Z", "0".."9", ". - = /", "+" (also "a"), "," ("b"), "<" ("c"),
// ">" ("d"), "e" the entry box, "f" the degree sign, "g" a further symbol, the space;
// every other character draws as "A".
#pragma once

#include <array>
#include <string_view>

#include "d3d/displaywindow.h"

namespace d3d {

// Text colours; a negative value draws the same colour bold. 5 and every value not
// listed draw yellow.
enum FontColour : int {
    kFontWhite = 1,
    kFontGreen = 2,
    kFontMagenta = 3,
    kFontRed = 4,
    kFontYellow = 5,
    kFontCyan = 6,
};

constexpr int kFontEntries = 20;
constexpr int kGlyphCount = 48;

// Texture names of the font table entries 1..18 (entry 0 and 19 stay empty).
extern const std::array<const char*, kFontEntries> kFontSheetNames;

// Texture rectangle of a glyph on its sheet (texture units from the top-left).
struct GlyphRect {
    float u = 0, v = 0, width = 0, height = 0;
};
GlyphRect GlyphWindow(int glyph);
int GlyphOf(char c);
float LeadingFactor(int glyph);   // used when drawing right-aligned
float TrailingFactor(int glyph);  // used when drawing left-aligned

// Where a text stands against its x: starting there, or ending with its last character
// centred there.
enum class TextAlign { Left, Right };

// Fills the font table from the textures of the context (a missing sheet stays -1).
void InitFonts(int context);
// The texture index of a font table entry (-1 when absent).
int FontTexture(int entry);

// Draws the text at (x, y) (window pixels from the bottom-left) with glyphs
// size x the window width wide: left-aligned from x, or right-aligned with the last
// character centred on x. The sheet size follows from width x size (above 16 large,
// above 12 medium, else small).
void DrawFontText(int colour, float x, float y, const DisplayWindow& window, std::string_view text,
                  double size, TextAlign align);

}  // namespace d3d
