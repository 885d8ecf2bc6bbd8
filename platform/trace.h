// The draw trace: with COCKPIT_TRACE=FILE every drawn text, sprite and frame end is
// appended to FILE as one line, so that tests can read what a program showed.
#pragma once

#include <string_view>

namespace plat {

// True when COCKPIT_TRACE names a file (read once).
bool TraceOn();

// Appends the line and a line end; does nothing while the trace is off. Thread-safe.
void TraceLine(std::string_view line);

// Test seam: trace into this file from now on ("" switches the trace off).
void SetTraceFile(std::string_view path);

}  // namespace plat
