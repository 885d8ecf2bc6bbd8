// The cdu's procedure store and runway data: LoadProcStore on a store at the readers'
// limits (650 airports, 60 STARs and 60 SIDs each, 30 waypoints each: about 63 MB), with
// the memory it keeps; and FindAirportInfo on a world "Runways.dat" that navdb makes
// from the real data, a miss (asked every frame for an airport without runway data) and
// a hit, beside the plain walk of the records that a look-up once was.
//
//   ./cockpit bench   (or, once built: build/bench/tests/bench/cdu_procs_bench)
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cdu/procstore.h"
#include "cdu/runwaydata.h"
#include "cdu/storeformat.h"
#include "platform/files.h"
#include "testenv.h"

namespace {

struct FullStore {
    testenv::TempDir dir;
    size_t bytes = 0;
    FullStore() {
        std::vector<cdu::StoreAirport> airports(cdu::kMaxIndexAirports);
        for (size_t a = 0; a < airports.size(); ++a) {
            airports[a].name = "K" + std::to_string(100000 + a).substr(1);
            for (auto* list : {&airports[a].stars, &airports[a].sids}) {
                list->resize(cdu::kMaxStoreProcedures);
                for (size_t p = 0; p < list->size(); ++p) {
                    (*list)[p].kind = list == &airports[a].sids ? "SID" : "STAR";
                    (*list)[p].name = "PROC" + std::to_string(p);
                    for (int w = 0; w < cdu::kMaxStoreWaypoints; ++w)
                        (*list)[p].waypoints.push_back(
                            {"FIX" + std::to_string(w), 40.0 + w * 0.01, -105.0 + p * 0.01});
                }
            }
        }
        const cdu::EncodedStore store = cdu::EncodeStore(airports);
        testenv::WriteFile(dir / "HlxSindex.dat", store.index);
        testenv::WriteFile(dir / "HlxSSb.dat", store.data);
        bytes = store.index.size() + store.data.size();
    }
};

size_t KeptBytes() {
    size_t n = cdu::Procs().airports.capacity() * sizeof(cdu::StoreAirport);
    for (const auto& a : cdu::Procs().airports)
        for (const auto* list : {&a.stars, &a.sids}) {
            n += list->capacity() * sizeof(cdu::StoreProcedure);
            for (const auto& p : *list) n += p.waypoints.capacity() * sizeof(cdu::StoreWaypoint);
        }
    return n;
}

long MaxRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void BM_LoadProcStore(benchmark::State& state) {
    static FullStore store;
    const std::string here = plat::CurrentDirectory();
    plat::SetCurrentDirectory(store.dir.path());
    const long rssBefore = MaxRssKb();
    for (auto _ : state) {
        cdu::LoadProcStore();
        benchmark::DoNotOptimize(cdu::Procs().airports.data());
    }
    state.counters["store_MB"] = static_cast<double>(store.bytes) / 1e6;
    state.counters["kept_MB"] = static_cast<double>(KeptBytes()) / 1e6;
    state.counters["maxrss_growth_MB"] = static_cast<double>(MaxRssKb() - rssBefore) / 1024.0;
    state.counters["airports"] = static_cast<double>(cdu::Procs().airports.size());
    cdu::ResetProcStoreForTest();
    plat::SetCurrentDirectory(here);
}
BENCHMARK(BM_LoadProcStore)->Unit(benchmark::kMillisecond)->Iterations(3);

// The world runway file, made once by navdb from the real data.
struct WorldRunways {
    testenv::TempDir dir;
    std::string bytes, why;
    WorldRunways() {
        why = testenv::MakeWorldDatabase(NAVDB_EXE, dir.path());
        if (!why.empty()) return;
        bytes = testenv::ReadFile(dir / "Runways.dat");
    }
};

WorldRunways& World() {
    static WorldRunways w;
    return w;
}

void LookUp(benchmark::State& state, const char* name, bool expected) {
    WorldRunways& w = World();
    if (!w.why.empty()) return state.SkipWithError(w.why.c_str());
    cdu::SetRunwayDataForTest(w.bytes);
    for (auto _ : state) {
        // A look-up that the cache cannot answer, as a changing airport makes it.
        const bool found = cdu::FindAirportInfo(name);
        if (found != expected) return state.SkipWithError("unexpected result");
        benchmark::DoNotOptimize(found);
    }
    state.counters["file_KB"] = static_cast<double>(w.bytes.size()) / 1024.0;
}

void BM_FindAirportInfoMiss(benchmark::State& state) {
    LookUp(state, "ZZZZ", false);
}
BENCHMARK(BM_FindAirportInfoMiss);

void BM_FindAirportInfoHit(benchmark::State& state) {
    LookUp(state, "KDEN", true);
}
BENCHMARK(BM_FindAirportInfoHit);

// The walk from the first record to "ENDXX", for comparison.
void BM_RunwayWalkMiss(benchmark::State& state) {
    WorldRunways& w = World();
    if (!w.why.empty()) return state.SkipWithError(w.why.c_str());
    for (auto _ : state) {
        size_t at = 0;
        bool found = false;
        while (at + 16 <= w.bytes.size()) {
            const char* rec = w.bytes.data() + at;
            if (std::strncmp(rec, "ENDXX", 8) == 0) break;
            if (std::strncmp(rec, "ZZZZ", 8) == 0) {
                found = true;
                break;
            }
            int32_t n = 0, m = 0;
            std::memcpy(&n, rec + 8, 4);
            std::memcpy(&m, rec + 12, 4);
            at += 16 + 15 * static_cast<size_t>(n) + 8 * static_cast<size_t>(m);
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_RunwayWalkMiss);

}  // namespace

BENCHMARK_MAIN();
