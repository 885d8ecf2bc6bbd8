// flipdeck_cpu_bench: the CPU time of a running flipdeck, headless, while the manager
// plays changing traffic. Prints the share of one core over the measured seconds and the
// frame rate of a second run with the draw trace.
//
//   flipdeck_cpu_bench [--seconds N] [--warmup N] [--two]
//
// The frame pacing starts at 15 ms a frame and adds 1 ms a second while the rate is
// above 22, so the measurement begins after a warm-up (default 30 s).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "drawtrace.h"
#include "platform/files.h"
#include "testenv.h"

namespace {

// Aircraft that stay, and groups that come every 20 s and leave 10 s later, with phases
// that change: the flaps keep turning.
constexpr const char* kScenario =
    "0 every 3 traffic air 0 -101 140 UAL1532 B738 KORD G12\n"
    "0 every 3 traffic air 1 -102 142 SWA2201 B737 KPHX G14\n"
    "0 every 3 traffic ground 0 -201 136 FFT733 A320 KLAS B3\n"
    "0 every 20 traffic air 2 -103 139 AAL90 B772 EGLL E7\n"
    "0 every 20 traffic ground 1 -202 134 DAL884 A321 KATL B4\n"
    "10 every 20 traffic air 3 -104 141 BAW2.7 A388 EGKK W1\n"
    "10 every 20 traffic ground 2 -203 143 QFA12 B789 YSSY C9\n"
    "5 every 7 traffic air 4 -105 138 KLM605 B744 EHAM D2\n"
    "9 every 7 traffic air 4 -105 144 KLM605 B744 EHAM D2\n";

size_t CountFrames(const std::string& trace) {
    return drawtrace::ReadTrace(trace).frames.size();
}

struct Run {
    testenv::TempDir root, work, mgrDir;
    std::unique_ptr<testenv::Child> mgr, deck;
    int deckPid = -1;

    bool Start(bool two, int seconds, int warmup, bool trace) {
        plat::MakeDirectories(root / "OrbenaConfigs");
        testenv::WriteFile(
            root / "OrbenaConfigs/hlxsplitflap1.cfg",
            std::string("ip 127.0.0.1\nmask 255.0.0.0\n") + (two ? "twoflaps yes\n" : ""));
        if (!testenv::CopyFiles(std::string(COCKPIT_RUN_DIR) + "/flipdeck", work.path()))
            return false;
        testenv::WriteFile(work / "scenario.txt", kScenario);
        const std::string exitAfter = std::to_string(warmup + seconds + 20);
        testenv::Env env{{{"COCKPIT_ROOT", root.path()},
                          {"COCKPIT_HEADLESS", "1"},
                          {"COCKPIT_EXIT_AFTER", exitAfter}}};
        mgr = std::make_unique<testenv::Child>(
            COMMGR_EXE, std::vector<std::string>{"--scenario", work / "scenario.txt"},
            mgrDir.path(), env, mgrDir / "out.txt");
        if (!testenv::WaitForText(mgrDir / "out.txt", "ComMgr listening", 10000)) {
            std::fprintf(stderr,
                         "flipdeck_cpu_bench: the manager did not start (port 9019 taken?)\n");
            return false;
        }
        if (trace) env.vars.push_back({"COCKPIT_TRACE", work / "trace.txt"});
        deck = std::make_unique<testenv::Child>(FLIPDECK_EXE, std::vector<std::string>{"-rx"},
                                                work.path(), env);
        deckPid = deck->pid();
        if (!testenv::WaitForText(work / "HlxFlipdeck.log", "Connected to ComMgr", 20000)) {
            std::fprintf(stderr, "flipdeck_cpu_bench: the flipdeck did not connect\n");
            return false;
        }
        std::fprintf(stderr, "warming up %d s ...\n", warmup);
        std::this_thread::sleep_for(std::chrono::seconds(warmup));
        return true;
    }
};

}  // namespace

int main(int argc, char** argv) {
    int seconds = 30, warmup = 30;
    bool two = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc) {
            seconds = std::atoi(argv[++i]);
        } else if (a == "--warmup" && i + 1 < argc) {
            warmup = std::max(0, std::atoi(argv[++i]));
        } else if (a == "--two") {
            two = true;
        } else {
            std::fprintf(a == "--help" ? stdout : stderr,
                         "usage: flipdeck_cpu_bench [--seconds N] [--warmup N] [--two]\n"
                         "  CPU share of one core of a headless flipdeck with changing traffic\n"
                         "  (manager on the loopback network, port 9019), and its frame rate.\n");
            return a == "--help" ? 0 : 2;
        }
    }
    if (seconds < 5) seconds = 5;
    const char* what = two ? "two windows" : "one window";

    {
        Run run;
        if (!run.Start(two, seconds, warmup, false)) return 1;
        std::fprintf(stderr, "measuring %d s ...\n", seconds);
        const double c0 = testenv::CpuSeconds(run.deckPid);
        const auto t0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        const double c1 = testenv::CpuSeconds(run.deckPid);
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double share = 100.0 * (c1 - c0) / wall;
        std::printf("flipdeck (%s): %.2f s CPU in %.1f s after %d s: %.1f %% of one core\n", what,
                    c1 - c0, wall, warmup, share);
    }
    {
        Run run;
        if (!run.Start(two, 10, warmup, true)) return 1;
        // Each count reads the file as it is when the count starts.
        const auto t0 = std::chrono::steady_clock::now();
        const size_t f0 = CountFrames(run.work / "trace.txt");
        std::this_thread::sleep_until(t0 + std::chrono::seconds(10));
        const auto t1 = std::chrono::steady_clock::now();
        const size_t f1 = CountFrames(run.work / "trace.txt");
        std::printf("flipdeck (%s): %.1f frames a second (all windows, with the draw trace)\n",
                    what,
                    static_cast<double>(f1 - f0) / std::chrono::duration<double>(t1 - t0).count());
    }
    return 0;
}
