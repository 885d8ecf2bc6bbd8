// The RTE pages: page 1 with origin, destination, company route, flight number, plan
// label, save and activation; pages 2 and following with the route points six to a
// page; and the SELECT WAYPOINT page for a name that several points carry. They read the
// working plan under "DiskFPMutex" and take its point count as 0..30 whatever the header
// holds.
#pragma once

namespace cdu {

struct RteState {
    int pageIndex = 0;          // 0: page 1
    int savedInsertIndex = -1;  // while SELECT WAYPOINT is open
    int selectPage = 1;
    int selectOpenedFrom = 0;
};
RteState& Rte();

int RtePageCount();

void DisplayRtePage();
void DisplayRteViaPage();
void RteLineSelect(int key);
void RteViaLineSelect(int key);
// PREV PAGE (-1) or NEXT PAGE (+1) on either RTE page.
void RtePrevNext(int step);

void DisplaySelectWaypointPage();
void SelectWaypointPrevNext(int step);
// A line key on SELECT WAYPOINT: adds the chosen candidate.
void RTEDuplicateSelected(int key);

}  // namespace cdu
