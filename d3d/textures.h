// Textures of a context: the texture resource file loaded into the context's table,
// look-up by name, and drawing one texture (or a rectangle of it) as a sprite placed
// by the shared world matrix.
//
// Drawing a texture w x h pixels large centred on (x, y) (window pixels from the
// bottom-left corner):
//     ResetWorld(); ScaleWorld(w, h); TranslateWorld(x, y, 0.1f);
//     SetTextureWindow(ctx, index, u, v, tw, th);   // optional: a part of the image
//     DrawTexture(ctx, index);
#pragma once

#include <string>
#include <string_view>

#include "d3d/displaywindow.h"

namespace d3d {

// Loads every image of the file into the context's texture table (slot i = record i);
// false when the context has no device, the file cannot be opened or is damaged, an
// image cannot be decoded, or it holds more than 219 images.
bool ReadResFile(int context, DisplayWindow& window, const std::string& path);

// Index of the first texture of exactly that name, or -1.
int FindTexture(int context, std::string_view name);

void ResetWorld();
void ScaleWorld(float sx, float sy);
void TranslateWorld(float x, float y, float z);

// The rectangle of the image the texture's next draws show (texture units, from the
// image's top-left corner). A new texture shows the whole image (0, 0, 1, 1).
void SetTextureWindow(int context, int index, float u, float v, float width, float height);

void BeginSprites(int context);
void EndSprites(int context);

// Draws the texture at once with the current world matrix, modulated by the sprite
// brightness. An index outside the table draws nothing.
void DrawTexture(int context, int index);
// As DrawTexture with a colour modulation of (b, b, b, 1).
void DrawTextureBright(int context, int index, float b);

}  // namespace d3d
