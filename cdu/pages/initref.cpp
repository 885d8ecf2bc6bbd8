// The INIT/REF pages: INIT/REF INDEX, IDENT, POS INIT, PERF INIT and MENU. Their screens
// come later; their keys lead from one to the other and to the RTE, NAV DATA, ALTN
// AIRPORTS and OPTIONS pages.
#include "cdu/cdustate.h"
#include "cdu/pagetable.h"
#include "runtime/vartable.h"

namespace cdu {

namespace {
constexpr int kVnavVar = 254, kLnavVar = 252;

void Toggle(int var) {
    rt::SetCRi(var, rt::GetCRi(var) != 0 ? 0 : 1);
}

void IndexKey(int key) {
    if (key == 1) ShowPage(PAGE_IDENT);
    if (key == 2) ShowPage(PAGE_POS_INIT);
    if (key == 3) ShowPage(PAGE_PERF_INIT);
    if (key == 4 || key == 5) WriteErrorPad("INOP");
    if (key == 7) ShowPage(PAGE_NAV_DATA);
}

void PosInitKey(int key) {
    if (key == 6) ShowPage(PAGE_INIT_REF_INDEX);
    if (key == 12) ShowPage(PAGE_RTE);
}

void PerfInitKey(int key) {
    if (key == 6) ShowPage(PAGE_INIT_REF_INDEX);
}

void IdentKey(int key) {
    if (key == 6) ShowPage(PAGE_INIT_REF_INDEX);
    if (key == 12) ShowPage(PAGE_POS_INIT);
}

void MenuKey(int key) {
    if (key == 1) ShowPage(PAGE_INIT_REF_INDEX);
    if (key == 2) WriteErrorPad("INOP");
    if (key == 7 && Cdu().CduType != kCdu777) ShowPage(PAGE_ALTN_AIRPORTS);
    if (key == 8) Toggle(kVnavVar);
    if (key == 9) Toggle(kLnavVar);
    if (key == 10) ShowPage(PAGE_OPTIONS);
}
}  // namespace

extern const PageRecord kInitRefIndexPage{.page = PAGE_INIT_REF_INDEX, .lineSelect = &IndexKey};
extern const PageRecord kPosInitPage{.page = PAGE_POS_INIT, .lineSelect = &PosInitKey};
extern const PageRecord kPerfInitPage{.page = PAGE_PERF_INIT, .lineSelect = &PerfInitKey};
extern const PageRecord kIdentPage{.page = PAGE_IDENT, .lineSelect = &IdentKey};
extern const PageRecord kMenuPage{.page = PAGE_MENU, .lineSelect = &MenuKey};

}  // namespace cdu
