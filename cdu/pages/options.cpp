// The OPTIONS group: the OPTIONS page (sub-page 1), FP REVIEW (sub-page 2, where a leg of
// the display legs is picked as the previewed and the selected waypoint) and the dispatch
// to the other sub-pages' records.
#include "cdu/pages/options.h"

#include <algorithm>
#include <array>
#include <string>

#include "cdu/cdustate.h"
#include "cdu/flightplan.h"
#include "cdu/pageframe.h"
#include "cdu/pages/sidstarmaint.h"
#include "cdu/pagetable.h"
#include "runtime/fixedtext.h"
#include "runtime/vartable.h"

namespace cdu {

// The records of the other sub-pages are defined in their pages' files and declared here.
extern const OptionsSubPageRecord kCheckListSubPage;

namespace {

constexpr int kSelectedWaypointVar = 256;
constexpr int kSelectedWaypointVar2 = 241;

struct ReviewState {
    int page = 0;
    int selected = -1;
} g_review;

void DisplayOptions() {
    DrawTitle("ORBENA OPTIONS");
    DrawLine(Side::Left, "<FP REVIEW", RowSize::Large, 2);
    DrawLine(Side::Right, "SID/STAR>", RowSize::Large, 3);
}

bool PlanActive() {
    rt::RecordLock lock(DiskFPMutex(), "OptionsPage()");
    return lock.Held() && Plan().WorkingPlan.header.active != 0;
}

void LineSelectOptions(int key) {
    if (key == 2) {
        if (!PlanActive()) return WriteErrorPad("FP NOT ACTIVATED");
        Cdu().OptionsSubPage = 2;
    } else if (key == 9) {
        EnterSidStarMaint();
        ShowPage(PAGE_SIDSTAR_MAINT);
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

extern const PageRecord kOptionsGroup{.page = PAGE_OPTIONS,
                                      .display = &Display,
                                      .lineSelect = &LineSelect,
                                      .prevNext = &PrevNext,
                                      .enter = &Enter};

}  // namespace cdu
