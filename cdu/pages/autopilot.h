// AUTOPILOT (OPTIONS sub-page 6): the simulator's autopilot modes, altitude, speed,
// heading and minimums, switched and entered through shared variables.
#pragma once

#include <string_view>

namespace cdu {

// An entry read as a whole number the way atoi reads it (leading blanks, a sign, the
// digits up to the first other character; no digits give 0), but held within the int
// range where atoi would overflow.
int EntryNumber(std::string_view entry);

// The minimums written for an entry: to the nearest 10, halves up; never past the int
// range.
int MinimumsOf(int entry);

// Test seam: back to page 1/2.
void ResetAutopilotForTest();

}  // namespace cdu
