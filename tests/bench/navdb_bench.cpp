// Searches by identifier and the load of a navigation database at its full limits
// (25199 navaids, 130000 waypoints, 28500 airports), beside a linear scan and a plain
// read of the file. Each benchmark runs 5 times by default; after the table the medians
// are printed with the ratios indexed : linear and load : read, from the same run, and
// set against the goals (a search below 2 us, the load below 100 ms).
//
//   ./cockpit bench   (or, once built: build/bench/tests/bench/navdb_bench)
//
// Any --benchmark_* flag given on the command line overrides the defaults.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/files.h"
#include "runtime/fixedtext.h"
#include "runtime/navdb.h"
#include "runtime/simlog.h"
#include "testenv.h"

namespace {

std::string RandomIdent(std::mt19937& rng, size_t len) {
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string s;
    for (size_t i = 0; i < len; ++i) s += kChars[rng() % 36];
    return s;
}

// The database file and the identifiers to look for: waypoints (found last, after
// the airports and navaids are searched) and names that exist nowhere.
struct World {
    testenv::TempDir dir;
    std::string path;
    std::vector<std::string> queries;

    World() {
        std::mt19937 rng(1234);
        std::vector<rt::NavAidRec> navaids(rt::MAX_NAVAIDS);
        std::vector<rt::WayPointRec> waypoints(rt::MAX_WAYPOINTS);
        std::vector<rt::AirportRec> airports(rt::MAX_AIRPORTS);
        auto place = [&rng](auto& r, size_t len) {
            rt::CopyText(r.ident, RandomIdent(rng, len));
            r.latitude = static_cast<double>(rng() % 180000) / 1000.0 - 90.0;
            r.longitude = static_cast<double>(rng() % 360000) / 1000.0 - 180.0;
        };
        for (auto& r : navaids) place(r, 3);
        for (auto& r : waypoints) place(r, 5);
        for (auto& r : airports) {
            place(r, 4);
            r.SetRunwayCount(3);
            for (int k = 0; k < 3; ++k) r.runways[k].lengthNm = 1.0 + k;
        }
        for (int i = 0; i < 900; ++i)
            queries.emplace_back(rt::TextOf(waypoints[rng() % waypoints.size()].ident));
        for (int i = 0; i < 100; ++i) queries.push_back(RandomIdent(rng, 6));
        path = dir / "HlxData.dat";
        testenv::WriteFile(path, rt::EncodeNavDatabase(navaids, waypoints, airports));
        plat::SetCurrentDirectory(dir.path());
        rt::SimLogInit("bench.log");
        rt::LoadNavDatabase(path);
    }
};

World& TheWorld() {
    static World* world = new World();
    return *world;
}

template <typename Rec>
int32_t LinearFind(std::span<Rec> recs, std::string_view ident) {
    for (size_t i = 0; i < recs.size(); ++i)
        if (rt::TextOf(recs[i].ident) == ident) return static_cast<int32_t>(i);
    return -1;
}

// FindLocation written as a scan of the three arrays.
std::optional<rt::NavLocation> LinearFindLocation(std::string_view ident) {
    if (int32_t i = LinearFind(rt::Airports(), ident); i >= 0)
        return rt::NavLocation{rt::NavKind::Airport, i, 0, 0};
    if (int32_t i = LinearFind(rt::NavAids(), ident); i >= 0)
        return rt::NavLocation{rt::NavKind::NavAid, i, 0, 0};
    if (int32_t i = LinearFind(rt::WayPoints(), ident); i >= 0)
        return rt::NavLocation{rt::NavKind::WayPoint, i, 0, 0};
    return std::nullopt;
}

void BM_FindLocation(benchmark::State& state) {
    World& w = TheWorld();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rt::FindLocation(w.queries[i]));
        i = (i + 1) % w.queries.size();
    }
}
BENCHMARK(BM_FindLocation);

void BM_FindLocationLinearScan(benchmark::State& state) {
    World& w = TheWorld();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(LinearFindLocation(w.queries[i]));
        i = (i + 1) % w.queries.size();
    }
}
BENCHMARK(BM_FindLocationLinearScan);

void BM_LoadNavDatabase(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) rt::LoadNavDatabase(w.path);
    state.counters["records"] = rt::NavAidCount() + rt::WayPointCount() + rt::AirportCount();
}
BENCHMARK(BM_LoadNavDatabase)->Unit(benchmark::kMillisecond);

// What the load costs without decoding and indexing: reading the file alone.
void BM_ReadFileOnly(benchmark::State& state) {
    World& w = TheWorld();
    std::string bytes;
    for (auto _ : state) {
        plat::ReadWholeFile(w.path, bytes, size_t{1} << 30);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_ReadFileOnly)->Unit(benchmark::kMillisecond);

// The console table as usual; besides, the median of every benchmark (or its one
// result when it runs once) in seconds, by name.
class MedianReporter : public benchmark::ConsoleReporter {
  public:
    MedianReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            const bool single = r.run_type == Run::RT_Iteration && r.repetitions <= 1;
            if (!median && !single) continue;
            seconds_[r.run_name.function_name] =
                r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
            repetitions_ = r.repetitions;
        }
    }
    std::optional<double> Seconds(const std::string& name) const {
        auto it = seconds_.find(name);
        if (it == seconds_.end()) return std::nullopt;
        return it->second;
    }
    int64_t Repetitions() const { return repetitions_; }

  private:
    std::map<std::string, double> seconds_;
    int64_t repetitions_ = 1;
};

void PrintFigures(const MedianReporter& rep) {
    auto find = rep.Seconds("BM_FindLocation"), scan = rep.Seconds("BM_FindLocationLinearScan");
    auto load = rep.Seconds("BM_LoadNavDatabase"), read = rep.Seconds("BM_ReadFileOnly");
    auto verdict = [](bool met) { return met ? "met" : "NOT met"; };
    std::printf("\nnavdb figures (median of %lld repetitions, wall time):\n",
                static_cast<long long>(rep.Repetitions()));
    if (find)
        std::printf(
            "  FindLocation through the index   %10.3f us per search (goal below 2 us: %s)\n",
            *find * 1e6, verdict(*find < 2e-6));
    if (scan) std::printf("  FindLocation as a linear scan    %10.3f us per search\n", *scan * 1e6);
    if (find && scan && *find > 0)
        std::printf("  ratio linear scan / index        %10.0f\n", *scan / *find);
    if (load)
        std::printf("  LoadNavDatabase with the index   %10.3f ms (goal below 100 ms: %s)\n",
                    *load * 1e3, verdict(*load < 0.1));
    if (read) std::printf("  plain read of the file           %10.3f ms\n", *read * 1e3);
    if (load && read && *read > 0)
        std::printf("  ratio load with index / read     %10.2f\n", *load / *read);
}

}  // namespace

int main(int argc, char** argv) {
    // The defaults first, so that the same flags given on the command line win.
    std::vector<char*> args{argv[0]};
    std::string reps = "--benchmark_repetitions=5",
                aggregates = "--benchmark_report_aggregates_only=true";
    args.push_back(reps.data());
    args.push_back(aggregates.data());
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    int n = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintFigures(reporter);
    return 0;
}
