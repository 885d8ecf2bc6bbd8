#include "platform/window.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/scriptinput.h"
#include "platform/sprites.h"
#include "platform/window_impl.h"

namespace plat {

namespace {

constexpr const char* kStatusFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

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
    TTF_Font* statusFont = nullptr;
    bool statusFontTried = false;
    std::string shotDir;
    uint64_t shotEvery = 0;
    bool shotsRead = false;
};

WindowSystem& Sys() {
    static WindowSystem sys;
    return sys;
}

void ReadShotKnobs(WindowSystem& s) {
    if (s.shotsRead) return;
    s.shotsRead = true;
    if (const char* dir = std::getenv("COCKPIT_SHOT"); dir != nullptr) s.shotDir = dir;
    if (const char* every = std::getenv("COCKPIT_SHOT_EVERY"); every != nullptr)
        s.shotEvery = std::strtoull(every, nullptr, 10);
}

std::string ShotName(const Window& w) {
    std::string name;
    for (char c : w.className) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '_' || c == '.';
        name.push_back(plain ? c : '_');
    }
    return name.empty() ? "window" : name;
}

void SaveShot(const Window& w, const std::string& suffix) {
    WindowSystem& s = Sys();
    if (s.shotDir.empty() || w.lastFrame.rgba.empty()) return;
    MakeDirectories(s.shotDir);
    SavePng(w.lastFrame, JoinPath(s.shotDir, ShotName(w) + suffix + ".png"));
}

void SaveAllShots() {
    for (auto& w : Sys().windows)
        if (!w->destroyed) SaveShot(*w, "");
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

}  // namespace

int VirtualKeyFromSdl(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
    if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
    if (k >= SDLK_F1 && k <= SDLK_F12) return vk::F1 + (k - SDLK_F1);
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return vk::Numpad0 + 1 + (k - SDLK_KP_1);
    switch (k) {
        case SDLK_BACKSPACE:
            return vk::Back;
        case SDLK_TAB:
            return vk::Tab;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return vk::Return;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return vk::Shift;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return vk::Control;
        case SDLK_LALT:
        case SDLK_RALT:
            return vk::Menu;
        case SDLK_ESCAPE:
            return vk::Escape;
        case SDLK_SPACE:
            return vk::Space;
        case SDLK_PAGEUP:
            return vk::Prior;
        case SDLK_PAGEDOWN:
            return vk::Next;
        case SDLK_END:
            return vk::End;
        case SDLK_HOME:
            return vk::Home;
        case SDLK_LEFT:
            return vk::Left;
        case SDLK_UP:
            return vk::Up;
        case SDLK_RIGHT:
            return vk::Right;
        case SDLK_DOWN:
            return vk::Down;
        case SDLK_INSERT:
            return vk::Insert;
        case SDLK_DELETE:
            return vk::Delete;
        case SDLK_KP_0:
            return vk::Numpad0;
        case SDLK_KP_MULTIPLY:
            return vk::Multiply;
        case SDLK_KP_PLUS:
            return vk::Add;
        case SDLK_KP_MINUS:
            return vk::Subtract;
        case SDLK_KP_PERIOD:
            return vk::Decimal;
        case SDLK_KP_DIVIDE:
            return vk::Divide;
        case SDLK_SEMICOLON:
            return vk::OemSemicolon;
        case SDLK_EQUALS:
            return vk::OemPlus;
        case SDLK_COMMA:
            return vk::OemComma;
        case SDLK_MINUS:
            return vk::OemMinus;
        case SDLK_PERIOD:
            return vk::OemPeriod;
        case SDLK_SLASH:
            return vk::OemSlash;
        default:
            return 0;
    }
}

namespace {

// Turns waiting SDL events into ours.
void PumpSdl(WindowSystem& s) {
    if (!s.videoUp) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        Event ev;
        switch (e.type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                ev.window = FindWindowById(e.key.windowID);
                ev.key = VirtualKeyFromSdl(e.key.keysym.sym);
                if (ev.window == nullptr || ev.key == 0) continue;
                ev.type = e.type == SDL_KEYDOWN ? EventType::KeyDown : EventType::KeyUp;
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button != SDL_BUTTON_LEFT) continue;
                ev.window = FindWindowById(e.button.windowID);
                ev.type = EventType::LeftDown;
                ev.x = e.button.x;
                ev.y = e.button.y;
                break;
            case SDL_MOUSEWHEEL:
                ev.window = FindWindowById(e.wheel.windowID);
                ev.type = EventType::Wheel;
                ev.wheel = e.wheel.y * 120;
                if (ev.wheel == 0) continue;
                break;
            case SDL_WINDOWEVENT: {
                Window* w = FindWindowById(e.window.windowID);
                if (w == nullptr) continue;
                ev.window = w;
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                    ev.type = EventType::Paint;
                } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                    ev.type = EventType::Close;
                } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    w->width = e.window.data1;
                    w->height = e.window.data2;
                    ev.type = EventType::Size;
                } else if (e.window.event == SDL_WINDOWEVENT_MOVED) {
                    w->x = e.window.data1;
                    w->y = e.window.data2;
                    continue;
                } else {
                    continue;
                }
                break;
            }
            default:
                continue;
        }
        if (ev.window == nullptr) continue;
        s.local.push_back(ev);
    }
}

void FeedScript(WindowSystem& s) {
    if (!s.scriptRead) {
        s.scriptRead = true;
        const char* path = std::getenv("COCKPIT_INPUT");
        if (path != nullptr && path[0] != '\0') {
            std::string text, errors;
            if (!ReadWholeFile(path, text)) {
                std::fprintf(stderr, "COCKPIT_INPUT: cannot read %s\n", path);
            } else {
                s.script = ParseInputScript(text, &errors);
                if (!errors.empty())
                    std::fprintf(stderr, "COCKPIT_INPUT %s: %s", path, errors.c_str());
            }
        }
    }
    const uint32_t now = ProgramMs();
    while (s.scriptNext < s.script.size() && s.script[s.scriptNext].atMs <= now) {
        const ScriptedEvent& se = s.script[s.scriptNext++];
        Event ev;
        ev.window = se.window.empty() ? MainWindow() : FindWindowByName(se.window);
        if (ev.window == nullptr && !se.window.empty() && se.verb != ScriptedEvent::Verb::Quit) {
            // A misspelt name must not drive another window: the event is dropped, and
            // the name is reported once.
            if (s.unknownWindows.insert(se.window).second)
                ReportNote("COCKPIT_INPUT: no window has the title or class \"" + se.window +
                           "\"; its events are dropped");
            continue;
        }
        switch (se.verb) {
            case ScriptedEvent::Verb::Key:
                ev.type = EventType::KeyDown;
                ev.key = se.a;
                break;
            case ScriptedEvent::Verb::KeyUp:
                ev.type = EventType::KeyUp;
                ev.key = se.a;
                break;
            case ScriptedEvent::Verb::Click:
                ev.type = EventType::LeftDown;
                ev.x = se.a;
                ev.y = se.b;
                break;
            case ScriptedEvent::Verb::Wheel:
                ev.type = EventType::Wheel;
                ev.wheel = se.a;
                break;
            case ScriptedEvent::Verb::Quit:
                ev.type = EventType::Quit;
                ev.window = nullptr;
                break;
        }
        if (ev.type != EventType::Quit && ev.window == nullptr) continue;
        s.local.push_back(ev);
    }
}

void CheckEnd(WindowSystem& s) {
    if (s.quitSent) return;
    const auto limit = ExitAfterMs();
    if (StopRequested() || (limit && ProgramMs() >= *limit)) {
        s.quitSent = true;
        Event ev;
        ev.type = EventType::Quit;
        s.local.push_back(ev);
    }
}

TTF_Font* StatusFont() {
    WindowSystem& s = Sys();
    if (!s.statusFontTried) {
        s.statusFontTried = true;
        if (TTF_WasInit() || TTF_Init() == 0) s.statusFont = TTF_OpenFont(kStatusFont, 16);
    }
    return s.statusFont;
}

}  // namespace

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
    if (!s.videoUp || !s.classes.count(place.className)) return nullptr;
    ReadShotKnobs(s);
    Uint32 flags = SDL_WINDOW_BORDERLESS | (Headless() ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    if (place.topmost) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    if (place.width <= 0 || place.height <= 0) return nullptr;
    SDL_Window* sdl =
        SDL_CreateWindow(place.title.c_str(), place.x, place.y, place.width, place.height, flags);
    if (sdl == nullptr) return nullptr;
    SDL_Renderer* r = nullptr;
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
    w->software = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    w->className = place.className;
    w->title = place.title;
    w->x = place.x;
    w->y = place.y;
    w->width = place.width;
    w->height = place.height;
    w->frameWidth = place.width;
    w->frameHeight = place.height;
    s.windows.push_back(std::move(w));
    return s.windows.back().get();
}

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
    SDL_RenderSetScale(window->renderer, static_cast<float>(width) / window->frameWidth,
                       static_cast<float>(height) / window->frameHeight);
}

void MinimiseWindow(WindowHandle window) {
    if (window == nullptr || window->destroyed) return;
    SDL_MinimizeWindow(window->sdl);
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
    return ws.empty() ? nullptr : ws.front().get();
}

bool PeekEvent(Event& out) {
    WindowSystem& s = Sys();
    {
        std::lock_guard<std::mutex> lock(s.postMutex);
        while (!s.posted.empty()) {
            s.local.push_back(s.posted.front());
            s.posted.pop_front();
        }
    }
    PumpSdl(s);
    FeedScript(s);
    CheckEnd(s);
    if (s.local.empty()) return false;
    out = s.local.front();
    s.local.pop_front();
    return true;
}

bool WaitEvent(Event& out, uint32_t timeoutMs) {
    const uint32_t start = TickCount();
    while (true) {
        if (PeekEvent(out)) return true;
        uint32_t waited = TickCount() - start;
        if (waited >= timeoutMs) return false;
        SleepMs(std::min<uint32_t>(10, timeoutMs - waited));
    }
}

void PostUserMessage(WindowHandle window, int n) {
    Event ev;
    ev.type = EventType::User;
    ev.window = window;
    ev.user = n;
    std::lock_guard<std::mutex> lock(Sys().postMutex);
    Sys().posted.push_back(ev);
}

void PostQuitMessage(int code) {
    Event ev;
    ev.type = EventType::Quit;
    ev.code = code;
    std::lock_guard<std::mutex> lock(Sys().postMutex);
    Sys().posted.push_back(ev);
}

void DefaultWindowProc(const Event& event) {
    if (event.type == EventType::Close) DestroyWindow(event.window);
}

int PresentWindow(Window* window) {
    if (window == nullptr || window->destroyed) return -1;
    WindowSystem& s = Sys();
    ++window->frames;
    if (!s.shotDir.empty()) {
        if (ReadFrame(window, window->lastFrame) && s.shotEvery > 0 &&
            window->frames % s.shotEvery == 0) {
            char suffix[32];
            std::snprintf(suffix, sizeof suffix, "-%06llu",
                          static_cast<unsigned long long>(window->frames));
            SaveShot(*window, suffix);
        }
    }
    SDL_RenderPresent(window->renderer);
    return 0;
}

bool ListDisplayModes(WindowHandle window, std::vector<DisplayMode>& out) {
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

void DrawStatusText(WindowHandle window, int x, int y, std::string_view text) {
    if (window == nullptr || window->destroyed) return;
    window->status.push_back({x, y, std::string(text)});
    SDL_SetRenderDrawColor(window->renderer, 0, 0, 0, 255);
    SDL_RenderClear(window->renderer);
    if (TTF_Font* font = StatusFont()) {
        for (const auto& line : window->status) {
            if (line.text.empty()) continue;
            SDL_Surface* surf =
                TTF_RenderUTF8_Blended(font, line.text.c_str(), SDL_Color{0, 0, 255, 255});
            if (surf == nullptr) continue;
            SDL_Texture* tex = SDL_CreateTextureFromSurface(window->renderer, surf);
            SDL_Rect dst{line.x, line.y, surf->w, surf->h};
            if (tex != nullptr) SDL_RenderCopy(window->renderer, tex, nullptr, &dst);
            SDL_DestroyTexture(tex);
            SDL_FreeSurface(surf);
        }
    }
    PresentWindow(window);
}

}  // namespace plat
