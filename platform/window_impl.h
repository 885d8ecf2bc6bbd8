// Inside the platform layer only: what a window handle points at.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/images.h"
#include "platform/msgbox.h"

namespace plat {

// A part of a texture stretched once to the size it is drawn at (software renderer).
struct ScaledCopy {
    SDL_Rect from{};
    int width = 0, height = 0;
    SDL_Texture* sdl = nullptr;
};

struct Texture {
    SDL_Texture* sdl = nullptr;
    Window* owner = nullptr;
    int width = 0, height = 0;
    bool opaque = false;  // every pixel of the image has full alpha
    // On the software renderer: the image in ARGB8888, and the parts of it already
    // stretched to the sizes they are drawn at.
    SDL_Surface* pixels = nullptr;
    std::vector<ScaledCopy> scaled;
};

// Frees what a texture holds besides its SDL texture.
void ReleaseTexturePixels(Texture& texture);

struct StatusLine {
    int x = 0, y = 0;
    std::string text;
};

struct Window {
    SDL_Window* sdl = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool software = false;  // the renderer draws on the processor
    std::string className, title;
    int x = 0, y = 0, width = 0, height = 0;
    int frameWidth = 0, frameHeight = 0;  // the picture's size: the size at creation
    bool destroyed = false;
    std::vector<Texture*> textures;  // emptied when the window goes
    std::vector<StatusLine> status;
    // The window's picture for COCKPIT_SHOT: the last frame presented.
    Image lastFrame;
    uint64_t frames = 0;  // frames presented
    // The texture a canvas picture is copied into before it is shown (platform/canvas).
    SDL_Texture* canvasTexture = nullptr;
    int canvasWidth = 0, canvasHeight = 0;
};

// The virtual-key code of an SDL key, 0 for keys without one.
int VirtualKeyFromSdl(SDL_Keycode key);

// Presents the window's frame, keeping it for its picture first when pictures are due.
int PresentWindow(Window* window);

}  // namespace plat
