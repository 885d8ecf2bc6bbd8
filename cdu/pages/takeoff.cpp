// The take-off pages (one page group): N1 LIMITS (sub-page 1), where a take-off rating
// is chosen, and TAKEOFF REF (sub-page 2), where V1, VR and V2 are entered into the
// shared variables.
#include <array>
#include <charconv>
#include <string>

#include "cdu/cdustate.h"
#include "cdu/pageframe.h"
#include "cdu/pages/initref.h"
#include "cdu/pagetable.h"
#include "d3d/fonts.h"
#include "runtime/vartable.h"

namespace cdu {

namespace {

struct Rating {
    const char* prompt;
    const char* label;
};
// Ratings 1..4 on lines 2L..5L.
constexpr std::array<Rating, 4> kRatings = {{
    {"<TO", "100 PCNT"},
    {"<TO-1", "96 PCNT"},
    {"<TO-2", "85 PCNT"},
    {"<TO-B", "105 PCNT"},
}};

// A take-off speed: its line on the right, its variable and the highest value taken.
struct Speed {
    int key;
    const char* label;
    int var;
    int highest;
};
constexpr std::array<Speed, 3> kSpeeds = {{
    {8, "V1", 286, 199},
    {9, "VR", 287, 225},
    {10, "V2", 269, 250},
}};

int g_rating = 1;  // the selected rating, 1..4

void DisplayN1Limits() {
    DrawTitle("N1 LIMITS");
    DrawPageCounter(1, 1);
    DrawField(Side::Left, 1, "OAT", OatText(rt::GetCRd(kOatVar)));
    for (int i = 0; i < static_cast<int>(kRatings.size()); ++i) {
        DrawLine(Side::Left, kRatings[i].label, RowSize::Small, i + 2);
        DrawLine(Side::Left, kRatings[i].prompt, RowSize::Large, i + 2,
                 i + 1 == g_rating ? d3d::kFontGreen : PageColour());
    }
    DrawLine(Side::Right, "CLB>", RowSize::Large, 2);
    DrawLine(Side::Right, "CLB-1>", RowSize::Large, 3);
    DrawLine(Side::Right, "CLB-2>", RowSize::Large, 4);
    DrawSeparator();
    DrawLine(Side::Left, "<PERF INIT", RowSize::Large, 6);
    DrawLine(Side::Right, "TAKEOFF>", RowSize::Large, 6);
}

void N1LimitsKey(int key) {
    if (key >= 2 && key <= 5) g_rating = key - 1;
    if (key >= 8 && key <= 10) WriteErrorPad("INOP");
    if (key == 6) ShowPage(PAGE_PERF_INIT);
    if (key == 12) Cdu().TakeoffSubPage = 2;
}

void DisplayTakeoffRef() {
    DrawTitle("TAKEOFF REF");
    DrawPageCounter(1, 1);
    DrawField(Side::Left, 1, "FLAPS", "5f");
    for (const Speed& s : kSpeeds) {
        const int row = s.key - 6;
        const int value = rt::GetCRi(s.var);
        DrawLine(Side::Right, s.label, RowSize::Small, row);
        DrawLine(Side::Right, value == 0 ? std::string("eee") : std::to_string(value),
                 RowSize::Large, row);
    }
    DrawLine(Side::Left, "<RETURN", RowSize::Large, 6);
}

// The scratchpad as a speed: digits only, 1 up to the speed's highest value; false for
// anything else (a sign, a letter, a blank, DELETE, 0 which the variable keeps for "not
// set", a number too long for an int).
bool SpeedEntry(std::string_view pad, int highest, int& value) {
    if (pad.empty() || pad.find_first_not_of("0123456789") != std::string_view::npos) return false;
    const auto [end, error] = std::from_chars(pad.data(), pad.data() + pad.size(), value);
    return error == std::errc() && end == pad.data() + pad.size() && value >= 1 && value <= highest;
}

void TakeoffRefKey(int key) {
    if (key == 6) {
        Cdu().TakeoffSubPage = 1;
        return;
    }
    for (const Speed& s : kSpeeds) {
        if (key != s.key || ScratchpadText().empty()) continue;
        int value = 0;
        if (!SpeedEntry(ScratchpadText(), s.highest, value)) return WriteErrorPad("INVALID");
        rt::SetCRi(s.var, value);
        ClearScratchpad();
    }
}

void Display() {
    if (Cdu().TakeoffSubPage == 2)
        DisplayTakeoffRef();
    else
        DisplayN1Limits();
}

void LineSelect(int key) {
    if (Cdu().TakeoffSubPage == 2)
        TakeoffRefKey(key);
    else
        N1LimitsKey(key);
}

void Start() {
    g_rating = 1;
}

}  // namespace

extern const PageRecord kTakeoffGroup{
    .page = PAGE_TAKEOFF, .display = &Display, .lineSelect = &LineSelect, .start = &Start};

}  // namespace cdu
