// The RTE pages' state, shared by RTE page 1, the RTE pages 2 and following and the
// SELECT WAYPOINT page that a name of several points opens from them. The pages read the
// working plan under "DiskFPMutex" and take its point count as 0..30 whatever the header
// holds.
#pragma once

namespace cdu {

struct RteState {
    int pageIndex = 0;          // 0: page 1; set back to 0 when RTE page 1 is shown
    int savedInsertIndex = -1;  // while SELECT WAYPOINT is open
    int selectPage = 1;         // set back to 1 when SELECT WAYPOINT is shown
    int selectOpenedFrom = 0;
};
RteState& Rte();

// 1 + one page per six points.
int RtePageCount();

}  // namespace cdu
