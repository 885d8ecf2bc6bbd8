// The EICAS CHECKLIST page: the display outside this program shows the checklists; this
// page lists them, tells it which one the pilot picked and steps its cursor.
#include "cdu/pages/checklist.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "cdu/cdustate.h"
#include "cdu/checklist.h"
#include "cdu/pageframe.h"
#include "cdu/pages/options.h"
#include "runtime/fixedtext.h"
#include "runtime/vartable.h"

namespace cdu {

namespace {

// Six checklists to a page; PageCount is at least 1, so an empty book still shows page 1/1, and 13
// lists give (13 + 5) / 6 = 3 pages.
constexpr int kLinesPerPage = 6;
// Bit offsets of the 4-bit cursor counters, the 8-bit selection and the 8-bit change counter in
// the remote word.
constexpr int kUpShift = 0, kDownShift = 4, kRightShift = 8, kLeftShift = 12;
constexpr int kSelectionShift = 16, kChangeShift = 24;
constexpr uint32_t kCounterMask = 0xFu;

int g_page = 1;

int PageCount() {
    return std::max(1, (CheckLists().count + kLinesPerPage - 1) / kLinesPerPage);
}

uint32_t RemoteWord() {
    return static_cast<uint32_t>(rt::GetCRi(kEicasRemoteVar));
}

void SetRemoteWord(uint32_t word) {
    rt::SetCRi(kEicasRemoteVar, static_cast<int>(word));
}

// One counter of the word one step on, within its own bits.
void StepCounter(int shift) {
    const uint32_t word = RemoteWord();
    // Only the counter's own four bits change: a counter at 15 steps to (15 + 1) & 0xF = 0, and
    // the mask keeps every other bit.
    const uint32_t field = ((word >> shift) + 1) & kCounterMask;
    SetRemoteWord((word & ~(kCounterMask << shift)) | (field << shift));
}

// A new selection, counted as a change; the cursor counters stay.
void Select(int index) {
    const uint32_t word = RemoteWord();
    const uint32_t changes = ((word >> kChangeShift) + 1) & 0xFFu;
    // The low 16 bits of cursor counters are kept, the selection byte replaced and the change
    // count raised mod 256, so picking the same index again still changes the word.
    SetRemoteWord((word & 0xFFFFu) | ((static_cast<uint32_t>(index) & 0xFFu) << kSelectionShift) |
                  (changes << kChangeShift));
}

void Display() {
    ClearLineTexts();
    // The book can shrink between frames and leave the page past the last one; the page then falls
    // back to 1.
    if (g_page > PageCount()) g_page = 1;
    DrawTitleAt("EICAS CHECKLIST", 0.365);
    DrawPageCounter(g_page, PageCount());
    const CheckListBook& book = CheckLists();
    for (int row = 1; row <= kLinesPerPage; ++row) {
        const int n = (g_page - 1) * kLinesPerPage + row - 1;
        if (n < book.count)
            DrawLine(Side::Left, "<" + std::string(rt::TextOf(book.lists[n].text)), RowSize::Large,
                     row);
    }
    DrawLine(Side::Right, "UP>", RowSize::Large, 1);
    DrawLine(Side::Right, "DOWN>", RowSize::Large, 2);
    DrawLine(Side::Right, "LEFT>", RowSize::Large, 3);
    DrawLine(Side::Right, "RIGHT>", RowSize::Large, 4);
    DrawLine(Side::Right, "RETURN>", RowSize::Large, 6);
}

void LineSelect(int key) {
    if (key >= 1 && key <= kLinesPerPage) {
        // Left key k on page p picks list (p - 1) * 6 + k - 1: 3L on page 2 is list 8.
        const int n = (g_page - 1) * kLinesPerPage + key - 1;
        const CheckListBook& book = CheckLists();
        if (n >= book.count) return;
        WriteErrorPad(rt::TextOf(book.lists[n].text));
        Select(n);
        return;
    }
    switch (key) {
        case 7:
            return StepCounter(kUpShift);
        case 8:
            return StepCounter(kDownShift);
        case 9:
            return StepCounter(kLeftShift);
        case 10:
            return StepCounter(kRightShift);
        // RETURN writes the no-checklist value as a selection change before going back to OPTIONS
        // sub-page 1.
        case 12:
            Select(kNoCheckList);
            Cdu().OptionsSubPage = 1;
            return;
        default:
            return;
    }
}

void PrevNext(int step) {
    g_page += step;
    if (g_page > PageCount()) g_page = 1;
    if (g_page < 1) g_page = PageCount();
}

}  // namespace

void ResetCheckListPageForTest() {
    g_page = 1;
}

extern const OptionsSubPageRecord kCheckListSubPage{
    .subPage = 8, .display = &Display, .lineSelect = &LineSelect, .prevNext = &PrevNext};

}  // namespace cdu
