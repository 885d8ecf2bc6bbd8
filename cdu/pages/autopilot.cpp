// AUTOPILOT 1/2 and 2/2. Each field shows one shared variable and a key writes a command
// variable: a toggle writes the inverse of the state shown (the shown state follows when
// the simulator reports it), an entry writes the number typed into the scratchpad.
#include "cdu/pages/autopilot.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <limits>
#include <string>

#include "cdu/cdustate.h"
#include "cdu/flightplan.h"
#include "cdu/pageframe.h"
#include "cdu/pages/options.h"
#include "runtime/fixedtext.h"
#include "runtime/vartable.h"

namespace cdu {

namespace {

enum class FieldKind {
    Toggle,    // ON / OFF; the key writes the inverse of the shown variable
    Minimums,  // an int shown "%4d"; any entry, rounded to 10
    Entry,     // a real shown "%5d"; an entry 0..limit, cut to a multiple of step
};

struct AutopilotField {
    int page;  // 1 or 2
    int key;   // 1..12
    const char* label;
    int shown;    // the variable shown
    int command;  // the variable a key writes
    FieldKind kind;
    int limit = 0;                  // Entry: the largest value taken
    const char* refusal = nullptr;  // Entry: the message for any other value
    int step = 1;                   // Entry: the value written is a multiple of it
};

constexpr std::array<AutopilotField, 13> kFields = {{
    {1, 1, "FLIGHT DIR", 171, 173, FieldKind::Toggle},
    {1, 2, "AUTOPILOT", 170, 172, FieldKind::Toggle},
    {1, 3, "THROTL ARM", 121, 184, FieldKind::Toggle},
    {1, 4, "VOR LOC", 113, 109, FieldKind::Toggle},
    {1, 5, "APPROACH", 111, 108, FieldKind::Toggle},
    {1, 7, "TO/GA", 245, 245, FieldKind::Toggle},
    {1, 9, "MINIMUMS>", 58, 58, FieldKind::Minimums},
    {2, 2, "ALT HOLD", 25, 25, FieldKind::Toggle},
    {2, 3, "SPEED HOLD", 22, 22, FieldKind::Toggle},
    {2, 4, "HDG HOLD", 50, 50, FieldKind::Toggle},
    // The messages as the cockpit's other programs match them: "INMVALID ALT" as spelled.
    {2, 8, "ALTITUDE", 14, 123, FieldKind::Entry, 99999, "INMVALID ALT", 100},
    {2, 9, "SPEED", 17, 124, FieldKind::Entry, 1000, "INVALID SPEED"},
    {2, 10, "HEADING", 15, 122, FieldKind::Entry, 360, "INVALID HDG"},
}};

constexpr int kPages = 2;
constexpr int kInterfaceLinkVar = 271, kSimLinkVar = 270;

int g_page = 1;

std::string ValueText(const AutopilotField& f) {
    switch (f.kind) {
        case FieldKind::Toggle:
            return rt::GetCRi(f.shown) != 0 ? "ON" : "OFF";
        case FieldKind::Minimums:
            return rt::Format("%4d", rt::GetCRi(f.shown));
        case FieldKind::Entry:
            return rt::Format("%5d", WholeOf(rt::GetCRd(f.shown)));
    }
    return {};
}

void DisplayAutopilot() {
    DrawTitle("AUTOPILOT");
    DrawPageCounter(g_page, kPages);
    for (const AutopilotField& f : kFields) {
        if (f.page != g_page) continue;
        const Side side = f.key <= 6 ? Side::Left : Side::Right;
        const int row = f.key <= 6 ? f.key : f.key - 6;
        DrawField(side, row, f.label, ValueText(f));
    }
    DrawSeparator();
    DrawLine(Side::Left, "<RETURN", RowSize::Large, 6);
}

bool SimLinked() {
    return rt::GetCRi(kInterfaceLinkVar) != 0 && rt::GetCRi(kSimLinkVar) != 0;
}

void Enter(const AutopilotField& f) {
    const std::string_view entry = ScratchpadText();
    if (entry.empty()) return;
    if (f.kind == FieldKind::Minimums) {
        rt::SetCRi(f.command, MinimumsOf(EntryNumber(entry)));
        return ClearScratchpad();
    }
    if (!SimLinked()) return WriteErrorPad("NO SIM");
    // A negative entry is as wrong as one above the limit.
    const int value = EntryNumber(entry);
    if (value < 0 || value > f.limit) return WriteErrorPad(f.refusal);
    rt::SetCRi(f.command, value / f.step * f.step);
    ClearScratchpad();
}

void LineSelectAutopilot(int key) {
    if (key == 6) {
        Cdu().OptionsSubPage = 1;
        return;
    }
    for (const AutopilotField& f : kFields) {
        if (f.page != g_page || f.key != key) continue;
        if (f.kind == FieldKind::Toggle)
            rt::SetCRi(f.command, rt::GetCRi(f.shown) != 0 ? 0 : 1);
        else
            Enter(f);
    }
}

// Two pages: either key shows the other.
void PrevNextAutopilot(int) {
    g_page = kPages + 1 - g_page;
}

}  // namespace

int EntryNumber(std::string_view entry) {
    constexpr int64_t kMax = std::numeric_limits<int>::max();
    size_t i = 0;
    while (i < entry.size() && std::isspace(static_cast<unsigned char>(entry[i])) != 0) ++i;
    bool negative = false;
    if (i < entry.size() && (entry[i] == '+' || entry[i] == '-')) negative = entry[i++] == '-';
    int64_t value = 0;
    for (; i < entry.size() && std::isdigit(static_cast<unsigned char>(entry[i])) != 0; ++i)
        value = std::min(value * 10 + (entry[i] - '0'), kMax + 1);
    return static_cast<int>(negative ? -value : std::min(value, kMax));
}

int MinimumsOf(int entry) {
    // In 64 bits, so that an entry near the end of the int range does not overflow; the
    // division cuts towards zero.
    constexpr int64_t kMax = std::numeric_limits<int>::max() / 10 * 10;
    const int64_t rounded = (static_cast<int64_t>(entry) + 5) / 10 * 10;
    return static_cast<int>(std::clamp(rounded, -kMax, kMax));
}

void ResetAutopilotForTest() {
    g_page = 1;
}

extern const OptionsSubPageRecord kAutopilotSubPage{.subPage = 6,
                                                    .display = &DisplayAutopilot,
                                                    .lineSelect = &LineSelectAutopilot,
                                                    .prevNext = &PrevNextAutopilot};

}  // namespace cdu
