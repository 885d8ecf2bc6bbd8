/*
 * Starts a program and waits for its end. BeginProgram stores the command line before the
 * single-instance check, which logs it. WaitForQuit polls every 20 ms until a stop signal arrives,
 * a quit is posted or the time limit runs out.
 */
#include "runtime/startup.h"

#include <atomic>

#include "platform/process.h"
#include "runtime/simlog.h"
#include "runtime/sysframe.h"

namespace rt {

namespace {
std::atomic<bool> g_quitPosted{false};
std::atomic<int> g_quitCode{0};
}  // namespace

void BeginProgram(const ProgramIdentity& identity, int argc, char** argv) {
    plat::SetCommandLine(argc, argv);
    plat::InstallStopSignals();
    SetOwnIdentity(identity);
    if (!CheckSingleInstance(identity.instanceName, ProgramVersion, identity.windowClass))
        plat::ExitProcess(222);
}

void ConfigurationFailed(const char* alarmText, int exitCode) {
    SetSysError(kErrProgram);
    SendAlarm(3, alarmText);
    SimLog("Error in parameter file, exiting\n");
    FatalExit(exitCode);
}

void PostQuit(int code) {
    // The code is stored before the flag, so a waiter that sees the flag set reads this code.
    g_quitCode.store(code);
    g_quitPosted.store(true);
}

int WaitForQuit() {
    const auto limit = plat::ExitAfterMs();
    while (!plat::StopRequested() && !g_quitPosted.load()) {
        // The limit is optional. When it is set, the wait ends once program time reaches it.
        if (limit && plat::ProgramMs() >= *limit) break;
        plat::SleepMs(20);
    }
    return g_quitPosted.load() ? g_quitCode.load() : 0;
}

}  // namespace rt
