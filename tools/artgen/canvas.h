// Drawing helpers of the art generator: cairo pictures, text in a DejaVu face loaded
// from its file (so that no font configuration of the machine changes a pixel), and
// the writers of PNG, BMP and WAV files.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace art {

struct Rgb {
    double r = 0, g = 0, b = 0;
};

// An ARGB picture with its drawing context, freed at the end of its scope.
class Picture {
  public:
    Picture(int width, int height);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }
    int width() const { return width_; }
    int height() const { return height_; }
    bool SavePng(const std::string& path) const;
    // 24-bit device-independent bitmap (alpha dropped, over black).
    bool SaveBmp(const std::string& path) const;

  private:
    int width_, height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

enum class Face { Sans, SansBold, CondensedBold, MonoBold };

// Selects the face at a pixel size (the em height) on the context.
void UseFace(cairo_t* cr, Face face, double pixelSize);

enum class Align { Left, Centre, Right };

// Draws one line of text with its ink box's vertical middle at y; x is the left edge,
// the centre or the right edge of the ink box. The text is squeezed sideways to fit
// maxWidth when given (> 0). With placeLike given, the text sits on the baseline that
// text would have (its ink middle at y) instead, so that labels of one row share their
// baseline: a "." sits low, a "Q" keeps its tail below.
void DrawText(cairo_t* cr, std::string_view text, double x, double y, Align align,
              double maxWidth = 0, std::string_view placeLike = {});

// Path helpers.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void SetColour(cairo_t* cr, Rgb c, double alpha = 1.0);

// 16-bit mono PCM WAV.
bool SaveWav(const std::string& path, const std::vector<int16_t>& samples, int rate);

}  // namespace art
