#include "platform/sprites.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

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

// The software renderer stretches a part of an image anew at every draw, through a
// scratch picture of the target's size. A part drawn again and again at one size (a
// flap, a glyph, a background) is stretched once and kept; after that it is copied
// pixel for pixel, several times faster, and to the same pixels.
constexpr size_t kMaxScaledCopies = 64;  // per texture: a font sheet's glyphs fit

// The source rectangle (whole texels) and target of a quad that stands upright and
// unmirrored; false for any other quad.
bool UprightRectangle(const Texture& texture, const std::array<QuadCorner, 4>& quad, SDL_Rect& src,
                      SDL_FRect& dst) {
    float x0 = quad[0].x, x1 = quad[0].x, y0 = quad[0].y, y1 = quad[0].y;
    for (const auto& c : quad) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    float u0 = -1, u1 = -1, v0 = -1, v1 = -1;
    for (const auto& c : quad) {
        const bool left = c.x == x0, top = c.y == y0;
        if ((!left && c.x != x1) || (!top && c.y != y1)) return false;
        float& u = left ? u0 : u1;
        float& v = top ? v0 : v1;
        if ((u >= 0 && u != c.u) || (v >= 0 && v != c.v)) return false;
        u = c.u;
        v = c.v;
    }
    if (!(x1 > x0 && y1 > y0 && u1 > u0 && v1 > v0)) return false;
    const float texels[4] = {u0 * texture.width, v0 * texture.height, u1 * texture.width,
                             v1 * texture.height};
    int whole[4];
    for (int i = 0; i < 4; ++i) {
        whole[i] = static_cast<int>(std::lround(texels[i]));
        if (std::fabs(texels[i] - static_cast<float>(whole[i])) > 0.001f) return false;
    }
    if (whole[0] < 0 || whole[1] < 0 || whole[2] > texture.width || whole[3] > texture.height)
        return false;
    src = SDL_Rect{whole[0], whole[1], whole[2] - whole[0], whole[3] - whole[1]};
    dst = SDL_FRect{x0, y0, x1 - x0, y1 - y0};
    return true;
}

// The part stretched to w x h, made on first use; nullptr when there is none to be had.
SDL_Texture* ScaledCopyOf(Window& window, Texture& texture, const SDL_Rect& from, int w, int h) {
    for (const auto& c : texture.scaled)
        if (c.width == w && c.height == h && c.from.x == from.x && c.from.y == from.y &&
            c.from.w == from.w && c.from.h == from.h)
            return c.sdl;
    if (texture.pixels == nullptr || texture.scaled.size() >= kMaxScaledCopies) return nullptr;
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (picture == nullptr) return nullptr;
    SDL_Texture* sdl = nullptr;
    if (SDL_SoftStretchLinear(texture.pixels, &from, picture, nullptr) == 0)
        sdl = SDL_CreateTextureFromSurface(window.renderer, picture);
    SDL_FreeSurface(picture);
    if (sdl == nullptr) return nullptr;
    texture.scaled.push_back(ScaledCopy{from, w, h, sdl});
    return sdl;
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

TextureHandle CreateTexture(WindowHandle window, std::span<const uint8_t> imageBytes,
                            std::string* why) {
    auto refuse = [why](std::string reason) -> TextureHandle {
        if (why != nullptr) *why = std::move(reason);
        return nullptr;
    };
    if (!Usable(window)) return refuse("the window has no renderer");
    if (imageBytes.empty()) return refuse("no bytes");
    if (imageBytes.size() > 0x7fffffff) return refuse("more than 2 GB");
    if (std::string size = PictureRefusal(imageBytes); !size.empty()) return refuse(size);
    SDL_RWops* rw = SDL_RWFromConstMem(imageBytes.data(), static_cast<int>(imageBytes.size()));
    if (rw == nullptr) return refuse(std::string("no memory stream: ") + SDL_GetError());
    SDL_Surface* surf = IMG_Load_RW(rw, 1);
    if (surf == nullptr) return refuse(std::string("not decoded: ") + IMG_GetError());
    SDL_Texture* sdl = SDL_CreateTextureFromSurface(window->renderer, surf);
    const int w = surf->w, h = surf->h;
    const bool opaque = sdl != nullptr && Opaque(surf);
    SDL_Surface* pixels = sdl != nullptr && window->software
                              ? SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_ARGB8888, 0)
                              : nullptr;
    SDL_FreeSurface(surf);
    if (sdl == nullptr) return refuse(std::string("no texture: ") + SDL_GetError());
    SDL_SetTextureBlendMode(sdl, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(sdl, SDL_ScaleModeLinear);
    auto* t = new Texture{sdl, window, w, h, opaque, pixels, {}};
    window->textures.push_back(t);
    return t;
}

void ReleaseTexturePixels(Texture& texture) {
    SDL_FreeSurface(texture.pixels);
    texture.pixels = nullptr;
    texture.scaled.clear();
}

void DestroyTexture(TextureHandle texture) {
    if (texture == nullptr) return;
    if (texture->owner != nullptr) {
        auto& list = texture->owner->textures;
        list.erase(std::remove(list.begin(), list.end(), texture), list.end());
        for (const auto& c : texture->scaled) SDL_DestroyTexture(c.sdl);
        SDL_DestroyTexture(texture->sdl);
    }
    ReleaseTexturePixels(*texture);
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
    // The software renderer draws an upright quad as a rectangle copy, cutting its target
    // to whole pixels; a kept copy of the part at that size is drawn in its place.
    SDL_Texture* scaled = nullptr;
    SDL_Rect src;
    SDL_FRect dst;
    float scaleX = 1.0f, scaleY = 1.0f;  // other than 1 after a resize, until the restart
    if (window->software) SDL_RenderGetScale(window->renderer, &scaleX, &scaleY);
    if (window->software && scaleX == 1.0f && scaleY == 1.0f &&
        UprightRectangle(*texture, quad, src, dst)) {
        const int w = std::max(static_cast<int>(dst.w), 1),
                  h = std::max(static_cast<int>(dst.h), 1);
        if (w != src.w || h != src.h) scaled = ScaledCopyOf(*window, *texture, src, w, h);
    }
    SDL_Texture* sdl = scaled != nullptr ? scaled : texture->sdl;
    auto draw = [&](float r, float g, float b, SDL_BlendMode mode) {
        const SDL_Color c{Channel(r), Channel(g), Channel(b), Channel(colour[3])};
        SDL_SetTextureBlendMode(sdl, mode);
        if (scaled != nullptr) {
            SDL_SetTextureColorMod(sdl, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(sdl, c.a);
            SDL_RenderCopyF(window->renderer, sdl, nullptr, &dst);
        } else {
            for (auto& vertex : v) vertex.color = c;
            SDL_RenderGeometry(window->renderer, sdl, v, 4, kIndices, 6);
        }
        SDL_SetTextureBlendMode(sdl, SDL_BLENDMODE_BLEND);
    };
    // An opaque image drawn at full alpha covers what lies below it exactly as the blend
    // would; without the blend the software renderer draws it about twice as fast.
    const bool cover = texture->opaque && Channel(colour[3]) == 255;
    draw(colour[0], colour[1], colour[2], cover ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    // A modulation above 1 brightens: the part above 1 is added in a second pass.
    const float er = colour[0] - 1.0f, eg = colour[1] - 1.0f, eb = colour[2] - 1.0f;
    if (er > 0.0f || eg > 0.0f || eb > 0.0f)
        draw(std::max(er, 0.0f), std::max(eg, 0.0f), std::max(eb, 0.0f), SDL_BLENDMODE_ADD);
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
