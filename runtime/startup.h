// The start of every program: identity, command line, single-instance check and
// log; the configuration error path; and the wait of a program without a window.
#pragma once

#include "runtime/identity.h"

namespace rt {

// Keeps the identity and the command line, installs the stop signals and runs the
// single-instance check; a refusal ends the process with 222.
void BeginProgram(const ProgramIdentity& identity, int argc, char** argv);

// The configuration file could not be used: report it and end through the fatal exit.
[[noreturn]] void ConfigurationFailed(const char* alarmText, int exitCode);

// Waits until COCKPIT_EXIT_AFTER seconds pass, SIGINT or SIGTERM arrives, or a
// quit is posted; returns the quit code (0 for the first two).
int WaitForQuit();
void PostQuit(int code);

}  // namespace rt
