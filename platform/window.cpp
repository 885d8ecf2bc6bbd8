// The life of windows: the video service, making, placing and destroying windows, and what
// is asked of the display.
#include "platform/window.h"

#include <SDL.h>

#include <memory>
#include <vector>

#include "platform/process.h"
#include "platform/window_impl.h"

namespace plat {

// A function-local static built on first use. DestroyWindow only marks a window destroyed and
// never removes it, so every handle stays a valid pointer.
WindowSystem& Sys() {
    static WindowSystem sys;
    return sys;
}

Window* FindWindowById(uint32_t id) {
    for (auto& w : Sys().windows)
        if (!w->destroyed && w->sdl != nullptr && SDL_GetWindowID(w->sdl) == id) return w.get();
    return nullptr;
}

Window* FindWindowByName(std::string_view name) {
    for (auto& w : Sys().windows)
        if (!w->destroyed && (w->title == name || w->className == name)) return w.get();
    return nullptr;
}

// Video setup runs only on the first call, whether or not it succeeds; after a failed start this
// and every later call return false. Headless forces the dummy video driver and the software
// renderer before SDL_InitSubSystem. The exit hook that writes pictures is added only when video
// came up. Class names go into a set, so registering a name twice is harmless.
bool RegisterWindowClass(std::string_view className) {
    WindowSystem& s = Sys();
    if (!s.videoTried) {
        s.videoTried = true;
        if (Headless()) {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
            SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        }
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        s.videoUp = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        if (s.videoUp) AddExitHook(&SaveAllShots);
    }
    if (!s.videoUp) return false;
    s.classes.insert(std::string(className));
    return true;
}

WindowHandle CreatePopupWindow(const WindowPlace& place) {
    WindowSystem& s = Sys();
    // Refuses unless video is up and the class was registered.
    if (!s.videoUp || !s.classes.count(place.className)) return nullptr;
    ReadShotKnobs(s);
    // Headless windows are always made hidden, yet visible below still follows place.hidden, so
    // WindowVisible can report them shown.
    Uint32 flags = (place.hidden || Headless()) ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (!place.framed) flags |= SDL_WINDOW_BORDERLESS;
    if (place.topmost) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    if (place.width <= 0 || place.height <= 0) return nullptr;
    SDL_Window* sdl =
        SDL_CreateWindow(place.title.c_str(), place.x, place.y, place.width, place.height, flags);
    if (sdl == nullptr) return nullptr;
    SDL_Renderer* r = nullptr;
    // The accelerated renderer is tried only off headless, then the software one; without either
    // the SDL window is destroyed and nullptr returned.
    if (!Headless()) r = SDL_CreateRenderer(sdl, -1, SDL_RENDERER_ACCELERATED);
    if (r == nullptr) r = SDL_CreateRenderer(sdl, -1, SDL_RENDERER_SOFTWARE);
    if (r == nullptr) {
        SDL_DestroyWindow(sdl);
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info{};
    auto w = std::make_unique<Window>();
    w->sdl = sdl;
    w->renderer = r;
    // True only when the renderer info could be read and carries the software flag.
    w->software = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    w->className = place.className;
    w->title = place.title;
    w->x = place.x;
    w->y = place.y;
    w->width = place.width;
    w->height = place.height;
    // The picture size is fixed here; ResizeWindow scales drawing against it.
    w->frameWidth = place.width;
    w->frameHeight = place.height;
    w->visible = !place.hidden;
    s.windows.push_back(std::move(w));
    return s.windows.back().get();
}

// The picture is saved before anything is torn down. Textures are detached rather than freed:
// their pixel copies are released and their SDL pointer and owner cleared, because destroying the
// renderer frees the SDL textures. The Destroy event goes on the local queue.
void DestroyWindow(WindowHandle window) {
    if (window == nullptr || window->destroyed) return;
    SaveShot(*window, "");
    for (Texture* t : window->textures) {
        ReleaseTexturePixels(*t);  // the renderer takes the scaled copies with it
        t->sdl = nullptr;
        t->owner = nullptr;
    }
    window->textures.clear();
    window->canvasTexture = nullptr;  // the renderer takes it with it
    SDL_DestroyRenderer(window->renderer);
    SDL_DestroyWindow(window->sdl);
    window->renderer = nullptr;
    window->sdl = nullptr;
    window->destroyed = true;
    Event ev;
    ev.type = EventType::Destroy;
    ev.window = window;
    Sys().local.push_back(ev);
}

void MoveWindow(WindowHandle window, int x, int y) {
    if (window == nullptr || window->destroyed) return;
    window->x = x;
    window->y = y;
    SDL_SetWindowPosition(window->sdl, x, y);
}

void ResizeWindow(WindowHandle window, int width, int height) {
    if (window == nullptr || window->destroyed || width <= 0 || height <= 0) return;
    window->width = width;
    window->height = height;
    SDL_SetWindowSize(window->sdl, width, height);
    // Scale is new size over creation size: a window made 800x600 and resized to 1600x1200 draws
    // each frame at scale 2.0 in both directions.
    SDL_RenderSetScale(window->renderer, static_cast<float>(width) / window->frameWidth,
                       static_cast<float>(height) / window->frameHeight);
}

void MinimiseWindow(WindowHandle window) {
    if (window == nullptr || window->destroyed) return;
    SDL_MinimizeWindow(window->sdl);
}

void ShowWindow(WindowHandle window, bool show) {
    // Returns early when the state already matches, so repeated shows queue one paint; headless,
    // only the flag and the paint change.
    if (window == nullptr || window->destroyed || window->visible == show) return;
    window->visible = show;
    if (!Headless()) {
        if (show)
            SDL_ShowWindow(window->sdl);
        else
            SDL_HideWindow(window->sdl);
    }
    if (show) QueuePaint(window, true);
}

bool WindowVisible(WindowHandle window) {
    return window != nullptr && !window->destroyed && window->visible;
}

WindowRect GetWindowRect(WindowHandle window) {
    if (window == nullptr) return {};
    return {window->x, window->y, window->width, window->height};
}

const std::string& WindowClassName(WindowHandle window) {
    static const std::string none;
    return window != nullptr ? window->className : none;
}

WindowHandle MainWindow() {
    auto& ws = Sys().windows;
    // The first window made, even after it was destroyed.
    return ws.empty() ? nullptr : ws.front().get();
}

bool ListDisplayModes(WindowHandle window, std::vector<DisplayMode>& out) {
    // On a failure partway through, out keeps the modes read before the failing index.
    out.clear();
    if (window == nullptr || window->destroyed) return false;
    const int display = SDL_GetWindowDisplayIndex(window->sdl);
    const int count = display >= 0 ? SDL_GetNumDisplayModes(display) : -1;
    if (count < 0) return false;
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(display, i, &mode) != 0) return false;
        out.push_back({mode.w, mode.h, mode.refresh_rate});
    }
    return true;
}

const char* VideoDriverName() {
    const char* name = Sys().videoUp ? SDL_GetCurrentVideoDriver() : nullptr;
    return name != nullptr ? name : "none";
}

}  // namespace plat
