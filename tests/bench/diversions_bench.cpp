// The cdu's closest-airports turn on the world database that navdb makes from the real
// data, with the airport list full: its 1000 linked airports, the ones nearest to a point
// in the middle of the United States. Timed: the whole turn, and each of its steps, of
// which the first holds "AIRMutex" (the airport manager waits meanwhile) and the last
// holds "Diversion Mutex" (the ALTN AIRPORTS page waits meanwhile, every frame).
//
//   ./cockpit bench   (or, once built: build/bench/tests/bench/diversions_bench)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cdu/diversions.h"
#include "platform/files.h"
#include "runtime/navdb.h"
#include "runtime/proximity.h"
#include "runtime/resource.h"
#include "runtime/simlog.h"
#include "testenv.h"

namespace {

constexpr rt::Position kMiddle{40.0, -90.0};

rt::Position Middle() {
    return kMiddle;
}

// The world database, loaded, with the 1000 airports nearest to the point linked.
struct World {
    testenv::TempDir dir;
    std::string why;
    int linked = 0;
    World() {
        why = testenv::MakeWorldDatabase(NAVDB_EXE, dir.path());
        if (!why.empty()) return;
        plat::SetCurrentDirectory(dir.path());
        rt::SimLogInit("bench.log");
        rt::LoadNavDatabase(dir / "HlxData.dat");
        rt::SetAirportLock(rt::RegisterResource("AIRMutex"));
        rt::RegisterResource(cdu::DiversionMutex());
        rt::SetPositionSource(&Middle);
        std::vector<rt::AirportRec*> nearest;
        for (rt::AirportRec& a : rt::Airports()) nearest.push_back(&a);
        const auto far = [](const rt::AirportRec* a) {
            return rt::DistanceNm(kMiddle, {a->latitude, a->longitude});
        };
        const size_t n = std::min<size_t>(nearest.size(), rt::kMaxLinked);
        std::partial_sort(nearest.begin(), nearest.begin() + static_cast<long>(n), nearest.end(),
                          [&](auto* x, auto* y) { return far(x) < far(y); });
        // Farthest first: each is linked at the head, so the list runs nearest first.
        for (size_t i = n; i-- > 0;) rt::LinkAirport(*nearest[i]);
        linked = rt::AirportsLinked();
        if (linked != rt::kMaxLinked) why = "the world has fewer than 1000 airports";
    }
};

World& TheWorld() {
    static World* world = new World();
    return *world;
}

bool Ready(benchmark::State& state) {
    World& w = TheWorld();
    if (!w.why.empty()) state.SkipWithError(w.why.c_str());
    return w.why.empty();
}

void Counters(benchmark::State& state) {
    state.counters["linked"] = TheWorld().linked;
    state.counters["min_runway_ft"] = cdu::MinRunwayLength();
}

void BM_ClosestAirportsTurn(benchmark::State& state) {
    if (!Ready(state)) return;
    for (auto _ : state) benchmark::DoNotOptimize(cdu::ClosestAirportsTurn());
    Counters(state);
}
BENCHMARK(BM_ClosestAirportsTurn)->Unit(benchmark::kMicrosecond);

// "AIRMutex" held: the copy of the list.
void BM_CopyAirportListUnderAIRMutex(benchmark::State& state) {
    if (!Ready(state)) return;
    std::vector<const rt::AirportRec*> list;
    for (auto _ : state) benchmark::DoNotOptimize(cdu::CopyAirportList(list));
    state.counters["copied"] = static_cast<double>(list.size());
}
BENCHMARK(BM_CopyAirportListUnderAIRMutex)->Unit(benchmark::kMicrosecond);

// No lock held: the runway rule and the ranking of the copy.
void BM_RankAirports(benchmark::State& state) {
    if (!Ready(state)) return;
    std::vector<const rt::AirportRec*> list;
    cdu::CopyAirportList(list);
    for (auto _ : state)
        benchmark::DoNotOptimize(cdu::RankAirports(list, kMiddle, cdu::MinRunwayLength()));
    Counters(state);
}
BENCHMARK(BM_RankAirports)->Unit(benchmark::kMicrosecond);

// "Diversion Mutex" held: the new table put in place (taking and releasing the lock
// included), with a selection to follow.
void BM_PutTableUnderDiversionMutex(benchmark::State& state) {
    if (!Ready(state)) return;
    std::vector<const rt::AirportRec*> list;
    cdu::CopyAirportList(list);
    const cdu::DiversionTable table = cdu::RankAirports(list, kMiddle, cdu::MinRunwayLength());
    cdu::Diversions().selected = 2;
    for (auto _ : state) benchmark::DoNotOptimize(cdu::PutDiversionTable(table));
    state.counters["selected"] = cdu::Diversions().selected;
}
BENCHMARK(BM_PutTableUnderDiversionMutex)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
