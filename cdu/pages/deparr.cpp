// The DEP/ARR group (sub-page 1 the index, 2 the departures, 3 the arrivals). Its pages
// come with the procedure store; until then the group only starts at its index page.
#include "cdu/cdustate.h"
#include "cdu/pagetable.h"

namespace cdu {

namespace {
// Shown from a function key: the index, the procedure names read again.
void Enter() {
    Cdu().DepArrSubPage = 1;
    Cdu().DepArrNamesLoaded = false;
}
}  // namespace

extern const PageRecord kDepArrGroup{.page = PAGE_DEP_ARR, .enter = &Enter};

}  // namespace cdu
