// The EICAS CHECKLIST page (OPTIONS sub-page 8): the checklists of the checklist file, six
// to a page, and the remote control of the EICAS display through one packed variable.
#pragma once

namespace cdu {

// The EICAS remote control word: bits 0-3 UP, 4-7 DOWN, 8-11 RIGHT and 12-15 LEFT
// counters (each mod 16), 16-23 the selected checklist (255: none), 24-31 a counter of
// selection changes (mod 256).
constexpr int kEicasRemoteVar = 180;
constexpr int kNoCheckList = 255;

// Test seam: back to the first page.
void ResetCheckListPageForTest();

}  // namespace cdu
