// The RTE pages: page 1 with origin, destination, company route, flight number, plan
// label, save and activation; pages 2 and following with the route points six to a page,
// taking insertions and deletions.
#include "cdu/pages/rte.h"

#include <algorithm>
#include <string>

#include "cdu/cdustate.h"
#include "cdu/flightplan.h"
#include "cdu/pageframe.h"
#include "cdu/pagetable.h"
#include "cdu/planfiles.h"
#include "cdu/privatewpt.h"
#include "runtime/fixedtext.h"
#include "runtime/navdb.h"
#include "runtime/simlog.h"

namespace cdu {

namespace {
// State of the RTE pages, reached from other files through Rte(). pageIndex 0 is RTE page 1, and 1
// and up are the point pages.
RteState g_rte;

constexpr double kRteTitleX = 0.473;

std::string PointName(const rt::PlanLeg& leg) {
    return std::string(rt::TextOf(leg.name));
}

// RTE 2L: the plan file of that name in the plan directory. A file that cannot be
// loaded leaves the plan and its company route as they were; the loader reports.
void LoadPlanFileNamed(std::string_view entry) {
    // For an entry of KLAX, the path is the plan directory, a backslash and then KLAX.fpf.
    const std::string path = PlanDirectory() + "\\" + std::string(entry) + ".fpf";
    // On failure the scratchpad is not cleared, so the entry stays there to be corrected.
    if (!LoadFlightPlanFile(path)) return;
    WriteErrorPad("LOADED");
    ClearScratchpad();
}

// A text field of the plan's header; an entry longer than the field is refused whole.
template <size_t N>
void SetHeaderText(std::array<char, N>& field, std::string_view text, size_t most,
                   const char* caller) {
    static_assert(N > 1);
    // The limit is the smaller of most and N - 1. For a 9-char array and a most of 10, an entry of
    // 9 chars is refused and one of 8 is taken.
    if (text.size() > std::min(most, N - 1)) return WriteErrorPad("INVALID ENTRY");
    rt::RecordLock lock(DiskFPMutex(), caller);
    // If the plan lock is not taken, nothing is written and the scratchpad keeps the entry.
    if (!lock.Held()) return;
    rt::CopyText(field, text);
    ClearScratchpad();
}

void SetFlightNumber(std::string_view text) {
    SetHeaderText(Plan().WorkingPlan.header.flightNumber, text, kFlightNumberChars,
                  "SetFlightNumber()");
}

void SetPlanLabel(std::string_view text) {
    // DELETE is never stored as a label; it clears the label by writing empty text through the
    // same length check.
    SetHeaderText(Plan().WorkingPlan.header.label, text == "DELETE" ? "" : text, kPlanLabelChars,
                  "SetPlanLabel()");
}

void ShowRtePageOf(int index) {
    // The index is stored before ShowPage, so the point-page display and RtePrevNext read the new
    // value.
    g_rte.pageIndex = index;
    ShowPage(index == 0 ? PAGE_RTE : PAGE_RTE_VIA);
}

// The plan's point count kept to its 30 slots, whatever the header holds. The caller
// holds "DiskFPMutex".
int PointCount() {
    // A header count of 45 gives 30 and -3 gives 0, so loops over the legs stay within
    // 0..kMaxPlanPoints.
    return std::clamp(Plan().WorkingPlan.header.legCount, 0, kMaxPlanPoints);
}

int PageCountOf(int points) {
    // One page for RTE page 1 plus one per started group of six points: 0 points give 1 page, 6
    // give 2, 7 give 3.
    return 1 + (points + 5) / 6;
}

bool PlanComplete() {
    // The lock is held only for this read. If it is not taken, the plan counts as incomplete and
    // key 5 saves nothing.
    rt::RecordLock lock(DiskFPMutex(), "RteLineSelect()");
    return lock.Held() && Plan().WorkingPlan.header.complete != 0;
}

void DisplayRtePage() {
    Cdu().CurrentPage = PAGE_RTE;
    rt::RecordLock lock(DiskFPMutex(), "DisplayRtePage()");
    if (!lock.Held()) return;
    const rt::DiskPlan& p = Plan().WorkingPlan;
    const int count = PointCount();
    DrawTitleAt("RTE", kRteTitleX);
    DrawPageCounter(1, PageCountOf(count));
    // The origin is the first point. The destination is the last point, and only when there are at
    // least two, so a single point is never shown as both.
    DrawField(Side::Left, 1, "ORIGIN", count > 0 ? PointName(p.legs[0]) : "gggg");
    DrawLine(Side::Left, "CO ROUTE", RowSize::Small, 2);
    const std::string_view route = rt::TextOf(Plan().CoRouteName);
    DrawLine(Side::Left, route.empty() ? "eeeee" : route, RowSize::Large, 2);
    DrawField(Side::Left, 3, "RUNWAY", "eeeee");
    DrawField(Side::Right, 1, "DEST", count >= 2 ? PointName(p.legs[count - 1]) : "gggg");
    DrawField(Side::Right, 2, "FLT NO", rt::TextOf(p.header.flightNumber));
    DrawField(Side::Right, 3, "DESC", rt::TextOf(p.header.label));
    // SAVE and ACTIVATE are drawn only for a complete plan. Key 5 checks completeness again
    // through PlanComplete, since the plan can change between frames.
    if (p.header.complete) {
        DrawLine(Side::Left, "<SAVE", RowSize::Large, 5);
        DrawLine(Side::Right, "ACTIVATE>", RowSize::Large, 5);
    }
    DrawLine(Side::Right, "PERF INIT>", RowSize::Large, 6);
}

void RteLineSelect(int key) {
    const std::string_view pad = ScratchpadText();
    switch (key) {
        case 1:
            if (!pad.empty()) ProcessOrigin();
            break;
        case 2:
            if (!pad.empty()) LoadPlanFileNamed(pad);
            break;
        case 3:
            WriteErrorPad("INOP");
            break;
        case 5:
            if (PlanComplete()) SaveFlightPlan();
            break;
        case 7:
            if (!pad.empty()) ProcessDestination();
            break;
        case 8:
            // This case passes the scratchpad to SetFlightNumber even when it is empty, unlike the
            // other entries.
            SetFlightNumber(pad);
            break;
        case 9:
            if (!pad.empty()) SetPlanLabel(pad);
            break;
        case 11:
            Plan().PlanModified = true;
            break;
        case 12:
            ShowPage(PAGE_PERF_INIT);
            break;
        default:
            break;
    }
}

void DisplayRteViaPage() {
    Cdu().CurrentPage = PAGE_RTE_VIA;
    // A page index below 1 is treated as the first point page, so k never goes negative.
    const int p = g_rte.pageIndex < 1 ? 1 : g_rte.pageIndex;
    rt::RecordLock lock(DiskFPMutex(), "DisplayRteViaPage()");
    if (!lock.Held()) return;
    const rt::DiskPlan& plan = Plan().WorkingPlan;
    const int count = PointCount();
    DrawTitleAt("RTE", kRteTitleX);
    DrawPageCounter(p + 1, PageCountOf(count));
    DrawLine(Side::Left, "VIA", RowSize::Small, 1);
    DrawLine(Side::Right, "TO", RowSize::Small, 1);
    for (int row = 1; row <= 6; ++row) {
        // pageIndex 2, row 3 gives k = 6 + 2 = 8. The page counter shows p + 1 because RTE page 1
        // comes first.
        const int k = 6 * (p - 1) + row - 1;
        if (k >= count) break;
        const rt::TransferProcedure* proc = nullptr;
        if (k == 0 && plan.sid.legCount > 0) proc = &plan.sid;
        // The first point shows the SID and the last the STAR. k > 0 keeps the only point of a
        // one-point plan from being shown as a STAR.
        if (k == count - 1 && k > 0 && plan.star.legCount > 0) proc = &plan.star;
        if (proc != nullptr) {
            // The TO column shows the procedure's last leg, with its leg count capped to the
            // procedure's array.
            const int last = std::min(proc->legCount, rt::kProcedureLegCount) - 1;
            DrawLine(Side::Left, rt::TextOf(proc->name), RowSize::Large, row);
            DrawLine(Side::Right, PointName(proc->legs[last]), RowSize::Large, row);
        } else {
            DrawLine(Side::Left, "DIRECT", RowSize::Large, row);
            DrawLine(Side::Right, PointName(plan.legs[k]), RowSize::Large, row);
        }
    }
}

void RteViaLineSelect(int key) {
    const std::string entry(ScratchpadText());
    // Only right-side keys take entries, key 7 being row 1. Left keys and an empty scratchpad do
    // nothing.
    if (key < 7 || entry.empty()) return;
    const int p = g_rte.pageIndex < 1 ? 1 : g_rte.pageIndex;
    // Key 9 on pageIndex 2 gives 6 + 3 - 1 = 8, the same k that DisplayRteViaPage drew on that
    // line.
    const int k = 6 * (p - 1) + (key - 6) - 1;
    {
        rt::RecordLock lock(DiskFPMutex(), "RteViaLineSelect()");
        // The lock lives only in this block, so it is released before DeleteWayPoint or
        // AddWayPoint run. Rows past the last point are refused.
        if (!lock.Held() || k < 0 || k >= PointCount()) return;
    }
    if (entry == "DELETE") {
        DeleteWayPoint(k);
        ClearScratchpad();
        return;
    }
    NewPoint point{entry};
    // The navigation database is searched first, then private waypoints. These coordinates are
    // used only when the point is inserted here directly.
    if (const auto loc = rt::FindLocation(entry)) {
        point.latitude = loc->latitude;
        point.longitude = loc->longitude;
    } else if (const auto priv = FindPrivateWayPoint(entry)) {
        point.latitude = priv->latitude;
        point.longitude = priv->longitude;
    } else {
        WriteErrorPad("UNKNOWN POINT");
        return;
    }
    // With fewer than two candidates, the point is inserted at k. Otherwise SELECT WAYPOINT opens
    // with the insert index and opener saved, and the scratchpad is kept until a candidate is
    // added there.
    if (FindPointCandidates(entry) < 2) {
        AddWayPoint(point, k);
        ClearScratchpad();
        return;
    }
    ShowPage(PAGE_SELECT_WAYPOINT);
    g_rte.savedInsertIndex = k;
    g_rte.selectOpenedFrom = kOpenedFromRte;
}

void RtePrevNext(int step) {
    const int pages = RtePageCount();
    int index = g_rte.pageIndex + step;
    // Paging wraps both ways: forward from the last page to RTE page 1, and backward from page 1
    // to the last.
    if (index >= pages) index = 0;
    if (index < 0) index = pages - 1;
    ShowRtePageOf(index);
}

// Shown from a function key or a prompt: page 1.
void EnterRte() {
    g_rte.pageIndex = 0;
}
}  // namespace

RteState& Rte() {
    return g_rte;
}

int RtePageCount() {
    rt::RecordLock lock(DiskFPMutex(), "RtePageCount()");
    // If the lock is not taken, the count is that of an empty plan, one page.
    return PageCountOf(lock.Held() ? PointCount() : 0);
}

extern const PageRecord kRtePage{.page = PAGE_RTE,
                                 .display = &DisplayRtePage,
                                 .lineSelect = &RteLineSelect,
                                 .prevNext = &RtePrevNext,
                                 .enter = &EnterRte};
extern const PageRecord kRteViaPage{.page = PAGE_RTE_VIA,
                                    .display = &DisplayRteViaPage,
                                    .lineSelect = &RteViaLineSelect,
                                    .prevNext = &RtePrevNext};

}  // namespace cdu
