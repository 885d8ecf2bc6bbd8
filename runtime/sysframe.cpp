/*
 * Keeps the process-wide state in atomics: the last system error, the reload flag, the console
 * switch and the alarm sender. CheckSingleInstance is where logging begins. It takes the instance
 * lock, routes message-box texts into the log, starts the log under the instance name and records
 * the version and any "-rx" argument. FatalExit shows a box, logs the exit code and ends the
 * process.
 */
#include "runtime/sysframe.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/locks.h"
#include "platform/process.h"
#include "platform/window.h"
#include "runtime/config.h"
#include "runtime/fixedtext.h"
#include "runtime/identity.h"
#include "runtime/simlog.h"

namespace rt {

namespace {
std::atomic<int32_t> g_sysError{0};
std::atomic<bool> g_reload{false};
std::atomic<bool> g_console{false};
std::atomic<AlarmSender> g_alarmSender{nullptr};
std::mutex g_consoleMutex;

// Handed to the message-box layer so that box texts end up in the log.
void LogBoxLine(std::string_view line) {
    SimLog(line);
}
}  // namespace

int32_t SysError() {
    // Relaxed ordering: the code is read on its own and orders no other data.
    return g_sysError.load(std::memory_order_relaxed);
}
void SetSysError(int32_t code) {
    g_sysError.store(code, std::memory_order_relaxed);
}

bool ReloadFlag() {
    return g_reload.load();
}

bool CheckSingleInstance(const char* instanceName, int version, const char* lockName) {
    const plat::InstanceLock instance =
        plat::HoldInstanceLock(lockName != nullptr ? lockName : instanceName);
    if (instance == plat::InstanceLock::Taken) {
        // A refused copy writes no log: the running copy owns it.
        plat::ShowMessageBox(nullptr, "This program is already running.", "Error");
        return false;
    }
    plat::SetMessageBoxLogger(&LogBoxLine);
    std::string logName = std::string(instanceName) + ".log";
    // Long instance names are cut to 99 characters, which can remove the ".log" suffix.
    if (logName.size() > 99) logName.resize(99);
    SimLogInit(logName.c_str());
    SimLog("Logging System Started\n");
    // Unavailable is not Taken: the check could not be made at all, so the program starts and logs
    // why.
    if (instance == plat::InstanceLock::Unavailable) {
        // Without the lock folder no copy can see another; start rather than refuse.
        SimLog(
            Format("CheckSingleInstance() - no instance lock in %s; a second copy is not "
                   "detected\n",
                   plat::LockDirectory().c_str()));
    }

    const auto& args = plat::CommandLine();
    std::string path = args.empty() ? std::string() : args[0];
    if (path.size() > 499) path.resize(499);
    SimLog(Format("%s Ver. %06d started\n", path.c_str(), version));
    // Only a single argument equal to "-rx" marks a reload. "-rx" followed by more arguments does
    // not.
    if (args.size() == 2 && args[1] == "-rx") {
        SimLog("This is a reload\n");
        g_reload.store(true);
    }
    return true;
}

bool ConsoleStarted() {
    return g_console.load();
}

void ConsolePrint(std::string_view text) {
    // Tested before the console mutex is taken, so printing costs nothing while no console is
    // open.
    if (!g_console.load()) return;
    std::lock_guard<std::mutex> lock(g_consoleMutex);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void StartConsole() {
    // Unless the console debug topic is on, the flag stays false and ConsolePrint drops
    // everything.
    if (!DebugOn(DebugTopic::Console)) return;
    g_console.store(true);
    ConsolePrint("Console Started\n");
}

void ShowStartupText(plat::WindowHandle window, int x, int y, std::string_view text) {
    SimLog(Format("Startup (%d,%d): %.*s\n", x, y, static_cast<int>(text.size()), text.data()));
    if (window != nullptr) plat::DrawStatusText(window, x, y, text);
}

void ShowMessage(plat::WindowHandle owner, std::string_view text, std::string_view caption) {
    // The log hook is installed again because a box may be shown before CheckSingleInstance has
    // installed it.
    plat::SetMessageBoxLogger(&LogBoxLine);
    plat::ShowMessageBox(owner, text, caption);
}

void SetAlarmSender(AlarmSender sender) {
    g_alarmSender.store(sender);
}

void SendAlarm(int alarmClass, std::string_view text) {
    AlarmSender sender = g_alarmSender.load();
    // Alarms sent before SetAlarmSender has been called are dropped.
    if (sender != nullptr) sender(alarmClass, text);
}

void FatalExit(int code) {
    std::string caption = NodeLabel(OwnNodeId()) + "Error Exit";
    // The caption is the node label followed by "Error Exit", cut to 49 characters.
    if (caption.size() > 49) caption.resize(49);
    ShowMessage(nullptr, "A fatal error has been encountered. Exiting\nPlease see log file",
                caption);
    // The exit code is logged after ShowMessage returns, just before the process ends.
    SimLog(Format("ExitCode: %d\n", code));
    plat::ExitProcess(code);
}

}  // namespace rt
