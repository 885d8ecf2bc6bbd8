// Process services: clocks, sleeping, exiting, the command line and the shared knobs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plat {

// Milliseconds from a monotonic clock (wraps like a 32-bit tick count).
uint32_t TickCount();

struct LocalTime {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};
LocalTime GetLocalTime();

void SleepMs(uint32_t ms);

// Milliseconds since the process started (the time base of scripted input).
uint32_t ProgramMs();

// Seconds of the wall clock (whole seconds since 1970).
int64_t WallSeconds();

// Work to do before the process ends: at ExitProcess and at a normal end of main.
// Hooks run once, in the order they were added.
void AddExitHook(void (*hook)());
void RunExitHooks();

// Starts a new copy of the running program with the same arguments plus extraArg
// (unless the last argument already is extraArg), the same environment (less
// COCKPIT_INPUT: the script was this copy's to play) and working directory. The new copy is
// released once this process has ended, so that it never meets this one's single-instance lock.
// False when it cannot be started.
bool RestartSelf(const std::string& extraArg);

// Ends the process at once with the code. Exit codes above 255 do not fit into a
// POSIX exit status; such a code is also printed on standard error so that the
// whole number is never lost.
[[noreturn]] void ExitProcess(int code);

void SetCommandLine(int argc, char** argv);
const std::vector<std::string>& CommandLine();

// Program path of the running executable (for restarts).
std::string ExecutablePath();

// COCKPIT_HEADLESS=1, or no display to open windows on.
bool Headless();

// COCKPIT_EXIT_AFTER in seconds, when set to a positive number. A longer time than
// kMaxExitAfterSeconds (30 days, well within the 49 days a millisecond count of 32 bits
// holds) is cut to it, with a note on standard error and in the log, once.
constexpr double kMaxExitAfterSeconds = 30 * 24 * 3600.0;
std::optional<double> ExitAfterSeconds();
// The same in milliseconds.
std::optional<uint32_t> ExitAfterMs();

// SIGINT and SIGTERM set a flag instead of ending the process.
void InstallStopSignals();
bool StopRequested();
void RequestStop();

}  // namespace plat
