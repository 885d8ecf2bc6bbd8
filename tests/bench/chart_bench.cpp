// Chart benchmarks: loading a 2048 x 2048 map pack, cataloging 400 packs, and one full
// paint of an 800 x 800 chart with 1000 waypoints and 20 aircraft.
#include <benchmark/benchmark.h>

#include <mutex>
#include <string>
#include <vector>

#include "chart/catalog.h"
#include "chart/mapload.h"
#include "chart/maptable.h"
#include "chart/paint.h"
#include "chart/selection.h"
#include "packfixture.h"
#include "platform/files.h"
#include "runtime/config.h"
#include "runtime/fixedtext.h"
#include "runtime/identity.h"
#include "runtime/navdb.h"
#include "runtime/proximity.h"
#include "runtime/resource.h"
#include "runtime/simlog.h"
#include "runtime/traffic.h"
#include "runtime/vartable.h"
#include "runtime/wire.h"
#include "testenv.h"

namespace {

// North 40.6, south 38.5, west -105.6, east -104.2: the area each pack here covers, and the one
// the painted position, waypoints and traffic fall inside.
const rt::GeoBox kFront{40.6, 38.5, -105.6, -104.2};

// A working folder with its log, the chart's paths set to it.
struct Folder {
    testenv::TempDir dir;
    // Each benchmark makes its own Folder, so each runs in a fresh temporary directory; the
    // current directory is moved there before the log is opened by its relative name.
    Folder() {
        plat::SetCurrentDirectory(dir.path());
        rt::SimLogInit("bench.log");
        rt::SetOwnIdentity(rt::IdentityOf(rt::Identity::ChartRight));
        chart::Paths().workDir = dir.path();
        chart::Paths().mapsDir = dir / "Maps";
    }
};

void BM_LoadMap2048(benchmark::State& state) {
    Folder f;
    chartfake::WritePack(f.dir / "Maps", "M01FRONT", kFront, 8, 8);
    chart::ClearMapTable();
    // The table is cleared and the catalog rebuilt before the loop, so scale 1, map 0 in LoadMap
    // refers to the one pack just written and only the load itself is timed.
    chart::AuditCharts();
    chart::LoadCatalog(f.dir.path());
    for (auto _ : state)
        benchmark::DoNotOptimize(chart::LoadMap(1, 0, chart::kLoadAlways, "bench"));
}
BENCHMARK(BM_LoadMap2048)->Unit(benchmark::kMillisecond);

void BM_Catalog400(benchmark::State& state) {
    Folder f;
    const std::vector<uint8_t> bytes = chartfake::PackBytes("M01X", kFront, 1, 1);
    for (const char* scale : {"M00", "M01", "M05", "M10"}) {
        const std::string dir = f.dir / ("Maps/" + std::string(scale));
        plat::MakeDirectories(dir);
        // Four scale folders of 100 packs each, 400 in all, each file named after its pack, as
        // Maps/M05/M05P42.mpak.
        for (int i = 0; i < 100; ++i) {
            // The codec writes the name into the header: each pack gets its own.
            const std::string name = std::string(scale) + "P" + std::to_string(i);
            const std::vector<uint8_t> pack = chartfake::PackBytes(name, kFront, 1, 1);
            testenv::WriteFile(plat::JoinPath(dir, name + ".mpak"),
                               std::string(pack.begin(), pack.end()));
        }
    }
    for (auto _ : state) {
        // Each pass clears the table and audits before cataloging, so every timed pass starts from
        // the same emptied table rather than the one the previous pass filled.
        chart::ClearMapTable();
        chart::AuditCharts();
        benchmark::DoNotOptimize(chart::LoadCatalog(f.dir.path()));
    }
}
BENCHMARK(BM_Catalog400)->Unit(benchmark::kMillisecond);

void BM_Paint800(benchmark::State& state) {
    Folder f;
    rt::InitVarTable();
    rt::CreateTrafficLock();
    rt::SetOfflineStore(rt::OfflineStore::Snapshot);
    rt::SetNavAidLock(rt::RegisterResource("NAVMutex"));
    rt::SetWayPointLock(rt::RegisterResource("WAYMutex"));
    rt::SetAirportLock(rt::RegisterResource("AIRMutex"));
    chart::LoadSymbols(std::string(COCKPIT_RUN_DIR) + "/chart");
    chart::LoadBezel(std::string(COCKPIT_RUN_DIR) + "/chart", false);
    rt::Params().bezel = true;
    chartfake::WritePack(f.dir / "Maps", "M01FRONT", kFront, 8, 8);
    chart::ClearMapTable();
    chart::AuditCharts();
    chart::LoadCatalog(f.dir.path());
    chart::LoadMap(1, 0, chart::kLoadAlways, "bench");
    // The selection points at the loaded map, scale 1 and map 0, and at 39.5, -104.9, inside
    // kFront.
    chart::SelectionState& s = chart::Selection();
    s.currentScale = 1;
    s.currentMap = 0;
    s.latitude = 39.5;
    s.longitude = -104.9;
    // 1000 waypoints around the aircraft, linked as the proximity manager would.
    static std::vector<rt::WayPointRec> points(1000);
    rt::ResetProximityLists();
    for (int i = 0; i < 1000; ++i) {
        rt::WayPointRec& p = points[static_cast<size_t>(i)];
        rt::CopyText(p.ident, "WP" + std::to_string(i));
        // A 40 x 25 grid: i % 40 steps latitude from 39.2 to 39.785 and i / 40 steps longitude
        // from -105.3 to -104.532, so waypoint 41 sits at 39.215, -105.268.
        p.latitude = 39.2 + 0.6 * (i % 40) / 40.0;
        p.longitude = -105.3 + 0.8 * (i / 40) / 25.0;
        rt::LinkWayPoint(p);
    }
    rt::SetCRi(232, 1);
    rt::SetCRi(231, 1);
    // 20 aircraft in the airborne block, fed as an update would.
    std::array<uint8_t, rt::kTrafficBlockSize> block{};
    for (size_t i = 0; i < rt::kTrafficRecordsPerBlock; ++i) {
        rt::TrafficRecord r;
        r.identifier = -100 - static_cast<int>(i);
        // Aircraft i sits 0.02 degrees north and east of aircraft i - 1, starting from 39.3,
        // -105.1, and takes the 80-byte slot at i * 80 in the block.
        r.latitude = 39.3 + 0.02 * static_cast<double>(i);
        r.longitude = -105.1 + 0.02 * static_cast<double>(i);
        r.altitude = 9000;
        r.heading = 90;
        r.speed = 250;
        rt::CopyText(r.callSign, "TFC" + std::to_string(i));
        rt::EncodeTrafficRecord(r, std::span<uint8_t, 80>(block.data() + i * 80, 80));
    }
    // The update's items: a 4-byte little-endian list kind, then the whole block.
    std::vector<uint8_t> items(4 + block.size());
    rt::StoreLE(items.data(), int32_t{rt::kTrafficAirborne});
    std::copy(block.begin(), block.end(), items.begin() + 4);
    rt::DatagramHeader h;
    h.msgClass = rt::kClassData;
    h.msgType = rt::kMsgUpdate;
    h.count = 1;
    h.from = 2;
    h.to = 29;
    // Fed through the update parser as a received datagram would be.
    rt::ParseStdUpdate(rt::BuildDatagram(h, items));
    chart::PaintRequest request;
    request.clientWidth = 800;
    request.clientHeight = 800;
    for (auto _ : state) {
        // The chart lock is taken inside the loop, so its cost is part of each timed paint.
        std::lock_guard<std::mutex> lock(chart::ChartLock());
        benchmark::DoNotOptimize(chart::PaintChart(request));
    }
    // Unlinks the waypoints, so the proximity lists hold none of these records once the benchmark
    // ends.
    rt::ResetProximityLists();
}
BENCHMARK(BM_Paint800)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
