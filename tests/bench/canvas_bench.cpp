// Paint costs of the canvas: a lamp panel of 72 lamps (each a button picture stretched
// without its rim, and a bold legend) composed off-screen, and its copy to a headless window.
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
//   cmake --build build/bench --target canvas_bench && build/bench/tests/bench/canvas_bench
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>

#include "platform/canvas.h"
#include "platform/window.h"

namespace {

// Lamp grid: 6 columns of 120 pixels by 12 rows of 50, so the picture is 720 x 600 and holds 72
// lamps.
constexpr int kRows = 12, kColumns = 6, kLampWidth = 120, kLampHeight = 50;

struct Panel {
    plat::SurfacePtr picture, button;
    plat::FontPtr font;
};

Panel& ThePanel() {
    // Built once, on the first call from either benchmark; if the picture, the button or the font
    // is not made, the process prints "no canvas" and exits with status 1.
    static Panel p = [] {
        Panel panel;
        panel.picture.reset(plat::CreateSurface(kColumns * kLampWidth, kRows * kLampHeight));
        panel.button.reset(plat::CreateSurface(130, 70, "RedButton.png"));
        plat::FillRect(panel.button.get(), {0, 0, 130, 70}, plat::Rgb(200, 30, 30));
        // The frame marks {5, 10, 120, 50}, the same rectangle that PaintPanel stretches into each
        // lamp.
        plat::FrameRect(panel.button.get(), {5, 10, 120, 50}, plat::Rgb(250, 120, 120), 3);
        panel.font.reset(plat::CreateFont("", 20, 700));
        if (!panel.picture || !panel.button || !panel.font) {
            std::fprintf(stderr, "no canvas\n");
            std::exit(1);
        }
        return panel;
    }();
    return p;
}

void PaintPanel(const Panel& p) {
    plat::FillRect(p.picture.get(), {0, 0, kColumns * kLampWidth, kRows * kLampHeight},
                   plat::Rgb(100, 100, 100));
    for (int i = 0; i < kRows * kColumns; ++i) {
        // Lamps go column by column: lamp i is in column i / 12 and row i % 12, so lamp 13 gets x
        // = 120, y = 50 and its button lands at {122, 52, 116, 46}, 2 pixels in from each edge.
        const int x = (i / kRows) * kLampWidth, y = (i % kRows) * kLampHeight;
        plat::StretchRect(p.picture.get(), {x + 2, y + 2, kLampWidth - 4, kLampHeight - 4},
                          p.button.get(), {5, 10, 120, 50});
        plat::DrawText(p.picture.get(), p.font.get(), x + 12, y + 14, "GEAR DOWN", 0);
    }
}

void LampPanel(benchmark::State& state) {
    const Panel& p = ThePanel();
    for (auto _ : state) PaintPanel(p);
}
BENCHMARK(LampPanel)->Unit(benchmark::kMillisecond);

void PresentPanel(benchmark::State& state) {
    ::setenv("COCKPIT_HEADLESS", "1", 1);
    // Made once for all runs of this benchmark, after the headless variable is set, and sized to
    // the picture.
    static plat::WindowHandle w = [] {
        plat::RegisterWindowClass("BenchCanvas");
        plat::WindowPlace place;
        place.className = "BenchCanvas";
        place.width = kColumns * kLampWidth;
        place.height = kRows * kLampHeight;
        return plat::CreatePopupWindow(place);
    }();
    const Panel& p = ThePanel();
    // Painted once outside the loop, so only the copy to the window is timed.
    PaintPanel(p);
    for (auto _ : state)
        if (plat::PresentCanvas(w, p.picture.get()) != 0) state.SkipWithError("no present");
}
BENCHMARK(PresentPanel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
