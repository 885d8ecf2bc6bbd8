// ALTN AIRPORTS: the four nearest airports with a long enough runway (cdu/diversions),
// their distance and minutes at 200 knots; 1L..4L select one, 1R..4R show its AIRPORT
// DATA, 5L sets the minimum runway length, 6R diverts to the selected airport.
#include <cmath>
#include <cstdlib>
#include <string>

#include "cdu/cdustate.h"
#include "cdu/diversions.h"
#include "cdu/flightplan.h"
#include "cdu/pageframe.h"
#include "cdu/pages/navdata.h"
#include "cdu/pagetable.h"
#include "runtime/fixedtext.h"
#include "runtime/proximity.h"

namespace cdu {

namespace {

constexpr Column kDistColumn{0.45, Align::Left};
constexpr Column kEtaColumn{0.6, Align::Left};
constexpr Column kSelColumn{0.35, Align::Left};
constexpr Column kRadiusColumn{0.65, Align::Left};
constexpr double kEtaKnots = 200.0;
constexpr int kLengthKey = 5, kReturnKey = 6, kDivertKey = 12;

// The table and the selection, copied under the lock; false when it could not be taken.
bool CopyState(DiversionState& out, const char* caller) {
    rt::RecordLock lock(DiversionMutex(), caller);
    if (!lock.Held()) return false;
    out = Diversions();
    return true;
}

// The number at the start of the scratchpad as the keys typed it (blanks, a sign and
// digits); 0 when there is none. A number too long for an int comes out beyond any limit.
long ScratchpadNumber() {
    const std::string text(ScratchpadText());
    return std::strtol(text.c_str(), nullptr, 10);
}

void DisplayDiversions() {
    ClearLineTexts();
    DrawTitleAt("ALTN AIRPORTS", 0.383);
    DrawRowText(1, RowSize::Small, kDistColumn, "DIST");
    DrawRowText(1, RowSize::Small, kEtaColumn, "ETA");
    DiversionState s;
    if (CopyState(s, "DisplayDiversions")) {
        for (int i = 0; i < kDiversionSlots; ++i) {
            const DiversionSlot& slot = s.table.slots[i];
            if (slot.Empty()) continue;
            const int line = i + 1;
            DrawLine(Side::Left, rt::TextOf(slot.name), RowSize::Large, line);
            DrawRowText(line, RowSize::Large, kDistColumn, rt::Format("%7.2f", slot.distance));
            const int minutes = WholeOf(slot.distance * 60.0 / kEtaKnots);
            DrawRowText(line, RowSize::Large, kEtaColumn, rt::Format("%3d", minutes));
            DrawLine(Side::Right, ">", RowSize::Large, line);
            if (s.selected == line) DrawRowText(line, RowSize::Large, kSelColumn, "<SEL>");
        }
    }
    DrawLine(Side::Left, "<LENGTH", RowSize::Large, 5);
    DrawRowText(5, RowSize::Large, kDistColumn, rt::Format("%d", MinRunwayLength()));
    const int radius = static_cast<int>(std::trunc(rt::AirportRadius()));
    DrawRowText(5, RowSize::Large, kRadiusColumn, rt::Format("%d NM", radius));
    if (Cdu().CduType == kCdu737) DrawLine(Side::Left, "<RETURN", RowSize::Large, 6);
    DrawLine(Side::Right, "DIVERT NOW>", RowSize::Large, 6);
}

void EnterLength() {
    const long n = ScratchpadNumber();
    if (n < kMinRunwayLengthLow || n > kMinRunwayLengthHigh)
        return WriteErrorPad("LENGTH 1000 - 15000");
    SetMinRunwayLength(static_cast<int>(n));
    ClearScratchpad();
}

void Divert() {
    DiversionSlot to;
    {
        rt::RecordLock lock(DiversionMutex(), "ProcessDiversions");
        if (!lock.Held()) return;
        const DiversionState& s = Diversions();
        if (s.selected >= 1 && s.selected <= kDiversionSlots) to = s.table.slots[s.selected - 1];
    }
    if (to.Empty()) return WriteErrorPad("SELECT DESTINATION");
    if (!DivertNow(to, rt::AircraftPosition())) return;
    SetScratchpad("DIVERTING NOW");
    ShowPage(PAGE_PROGRESS);
}

void ProcessDiversions(int key) {
    ClearNavDataAirport();
    if (key == kLengthKey) return EnterLength();
    if (key == kDivertKey) return Divert();
    if (key == kReturnKey) {
        if (Cdu().CduType != kCdu737) return;
        {
            rt::RecordLock lock(DiversionMutex(), "ProcessDiversions");
            if (!lock.Held()) return;
            Diversions().selected = -1;
        }
        return ShowPage(PAGE_MENU);
    }
    const bool left = key >= 1 && key <= kDiversionSlots;
    const bool right = key >= 7 && key < 7 + kDiversionSlots;
    if (!left && !right) return;
    const int line = left ? key : key - 6;
    std::string name;
    {
        rt::RecordLock lock(DiversionMutex(), "ProcessDiversions");
        if (!lock.Held()) return;
        DiversionState& s = Diversions();
        const DiversionSlot& slot = s.table.slots[line - 1];
        if (slot.Empty()) return;  // an empty line takes no key
        if (left) s.selected = line;
        name = rt::TextOf(slot.name);
    }
    if (right && !ShowAirportData(name, PAGE_ALTN_AIRPORTS)) WriteErrorPad("AIRPORT NOT FOUND");
}

}  // namespace

extern const PageRecord kAltnAirportsPage{
    .page = PAGE_ALTN_AIRPORTS, .display = &DisplayDiversions, .lineSelect = &ProcessDiversions};

}  // namespace cdu
