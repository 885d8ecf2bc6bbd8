// The PROGRESS group (PROGRESS 1/2 and 2/2). Its pages come later; until then the group
// only starts at its first page. It takes no line-select keys.
#include "cdu/cdustate.h"
#include "cdu/pagetable.h"

namespace cdu {

namespace {
void Enter() {
    Cdu().ProgressSubPage = 1;
}
}  // namespace

extern const PageRecord kProgressGroup{.page = PAGE_PROGRESS, .enter = &Enter};

}  // namespace cdu
