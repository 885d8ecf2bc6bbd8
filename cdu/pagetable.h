// The page table: one record per page, or per page group, by its CduPage number. Each
// record is defined in its own file under cdu/pages/ and listed once in pagetable.cpp;
// the frame, the keys and the pages reach a page only through its record. A page number
// without a record shows an empty screen and takes no keys.
#pragma once

#include <span>

namespace cdu {

struct PageRecord {
    int page = 0;  // the CduPage value
    // Draws the page; called every frame while it is the current page, after the
    // scratchpad line. nullptr: nothing is drawn.
    void (*display)() = nullptr;
    // Line-select key 1..12 (1..6 = 1L..6L, 7..12 = 1R..6R). nullptr: the keys do nothing.
    void (*lineSelect)(int key) = nullptr;
    // PREV PAGE (-1) or NEXT PAGE (+1). nullptr: the two keys are ignored.
    void (*prevNext)(int step) = nullptr;
    // What the page sets back each time it is shown (its page index, its sub-page);
    // a caller that opens it elsewhere sets its own values after ShowPage. nullptr: none.
    void (*enter)() = nullptr;
    // Once before the first frame: hooks the page to the model it follows (a change
    // callback). nullptr: none.
    void (*start)() = nullptr;
};

// Every record, in page-number order.
std::span<const PageRecord* const> PageTable();
// The record of a page number, or nullptr.
const PageRecord* FindPage(int page);
// Makes the page current and sets it back through its record's enter.
void ShowPage(int page);
// Runs every record's start; the program calls it once before its first frame.
void StartPages();

}  // namespace cdu
