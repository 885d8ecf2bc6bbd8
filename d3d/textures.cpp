/*
 * Manages a graphics context's texture table and draws its entries. ReadResFile fills the table
 * from a resource file, and FindTexture maps a name to a slot index. The World functions build the
 * shared world matrix in Drawing(), which DrawTextureBright copies into the slot's sprite when it
 * draws. SetTextureWindow picks the part of the image a slot shows on later draws. Loading and
 * drawing need a context with a device; look-up and the texture window need only the context.
 */
#include "d3d/textures.h"

#include <cmath>
#include <cstring>

#include "d3d/graphics.h"
#include "d3d/resfile.h"
#include "platform/files.h"
#include "platform/trace.h"
#include "runtime/fixedtext.h"
#include "runtime/simlog.h"
#include "runtime/sysframe.h"

namespace d3d {

namespace {

// 256 MiB; a larger file counts as unreadable.
constexpr size_t kMaxResFileBytes = 256u << 20;

GraphicsContext* Live(int context) {
    GraphicsContext* ctx = Context(context);
    return ctx != nullptr && ctx->device ? ctx : nullptr;
}

}  // namespace

bool ReadResFile(int context, DisplayWindow& window, const std::string& path) {
    GraphicsContext* ctx = Live(context);
    if (ctx == nullptr) {
        rt::SimLog("ReadResFile() - pD3DDevice is NULL\n");
        return false;
    }
    // Textures already loaded are released before the new file is read, so a failed load leaves an
    // empty or partial table.
    for (int i = 0; i < ctx->textureCount; ++i) {
        plat::DestroyTexture(ctx->textures[i].texture);
        ctx->textures[i] = TextureSlot{};
    }
    ctx->textureCount = 0;
    std::string cwd;
    if (plat::CurrentDirectory(cwd))
        rt::SimLogF("%s -> %s\n", "Read ResFile", cwd.c_str());
    else
        rt::SimLog("_getcwd() error\n");
    rt::SimLogF("ReadResFile() - %s\n", path.c_str());

    std::string bytes;
    if (!plat::FileExists(path) || !plat::ReadWholeFile(path, bytes, kMaxResFileBytes)) {
        std::string pwd = cwd.substr(0, 500);
        rt::ShowMessage(window.handle, rt::Format("PWD: %s", pwd.c_str()), "Note!");
        rt::ShowMessage(window.handle, rt::Format("Unable to open resource file: %s", path.c_str()),
                        "Note!");
        return false;
    }
    ResReader reader({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    ResRecord rec;
    while (true) {
        ResStep step = reader.Next(rec);
        if (step == ResStep::End) break;
        // Each failure below returns false but keeps the slots loaded so far, counted in
        // textureCount.
        if (step == ResStep::Bad) {
            rt::SimLogF("ReadResFile() - %s\n", reader.error().c_str());
            return false;
        }
        // Record i goes to slot i; textureCount grows only after the texture is created, so a slot
        // whose image fails to decode is not counted.
        TextureSlot& slot = ctx->textures[ctx->textureCount];
        rt::CopyText(slot.name, rec.name);
        slot.translateX = rec.translateX;
        slot.translateY = rec.translateY;
        slot.sizeWidth = rec.sizeWidth;
        slot.sizeHeight = rec.sizeHeight;
        std::string why;
        slot.texture = plat::CreateTexture(ctx->window, rec.image, &why);
        if (slot.texture == nullptr) {
            rt::SimLogF("ReadResFile() - picture %d \"%s\" of %s not loaded: %s\n",
                        ctx->textureCount, rec.name.c_str(), path.c_str(), why.c_str());
            return false;
        }
        slot.sprite = SpriteDesc{};
        // The sprite starts from its defaults with an identity world; DrawTextureBright overwrites
        // the world on every draw.
        slot.sprite.world = Identity();
        ++ctx->textureCount;
        // Loading stops with false as soon as the count reaches kMaxTextures, before another slot
        // is written.
        if (ctx->textureCount >= kMaxTextures) {
            rt::SimLog("Max textures exceeded\n");
            return false;
        }
    }
    rt::SimLogF("%d Textures loaded\n", ctx->textureCount);
    return true;
}

int FindTexture(int context, std::string_view name) {
    GraphicsContext* ctx = Context(context);
    if (ctx == nullptr) return -1;
    // Linear scan over the loaded slots; the first exact match wins.
    for (int i = 0; i < ctx->textureCount; ++i)
        if (rt::TextOf(ctx->textures[i].name) == name) return i;
    return -1;
}

void ResetWorld() {
    Drawing().world = Identity();
}

void ScaleWorld(float sx, float sy) {
    // Row-vector convention: the new transform is applied after those already in the world. So
    // ResetWorld, ScaleWorld, TranslateWorld scales the unit square first and then moves it.
    Drawing().world = Multiply(Drawing().world, Scaling(sx, sy, 1.0f));
}

void TranslateWorld(float x, float y, float z) {
    Drawing().world = Multiply(Drawing().world, Translation(x, y, z));
}

void SetTextureWindow(int context, int index, float u, float v, float width, float height) {
    GraphicsContext* ctx = Context(context);
    if (ctx == nullptr || index < 0 || index >= ctx->textureCount) return;
    SpriteDesc& s = ctx->textures[index].sprite;
    s.u = u;
    s.v = v;
    s.width = width;
    s.height = height;
}

void BeginSprites(int context) {
    // Only the flag changes; DrawTextureBright draws whether or not it is set.
    if (GraphicsContext* ctx = Live(context)) ctx->spritesBegun = true;
}

void EndSprites(int context) {
    if (GraphicsContext* ctx = Live(context)) ctx->spritesBegun = false;
}

void DrawTexture(int context, int index) {
    DrawTextureBright(context, index, Drawing().brightness);
}

void DrawTextureBright(int context, int index, float b) {
    GraphicsContext* ctx = Live(context);
    if (ctx == nullptr || index < 0 || index >= ctx->textureCount) return;
    TextureSlot& slot = ctx->textures[index];
    SpriteDesc& s = slot.sprite;
    s.world = Drawing().world;
    s.colour = {b, b, b, 1.0f};
    // The unit square centred on the origin; the image's top edge is up.
    const float xs[4] = {-0.5f, 0.5f, 0.5f, -0.5f};
    const float ys[4] = {0.5f, 0.5f, -0.5f, -0.5f};
    // The top corners take v and the bottom ones v + height, so (u, v) is the image's top-left
    // corner.
    const float us[4] = {s.u, s.u + s.width, s.u + s.width, s.u};
    const float vs[4] = {s.v, s.v, s.v + s.height, s.v + s.height};
    std::array<plat::QuadCorner, 4> quad;
    for (int i = 0; i < 4; ++i) {
        Vec2 p = ProjectToWindow(*ctx, s.world, xs[i], ys[i]);
        quad[i] = {p.x, p.y, us[i], vs[i]};
    }
    plat::DrawQuad(ctx->window, slot.texture, quad, s.colour);
    if (plat::TraceOn()) {
        Vec2 c = TransformPoint(s.world, 0.0f, 0.0f);
        // In trace mode the drawn size is measured as the lengths of the transformed unit axes.
        // After ScaleWorld(64, 32) and TranslateWorld(100, 50, 0), the centre is (100, 50) and the
        // size is 64 x 32.
        Vec2 ex = TransformPoint(s.world, 1.0f, 0.0f), ey = TransformPoint(s.world, 0.0f, 1.0f);
        plat::TraceSprite(slot.name.data(), c.x, c.y, std::hypot(ex.x - c.x, ex.y - c.y),
                          std::hypot(ey.x - c.x, ey.y - c.y), s.u, s.v, s.width, s.height);
    }
}

}  // namespace d3d
