// Inside the platform layer only: what a window handle points at.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/images.h"
#include "platform/msgbox.h"
#include "platform/scriptinput.h"
#include "platform/window.h"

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
    bool visible = true;
    // A Paint event of the window is waiting in a queue (InvalidateWindow): set by the
    // thread that queues it, cleared when it is delivered.
    std::atomic<bool> paintPending{false};
    std::vector<Texture*> textures;  // emptied when the window goes
    std::vector<StatusLine> status;
    // The window's picture for COCKPIT_SHOT: the last frame presented.
    Image lastFrame;
    uint64_t frames = 0;  // frames presented
    // The texture a canvas picture is copied into before it is shown (platform/canvas).
    SDL_Texture* canvasTexture = nullptr;
    int canvasWidth = 0, canvasHeight = 0;
};

// What the window service keeps for the process: the windows, the event queues, the
// scripted input and the picture knobs.
struct WindowSystem {
    bool videoTried = false, videoUp = false;
    std::set<std::string> classes;
    std::vector<std::unique_ptr<Window>> windows;  // never freed before the process ends
    std::mutex postMutex;
    std::deque<Event> posted;  // from any thread
    std::deque<Event> local;   // from the window thread
    bool scriptRead = false;
    std::vector<ScriptedEvent> script;
    size_t scriptNext = 0;
    std::set<std::string> unknownWindows;  // names of scripted events already reported
    bool quitSent = false;
    std::string shotDir;
    uint64_t shotEvery = 0;
    bool shotsRead = false;
};

WindowSystem& Sys();

// The live window with that SDL id, or with that title or class; nullptr when none.
Window* FindWindowById(uint32_t id);
Window* FindWindowByName(std::string_view name);

// Reads COCKPIT_SHOT and COCKPIT_SHOT_EVERY once.
void ReadShotKnobs(WindowSystem& s);
// Writes the window's last presented frame as its picture, named after its class and the
// suffix, when pictures are asked for.
void SaveShot(const Window& w, const std::string& suffix);
// The pictures of all live windows (at exit).
void SaveAllShots();

// The virtual-key code of an SDL key, 0 for keys without one.
int VirtualKeyFromSdl(SDL_Keycode key);

// Presents the window's frame, keeping it for its picture first when pictures are due.
int PresentWindow(Window* window);
// Copies a picture of premultiplied 0xAARRGGBB pixels (rows `pitch` bytes apart) to the
// window at (0, 0) and presents it; 0 or a negative status.
int PresentPicture(Window* window, const void* pixels, int pitch, int width, int height);
// Queues one Paint event for the window unless one is waiting already; `local` when called
// on the window thread from the pump (no lock needed for its own queue).
void QueuePaint(Window* window, bool local);

}  // namespace plat
