// NAV CTLR: NAV CAPT (1/2) and NAV FO (2/2). Each side's display mode, range, overlays
// and ADF/VOR switches are shared variables that the displays follow; a key writes the
// new value of the shown side's variable, and the page shows what the network reports.
#include "cdu/pages/navctlr.h"

#include <array>
#include <string_view>

#include "cdu/cdustate.h"
#include "cdu/pageframe.h"
#include "cdu/pages/options.h"
#include "runtime/vartable.h"

namespace cdu {

namespace {

// An ADF/VOR switch: two variables, VOR when the first is set, else ADF when the second
// is, else OFF.
struct NavSwitch {
    int vor = 0, adf = 0;
};

// The variables of one side's display.
struct NavSide {
    const char* title;
    int mode, range;
    int airports, navaids, waypoints;
    NavSwitch switch1, switch2;
};

constexpr std::array<NavSide, 2> kSides = {{
    {"NAV CAPT", 236, 225, 233, 234, 235, {209, 210}, {207, 208}},
    {"NAV FO", 237, 224, 230, 231, 232, {213, 214}, {211, 212}},
}};

constexpr std::array<std::string_view, 8> kModeNames = {
    "EXP MAP",      "EXP MAP ARC",  "EXP VOR",      "EXP APP",
    "CENTERED VOR", "CENTERED MAP", "CENTERED APP", "PLAN MODE"};
constexpr std::array<std::string_view, 8> kRangeNames = {"5 NM",  "10 NM",  "20 NM",  "40 NM",
                                                         "80 NM", "160 NM", "320 NM", "640 NM"};
constexpr int kLastStep = 7;  // modes and ranges are 0..7

// Where the mode and the range names stand between their two keys: the mode a little
// further right the longer its name.
constexpr double kModeX = 0.58, kModeXPerChar = 0.003, kRangeX = 0.55;

int g_side = 0;  // 0 captain, 1 first officer

const NavSide& Shown() {
    return kSides[static_cast<size_t>(g_side)];
}

bool ValidStep(int value) {
    return value >= 0 && value <= kLastStep;
}

// The name of a mode or range, or the text for a value that has none.
std::string_view NameOf(const std::array<std::string_view, 8>& names, int value,
                        std::string_view none) {
    return ValidStep(value) ? names[static_cast<size_t>(value)] : none;
}

const char* SwitchText(const NavSwitch& s) {
    if (rt::GetCRi(s.vor) != 0) return "VOR";
    if (rt::GetCRi(s.adf) != 0) return "ADF";
    return "OFF";
}

void DisplayNavCtlr() {
    const NavSide& side = Shown();
    DrawTitle(side.title);
    DrawPageCounter(g_side + 1, static_cast<int>(kSides.size()));
    DrawLine(Side::Left, "<MODE", RowSize::Large, 1);
    DrawLine(Side::Right, "MODE>", RowSize::Large, 1);
    const std::string_view mode = NameOf(kModeNames, rt::GetCRi(side.mode), "EMPTY");
    DrawRowText(1, RowSize::Large,
                {kModeX + kModeXPerChar * static_cast<double>(mode.size()), Align::Right}, mode);
    DrawLine(Side::Left, "<RANGE", RowSize::Large, 2);
    DrawLine(Side::Right, "RANGE>", RowSize::Large, 2);
    DrawRowText(2, RowSize::Large, {kRangeX, Align::Right},
                NameOf(kRangeNames, rt::GetCRi(side.range), "NONE"));
    const struct {
        int row;
        const char* label;
        int var;
    } shows[] = {{3, "SHOW APRTS", side.airports},
                 {4, "SHOW NAVAIDS", side.navaids},
                 {5, "SHOW WAYPTS", side.waypoints}};
    for (const auto& show : shows) {
        DrawField(Side::Left, show.row, show.label, rt::GetCRi(show.var) != 0 ? "YES" : "NO");
    }
    DrawField(Side::Right, 3, "ADF/VOR SW1", SwitchText(side.switch1));
    DrawField(Side::Right, 4, "ADF/VOR SW2", SwitchText(side.switch2));
    DrawSeparator();
    DrawLine(Side::Left, "<RETURN", RowSize::Large, 6);
}

// One step of a mode (wrapping) or a range (held at its ends). A value that is no mode or
// range, as another node may report it, starts again from 0 whichever way the key steps.
void Step(int var, int step, bool wrap) {
    const int value = rt::GetCRi(var);
    int next = 0;
    if (ValidStep(value)) {
        next = value + step;
        if (next < 0) next = wrap ? kLastStep : 0;
        if (next > kLastStep) next = wrap ? 0 : kLastStep;
    }
    rt::SetCRi(var, next);
}

void Toggle(int var) {
    rt::SetCRi(var, rt::GetCRi(var) != 0 ? 0 : 1);
}

// VOR -> ADF -> OFF -> VOR.
void Cycle(const NavSwitch& s) {
    if (rt::GetCRi(s.vor) != 0) {
        rt::SetCRi(s.vor, 0);
        rt::SetCRi(s.adf, 1);
    } else if (rt::GetCRi(s.adf) != 0) {
        rt::SetCRi(s.adf, 0);
    } else {
        rt::SetCRi(s.vor, 1);
    }
}

void LineSelectNavCtlr(int key) {
    const NavSide& side = Shown();
    switch (key) {
        case 1:
            return Step(side.mode, -1, true);
        case 7:
            return Step(side.mode, +1, true);
        case 2:
            return Step(side.range, -1, false);
        case 8:
            return Step(side.range, +1, false);
        case 3:
            return Toggle(side.airports);
        case 4:
            return Toggle(side.navaids);
        case 5:
            return Toggle(side.waypoints);
        case 9:
            return Cycle(side.switch1);
        case 10:
            return Cycle(side.switch2);
        case 6:
            Cdu().OptionsSubPage = 1;
            return;
        default:
            return;
    }
}

// Two sides: either key shows the other.
void PrevNextNavCtlr(int) {
    g_side = 1 - g_side;
}

}  // namespace

void ResetNavCtlrForTest() {
    g_side = 0;
}

extern const OptionsSubPageRecord kNavCtlrSubPage{.subPage = 3,
                                                  .display = &DisplayNavCtlr,
                                                  .lineSelect = &LineSelectNavCtlr,
                                                  .prevNext = &PrevNextNavCtlr};

}  // namespace cdu
