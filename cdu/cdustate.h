// The state of the control display unit: the current page and its sub-pages, the
// scratchpad, the message line, the texts beside the line-select keys and the layout.
#pragma once

#include <array>
#include <string_view>

namespace cdu {

// Values of CurrentPage.
enum CduPage : int {
    PAGE_NONE = 0,
    PAGE_INIT_REF_INDEX = 1,
    PAGE_POS_INIT = 2,
    PAGE_PERF_INIT = 3,
    PAGE_IDENT = 4,
    PAGE_NAV_DATA = 5,
    PAGE_RTE_LEGS = 6,
    PAGE_RTE = 7,
    PAGE_FLIGHT_PLANS = 8,
    PAGE_PROGRESS = 9,
    PAGE_MENU = 10,
    PAGE_OPTIONS = 11,
    PAGE_SELECT_WAYPOINT = 12,
    PAGE_LEG_RADIOS = 13,
    PAGE_RTE_VIA = 15,
    PAGE_ALTN_AIRPORTS = 17,
    PAGE_FIX = 18,
    PAGE_TAKEOFF = 20,
    PAGE_DEP_ARR = 21,
    PAGE_SIDSTAR_MAINT = 22,
};
// Marks that SELECT WAYPOINT was opened from the RTE pages.
constexpr int kOpenedFromRte = 16;

enum CduLayout : int { kCdu777 = 1, kCdu737 = 2 };

constexpr int kPadBytes = 30;
constexpr int kPadChars = kPadBytes - 1;
constexpr int kLineKeys = 12;

using PadText = std::array<char, kPadBytes>;

struct CduState {
    int CurrentPage = PAGE_NONE;
    int OptionsSubPage = 1;
    int TakeoffSubPage = 1;
    int DepArrSubPage = 1;
    int MaintSubPage = 1;
    int ProgressSubPage = 1;
    bool DepArrNamesLoaded = false;
    PadText Scratchpad{};
    PadText ErrorPad{};
    std::array<PadText, kLineKeys + 1> LineText{};  // 1..6 left, 7..12 right
    PadText PageCounter{};                          // "%d/%d" as last drawn
    int TextColour = -1;
    int CduType = kCdu737;
};

CduState& Cdu();

// The message line: a message of 30 or more characters is cut to 29 and logged.
void WriteErrorPad(std::string_view message);
void ClearErrorPad();
bool ErrorPadShown();

std::string_view ScratchpadText();
void SetScratchpad(std::string_view text);
void ClearScratchpad();
// Appends when the scratchpad holds fewer than 29 characters; false when full.
bool AppendScratchpad(char c);
void DeleteLastScratchpadChar();

// The text last drawn beside a line-select key 1..12 ("" for any other key).
std::string_view LineTextOf(int key);
// Empties the texts of all twelve keys: for pages whose lines change with their data, so
// that no key acts on a text of an earlier frame.
void ClearLineTexts();
// The page counter last drawn.
std::string_view PageCounterText();

// Test seam: everything back to its start value.
void ResetCduState();

}  // namespace cdu
