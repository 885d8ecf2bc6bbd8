#include "platform/sprites.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>

#include "platform/window_impl.h"

namespace plat {

namespace {

Uint8 Channel(float c) {
    return static_cast<Uint8>(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// True when no pixel of the image is even partly transparent.
bool Opaque(SDL_Surface* surf) {
    if (!SDL_ISPIXELFORMAT_ALPHA(surf->format->format)) return SDL_HasColorKey(surf) == SDL_FALSE;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_RGBA32, 0);
    if (rgba == nullptr) return false;
    bool opaque = SDL_LockSurface(rgba) == 0;
    for (int y = 0; opaque && y < rgba->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x)
            if (row[x * 4 + 3] != 255) {
                opaque = false;
                break;
            }
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return opaque;
}

bool Usable(WindowHandle window) {
    return window != nullptr && !window->destroyed && window->renderer != nullptr;
}

}  // namespace

const char* RendererName(WindowHandle window) {
    SDL_RendererInfo info{};
    if (!Usable(window) || SDL_GetRendererInfo(window->renderer, &info) != 0) return "none";
    return info.name;
}

TextureHandle CreateTexture(WindowHandle window, std::span<const uint8_t> imageBytes) {
    if (!Usable(window) || imageBytes.empty() || imageBytes.size() > 0x7fffffff) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(imageBytes.data(), static_cast<int>(imageBytes.size()));
    if (rw == nullptr) return nullptr;
    SDL_Surface* surf = IMG_Load_RW(rw, 1);
    if (surf == nullptr) return nullptr;
    SDL_Texture* sdl = SDL_CreateTextureFromSurface(window->renderer, surf);
    const int w = surf->w, h = surf->h;
    const bool opaque = sdl != nullptr && Opaque(surf);
    SDL_FreeSurface(surf);
    if (sdl == nullptr) return nullptr;
    SDL_SetTextureBlendMode(sdl, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(sdl, SDL_ScaleModeLinear);
    auto* t = new Texture{sdl, window, w, h, opaque};
    window->textures.push_back(t);
    return t;
}

void DestroyTexture(TextureHandle texture) {
    if (texture == nullptr) return;
    if (texture->owner != nullptr) {
        auto& list = texture->owner->textures;
        list.erase(std::remove(list.begin(), list.end(), texture), list.end());
        SDL_DestroyTexture(texture->sdl);
    }
    delete texture;
}

int TextureWidth(TextureHandle texture) {
    return texture != nullptr ? texture->width : 0;
}
int TextureHeight(TextureHandle texture) {
    return texture != nullptr ? texture->height : 0;
}

void DrawQuad(WindowHandle window, TextureHandle texture, const std::array<QuadCorner, 4>& quad,
              const std::array<float, 4>& colour) {
    if (!Usable(window) || texture == nullptr || texture->sdl == nullptr ||
        texture->owner != window)
        return;
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        v[i].position = SDL_FPoint{quad[i].x, quad[i].y};
        v[i].tex_coord = SDL_FPoint{quad[i].u, quad[i].v};
    }
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    auto draw = [&](float r, float g, float b) {
        const SDL_Color c{Channel(r), Channel(g), Channel(b), Channel(colour[3])};
        for (auto& vertex : v) vertex.color = c;
        SDL_RenderGeometry(window->renderer, texture->sdl, v, 4, kIndices, 6);
    };
    // An opaque image drawn at full alpha covers what lies below it exactly as the blend
    // would; without the blend the software renderer draws it about twice as fast.
    const bool cover = texture->opaque && Channel(colour[3]) == 255;
    if (cover) SDL_SetTextureBlendMode(texture->sdl, SDL_BLENDMODE_NONE);
    draw(colour[0], colour[1], colour[2]);
    if (cover) SDL_SetTextureBlendMode(texture->sdl, SDL_BLENDMODE_BLEND);
    // A modulation above 1 brightens: the part above 1 is added in a second pass.
    const float er = colour[0] - 1.0f, eg = colour[1] - 1.0f, eb = colour[2] - 1.0f;
    if (er > 0.0f || eg > 0.0f || eb > 0.0f) {
        SDL_SetTextureBlendMode(texture->sdl, SDL_BLENDMODE_ADD);
        draw(std::max(er, 0.0f), std::max(eg, 0.0f), std::max(eb, 0.0f));
        SDL_SetTextureBlendMode(texture->sdl, SDL_BLENDMODE_BLEND);
    }
}

void ClearFrame(WindowHandle window, uint8_t r, uint8_t g, uint8_t b) {
    if (!Usable(window)) return;
    SDL_SetRenderDrawColor(window->renderer, r, g, b, 255);
    SDL_RenderClear(window->renderer);
}

int PresentFrame(WindowHandle window) {
    return PresentWindow(window);
}

bool ReadFrame(WindowHandle window, Image& out) {
    if (!Usable(window)) return false;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(window->renderer, &w, &h) != 0 || w <= 0 || h <= 0) return false;
    out.width = w;
    out.height = h;
    out.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    if (SDL_RenderReadPixels(window->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(),
                             w * 4) != 0)
        return false;
    // The frame is opaque: alpha left in the target says nothing about the picture.
    for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
    return true;
}

}  // namespace plat
