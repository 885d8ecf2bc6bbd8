// Map packs: what the chart's LoadMap costs for a 2048 x 2048 pack (reading the file,
// checking it through the codec, decoding the JPEG into the chart's picture as LoadMap
// does; goal below 50 ms), and what mapgen takes for the demonstration world's map set.
//
//   ./cockpit bench   (or, once built: build/bench/tests/bench/mapgen_bench)
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "chart/mappack.h"
#include "platform/canvas.h"
#include "testenv.h"
#include "tools/mapgen/render.h"

namespace {

// One pack of 2048 x 2048 pixels (64 tiles) around Seattle at scale 5, drawn as mapgen
// draws it, with Natural Earth's coast when the atlas is there.
struct Pack {
    testenv::TempDir dir;
    std::string path = dir / "M05BENCH-R01C01.mpak";
    Pack() {
        mapgen::Atlas atlas;
        std::string error;
        const std::string file = mapgen::FindAtlasFile(WORLD_ATLAS_DIR);
        const bool haveAtlas = !file.empty() && mapgen::ReadAtlas(file, atlas, error);
        mapgen::DrawData data;
        if (haveAtlas) data.atlas = &atlas;
        const mapgen::PackPlan plan = mapgen::PlanGrid(
            *mapgen::FindScale(5), {47.5, 47.4, -122.36, -122.26}, 2048, "BENCH")[0];
        chart::MapPack pack;
        std::vector<uint8_t> bytes;
        if (!mapgen::MakePack(plan, mapgen::DrawPack(plan, data), 85, pack) ||
            !chart::EncodeMapPack(pack, bytes))
            std::abort();
        testenv::WriteFile(path, std::string(bytes.begin(), bytes.end()));
    }
};

const Pack& ThePack() {
    static Pack pack;
    return pack;
}

void BM_LoadPack2048(benchmark::State& state) {
    const std::string& path = ThePack().path;
    for (auto _ : state) {
        chart::MapPack pack;
        plat::SurfacePtr picture;
        if (chart::ReadMapPackFile(path, pack) == chart::PackStatus::kOk)
            picture.reset(plat::DecodeJpegSurface(pack.picture, "BENCH"));
        if (plat::SurfaceWidth(picture.get()) != 2048)
            state.SkipWithError("the pack does not load");
        benchmark::DoNotOptimize(picture.get());
    }
    state.SetLabel("read + check + JPEG decode into the picture; goal below 50 ms");
}
BENCHMARK(BM_LoadPack2048)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadPackOnly(benchmark::State& state) {
    const std::string& path = ThePack().path;
    for (auto _ : state) {
        chart::MapPack pack;
        if (chart::ReadMapPackFile(path, pack) != chart::PackStatus::kOk)
            state.SkipWithError("the pack does not read");
        benchmark::DoNotOptimize(pack.picture.data());
    }
}
BENCHMARK(BM_ReadPackOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole demonstration set as the build draws it (see tools/mapgen/CMakeLists.txt),
// into a folder of its own: one run, wall time.
void BM_MapgenDemoSet(benchmark::State& state) {
    for (auto _ : state) {
        testenv::TempDir dir;
        std::vector<std::string> args = {"build",
                                         "--out",
                                         dir / "maps",
                                         "--name",
                                         "FR",
                                         "--region",
                                         "38.5,-105.6,40.6,-104.2",
                                         "--navdata",
                                         DEMO_WORLD,
                                         "--atlas",
                                         WORLD_ATLAS_DIR,
                                         "--quiet"};
        const std::string runways = testenv::SharedDataDir() + "/ourairports/runways.csv";
        if (testenv::MissingSharedData({"ourairports/runways.csv"}).empty()) {
            args.push_back("--runways");
            args.push_back(runways);
        }
        const auto r = testenv::Run(MAPGEN_EXE, args, dir.path(), {}, 600000);
        if (r.exitStatus != 0) state.SkipWithError(("mapgen failed: " + r.err).c_str());
    }
    state.SetLabel("the Front Range at four scales");
}
BENCHMARK(BM_MapgenDemoSet)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
