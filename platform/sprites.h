// Sprites: textures made from PNG bytes, drawn as textured quads with colour
// modulation and alpha blending on a window's renderer (software when headless,
// accelerated otherwise); presentation and read-back of the frame.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "platform/images.h"
#include "platform/msgbox.h"

namespace plat {

struct Texture;
using TextureHandle = Texture*;

// The renderer behind the window: its name ("software", "opengl", ...).
const char* RendererName(WindowHandle window);

// A texture from PNG (or JPEG) bytes, sampled with linear filtering; nullptr when the
// bytes are no image, the picture is refused (PictureRefusal) or the window has no
// renderer, with the reason in *why when given.
TextureHandle CreateTexture(WindowHandle window, std::span<const uint8_t> imageBytes,
                            std::string* why = nullptr);
void DestroyTexture(TextureHandle texture);
int TextureWidth(TextureHandle texture);
int TextureHeight(TextureHandle texture);

// One corner of a quad: window pixels from the top-left, texture units from the
// image's top-left.
struct QuadCorner {
    float x = 0, y = 0;
    float u = 0, v = 0;
};

// Draws the quad (corners in order around it) with the texture, each texel multiplied
// by the colour (red, green, blue up to 2 for a brighter picture; alpha 0..1) and
// blended over the frame by its alpha.
void DrawQuad(WindowHandle window, TextureHandle texture, const std::array<QuadCorner, 4>& quad,
              const std::array<float, 4>& colour);

void ClearFrame(WindowHandle window, uint8_t r, uint8_t g, uint8_t b);
// Shows the frame; 0 on success, else a negative status. With COCKPIT_SHOT the frame
// is kept for the window's picture (written at exit and every COCKPIT_SHOT_EVERY frames).
int PresentFrame(WindowHandle window);

// The frame drawn so far (before it is presented).
bool ReadFrame(WindowHandle window, Image& out);

}  // namespace plat
