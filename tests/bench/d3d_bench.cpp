// Frame costs of the sprite layer on the software renderer (headless): a cdu page of
// text over its bezel, and a flipdeck board of 429 flaps over its background.
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
//   cmake --build build/bench --target d3d_bench && build/bench/tests/bench/d3d_bench
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <string>

#include "d3d/display.h"
#include "d3d/fonts.h"
#include "d3d/graphics.h"
#include "d3d/textures.h"

namespace {

d3d::DisplayWindow OpenWith(const char* cls, int w, int h, const std::string& pack) {
    ::setenv("COCKPIT_HEADLESS", "1", 1);
    // Graphics are reset and the headless variable set before the window is made; a failed window,
    // a negative result from InitDirect3D or a failed resource read ends the process with status
    // 1.
    d3d::ResetGraphicsForTest();
    d3d::DisplayWindow win;
    win.width = w;
    win.height = h;
    if (!d3d::CreateDisplayWindow(win, cls) || d3d::InitDirect3D(win) < 0 ||
        !d3d::ReadResFile(win.context, win, std::string(COCKPIT_RUN_DIR) + pack)) {
        std::fprintf(stderr, "cannot open the %s window\n", cls);
        std::exit(1);
    }
    d3d::InitFonts(win.context);
    return win;
}

void CduPage(benchmark::State& state) {
    // Opened once and kept for all runs; the bezel texture is looked up before the loop, so only
    // drawing is timed.
    static d3d::DisplayWindow win = OpenWith("BenchCdu", 790, 1150, "/cdu/CDUData.dat");
    const int bezel = d3d::FindTexture(win.context, "CDU");
    for (auto _ : state) {
        d3d::ClearFrame(win.context);
        d3d::BeginSpriteFrame(win.context);
        d3d::ResetWorld();
        d3d::ScaleWorld(790, 1150);
        // The world is scaled to the window and centred at 396.58, 575 (0.502 x 790 and half of
        // 1150) before the bezel is drawn.
        d3d::TranslateWorld(0.502f * 790, 575, 1.0f);
        d3d::DrawTexture(win.context, bezel);
        for (int row = 0; row < 14; ++row) {
            // Fourteen rows at x = 142.2; y runs from 0.92 x 1150 = 1058 for row 0 down to 0.53 x
            // 1150 = 609.5 for row 13.
            d3d::DrawFontText(-1, 0.18f * 790, (0.92f - 0.03f * row) * 1150, win,
                              "KLAX 24R 1234 FL350 .78", 0.021, d3d::TextAlign::Left);
        }
        d3d::EndSpriteFrame(win.context);
        d3d::PresentFrame(win.context);
    }
}
BENCHMARK(CduPage)->Unit(benchmark::kMillisecond);

void FlipdeckBoard(benchmark::State& state) {
    static d3d::DisplayWindow win = OpenWith("BenchFlaps", 1000, 800, "/flipdeck/hlxflapw.dat");
    const int combo = d3d::FindTexture(win.context, "Combo");
    int frame = 0;
    for (auto _ : state) {
        d3d::ClearFrame(win.context);
        d3d::BeginSpriteFrame(win.context);
        d3d::ResetWorld();
        d3d::ScaleWorld(1010, 848);
        d3d::TranslateWorld(500, 400, 1.0f);
        d3d::DrawTexture(win.context, combo);
        for (int row = 0; row < 11; ++row)
            for (int j = 0; j < 39; ++j) {
                // Each flap's picture advances one place a frame among 190: row 10, column 38
                // shows 428 % 190 = 48 at frame 0 and 49 at frame 1.
                const int index = (row * 39 + j + frame) % 190;
                d3d::ResetWorld();
                d3d::ScaleWorld(20, 40);
                // Flaps are 20 x 40 with x from 77 to 837, and y from 800 - 0.24 x 800 = 608 for
                // row 0 to 128 for row 10, at depth 0.1 against the background's 1.0.
                d3d::TranslateWorld(77 + 20 * j, 800 - (0.24f + 0.06f * row) * 800, 0.1f);
                d3d::SetTextureWindow(win.context, index, 0.2f, 0, 0.6f, 1);
                d3d::DrawTexture(win.context, index);
            }
        d3d::EndSpriteFrame(win.context);
        d3d::PresentFrame(win.context);
        ++frame;
    }
}
BENCHMARK(FlipdeckBoard)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
