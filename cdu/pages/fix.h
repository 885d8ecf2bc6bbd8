// The FIX page: entry of a private waypoint's name and position, saving and deleting.
#pragma once

namespace cdu {

// Empties the entered name and position; also what the page does when a private
// waypoint is deleted.
void ForgetFixEntries();

}  // namespace cdu
