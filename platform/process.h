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

// COCKPIT_EXIT_AFTER in seconds, when set to a positive number.
std::optional<double> ExitAfterSeconds();

// SIGINT and SIGTERM set a flag instead of ending the process.
void InstallStopSignals();
bool StopRequested();
void RequestStop();

}  // namespace plat
