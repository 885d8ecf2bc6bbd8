// The OPTIONS group: sub-page 1 the OPTIONS page, 2..8 the pages it leads to. Each
// sub-page but OPTIONS and FP REVIEW is a record defined in its own file under cdu/pages/
// and listed once in options.cpp's table.
#pragma once

namespace cdu {

struct OptionsSubPageRecord {
    int subPage = 0;  // the OptionsSubPage value
    // Draws the sub-page every frame; nullptr: nothing is drawn.
    void (*display)() = nullptr;
    // Line-select key 1..12 (1..6 = 1L..6L, 7..12 = 1R..6R); nullptr: the keys do nothing.
    void (*lineSelect)(int key) = nullptr;
    // PREV PAGE (-1) or NEXT PAGE (+1); nullptr: ignored.
    void (*prevNext)(int step) = nullptr;
};

// Test seam: FP REVIEW's page and selection back to their start.
void ResetOptionsForTest();
// Test seam: EXIT> calls this instead of ending the process (nullptr: ends it again).
void SetExitForTest(void (*exit)(int code));

}  // namespace cdu
