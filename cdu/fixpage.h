// The FIX page: entry of a private waypoint's name and position, saving and deleting.
#pragma once

namespace cdu {

constexpr double kNotEntered = 200.0;

void DisplayFixPage();
void FixLineSelect(int key);
// Empties the entered name and position.
void ForgetFixEntries();

}  // namespace cdu
