#include "flipdeck/program.h"

#include <atomic>
#include <ctime>
#include <memory>
#include <thread>

#include "flipdeck/boardupdate.h"
#include "flipdeck/pacing.h"
#include "flipdeck/settings.h"
#include "platform/process.h"
#include "runtime/simlog.h"
#include "runtime/startup.h"
#include "runtime/sysframe.h"

namespace flip {

namespace {

// Until the node network runs, the board sees no manager.
struct NoTraffic : TrafficSource {
    bool Connected() override { return false; }
    bool TakeFresh(int, TrafficBlock&) override { return false; }
};

}  // namespace

int RunFlipdeck(int argc, char** argv) {
    const rt::ProgramIdentity& identity = ChooseFlipdeckIdentity();
    rt::BeginProgram(identity, argc, argv);

    FlipdeckSettings settings;
    if (ReadFlipdeckSettings(settings, identity) != 0) {
        rt::SimLog("Error in parameter file, exiting\n");
        plat::ExitProcess(10);
    }
    rt::SimLog("Parameter File has been read\n");
    LogFlipdeckPaths();
    rt::StartConsole();
    rt::ShowStartupText(nullptr, 20, 20, "Starting Flipdeck");

    auto boards = std::make_unique<Boards>();
    boards->twoWindows = settings.twoWindows;
    BuildBoard(boards->main, settings.window[kMainWindow].width,
               settings.window[kMainWindow].height);
    if (settings.twoWindows)
        BuildBoard(boards->second, settings.window[kSecondWindow].width,
                   settings.window[kSecondWindow].height);

    NoTraffic source;
    std::atomic<bool> stop{false};
    std::thread boardThread(BoardUpdateThread, std::ref(*boards), std::ref(source),
                            std::cref(stop));

    FramePacer pacer;
    ClockState clock;
    const auto limit = plat::ExitAfterSeconds();
    const uint32_t start = plat::TickCount();
    int frame = 0;
    while (!plat::StopRequested()) {
        if (limit && plat::TickCount() - start >= static_cast<uint32_t>(*limit * 1000.0)) break;
        const int windows = settings.twoWindows ? 2 : 1;
        for (int w = 0; w < windows; ++w) {
            const int sleep = PaceFrame(pacer, std::time(nullptr), settings.twoWindows);
            if (sleep > 0) plat::SleepMs(static_cast<uint32_t>(sleep));
            DrawBoard(w == 0 ? boards->main : boards->second, nullptr);
        }
        if (++frame > 1) UpdateClock(clock, boards->main, boards->Second(), plat::GetLocalTime());
    }
    stop.store(true);
    boardThread.join();
    return 0;
}

}  // namespace flip
