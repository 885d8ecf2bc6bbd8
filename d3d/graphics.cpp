/*
 * Holds three graphics contexts and the drawing state they all share, creates a context for a
 * window and runs the per-frame calls on it. Every per-frame call goes through Live, so an index
 * outside 0..2 or a context without a device is ignored.
 */
#include "d3d/graphics.h"

#include <cmath>
#include <vector>

#include "platform/process.h"
#include "platform/trace.h"
#include "platform/window.h"
#include "runtime/config.h"
#include "runtime/fixedtext.h"
#include "runtime/simlog.h"
#include "runtime/sysframe.h"

namespace d3d {

namespace {

std::array<GraphicsContext, kMaxContexts> g_contexts;
// Index of the next context to hand out. It rises only on success and falls back to 0 only in
// ResetGraphicsForTest, so at most three InitDirect3D calls succeed per run, released slots
// included.
int g_nextContext = 0;
DrawingState g_drawing;
PresentHook g_presentHook = nullptr;

constexpr float kPi = 3.14159265358979f;

// Ccw is a quarter turn positive, Cw a quarter turn negative and Invert a half turn; any other
// setting leaves the picture unturned.
float RotationAngle(rt::Rotation rot) {
    switch (rot) {
        case rt::Rotation::Ccw:
            return kPi / 2.0f;
        case rt::Rotation::Cw:
            return -kPi / 2.0f;
        case rt::Rotation::Invert:
            return kPi;
        default:
            return 0.0f;
    }
}

GraphicsContext* Live(int index) {
    GraphicsContext* ctx = Context(index);
    return ctx != nullptr && ctx->device ? ctx : nullptr;
}

}  // namespace

DrawingState& Drawing() {
    return g_drawing;
}

GraphicsContext* Context(int index) {
    if (index < 0 || index >= kMaxContexts) return nullptr;
    return &g_contexts[index];
}

// Rotation, scale and offset are read from the shared state, so InitDirect3DRotated sets the angle
// and InitDirect3D sets the rest first. Each is applied after the orthographic map, around the
// window centre: an offset of 0.2 shifts the picture a tenth of the window width, whatever the
// rotation.
Matrix BuildProjection(int width, int height) {
    Matrix p = OrthoOffCenterLH(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height),
                                0.1f, 10.0f);
    p = Multiply(p, RotationZ(g_drawing.rotation));
    // Scale is applied only below 0.99 and offset only below 0.5, so an offset of 0.5 or more
    // leaves the picture unmoved.
    if (g_drawing.scale < 0.99f) p = Multiply(p, Scaling(g_drawing.scale, g_drawing.scale, 1.0f));
    if (g_drawing.offset < 0.5f) p = Multiply(p, Translation(g_drawing.offset, 0.0f, 0.0f));
    return p;
}

Vec2 ProjectToWindow(const GraphicsContext& ctx, const Matrix& world, float x, float y) {
    Vec2 clip = TransformPoint(Multiply(world, ctx.projection), x, y);
    // Clip coordinates -1..1 become pixels with y flipped. For a 400x300 context with no rotation,
    // scale or offset, world (0, 0) lands at clip (-1, -1) and so at pixel (0, 300), the
    // bottom-left.
    return {(clip.x + 1.0f) * 0.5f * static_cast<float>(ctx.width),
            (1.0f - clip.y) * 0.5f * static_cast<float>(ctx.height)};
}

int InitDirect3D(DisplayWindow& window) {
    rt::ConsolePrint("Init3DGraphics() starting\n");
    if (g_nextContext >= kMaxContexts) {
        rt::SimLog("InitDirect3D() - No free graphics context\n");
        return -1;
    }
    const rt::Parameters& p = ConfigOf(window);
    // The shared state is set before any check below, so even a call that then fails leaves this
    // window's brightness, scale and offset in force for every context.
    g_drawing.brightness = static_cast<float>(p.brightness);
    g_drawing.textBrightness = g_drawing.brightness;
    g_drawing.scale = static_cast<float>(p.customSize);
    g_drawing.offset = static_cast<float>(p.customOffset);

    // Display modes of the window's display.
    std::vector<plat::DisplayMode> modes;
    if (!plat::ListDisplayModes(window.handle, modes)) {
        rt::SimLog("InitDirect3D() - GetModeList (NULL) failed\n");
        return -1;
    }
    rt::SimLogF("Graphics Mode Count: %d\n", static_cast<int>(modes.size()));
    rt::SimLogF("InitDirect3D() - Size  W: %d  H: %d\n", window.width, window.height);
    for (const auto& mode : modes)
        if (mode.width == window.width && mode.height == window.height)
            rt::SimLogF("InitDirect3D() - N: %d  D: %d\n", mode.refreshRate, 1);
    rt::SimLogF("Video driver: %s\n", plat::VideoDriverName());
    rt::SimLogF("VCD: %s\n", plat::RendererName(window.handle));

    rt::SimLogF("Left: %d   Right: %d  Top: %d  Bottom: %d\n", 0, window.width, 0, window.height);
    rt::SimLogF("W: %d  H: %d\n", window.width, window.height);
    rt::ConsolePrint(
        rt::Format("Swapchain description: Width: %d  Height: %d\n", window.width, window.height));
    rt::ConsolePrint("Creating Device and Swapchain - Device Debug is OFF\n");
    const uint32_t created =
        std::string_view(plat::RendererName(window.handle)) == "none" ? kPresentInvalidCall : 0;
    rt::SimLogF("CreateSwapChain: %x\n", created);
    if (created != 0) {
        rt::ShowMessage(window.handle, rt::Format("Problem initializing video card (%x)", created),
                        "ERROR");
        return -1;
    }
    rt::SimLogF("QualityLevels: %d\n", 1);

    // The slot is claimed only once every check has passed, so a failed call does not use one up.
    const int index = g_nextContext++;
    GraphicsContext& ctx = g_contexts[index];
    ctx = GraphicsContext{};
    ctx.window = window.handle;
    ctx.device = true;
    ctx.width = window.width;
    ctx.height = window.height;
    ctx.projection = BuildProjection(window.width, window.height);
    ctx.blendState = 0;
    plat::ClearFrame(ctx.window, 0, 0, 0);
    window.context = index;
    return index;
}

int InitDirect3DRotated(DisplayWindow& window) {
    g_drawing.rotation = RotationAngle(ConfigOf(window).rot);
    return InitDirect3D(window);
}

void ClearFrame(int context) {
    if (GraphicsContext* ctx = Live(context)) plat::ClearFrame(ctx->window, 0, 0, 0);
}

void BeginSpriteFrame(int context) {
    if (GraphicsContext* ctx = Live(context)) {
        // Saves the blend state and switches to 1 for sprites; EndSpriteFrame restores it. The
        // calls must pair: a second Begin before End would save 1 and lose the original.
        ctx->savedBlendState = ctx->blendState;
        ctx->blendState = 1;
    }
}

void EndSpriteFrame(int context) {
    if (GraphicsContext* ctx = Live(context)) ctx->blendState = ctx->savedBlendState;
}

void PresentFrame(int context) {
    GraphicsContext* ctx = Live(context);
    if (ctx == nullptr) return;
    ++ctx->frame;
    plat::TraceFrame(ctx->frame, plat::WindowClassName(ctx->window));
    uint32_t result = g_presentHook != nullptr               ? g_presentHook(context)
                      : plat::PresentFrame(ctx->window) == 0 ? kPresentOk
                                                             : kPresentInvalidCall;
    // An occluded window counts as success. Failures add up across every context for the whole run
    // and are never cleared by later successes, so the eleventh ends the process.
    if (result == kPresentOk || result == kPresentOccluded) return;
    rt::SimLogF("SwapChain Error: %0x\n", result);
    ++g_drawing.presentErrors;
    if (result == kPresentDeviceRemoved) rt::SimLogF("Device Removed Reason: %0x\n", result);
    if (g_drawing.presentErrors > kMaxPresentErrors) {
        rt::SimLog("Swap chain error threshold exceeded\n");
        plat::ExitProcess(100);
    }
}

void ReleaseContext(int context) {
    GraphicsContext* ctx = Live(context);
    if (ctx == nullptr) return;
    for (int i = 0; i < ctx->textureCount; ++i) {
        plat::DestroyTexture(ctx->textures[i].texture);
        ctx->textures[i].texture = nullptr;
    }
    ctx->textureCount = 0;
    ctx->device = false;
}

void SetPresentHook(PresentHook hook) {
    g_presentHook = hook;
}

void ResetGraphicsForTest() {
    for (int i = 0; i < kMaxContexts; ++i) ReleaseContext(i);
    for (auto& c : g_contexts) c = GraphicsContext{};
    g_nextContext = 0;
    g_drawing = DrawingState{};
    g_presentHook = nullptr;
}

}  // namespace d3d
