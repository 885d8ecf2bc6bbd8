#include "cdu/pagetable.h"

#include <array>

#include "cdu/cdustate.h"

namespace cdu {

// The records, each defined in its page's file under cdu/pages/.
extern const PageRecord kInitRefIndexPage, kPosInitPage, kPerfInitPage, kIdentPage, kNavDataGroup;
extern const PageRecord kRtePage, kProgressGroup, kMenuPage, kOptionsGroup;
extern const PageRecord kSelectWaypointPage, kRteViaPage, kFixPage, kDepArrGroup;
extern const PageRecord kRteLegsPage, kFlightPlansPage, kLegRadiosPage, kSidStarMaintGroup;
extern const PageRecord kAltnAirportsPage, kTakeoffGroup;

namespace {
// By page number.
constexpr std::array kPages = {
    &kInitRefIndexPage,    // 1 INIT/REF INDEX
    &kPosInitPage,         // 2 POS INIT
    &kPerfInitPage,        // 3 PERF INIT
    &kIdentPage,           // 4 IDENT
    &kNavDataGroup,        // 5 NAV DATA group
    &kRteLegsPage,         // 6 RTE LEGS
    &kRtePage,             // 7 RTE page 1
    &kFlightPlansPage,     // 8 FLIGHT PLANS
    &kProgressGroup,       // 9 PROGRESS
    &kMenuPage,            // 10 MENU
    &kOptionsGroup,        // 11 OPTIONS group
    &kSelectWaypointPage,  // 12 SELECT WAYPOINT
    &kLegRadiosPage,       // 13 per-leg RADIOS
    &kRteViaPage,          // 15 RTE pages 2 and following
    &kAltnAirportsPage,    // 17 ALTN AIRPORTS
    &kFixPage,             // 18 FIX
    &kTakeoffGroup,        // 20 N1 LIMITS and TAKEOFF REF
    &kDepArrGroup,         // 21 DEP/ARR group
    &kSidStarMaintGroup,   // 22 SID/STAR maintenance group
};
}  // namespace

std::span<const PageRecord* const> PageTable() {
    return kPages;
}

const PageRecord* FindPage(int page) {
    for (const PageRecord* record : kPages)
        if (record->page == page) return record;
    return nullptr;
}

void ShowPage(int page) {
    Cdu().CurrentPage = page;
    const PageRecord* record = FindPage(page);
    if (record != nullptr && record->enter != nullptr) record->enter();
}

void StartPages() {
    for (const PageRecord* record : kPages)
        if (record->start != nullptr) record->start();
}

}  // namespace cdu
