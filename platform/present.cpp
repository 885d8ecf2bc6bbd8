// Presenting a window's frame, its pictures (COCKPIT_SHOT) and the plain start-up text.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>

#include "platform/files.h"
#include "platform/sprites.h"
#include "platform/window.h"
#include "platform/window_impl.h"

namespace plat {

namespace {

constexpr const char* kStatusFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The font of the start-up text, opened on first use.
TTF_Font* StatusFont() {
    static TTF_Font* font = nullptr;
    static bool tried = false;
    if (!tried) {
        tried = true;
        if (TTF_WasInit() || TTF_Init() == 0) font = TTF_OpenFont(kStatusFont, 16);
    }
    return font;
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

}  // namespace

void ReadShotKnobs(WindowSystem& s) {
    if (s.shotsRead) return;
    s.shotsRead = true;
    if (const char* dir = std::getenv("COCKPIT_SHOT"); dir != nullptr) s.shotDir = dir;
    if (const char* every = std::getenv("COCKPIT_SHOT_EVERY"); every != nullptr)
        s.shotEvery = std::strtoull(every, nullptr, 10);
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

int PresentPicture(Window* window, const void* pixels, int pitch, int width, int height) {
    if (window == nullptr || window->destroyed || window->renderer == nullptr) return -1;
    if (window->canvasTexture == nullptr || window->canvasWidth != width ||
        window->canvasHeight != height) {
        if (window->canvasTexture != nullptr) SDL_DestroyTexture(window->canvasTexture);
        // The picture is premultiplied ARGB copied without blending, so its alpha is never
        // used: read as XRGB it has the format of a software window's surface, which the
        // software renderer copies line by line instead of converting every pixel.
        window->canvasTexture = SDL_CreateTexture(window->renderer, SDL_PIXELFORMAT_RGB888,
                                                  SDL_TEXTUREACCESS_STREAMING, width, height);
        window->canvasWidth = width;
        window->canvasHeight = height;
        if (window->canvasTexture == nullptr) return -2;
        SDL_SetTextureBlendMode(window->canvasTexture, SDL_BLENDMODE_NONE);
    }
    if (SDL_UpdateTexture(window->canvasTexture, nullptr, pixels, pitch) != 0) return -3;
    // A picture as large as the window covers every pixel (the copy does not blend): only a
    // smaller one leaves a border to clear.
    if (width < window->frameWidth || height < window->frameHeight) {
        SDL_SetRenderDrawColor(window->renderer, 0, 0, 0, 255);
        SDL_RenderClear(window->renderer);
    }
    const SDL_Rect dst{0, 0, width, height};
    SDL_RenderCopy(window->renderer, window->canvasTexture, nullptr, &dst);
    return PresentWindow(window);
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
