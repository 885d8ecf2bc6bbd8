// The OPTIONS group (sub-page 1 the OPTIONS page, 2..8 the pages it leads to). Its pages
// come later; until then the group only starts at the OPTIONS page.
#include "cdu/cdustate.h"
#include "cdu/pagetable.h"

namespace cdu {

namespace {
void Enter() {
    Cdu().OptionsSubPage = 1;
}
}  // namespace

extern const PageRecord kOptionsGroup{.page = PAGE_OPTIONS, .enter = &Enter};

}  // namespace cdu
