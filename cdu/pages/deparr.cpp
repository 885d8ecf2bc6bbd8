// The DEP/ARR group: sub-page 1 the index, 2 the departures of the plan's origin, 3 the
// arrivals of its destination. Procedure names come from the pilot's procedure file of
// the airport or else from the store; runways from the runway data. A runway picked on
// the right filters the procedures that name it; SELECT> loads the picked procedure
// into the working plan.
#include "cdu/pages/deparr.h"

#include <algorithm>
#include <string>

#include "cdu/cdustate.h"
#include "cdu/flightplan.h"
#include "cdu/pageframe.h"
#include "cdu/pagetable.h"
#include "cdu/procstore.h"
#include "cdu/runwaydata.h"
#include "runtime/fixedtext.h"

namespace cdu {

namespace {

constexpr int kPerPage = 5;

// Page is zero-based (the counter shows page + 1); runway -1 means no runway filter and selected
// -1 no selection. Selected counts positions on the drawn pages, page * 5 + line - 1, not entries
// of the name list.
struct ProcSide {
    int page = 0;
    int pageCount = 1;
    int runway = -1;      // index into the airport's runway list
    int selected = -1;    // selection number of the procedure
    int listed = 0;       // procedure names drawn on the page
    // Departures take their page count from this, the number of SIDs the last frame found for the
    // filter; on the first frame it is 0, and the runways alone set the count.
    int listedTotal = 0;  // procedure names the last drawing listed over all pages
};

struct DepArrState {
    ProcSide dep, arr;
    // Plan points seen by the last index frame; the index keys are ignored below 2.
    int planPoints = 0;
} g_state;

struct PlanEnds {
    int count = 0;
    std::string origin, destination;
};

// Reads the plan's end names under DiskFPMutex. When the lock is not taken the count stays 0,
// which every caller treats as no plan. The leg count is clamped so the last leg read lies inside
// the array.
PlanEnds ReadPlanEnds() {
    PlanEnds ends;
    rt::RecordLock lock(DiskFPMutex(), "DepArr");
    if (!lock.Held()) return ends;
    const rt::DiskPlan& p = Plan().WorkingPlan;
    ends.count = std::clamp(p.header.legCount, 0, kMaxPlanPoints);
    if (ends.count > 0) {
        ends.origin = std::string(rt::TextOf(p.legs[0].name));
        ends.destination =
            std::string(rt::TextOf(p.legs[static_cast<size_t>(ends.count - 1)].name));
    }
    return ends;
}

// Pages needed for n items, rounded up: 0 gives 0, 11 gives 3.
int PagesOf(int n) {
    return (n + kPerPage - 1) / kPerPage;
}

// Whether the list has a procedure that names the runway.
bool AnyNames(const ProcNameList& list, std::string_view runway) {
    for (int i = 0; i < list.count; ++i) {
        const ProcNameEntry& e = list.entries[static_cast<size_t>(i)];
        for (int r = 0; r < std::clamp(e.runwayCount, 0, kMaxNameRunways); ++r)
            if (rt::TextOf(e.runways[static_cast<size_t>(r)]) == runway) return true;
    }
    return false;
}

// When no procedure names the runway, every procedure qualifies, so a runway that none names shows
// the full list rather than nothing.
bool Qualifies(const ProcNameEntry& e, std::string_view runway, bool anyNames) {
    if (!anyNames) return true;
    for (int r = 0; r < std::clamp(e.runwayCount, 0, kMaxNameRunways); ++r)
        if (rt::TextOf(e.runways[static_cast<size_t>(r)]) == runway) return true;
    return false;
}

std::string_view NameOf(const ProcNameList& list, int i) {
    return rt::TextOf(list.entries[static_cast<size_t>(i)].name);
}

// The centre of a text at x 0.5, as titles are centred.
Column Centred(std::string_view text) {
    return {0.5 - 0.009 * static_cast<double>(text.size()), Align::Left};
}

void DisplayIndex() {
    DrawTitleAt("DEP/ARR", 0.437);
    DrawLine(Side::Left, "<DEP", RowSize::Large, 1);
    const PlanEnds ends = ReadPlanEnds();
    g_state.planPoints = ends.count;
    if (ends.count > 0) {
        DrawRowText(1, RowSize::Large, Centred(ends.origin), ends.origin);
        DrawRowText(2, RowSize::Large, Centred(ends.destination), ends.destination);
    } else {
        WriteErrorPad("NO FLIGHT PLAN");
    }
    DrawLine(Side::Right, "ARR>", RowSize::Large, 2);
}

struct ProcPage {
    bool departures;
    ProcSide& side;
    ProcNameList& list;
    const char* title;
    const char* kindLabel;
    const char* none;
    double airportX, selX, runwaySelX;
};

ProcPage Departures() {
    return {true,  g_state.dep, Procs().sids, "DEPARTURES", "SIDS", "NO SIDS THIS APRT",
            0.535, 0.55,        0.72};
}

ProcPage Arrivals() {
    return {false, g_state.arr, Procs().stars, "ARRIVALS", "STARS", "NO STARS THIS APRT",
            0.53,  0.57,        0.70};
}

void DisplayProcedures(const ProcPage& pg) {
    // A stale name beside a key would be loaded by SELECT>: every frame starts empty.
    ClearLineTexts();
    const PlanEnds ends = ReadPlanEnds();
    // Below two plan points nothing is drawn, and LineSelectProcedures takes no key either.
    if (ends.count < 2) return;
    const std::string& airport = pg.departures ? ends.origin : ends.destination;
    ProcSide& s = pg.side;
    DrawRowText(1, RowSize::Small, kLabelRightColumn, "RUNWAYS");
    const int runways = RunwayCount(airport);
    const int procCount = pg.departures ? s.listedTotal : pg.list.count;
    // The larger of the procedure and runway page counts, at least 1: 12 procedures and 3 runways
    // give max(3, 1, 1) = 3 pages.
    s.pageCount = std::max({PagesOf(procCount), PagesOf(runways), 1});
    if (s.page >= s.pageCount) s.page = 0;
    DrawPageCounter(s.page + 1, s.pageCount);
    // The names are loaded once, until DepArrNamesLoaded is cleared by entry, RETURN, the index
    // keys or a runway past the list: the pilot's file first, then the store. When both fail,
    // departures stop after the message, while arrivals go on to draw the title and runways.
    if (!Cdu().DepArrNamesLoaded) {
        Cdu().DepArrNamesLoaded = true;
        SetProcAirport(airport);
        if (!LoadCustomProcNames(airport) && !LoadProcNamesBin()) {
            WriteErrorPad(pg.none);
            if (pg.departures) return;
        }
    }
    DrawTitle(pg.title);
    DrawRowText(1, RowSize::Small, {pg.airportX, Align::Left}, airport);
    DrawRowText(1, RowSize::Small, kLabelLeftColumn, pg.kindLabel);

    s.listed = 0;
    const int count = std::clamp(pg.list.count, 0, kMaxProcNames);
    if (s.runway < 0) {
        for (int line = 1; line <= kPerPage; ++line) {
            const int i = s.page * kPerPage + line - 1;
            if (i >= count) break;
            DrawLine(Side::Left, NameOf(pg.list, i), RowSize::Large, line);
            ++s.listed;
        }
        s.listedTotal = count;
    } else {
        // A runway index past the airport's list clears the loaded flag so the next frame reads
        // the names again, and the rest of this frame is skipped.
        if (s.runway >= runways) {
            Cdu().DepArrNamesLoaded = false;
            return;
        }
        const std::string runway = RunwayName(airport, s.runway);
        const bool anyNames = AnyNames(pg.list, runway);
        int number = 0;
        // Departures number the qualifying SIDs over the whole list; arrivals look at
        // the five STARs of the page and pack those that qualify.
        const int from = pg.departures ? 0 : s.page * kPerPage;
        const int to = pg.departures ? count : std::min(count, from + kPerPage);
        for (int i = from; i < to; ++i) {
            if (!Qualifies(pg.list.entries[static_cast<size_t>(i)], runway, anyNames)) continue;
            const int n = number++;
            if (pg.departures && (n < s.page * kPerPage || n >= (s.page + 1) * kPerPage)) continue;
            DrawLine(Side::Left, NameOf(pg.list, i), RowSize::Large, ++s.listed);
        }
        if (pg.departures) s.listedTotal = number;
    }
    const int selLine = s.selected - s.page * kPerPage + 1;
    if (s.selected >= 0 && selLine >= 1 && selLine <= s.listed)
        DrawRowText(selLine, RowSize::Large, {pg.selX, Align::Left}, "<SEL>");

    for (int line = 1; line <= kPerPage; ++line) {
        const int i = s.page * kPerPage + line - 1;
        if (i >= runways) break;
        DrawLine(Side::Right, RunwayName(airport, i), RowSize::Large, line);
    }
    // The runway marker is kept off when the procedure list is empty.
    const int rwyLine = s.runway - s.page * kPerPage + 1;
    if (s.runway >= 0 && count > 0 && rwyLine >= 1 && rwyLine <= kPerPage)
        DrawRowText(rwyLine, RowSize::Large, {pg.runwaySelX, Align::Left}, "<SEL>");
    if (s.selected >= 0) DrawLine(Side::Right, "SELECT>", RowSize::Large, 6);
    DrawLine(Side::Left, "<RETURN", RowSize::Large, 6);
}

void Display() {
    switch (Cdu().DepArrSubPage) {
        case 2:
            return DisplayProcedures(Departures());
        case 3:
            return DisplayProcedures(Arrivals());
        default:
            return DisplayIndex();
    }
}

void SelectProcedure(const ProcPage& pg) {
    const ProcSide& s = pg.side;
    const int line = s.selected - s.page * kPerPage + 1;
    // A selection whose line falls outside the line keys gets the message as written.
    if (line < 1 || line > kLineKeys) return WriteErrorPad("NULL CHARPTR");
    // The name is read back from the text the last frame stored for that left line, not from the
    // list, so it is the name shown beside the key.
    const std::string name(LineTextOf(line));
    const char* kind = pg.departures ? "SID" : "STAR";
    const char* source = nullptr;
    // The pilot's file is tried before the store; the tag tells which one loaded, and only a load
    // marks the legs stale.
    if (LoadCustomProc(name))
        source = "<C>";
    else if (LoadProc(name))
        source = "<S>";
    if (source == nullptr) return;
    WriteErrorPad(std::string(kind) + " LOADED " + source);
    Plan().legsStale = true;
}

void LineSelectProcedures(const ProcPage& pg, int key) {
    if (ReadPlanEnds().count < 2) return;
    ProcSide& s = pg.side;
    if (key >= 7 && key <= 11) {
        const int n = s.page * kPerPage + (key - 7);
        const PlanEnds ends = ReadPlanEnds();
        const int runways = RunwayCount(pg.departures ? ends.origin : ends.destination);
        if (pg.departures) s.selected = -1;
        // Picking the shown runway again, or a key past the last runway, clears the filter.
        // Departures drop their selection here, since their numbering depends on the filter.
        s.runway = n < runways && s.runway != n ? n : -1;
    } else if (key >= 1 && key <= 5) {
        // Only lines that got a name on the last frame take a key.
        if (key - 1 >= s.listed) return;
        const int n = s.page * kPerPage + (key - 1);
        // Arrivals toggle, so the same key again clears the selection; departures always select.
        s.selected = !pg.departures && s.selected == n ? -1 : n;
    } else if (key == 6) {
        Cdu().DepArrSubPage = 1;
        SetProcAirport("");
        Cdu().DepArrNamesLoaded = false;
    } else if (key == 12) {
        if (s.selected < 0) return;
        SelectProcedure(pg);
    } else {
        return;
    }
    // Every handled key clears the scratchpad; other keys return before it.
    ClearScratchpad();
}

void LineSelect(int key) {
    switch (Cdu().DepArrSubPage) {
        case 2:
            return LineSelectProcedures(Departures(), key);
        case 3:
            return LineSelectProcedures(Arrivals(), key);
        default:
            if (g_state.planPoints < 2) return;
            // Key 1 is 1L (<DEP) and key 8 is 2R (ARR>), where the index draws them.
            if (key == 1 || key == 8) {
                Cdu().DepArrNamesLoaded = false;
                Cdu().DepArrSubPage = key == 1 ? 2 : 3;
                ClearScratchpad();
            }
    }
}

void PrevNext(int step) {
    const int sub = Cdu().DepArrSubPage;
    if (sub != 2 && sub != 3) return;
    ProcSide& s = sub == 2 ? g_state.dep : g_state.arr;
    s.page += step;
    // The page wraps at both ends, over the count the last frame computed.
    if (s.page < 0) s.page = s.pageCount - 1;
    if (s.page >= s.pageCount) s.page = 0;
}

// Shown from a function key: the index, the procedure names read again.
void Enter() {
    Cdu().DepArrSubPage = 1;
    Cdu().DepArrNamesLoaded = false;
}

}  // namespace

void ResetDepArrForTest() {
    g_state = DepArrState{};
}

extern const PageRecord kDepArrGroup{.page = PAGE_DEP_ARR,
                                     .display = &Display,
                                     .lineSelect = &LineSelect,
                                     .prevNext = &PrevNext,
                                     .enter = &Enter};

}  // namespace cdu
