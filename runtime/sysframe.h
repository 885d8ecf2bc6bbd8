// The process frame shared by every program: system error code, reload flag,
// single-instance check, console, start-up text, message boxes and the fatal exit.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/msgbox.h"

namespace rt {

// Codes of the process-wide last system error.
enum SysErrorCode : int32_t {
    kErrLockTimeout = 3,
    kErrLockCreate = 4,
    kErrLockRelease = 5,
    kErrBadMessage = 7,
    kErrProgram = 8,
    kErrNoLockHandle = 9,
    kErrLogLock = 11,
};

int32_t SysError();
void SetSysError(int32_t code);

bool ReloadFlag();

// Refuses a second copy (message box, false); else starts the log under the
// instance name, logs the program path and version and reads "-rx". The lock that
// tells copies apart is named after lockName (the instance name when not given).
bool CheckSingleInstance(const char* instanceName, int version, const char* lockName = nullptr);

// Opens the console (standard output) when the debug topic "console" is on.
void StartConsole();
bool ConsoleStarted();
// Runtime console printouts; dropped while no console is open.
void ConsolePrint(std::string_view text);

// Draws one start-up progress line on the window (logged until a window exists).
void ShowStartupText(plat::WindowHandle window, int x, int y, std::string_view text);

// Message box with the program's own reporting (headless: standard error and log).
void ShowMessage(plat::WindowHandle owner, std::string_view text, std::string_view caption);

// Sends a text datagram of an alarm class to the manager once the network is up.
using AlarmSender = void (*)(int alarmClass, std::string_view text);
void SetAlarmSender(AlarmSender sender);
void SendAlarm(int alarmClass, std::string_view text);

[[noreturn]] void FatalExit(int code);

}  // namespace rt
