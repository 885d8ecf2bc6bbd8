// The INIT/REF pages: INIT/REF INDEX, IDENT, POS INIT, PERF INIT and MENU. Mostly fixed
// texts; the live ones come from the shared variables. Their keys lead from one to the
// other and to the RTE, NAV DATA, ALTN AIRPORTS and OPTIONS pages; MENU switches LNAV
// and VNAV.
#include "cdu/pages/initref.h"

#include <string>

#include "cdu/cdustate.h"
#include "cdu/flightplan.h"
#include "cdu/pageframe.h"
#include "cdu/pagetable.h"
#include "cdu/privatewpt.h"
#include "runtime/fixedtext.h"
#include "runtime/vartable.h"

namespace cdu {

namespace {
// Indices into the shared variable table, read through rt::GetCRd and rt::GetCRi.
constexpr int kLatitudeVar = 11, kLongitudeVar = 12;
constexpr int kTimeOfDayVar = 13;  // minutes, UTC
constexpr int kWindDirectionVar = 33, kWindSpeedVar = 34;
// Flags read by MENU and flipped by its keys.
constexpr int kVnavVar = 254, kLnavVar = 252;

void Toggle(int var) {
    // Any nonzero value counts as on and becomes 0; 0 becomes 1.
    rt::SetCRi(var, rt::GetCRi(var) != 0 ? 0 : 1);
}

// "%3df/%03d": wind direction and speed in whole degrees and knots.
std::string WindText() {
    return rt::Format("%3df/%03d", WholeOf(rt::GetCRd(kWindDirectionVar)),
                      WholeOf(rt::GetCRd(kWindSpeedVar)));
}

// "HHMMZ" of the time of day; "eeeeZ" while the time is not known (below one minute).
std::string GmtText() {
    const int minutes = rt::GetCRi(kTimeOfDayVar);
    // Zero or a negative count shows the placeholder.
    if (minutes < 1) return "eeeeZ";
    // For example, 605 minutes gives 605/60 = 10 and 605%60 = 5, shown as "1005Z".
    return rt::Format("%02d%02dZ", minutes / 60, minutes % 60);
}

// The working plan's first point, or "eeee" while the plan has none.
std::string RefAirport() {
    // The plan is read only while the lock is held. The name is copied into the returned string
    // before the lock is released on return.
    rt::RecordLock lock(DiskFPMutex(), "DisplayPosInit()");
    const rt::DiskPlan& plan = Plan().WorkingPlan;
    // A lock that could not be taken shows the same placeholder as an empty plan.
    if (!lock.Held() || plan.header.legCount <= 0) return "eeee";
    return std::string(rt::TextOf(plan.legs[0].name));
}

// The ALTN prompt and its key are the 737's.
bool AltnOffered() {
    return Cdu().CduType == kCdu737;
}

void DisplayIndex() {
    DrawTitle("INIT/REF INDEX");
    // Keys 1-6 are the left rows and 7-12 the right rows, so NAV DATA on right row 1 is key 7.
    DrawLine(Side::Left, "<IDENT", RowSize::Large, 1);
    DrawLine(Side::Left, "<POS", RowSize::Large, 2);
    DrawLine(Side::Left, "<PERF", RowSize::Large, 3);
    DrawLine(Side::Left, "<TAKEOFF", RowSize::Large, 4);
    DrawLine(Side::Left, "<APPROACH", RowSize::Large, 5);
    DrawLine(Side::Right, "NAV DATA>", RowSize::Large, 1);
}

void IndexKey(int key) {
    // Separate tests rather than else-if, because each key matches at most one of them.
    if (key == 1) ShowPage(PAGE_IDENT);
    if (key == 2) ShowPage(PAGE_POS_INIT);
    if (key == 3) ShowPage(PAGE_PERF_INIT);
    // TAKEOFF and APPROACH are drawn but only report INOP.
    if (key == 4 || key == 5) WriteErrorPad("INOP");
    if (key == 7) ShowPage(PAGE_NAV_DATA);
}

void DisplayIdent() {
    DrawTitle("IDENT");
    DrawField(Side::Left, 1, "MODEL", rt::GetCRc());
    // Fixed texts; only MODEL comes from the shared variables.
    DrawField(Side::Left, 2, "NAV DATA", "V34 L818");
    DrawField(Side::Left, 4, "OP PROGRAM", "V16.733");
    DrawLine(Side::Left, "<INDEX", RowSize::Large, 6);
    DrawLine(Side::Right, "POS INIT>", RowSize::Large, 6);
}

void IdentKey(int key) {
    if (key == 6) ShowPage(PAGE_INIT_REF_INDEX);
    // Key 12 is right row 6, the POS INIT> prompt.
    if (key == 12) ShowPage(PAGE_POS_INIT);
}

void DisplayPosInit() {
    DrawTitle("POS INIT");
    DrawField(Side::Right, 1, "LAST POS",
              CoordinateText(rt::GetCRd(kLatitudeVar), true) + " " +
                  CoordinateText(rt::GetCRd(kLongitudeVar), false));
    DrawField(Side::Left, 2, "REF AIRPORT", RefAirport());
    DrawField(Side::Left, 3, "GATE", "eeeee");
    DrawField(Side::Left, 5, "GMT", GmtText());
    DrawSeparator();
    DrawLine(Side::Left, "<INDEX", RowSize::Large, 6);
    DrawLine(Side::Right, "ROUTE>", RowSize::Large, 6);
}

void PosInitKey(int key) {
    if (key == 6) ShowPage(PAGE_INIT_REF_INDEX);
    if (key == 12) ShowPage(PAGE_RTE);
}

void DisplayPerfInit() {
    DrawTitle("PERF INIT");
    DrawPageCounter(1, 1);
    // Fixed figures; only CRZ WIND and T/C OAT are live.
    DrawField(Side::Left, 1, "GW/CRZ CG", "141.3/28.7");
    DrawField(Side::Left, 2, "FUEL", "45.6");
    DrawField(Side::Left, 3, "ZFW", "124.6");
    DrawField(Side::Left, 4, "RESERVES", "6.0");
    DrawField(Side::Left, 5, "COST INDEX", "75");
    DrawField(Side::Right, 1, "CRZ ALT", "30000");
    DrawField(Side::Right, 2, "CRZ WIND", WindText());
    DrawField(Side::Right, 3, "T/C OAT", OatText(rt::GetCRd(kOatVar)));
    DrawField(Side::Right, 5, "TRANS ALT", "18000");
    DrawLine(Side::Left, "<INDEX", RowSize::Large, 6);
}

void PerfInitKey(int key) {
    if (key == 6) ShowPage(PAGE_INIT_REF_INDEX);
}

void DisplayMenu() {
    DrawTitle("MENU");
    DrawLine(Side::Left, "<FMC", RowSize::Large, 1);
    DrawLine(Side::Left, "<ACARS", RowSize::Large, 2);
    // The prompt is drawn only on a 737; MenuKey applies the same test, so key 7 does nothing on
    // other types.
    if (AltnOffered()) DrawLine(Side::Right, "ALTN ", RowSize::Large, 1);
    // Any nonzero value reads as ON.
    DrawLine(Side::Right, rt::GetCRi(kVnavVar) != 0 ? "VNAV  ON" : "VNAV  OFF", RowSize::Large, 2);
    DrawLine(Side::Right, rt::GetCRi(kLnavVar) != 0 ? "LNAV  ON" : "LNAV  OFF", RowSize::Large, 3);
    DrawLine(Side::Right, "ORBENA>", RowSize::Large, 4);
}

void MenuKey(int key) {
    if (key == 1) ShowPage(PAGE_INIT_REF_INDEX);
    if (key == 2) WriteErrorPad("INOP");
    if (key == 7 && AltnOffered()) ShowPage(PAGE_ALTN_AIRPORTS);
    if (key == 8) Toggle(kVnavVar);
    if (key == 9) Toggle(kLnavVar);
    // Key 10 is right row 4, the ORBENA> prompt.
    if (key == 10) ShowPage(PAGE_OPTIONS);
}
}  // namespace

std::string OatText(double fahrenheit) {
    // 0.5556 stands for 5/9. For example, 212°F gives 180*0.5556 = 100.008, shown as 100; -40°F
    // gives -40.003, cut toward zero to -40.
    return rt::Format("%3dfF %4dfC", WholeOf(fahrenheit), WholeOf((fahrenheit - 32) * 0.5556));
}

// Each record pairs a page id with its draw and key handlers for the page table.
extern const PageRecord kInitRefIndexPage{
    .page = PAGE_INIT_REF_INDEX, .display = &DisplayIndex, .lineSelect = &IndexKey};
extern const PageRecord kPosInitPage{
    .page = PAGE_POS_INIT, .display = &DisplayPosInit, .lineSelect = &PosInitKey};
extern const PageRecord kPerfInitPage{
    .page = PAGE_PERF_INIT, .display = &DisplayPerfInit, .lineSelect = &PerfInitKey};
extern const PageRecord kIdentPage{
    .page = PAGE_IDENT, .display = &DisplayIdent, .lineSelect = &IdentKey};
extern const PageRecord kMenuPage{
    .page = PAGE_MENU, .display = &DisplayMenu, .lineSelect = &MenuKey};

}  // namespace cdu
