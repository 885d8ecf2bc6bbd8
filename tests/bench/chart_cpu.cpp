// chart_cpu_bench: the CPU time of a flying chart, headless: the manager plays the
// demonstration flight (commgr/scenarios/flight.txt, with its traffic) and the right
// chart follows it over a map set. Prints the share of one core over the measured
// seconds.
//
//   chart_cpu_bench [--seconds N] [--warmup N] [--maps DIR]
//
// Without --maps the map set is written by the tests' pack writer: the Front Range at
// scale 1 in twelve packs of 1024 x 1024 pixels, so that the flight changes maps.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "packfixture.h"
#include "platform/files.h"
#include "testenv.h"

namespace {

void WriteMaps(const std::string& maps) {
    // Packs of 0.4 x 0.5 degrees that overlap by half a pack, over 38.5 .. 40.3, -105.6 .. -104.4.
    int n = 0;
    for (double south = 38.5; south < 40.0; south += 0.3)
        for (double west = -105.6; west < -104.5; west += 0.35)
            chartfake::WritePack(maps, "M01P" + std::to_string(n++),
                                 {south + 0.6, south, west, west + 0.7}, 4, 4);
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = 30, warmup = 20;
    std::string maps;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc) {
            seconds = std::max(5, std::atoi(argv[++i]));
        } else if (a == "--warmup" && i + 1 < argc) {
            warmup = std::max(0, std::atoi(argv[++i]));
        } else if (a == "--maps" && i + 1 < argc) {
            maps = argv[++i];
        } else {
            std::fprintf(a == "--help" ? stdout : stderr,
                         "usage: chart_cpu_bench [--seconds N] [--warmup N] [--maps DIR]\n"
                         "  CPU share of one core of a headless chart following the demo\n"
                         "  flight (manager on the loopback network, port 9019).\n");
            return a == "--help" ? 0 : 2;
        }
    }
    testenv::TempDir root, work, mgrDir;
    plat::MakeDirectories(root / "OrbenaConfigs");
    testenv::WriteFile(root / "OrbenaConfigs/HlxMapsRight.cfg",
                       "ip 127.0.0.1\nmask 255.0.0.0\nwidth 720\nheight 680\n");
    if (!testenv::CopyFiles(std::string(COCKPIT_RUN_DIR) + "/chart", work.path())) return 1;
    testenv::InstallDemoWorld(work.path());
    if (maps.empty()) {
        WriteMaps(work / "Maps");
    } else if (::symlink(maps.c_str(), (work / "Maps").c_str()) != 0) {
        std::fprintf(stderr, "chart_cpu_bench: cannot link %s\n", maps.c_str());
        return 1;
    }
    testenv::Env env{{{"COCKPIT_ROOT", root.path()},
                      {"COCKPIT_HEADLESS", "1"},
                      {"COCKPIT_EXIT_AFTER", std::to_string(warmup + seconds + 30)}}};
    testenv::Child mgr(COMMGR_EXE, {"--scenario", FLIGHT_SCENARIO}, mgrDir.path(), env,
                       mgrDir / "out.txt");
    if (!testenv::WaitForText(mgrDir / "out.txt", "ComMgr listening", 10000)) {
        std::fprintf(stderr, "chart_cpu_bench: the manager did not start (port 9019 taken?)\n");
        return 1;
    }
    testenv::Child chart(CHART_EXE, {}, work.path(), env);
    if (!testenv::WaitForText(work / "MAPS_RIGHT.log", "Connected to ComMgr", 30000)) {
        std::fprintf(stderr, "chart_cpu_bench: the chart did not connect\n");
        return 1;
    }
    std::fprintf(stderr, "warming up %d s ...\n", warmup);
    std::this_thread::sleep_for(std::chrono::seconds(warmup));
    std::fprintf(stderr, "measuring %d s ...\n", seconds);
    const double c0 = testenv::CpuSeconds(chart.pid());
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double c1 = testenv::CpuSeconds(chart.pid());
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const std::string log = testenv::ReadFile(work / "MAPS_RIGHT.log");
    size_t loads = 0;
    for (size_t p = log.find("Loading Map:"); p != std::string::npos;
         p = log.find("Loading Map:", p + 1))
        ++loads;
    std::printf(
        "chart: %.2f s CPU in %.1f s after %d s: %.1f %% of one core (%zu map loads in "
        "the whole run)\n",
        c1 - c0, wall, warmup, 100.0 * (c1 - c0) / wall, loads);
    return 0;
}
