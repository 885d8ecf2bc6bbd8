// The drawing context of a sprite window: up to three per program, each with its
// texture table and projection, and the drawing state the whole program shares.
// A frame is: ClearFrame, BeginSpriteFrame, BeginSprites, drawing, EndSprites,
// EndSpriteFrame, PresentFrame.
#pragma once

#include <array>
#include <cstdint>

#include "d3d/displaywindow.h"
#include "d3d/matrix.h"
#include "platform/sprites.h"

namespace d3d {

constexpr int kMaxContexts = 3;
constexpr int kMaxTextures = 220;
// A resource file whose pictures fill the table is refused when it is loaded ("Max
// textures exceeded"), so one file may hold at most this many pictures.
constexpr int kMaxPicturesPerFile = kMaxTextures - 1;
constexpr int kMaxPresentErrors = 10;

// Presentation results (the display system's status words).
constexpr uint32_t kPresentOk = 0;
constexpr uint32_t kPresentOccluded = 0x087A0001;
constexpr uint32_t kPresentInvalidCall = 0x887A0001;
constexpr uint32_t kPresentDeviceRemoved = 0x887A0005;

// How one texture is drawn next: world matrix, texture window and colour.
struct SpriteDesc {
    Matrix world;
    float u = 0, v = 0;           // texture coordinate of the window's top-left corner
    float width = 1, height = 1;  // texture window size in texture units
    std::array<float, 4> colour{1, 1, 1, 1};
    int textureIndex = 0;
};

struct TextureSlot {
    plat::TextureHandle texture = nullptr;
    SpriteDesc sprite;
    float translateX = 0, translateY = 0, sizeWidth = 1, sizeHeight = 1;
    std::array<char, 50> name{};
};

struct GraphicsContext {
    plat::WindowHandle window = nullptr;
    bool device = false;  // true from InitDirect3D to ReleaseContext
    int width = 0, height = 0;
    int textureCount = 0;
    std::array<TextureSlot, kMaxTextures> textures{};
    Matrix projection;
    int blendState = 0, savedBlendState = 0;
    bool spritesBegun = false;
    uint64_t frame = 0;
};

// Drawing state shared by every context of the program.
struct DrawingState {
    Matrix world = Identity();
    float brightness = 1.0f;      // sprites, 0.0 .. 1.5
    float textBrightness = 1.0f;  // text, a copy of the sprite brightness
    float rotation = 0.0f;        // radians
    float scale = 1.0f;           // "customsize"
    float offset = 0.0f;          // "customoffset", in half window widths
    int presentErrors = 0;
};

DrawingState& Drawing();

// The context of an index; nullptr for an index outside 0..2.
GraphicsContext* Context(int index);

// Makes the next free context for the window; returns its index (also stored in the
// window record) or -1. Takes brightness, "customsize" and "customoffset" from the
// window's configuration values; the context's projection keeps the size and offset.
int InitDirect3D(DisplayWindow& window);
// The start of a window with a "rot" setting: sets the rotation angle, then InitDirect3D.
int InitDirect3DRotated(DisplayWindow& window);

// The projection of a window of this size under the current rotation, scale and offset.
Matrix BuildProjection(int width, int height);
// Window pixels (from the top-left) of a point given in world units (pixels from the
// bottom-left) under the context's projection.
Vec2 ProjectToWindow(const GraphicsContext& ctx, const Matrix& world, float x, float y);

void ClearFrame(int context);
void BeginSpriteFrame(int context);
void EndSpriteFrame(int context);
// Presents the frame; the eleventh failed presentation of the run ends the process with
// exit code 100. Writes the frame line of the draw trace.
void PresentFrame(int context);
void ReleaseContext(int context);

// Test seam: the presentation result comes from the hook instead of the window.
using PresentHook = uint32_t (*)(int context);
void SetPresentHook(PresentHook hook);
// Test seam: forget every context (the counter starts at 0 again) and the shared state.
void ResetGraphicsForTest();

}  // namespace d3d
