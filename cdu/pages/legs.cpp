// The LEGS page (the display legs five to a page with course, distance, speed and
// altitude constraints, the active leg in magenta) and the per-leg RADIOS page that it
// opens for one leg (COM, NAV and ADF frequencies and OBS courses of that leg).
#include "cdu/pages/legs.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>

#include "cdu/cdustate.h"
#include "cdu/flightplan.h"
#include "cdu/pageframe.h"
#include "cdu/pagetable.h"
#include "cdu/privatewpt.h"
#include "cdu/radiofreq.h"
#include "runtime/fixedtext.h"
#include "runtime/navdb.h"
#include "runtime/vartable.h"

namespace cdu {

namespace {

// The only instance; the header reaches it through Legs() so the RADIOS page shares pageIndex and
// selectedLeg.
LegsState g_legs;

constexpr int kLegsPerPage = 5;
constexpr int kActiveLegVar = 256;
// Passed as a negated font constant, the same way the other pages pass their colours.
constexpr int kActiveLegColour = -d3d::kFontMagenta;
// Each column's x is a fraction of the screen width, and its text is right-aligned there.
constexpr Column kCourseColumn{0.3, Align::Right};
constexpr Column kDistanceColumn{0.44, Align::Right};
constexpr Column kSpeedColumn{0.59, Align::Right};
constexpr Column kAltitudeColumn{0.72, Align::Right};

// An empty list still has one page ((0 - 1) / 5 is 0).
int LegPages(int legs) {
    // For example, 6 legs gives 5/5+1 = 2 pages and 5 legs gives 4/5+1 = 1. A negative count is
    // raised to 0 and still gives 1 page.
    return (std::max(legs, 0) - 1) / kLegsPerPage + 1;
}

std::string NameOf(const rt::PlanLeg& leg) {
    return std::string(rt::TextOf(leg.name));
}

void DisplayLegs() {
    rt::TransferPlan d;
    bool planActive = false;
    // Draws nothing this frame when the legs cannot be copied.
    if (!CopyDisplayLegs(d, planActive, "DisplayLegs()")) return;
    // The clamp keeps the loop below inside the legs array whatever count the header holds.
    const int n = std::clamp(d.header.legCount, 0, rt::kPlanLegCount);
    const int pages = LegPages(n);
    // A plan that has shrunk since the last frame pulls the page back to its last one.
    g_legs.pageIndex = std::clamp(g_legs.pageIndex, 0, pages - 1);
    DrawTitle(planActive ? "ACT RTE LEGS" : "MOD RTE LEGS");
    DrawPageCounter(g_legs.pageIndex + 1, pages);
    const int activeLeg = rt::GetCRi(kActiveLegVar);
    const int first = kLegsPerPage * g_legs.pageIndex;
    for (int i = first; i < std::min(first + kLegsPerPage, n); ++i) {
        const int row = i - first + 1;
        const rt::PlanLeg& leg = d.legs[static_cast<size_t>(i)];
        // A row's course and distance are those of the leg before, which ends at this point, so
        // the first point shows neither.
        if (i > 0) {
            const rt::PlanLeg& before = d.legs[static_cast<size_t>(i - 1)];
            DrawRowText(row, RowSize::Small, kCourseColumn,
                        rt::Format("%df", WholeOf(before.bearing)));
            DrawRowText(row, RowSize::Small, kDistanceColumn,
                        rt::Format("%6.1fNM", static_cast<double>(before.distance)));
        }
        DrawLine(Side::Left, NameOf(leg), RowSize::Large, row,
                 i == activeLeg ? kActiveLegColour : PageColour());
        const int speed = WholeOf(leg.speed), altitude = WholeOf(leg.altitude);
        // Zero speed or altitude means no constraint and shows placeholders; the first point shows
        // no speed at all.
        if (i > 0)
            DrawRowText(row, RowSize::Large, kSpeedColumn,
                        speed != 0 ? rt::Format("%4d/", speed) : std::string("eeee/"));
        DrawRowText(row, RowSize::Large, kAltitudeColumn,
                    altitude != 0 ? rt::Format("%5d", altitude) : std::string("eeeee"));
    }
    if (n == 0) DrawLine(Side::Left, "NO POINTS", RowSize::Large, 1);
    DrawLine(Side::Left, "<INDEX", RowSize::Large, 6);
}

// The leading number of an entry, at most 999999.
int LeadingNumber(std::string_view entry) {
    int value = 0;
    // Reading stops at the first non-digit, and the value is capped at every step so it cannot
    // overflow: "12000A" gives 12000, "1234567S" gives 999999, and an empty entry gives 0.
    for (char c : entry) {
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        value = std::min(value * 10 + (c - '0'), 999999);
    }
    return value;
}

// A speed ("250S") or altitude ("12000A") constraint for the leg on a row.
void ConstraintEntry(int row) {
    const std::string entry(ScratchpadText());
    if (entry.empty()) return;
    if (entry == "DELETE") return WriteErrorPad("USE RTE PAGE");
    if (std::isdigit(static_cast<unsigned char>(entry[0])) != 0) {
        const char unit = entry.back();
        // A number ending in neither A nor S is ignored without a message.
        if (unit != 'A' && unit != 'S') return;
        const float value = static_cast<float>(LeadingNumber(entry));
        // For example, page index 1 and row 3 give leg 5*1+3-1 = 7.
        const int leg = kLegsPerPage * g_legs.pageIndex + row - 1;
        if (EditDisplayLeg(leg, "LegsLineSelect()",
                           [&](rt::PlanLeg& l) { (unit == 'A' ? l.altitude : l.speed) = value; }))
            ClearScratchpad();
        return;
    }
    // A text entry names a point; points are added and removed on the RTE page, so a known name is
    // sent there.
    const bool known = rt::FindLocation(entry).has_value() || FindPrivateWayPoint(entry);
    WriteErrorPad(known ? "ADD/DELETE USE RTE PAGE" : "UNKNOWN ENTRY");
}

void LegsLineSelect(int key) {
    if (key >= 1 && key <= 5) return ConstraintEntry(key);
    if (key == 6) return ShowPage(PAGE_INIT_REF_INDEX);
    if (key >= 7 && key <= 11) {
        // Keys 7-11 pick the leg on their row: page index 1 and key 9 select leg 5+9-7 = 7.
        g_legs.selectedLeg = kLegsPerPage * g_legs.pageIndex + key - 7;
        ShowPage(PAGE_LEG_RADIOS);
    }
}

void LegsPrevNext(int step) {
    int legs = 0;
    {
        // Only the leg count is read under the lock; the paging runs after it is released.
        rt::RecordLock lock(SysFPMutex(), "LegsPrevNext()");
        if (!lock.Held()) return;
        legs = Plan().DisplayPlan.header.legCount;
    }
    const int pages = LegPages(std::clamp(legs, 0, rt::kPlanLegCount));
    int index = g_legs.pageIndex + step;
    // Paging wraps: next from the last page goes to the first, and previous from the first goes to
    // the last.
    if (index >= pages) index = 0;
    if (index < 0) index = pages - 1;
    g_legs.pageIndex = index;
}

// The per-leg RADIOS page.

std::string Shown(bool set, const std::string& value, const char* empty) {
    return set ? value : std::string(empty);
}

void DisplayLegRadios() {
    rt::TransferPlan d;
    bool planActive = false;
    if (!CopyDisplayLegs(d, planActive, "DisplayLegRadios()")) return;
    const int k = g_legs.selectedLeg;
    // The selected leg may have gone from a shortened plan; the LEGS page is then shown and drawn
    // this frame instead.
    if (k < 0 || k >= std::clamp(d.header.legCount, 0, rt::kPlanLegCount)) {
        ShowPage(PAGE_RTE_LEGS);
        return DisplayLegs();
    }
    const rt::PlanLeg& leg = d.legs[static_cast<size_t>(k)];
    DrawTitle(NameOf(leg) + " RADIOS");
    struct Row {
        Side side;
        int row;
        const char* label;
        bool set;
        std::string value;
        const char* empty;
    };
    // Frequencies are stored as whole numbers and scaled for display: COM 118300 shows as
    // "118.300", NAV 11030 as "110.30", ADF in tenths. Zero or a negative value shows the
    // placeholder.
    const Row rows[] = {
        {Side::Left, 2, "COM 1", leg.com1 > 0, rt::Format("%7.3f", leg.com1 / 1000.0), "eee.ee"},
        {Side::Left, 3, "COM 2", leg.com2 > 0, rt::Format("%7.3f", leg.com2 / 1000.0), "eee.ee"},
        {Side::Left, 4, "NAV 1", leg.nav1 > 0, rt::Format("%5.2f", leg.nav1 / 100.0), "eee.ee"},
        {Side::Left, 5, "NAV 2", leg.nav2 > 0, rt::Format("%5.2f", leg.nav2 / 100.0), "eee.ee"},
        {Side::Right, 2, "ADF 1", leg.adf1 > 0, rt::Format("%6.1f", leg.adf1 / 10.0), "eeee.e"},
        {Side::Right, 3, "ADF 2", leg.adf2 > 0, rt::Format("%6.1f", leg.adf2 / 10.0), "eeeee"},
        {Side::Right, 4, "OBS 1", leg.obs1 > 0, rt::Format("%3d", leg.obs1), "eee"},
        {Side::Right, 5, "OBS 2", leg.obs2 > 0, rt::Format("%3d", leg.obs2), "eee"},
    };
    for (const Row& r : rows) {
        DrawField(r.side, r.row, r.label, Shown(r.set, r.value, r.empty));
    }
    DrawLine(Side::Left, "<RETURN", RowSize::Large, 6);
}

// Stores a checked value into the selected leg's record; the scratchpad is cleared
// when it was stored.
template <typename T>
void StoreRadio(const std::optional<T>& value, const char* refusal, T rt::PlanLeg::*field) {
    // An entry that fails its check leaves the leg and the scratchpad unchanged.
    if (!value) return WriteErrorPad(refusal);
    if (EditDisplayLeg(g_legs.selectedLeg, "LegRadiosLineSelect()",
                       [&](rt::PlanLeg& leg) { leg.*field = *value; }))
        ClearScratchpad();
}

void LegRadiosLineSelect(int key) {
    const std::string_view entry = ScratchpadText();
    switch (key) {
        case 2:
        // Storing 0 makes the display show the placeholder again, because only values above zero
        // are shown.
        case 3:  // COM: an empty scratchpad clears the frequency
            return StoreRadio(entry.empty() ? std::optional<int32_t>(0) : ComFrequencyKhz(entry),
                              "INVALID FREQ", key == 2 ? &rt::PlanLeg::com1 : &rt::PlanLeg::com2);
        case 4:
        case 5:  // NAV: the same
            return StoreRadio(entry.empty() ? std::optional<int16_t>(0) : NavFrequency(entry),
                              "INVALID FREQ", key == 4 ? &rt::PlanLeg::nav1 : &rt::PlanLeg::nav2);
        case 6:
            return ShowPage(PAGE_RTE_LEGS);
        case 8:
        case 9:
            return StoreRadio(AdfFrequency(entry), "INVALID FREQ",
                              key == 8 ? &rt::PlanLeg::adf1 : &rt::PlanLeg::adf2);
        case 10:
        case 11:
            return StoreRadio(ObsCourse(entry), "INVALID OBS",
                              key == 10 ? &rt::PlanLeg::obs1 : &rt::PlanLeg::obs2);
        default:
            return;
    }
}

}  // namespace

LegsState& Legs() {
    // The reference lets the RADIOS page read the leg that the LEGS keys selected.
    return g_legs;
}

// LEGS pages with prev/next; the RADIOS page below has no paging.
extern const PageRecord kRteLegsPage{.page = PAGE_RTE_LEGS,
                                     .display = &DisplayLegs,
                                     .lineSelect = &LegsLineSelect,
                                     .prevNext = &LegsPrevNext};
extern const PageRecord kLegRadiosPage{
    .page = PAGE_LEG_RADIOS, .display = &DisplayLegRadios, .lineSelect = &LegRadiosLineSelect};

}  // namespace cdu
