// The annunciator's paints: one PaintPanel of a full panel (72 lamps, 4 of them flashing,
// every one evaluated) and one paint of the command window, on the canvas in memory.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "annunciator/panel.h"

namespace {

// Variable source for the benchmark. An index with no entry reads as 0, and the type is always
// "B738". 16+32+64+128 sets the four fire bits in variable 51, so lamps 44 to 47 flash.
class Vars : public annun::VarAccess {
  public:
    bool Ready() override { return true; }
    int GetInt(int index) override { return ints.count(index) ? ints[index] : 0; }
    double GetReal(int index) override { return reals.count(index) ? reals[index] : 0.0; }
    std::string GetText() override { return "B738"; }
    void SetInt(int index, int value) override { ints[index] = value; }
    std::map<int, int> ints{{51, 16 + 32 + 64 + 128}, {76, 31}, {271, 1}, {286, 140}};
    std::map<int, double> reals{{167, 100.0}, {125, 0.25}, {11, 39.8}, {12, -104.6}};
};

struct Panel {
    annun::ButtonArt art;
    annun::PanelSettings settings;
    annun::PanelList list;
    annun::LampTable lamps;
    annun::AnnunLamp blank = annun::BlankLamp();
    annun::LampContext ctx;
    annun::SetupState setup;
    Vars vars;
    plat::FontPtr legend, setupFont;
    plat::SurfacePtr surface;
    bool ok = false;

    // Sets up a 12 × 6 panel sized like the grid, at 200 across and 100 down per cell plus 10.
    // `ok` records whether the pictures, legend font and surface were all made.
    Panel() {
        std::string missing;
        ok = annun::LoadButtonImages(std::string(COCKPIT_RUN_DIR) + "/annunciator", art, missing);
        settings.rows = 12;
        settings.cols = 6;
        settings.lampCount = 72;
        settings.width = 6 * 200 + 10;
        settings.height = 12 * 100 + 10;
        annun::InitLampTable(lamps);
        // Lamps 1..76 without the four place holders and GPS: the fire lamps 44..47 flash
        // while their bits are set.
        int place = 0;
        for (int lamp = 0; lamp < annun::kLampCount && place < 72; ++lamp)
            if (lamp != 55 && lamp != 54 && lamp != 3 && lamp != 50) list.entries[place++] = lamp;
        ctx.vars = &vars;
        ctx.simConnected = true;
        ctx.netConnected = true;
        legend.reset(plat::CreateFont("", settings.fontSize, 700));
        setupFont.reset(plat::CreateFont("", 15, 700));
        surface.reset(plat::CreateSurface(settings.width, settings.height));
        ok = ok && legend && surface;
    }
};

void BM_PaintPanel(benchmark::State& state) {
    Panel p;
    // Without the button pictures the run is reported as skipped rather than timing a paint with
    // nothing to draw.
    if (!p.ok) {
        state.SkipWithError("no button pictures (build the artwork target)");
        return;
    }
    annun::PanelPaint paint{&p.settings, &p.list,        &p.lamps,          &p.blank, &p.ctx,
                            &p.art,      p.legend.get(), p.setupFont.get(), &p.setup};
    // Each iteration paints the full panel, which also evaluates every lamp, so flashing state
    // advances from one iteration to the next.
    for (auto _ : state) annun::PaintPanel(p.surface.get(), paint);
    // After the loop the counter reports how many of lamps 44 to 47 are still flashing.
    state.counters["flashing"] =
        p.lamps[43].flashing + p.lamps[44].flashing + p.lamps[45].flashing + p.lamps[46].flashing;
}
BENCHMARK(BM_PaintPanel)->Unit(benchmark::kMillisecond);

void BM_PaintCommandWindow(benchmark::State& state) {
    Panel p;
    if (!p.ok) {
        state.SkipWithError("no button pictures (build the artwork target)");
        return;
    }
    annun::CmdPages pages;
    annun::BuildCmdPages(pages);
    pages.current = annun::PageId::CaptNav;
    plat::FontPtr font(plat::CreateFont("", 28, 700));
    plat::SurfacePtr surface(plat::CreateSurface(annun::kCmdWidth, annun::kCmdHeight));
    for (auto _ : state) {
        // The page is refreshed from the variables before each paint, so both steps are timed
        // together.
        annun::RefreshCmdPage(pages, p.vars);
        annun::PaintCmdPage(surface.get(), pages, p.vars, p.art, font.get());
    }
}
BENCHMARK(BM_PaintCommandWindow)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
