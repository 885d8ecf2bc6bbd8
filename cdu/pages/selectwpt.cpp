// The SELECT WAYPOINT page: the choice among the points of one name, opened from the RTE
// pages 2 and following; the chosen point is inserted where the RTE page asked.
#include <algorithm>
#include <string>

#include "cdu/cdustate.h"
#include "cdu/flightplan.h"
#include "cdu/pageframe.h"
#include "cdu/pages/rte.h"
#include "cdu/pagetable.h"
#include "cdu/privatewpt.h"
#include "runtime/fixedtext.h"
#include "runtime/simlog.h"

namespace cdu {

namespace {
constexpr Column kLatitudeColumn{0.58, Align::Right};
constexpr Column kLongitudeColumn{0.78, Align::Right};

int SelectPages() {
    return (Plan().candidateCount - 1) / 5 + 1;
}

void DisplaySelectWaypointPage() {
    const PlanState& plan = Plan();
    const int pages = SelectPages();
    const int page = std::clamp(Rte().selectPage, 1, pages);
    DrawTitleAt("SELECT WAYPOINT", 0.365);
    DrawPageCounter(page, pages);
    for (int row = 1; row <= 5; ++row) {
        const int c = (page - 1) * 5 + row - 1;
        if (c >= plan.candidateCount) break;
        const PointCandidate& cand = plan.candidates[c];
        DrawLine(Side::Left,
                 rt::Format("%s  %s", rt::TextOf(cand.ident).data(), CandidateKindText(cand.kind)),
                 RowSize::Large, row);
        DrawRowText(row, RowSize::Large, kLatitudeColumn, CoordinateText(cand.latitude, true));
        DrawRowText(row, RowSize::Large, kLongitudeColumn, CoordinateText(cand.longitude, false));
    }
    DrawLine(Side::Left, "<CANCEL", RowSize::Large, 6);
}

void SelectWaypointPrevNext(int step) {
    const int pages = SelectPages();
    int page = Rte().selectPage + step;
    if (page > pages) page = 1;
    if (page < 1) page = pages;
    Rte().selectPage = page;
}

// A line key: adds the chosen candidate; every key goes back to the RTE page.
void RTEDuplicateSelected(int key) {
    RteState& rte = Rte();
    if (rte.savedInsertIndex < 0) {
        rt::SimLog("RTEDuplicateSelected() - Invalid SavedSelector\n");
        ShowPage(PAGE_RTE_VIA);
        return;
    }
    const PlanState& plan = Plan();
    const int c = (rte.selectPage - 1) * 5 + key - 1;
    if (key >= 1 && key <= 5 && c < plan.candidateCount) {
        const PointCandidate& cand = plan.candidates[c];
        const std::string ident(rt::TextOf(cand.ident));
        NewPoint point{ident, cand.latitude, cand.longitude};
        bool known = true;
        if (cand.kind == kKindPrivate) {
            const auto priv = FindPrivateWayPoint(ident);
            known = priv.has_value();
            if (known) point.latitude = priv->latitude, point.longitude = priv->longitude;
        }
        if (known && AddWayPoint(point, rte.savedInsertIndex)) {
            ClearScratchpad();
            rte.savedInsertIndex = -1;
        }
    }
    ShowPage(PAGE_RTE_VIA);
}

// Opened on the first page of candidates; the opener then keeps where to insert.
void EnterSelectWaypoint() {
    Rte().selectPage = 1;
}
}  // namespace

extern const PageRecord kSelectWaypointPage{.page = PAGE_SELECT_WAYPOINT,
                                            .display = &DisplaySelectWaypointPage,
                                            .lineSelect = &RTEDuplicateSelected,
                                            .prevNext = &SelectWaypointPrevNext,
                                            .enter = &EnterSelectWaypoint};

}  // namespace cdu
