// The OPTIONS group: the OPTIONS page (sub-page 1), FP REVIEW (sub-page 2, where a leg of
// the display legs is picked as the previewed and the selected waypoint) and the dispatch
// to the other sub-pages' records. EXIT> on the OPTIONS page ends the program at once.
#include "cdu/pages/options.h"

#include <algorithm>
#include <array>
#include <string>

#include "cdu/cdustate.h"
#include "cdu/flightplan.h"
#include "cdu/pageframe.h"
#include "cdu/pages/fsxplans.h"
#include "cdu/pages/sidstarmaint.h"
#include "cdu/pagetable.h"
#include "platform/process.h"
#include "runtime/fixedtext.h"
#include "runtime/vartable.h"

namespace cdu {

// The records of the other sub-pages are defined in their pages' files and declared here.
extern const OptionsSubPageRecord kNavCtlrSubPage, kFsxPlansSubPage, kRadiosSubPage;
extern const OptionsSubPageRecord kAutopilotSubPage, kStatsSubPage, kCheckListSubPage;

namespace {

constexpr int kSelectedWaypointVar = 256;
constexpr int kSelectedWaypointVar2 = 241;

// What EXIT> calls: the end of the process, or a test's stand-in.
void (*g_exit)(int code) = &plat::ExitProcess;

struct ReviewState {
    int page = 0;
    int selected = -1;
} g_review;

// The prompts beside keys 1L..6L and 1R..6R.
constexpr std::array<const char*, kLineKeys> kOptionPrompts = {
    "<FP CLEAR", "<FP REVIEW",  "<FP EXPORT", "<FP IMPORT", "<SET RADIOS", "<MENU",
    "NAV CTLR>", "AUTO PILOT>", "SID/STAR>",  "EICAS>",     "STATS>",      "EXIT>",
};

void DisplayOptions() {
    DrawTitle("ORBENA OPTIONS");
    for (int key = 1; key <= kLineKeys; ++key)
        DrawLine(key <= 6 ? Side::Left : Side::Right, kOptionPrompts[key - 1], RowSize::Large,
                 key <= 6 ? key : key - 6);
}

bool PlanActive() {
    rt::RecordLock lock(DiskFPMutex(), "OptionsPage()");
    return lock.Held() && Plan().WorkingPlan.header.active != 0;
}

void LineSelectOptions(int key) {
    switch (key) {
        case 1:
            return ClearFlightPlan();
        case 2:
            if (!PlanActive()) return WriteErrorPad("FP NOT ACTIVATED");
            Cdu().OptionsSubPage = 2;
            return;
        case 3:
            return ExportFromOptions();
        case 4:
            return EnterFsxFlightPlans();
        case 5:
            Cdu().OptionsSubPage = 5;  // SET RADIOS
            return;
        case 6:
            return ShowPage(PAGE_MENU);
        case 7:
            Cdu().OptionsSubPage = 3;  // NAV CTLR
            return;
        case 8:
            Cdu().OptionsSubPage = 6;  // AUTO PILOT
            return;
        case 9:
            EnterSidStarMaint();
            return ShowPage(PAGE_SIDSTAR_MAINT);
        case 10:
            Cdu().OptionsSubPage = 8;  // EICAS
            return;
        case 11:
            Cdu().OptionsSubPage = 7;  // STATS
            return;
        case 12:
            // EXIT>: at once, with nothing sent and nothing saved.
            return g_exit(0);
    }
}

int LegCount(const rt::TransferPlan& d) {
    return std::clamp(d.header.legCount, 0, kMaxPlanPoints);
}

// FP REVIEW: the display legs ten to a page.
void DisplayPreviewPoints() {
    rt::RecordLock lock(SysFPMutex(), "DisplayPreviewPoints()");
    if (!lock.Held()) return;
    const rt::TransferPlan& d = Plan().DisplayPlan;
    const int pages = LegCount(d) / 10 + 1;
    DrawTitleAt("SELECT WAYPOINT", 0.365);
    if (d.header.active == 0) return WriteErrorPad("FP NOT ACTIVATED");
    DrawPageCounter(g_review.page + 1, pages);
    for (int key : {1, 2, 3, 4, 5, 7, 8, 9, 10, 11}) {
        const int i = g_review.page * 10 + (key <= 5 ? key - 1 : key - 2);
        if (i >= LegCount(d)) continue;
        DrawLine(key <= 5 ? Side::Left : Side::Right, rt::TextOf(d.legs[i].name), RowSize::Large,
                 key <= 5 ? key : key - 6);
    }
    if (g_review.selected >= 0 && g_review.selected < LegCount(d))
        DrawLine(Side::Right, std::string(rt::TextOf(d.legs[g_review.selected].name)) + ">",
                 RowSize::Large, 6);
    DrawLine(Side::Left, "<RETURN", RowSize::Large, 6);
}

void ProcessPreviewSelection(int key) {
    rt::RecordLock lock(SysFPMutex(), "ProcessPreviewSelection()");
    if (!lock.Held()) return;
    const rt::TransferPlan& d = Plan().DisplayPlan;
    if (key == 6) {
        Cdu().OptionsSubPage = 1;
    } else if (key == 12) {
        if (g_review.selected < 0) return;
        rt::SetCRi(kSelectedWaypointVar, g_review.selected);
        rt::SetCRi(kSelectedWaypointVar2, g_review.selected);
        WriteErrorPad("NEW WAYPOINT SELECTED");
    } else {
        const int i = g_review.page * 10 + (key <= 5 ? key - 1 : key - 2);
        // Only a leg of the plan: the legs past the count hold what an older plan left.
        if (i >= LegCount(d) || rt::TextOf(d.legs[i].name).empty()) return;
        g_review.selected = i;
        rt::SetCRi(kPreviewPointVar, i);
    }
}

void PrevNextPreview(int step) {
    int pages = 1;
    {
        rt::RecordLock lock(SysFPMutex(), "ProcessPreviewSelection()");
        if (!lock.Held()) return;
        pages = LegCount(Plan().DisplayPlan) / 10 + 1;
    }
    g_review.page += step;
    if (g_review.page < 0) g_review.page = pages - 1;
    if (g_review.page >= pages) g_review.page = 0;
}

const OptionsSubPageRecord kOptionsSubPage{
    .subPage = 1, .display = &DisplayOptions, .lineSelect = &LineSelectOptions};
const OptionsSubPageRecord kFpReviewSubPage{.subPage = 2,
                                            .display = &DisplayPreviewPoints,
                                            .lineSelect = &ProcessPreviewSelection,
                                            .prevNext = &PrevNextPreview};

// By sub-page number.
constexpr std::array kSubPages = {
    &kOptionsSubPage,    // 1 OPTIONS
    &kFpReviewSubPage,   // 2 FP REVIEW
    &kNavCtlrSubPage,    // 3 NAV CTLR
    &kFsxPlansSubPage,   // 4 FSX FLIGHT PLANS
    &kRadiosSubPage,     // 5 RADIOS
    &kAutopilotSubPage,  // 6 AUTOPILOT
    &kStatsSubPage,      // 7 STATS
    &kCheckListSubPage,  // 8 EICAS CHECKLIST
};

const OptionsSubPageRecord* CurrentSubPage() {
    for (const OptionsSubPageRecord* record : kSubPages)
        if (record->subPage == Cdu().OptionsSubPage) return record;
    return nullptr;
}

void Display() {
    const OptionsSubPageRecord* record = CurrentSubPage();
    if (record != nullptr && record->display != nullptr) record->display();
}

void LineSelect(int key) {
    const OptionsSubPageRecord* record = CurrentSubPage();
    if (record != nullptr && record->lineSelect != nullptr) record->lineSelect(key);
}

void PrevNext(int step) {
    const OptionsSubPageRecord* record = CurrentSubPage();
    if (record != nullptr && record->prevNext != nullptr) record->prevNext(step);
}

void Enter() {
    Cdu().OptionsSubPage = 1;
}

}  // namespace

void ResetOptionsForTest() {
    g_review = ReviewState{};
}

void SetExitForTest(void (*exit)(int code)) {
    g_exit = exit != nullptr ? exit : &plat::ExitProcess;
}

extern const PageRecord kOptionsGroup{.page = PAGE_OPTIONS,
                                      .display = &Display,
                                      .lineSelect = &LineSelect,
                                      .prevNext = &PrevNext,
                                      .enter = &Enter};

}  // namespace cdu
