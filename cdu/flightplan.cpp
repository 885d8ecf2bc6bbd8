/*
 * Holds the single flight plan state and its two lock records. The pages edit the working plan
 * under "DiskFPMutex". The display legs are a merge of the SID legs, the route points and the STAR
 * legs. They are rebuilt under both locks only when legsStale is set. LegForDisplayIndex maps a
 * display position back to the working-plan record it came from, so edits made on the displayed
 * list land in the working plan. Activation stamps a new serial on every leg and sets the new-plan
 * variable.
 */
#include "cdu/flightplan.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "cdu/cdustate.h"
#include "cdu/privatewpt.h"
#include "runtime/fixedtext.h"
#include "runtime/navdb.h"
#include "runtime/simlog.h"
#include "runtime/vartable.h"

namespace cdu {

namespace {
PlanState g_plan;
rt::ResourceRecord g_diskFp = rt::MakeResourceRecord("DiskFPMutex");
rt::ResourceRecord g_sysFp = rt::MakeResourceRecord("SysFPMutex");

rt::DiskPlan& Wp() {
    return g_plan.WorkingPlan;
}

// Candidates beyond 20 are dropped without notice. The identifier stored is the searched name, not
// a name read from the record.
void AddCandidate(int kind, int index, double lat, double lon, std::string_view ident) {
    if (g_plan.candidateCount >= kMaxCandidates) return;
    PointCandidate& c = g_plan.candidates[g_plan.candidateCount++];
    c.kind = kind;
    c.index = index;
    c.latitude = lat;
    c.longitude = lon;
    rt::CopyText(c.ident, ident);
}
}  // namespace

PlanState& Plan() {
    return g_plan;
}

rt::ResourceRecord& DiskFPMutex() {
    return g_diskFp;
}

rt::ResourceRecord& SysFPMutex() {
    return g_sysFp;
}

const char* CandidateKindText(int kind) {
    switch (kind) {
        case kKindAirport:
            return "AIRPT";
        case kKindNavAid:
            return "NAVAID";
        case kKindWayPoint:
            return "WAYPT";
        case kKindPrivate:
            return "PRIVATE";
        default:
            return "UNK";
    }
}

// Sets only the numbering, the serials and the header. Every other leg field keeps its value.
void InitWorkingPlan() {
    for (int i = 0; i < kMaxPlanPoints; ++i) {
        Wp().legs[i].index = static_cast<int16_t>(i);
        Wp().legs[i].serial = -1;
    }
    Wp().header.legCount = 0;
    Wp().header.serial = 0;
    Wp().header.complete = 0;
    Wp().header.active = 0;
}

void ProcessOrigin() {
    const std::string_view entry = ScratchpadText();
    // The airport is looked up before the lock is taken. An unknown name leaves the plan
    // untouched.
    const rt::AirportRec* airport = rt::FindAirport(entry);
    if (airport == nullptr) return WriteErrorPad("UNKNOWN AIRPORT");
    {
        rt::RecordLock lock(g_diskFp, "ProcessOrigin()");
        if (!lock.Held()) return;
        rt::DiskPlan& p = Wp();
        p.header.legCount = 0;
        p.header.serial = -1;
        g_plan.CoRouteName.fill(0);
        // A new origin starts a new plan: nothing of the old points stays.
        for (int i = 0; i < kMaxPlanPoints; ++i) {
            p.legs[i] = rt::PlanLeg{};
            p.legs[i].index = static_cast<int16_t>(i);
            p.legs[i].serial = -1;
            p.legs[i].obs1 = p.legs[i].obs2 = -1;
        }
        p.header.complete = 0;
        p.header.active = 0;
        p.header.legCount = 1;
        // Only the first 9 characters of the entry are kept.
        rt::CopyText(std::span<char>(p.legs[0].name), entry.substr(0, kPointNameChars));
        p.legs[0].latitude = airport->latitude;
        p.legs[0].longitude = airport->longitude;
        p.header.label.fill(0);
        g_plan.legsStale = true;
    }
    ClearScratchpad();
}

void ProcessDestination() {
    // The plan is read under its lock only: another thread may change it at any time.
    rt::RecordLock lock(g_diskFp, "ProcessDestination()");
    if (!lock.Held()) return;
    rt::DiskPlan& p = Wp();
    // Also refused once a destination or other points exist, since then legCount is above 1.
    if (p.header.legCount != 1) return WriteErrorPad("INIT ORIGIN");
    const std::string_view entry = ScratchpadText();
    const rt::AirportRec* airport = rt::FindAirport(entry);
    if (airport == nullptr) return WriteErrorPad("UNKNOWN AIRPORT");
    p.header.legCount = 2;
    rt::CopyText(std::span<char>(p.legs[1].name), entry.substr(0, kPointNameChars));
    p.legs[1].latitude = airport->latitude;
    p.legs[1].longitude = airport->longitude;
    ClearScratchpad();
    g_plan.legsStale = true;
    p.header.complete = 1;
}

bool AddWayPoint(const NewPoint& point, int index) {
    rt::RecordLock lock(g_diskFp, "AddWayPoint()");
    if (!lock.Held()) return false;
    rt::DiskPlan& p = Wp();
    const int count = p.header.legCount;
    // A plan of fewer than two points, or an index of 0 (before the origin), is refused without a
    // message.
    if (count <= 1 || index <= 0) return false;
    if (index > count - 1) {
        WriteErrorPad("AFTER DEST");
        return false;
    }
    // The plan holds 30 points: a further one is refused and the plan stays as it is.
    if (count >= kMaxPlanPoints) {
        WriteErrorPad("ROUTE FULL");
        return false;
    }
    // Copies from the end backward, so each leg is moved before it is overwritten. Example: with
    // count 3 (origin, A, destination) and index 2, the destination moves to slot 3 and the new
    // point takes slot 2, giving a count of 4.
    for (int i = count; i > index; --i) {
        p.legs[i] = p.legs[i - 1];
        p.legs[i].index = static_cast<int16_t>(i);
    }
    rt::PlanLeg& leg = p.legs[index];
    leg.name.fill(0);
    rt::CopyText(std::span<char>(leg.name), point.ident.substr(0, kPointNameChars));
    leg.speed = 0;
    leg.altitude = 0;
    leg.latitude = point.latitude;
    leg.longitude = point.longitude;
    leg.index = static_cast<int16_t>(index);
    p.header.legCount = count + 1;
    g_plan.legsStale = true;
    p.header.active = 0;
    return true;
}

bool DeleteWayPoint(int index) {
    rt::RecordLock lock(g_diskFp, "DeleteWayPoint()");
    if (!lock.Held()) return false;
    rt::DiskPlan& p = Wp();
    const int count = p.header.legCount;
    if (index < 0 || index >= count) return false;
    // The origin and destination themselves are never removed. Choosing them removes the SID or
    // STAR instead, and legCount stays the same.
    if (index == 0) {
        if (p.sid.legCount <= 0) {
            WriteErrorPad("CANT DEL ORIGIN");
            return false;
        }
        p.sid.legCount = 0;
    } else if (index == count - 1) {
        if (p.star.legCount <= 0) {
            WriteErrorPad("CANT DEL DEST");
            return false;
        }
        p.star.legCount = 0;
    } else {
        // Example: with count 4, deleting index 1 moves legs 2 and 3 to slots 1 and 2, and the
        // count becomes 3. The old slot 3 is left as it was, beyond the count.
        for (int i = index; i + 1 < count; ++i) {
            p.legs[i] = p.legs[i + 1];
            p.legs[i].index = static_cast<int16_t>(i);
        }
        p.header.legCount = count - 1;
        p.header.active = 0;
    }
    g_plan.legsStale = true;
    return true;
}

int FindPointCandidates(std::string_view name) {
    // Order of the list: airports, navaids, waypoints, then private waypoints.
    g_plan.candidateCount = 0;
    for (int32_t i : rt::AirportsNamed(name)) {
        const rt::AirportRec* a = rt::GetAirport(i);
        if (a != nullptr) AddCandidate(kKindAirport, i, a->latitude, a->longitude, name);
    }
    for (int32_t i : rt::NavAidsNamed(name)) {
        const rt::NavAidRec* n = rt::GetNavAid(i);
        if (n != nullptr) AddCandidate(kKindNavAid, i, n->latitude, n->longitude, name);
    }
    for (int32_t i = rt::NextWayPoint(0, name); i >= 0; i = rt::NextWayPoint(i + 1, name)) {
        const rt::WayPointRec* w = rt::GetWayPoint(i);
        if (w != nullptr) AddCandidate(kKindWayPoint, i, w->latitude, w->longitude, name);
        // Stops the waypoint search once the list is full; the other kinds rely on AddCandidate's
        // cap.
        if (g_plan.candidateCount >= kMaxCandidates) break;
    }
    for (int i = 0; i < PrivateWayPointCount(); ++i) {
        const PrivateWayPoint* w = GetPrivateWayPoint(i);
        if (rt::TextOf(w->name) == name)
            AddCandidate(kKindPrivate, i, w->latitude, w->longitude, name);
    }
    return g_plan.candidateCount;
}

void ActivateFlightPlan() {
    // Checked before the lock is taken. An unmodified plan, or one with no points, is not
    // activated.
    if (!g_plan.PlanModified || Wp().header.legCount < 1) return;
    {
        rt::RecordLock lock(g_diskFp, "ActivateFlightPlan()");
        if (!lock.Held()) return;
        rt::DiskPlan& p = Wp();
        // The counter starts at -1, so the first activation gets serial 0.
        ++g_plan.serialCounter;
        g_plan.PlanModified = false;
        p.header.serial = g_plan.serialCounter;
        for (auto& leg : p.legs) leg.serial = g_plan.serialCounter;
        for (auto& leg : p.sid.legs) leg.serial = g_plan.serialCounter;
        for (auto& leg : p.star.legs) leg.serial = g_plan.serialCounter;
        p.header.active = 1;
        rt::SimLog("Flight Plan Activated\n");
    }
    rt::SetCRi(kNewPlanVar, 1);
}

void ClearFlightPlan() {
    {
        rt::RecordLock disk(g_diskFp, "ClearFlightPlan()");
        if (!disk.Held()) return;
        // Taken in the order shared with the other functions. If the second lock fails, the
        // function returns before anything is written.
        rt::RecordLock sys(g_sysFp, "ClearFlightPlan()");
        if (!sys.Held()) return;
        rt::DiskPlan& p = Wp();
        p.header.legCount = 0;
        // A fresh serial marks the cleared plan. The leg records stay in place, but a legCount of
        // 0 hides them.
        ++g_plan.serialCounter;
        p.header.serial = g_plan.serialCounter;
        p.header.complete = 0;
        p.header.active = 0;
        g_plan.PlanModified = false;
        g_plan.CoRouteName.fill(0);
        p.header.flightNumber.fill(0);
        p.header.label.fill(0);
        p.sid.legCount = 0;
        p.star.legCount = 0;
        rt::PlanHeader& d = g_plan.DisplayPlan.header;
        d.legCount = 0;
        d.active = 0;
        d.flightNumber.fill(0);
        d.serial = g_plan.serialCounter;
    }
    rt::SetCRi(kPreviewPointVar, -1);
    ClearScratchpad();
    WriteErrorPad("FP CLEARED");
}

int32_t LegSeconds(double distanceNm, double speedKnots) {
    if (speedKnots < 10) return -1;
    // Example: 150 NM at 300 kt is 0.5 h, which gives 1800 s (lround rounds to the nearest
    // second).
    return static_cast<int32_t>(std::lround(distanceNm / speedKnots * 3600.0));
}

void RebuildDisplayLegs() {
    const rt::DiskPlan& p = Wp();
    rt::TransferPlan& d = g_plan.DisplayPlan;
    d.header.flightNumber = p.header.flightNumber;
    d.header.label = p.header.label;
    d.header.active = p.header.active;
    for (int i = 0; i < rt::kPlanLegCount; ++i) d.legs[i].index = static_cast<int16_t>(i);

    const int s = std::clamp(p.sid.legCount, 0, rt::kProcedureLegCount);
    const int t = std::clamp(p.star.legCount, 0, rt::kProcedureLegCount);
    const int count = std::clamp(p.header.legCount, 0, kMaxPlanPoints);
    rt::SimLogF("Disk SID se: %d\n", s);
    // The merged list holds at most 30 legs; a longer merge is cut there.
    int n = 0;
    auto put = [&](const rt::PlanLeg& leg) {
        if (n < rt::kPlanLegCount) d.legs[n++] = leg;
    };
    for (int i = 0; i < s; ++i) put(p.sid.legs[i]);
    // The SID replaces the origin.
    const int firstPoint = s > 0 ? 1 : 0;
    const int lastPoint = t > 0 ? count - 1 : count;  // the STAR replaces the destination
    for (int i = firstPoint; i < lastPoint; ++i) put(p.legs[i]);
    for (int i = 0; i < t; ++i) put(p.star.legs[i]);
    d.header.legCount = n;
    d.header.serial = p.header.serial;
    for (int k = 0; k < n; ++k) {
        rt::PlanLeg& leg = d.legs[k];
        // Each copied leg carries its working-plan index; this renumbers it to its display
        // position.
        leg.index = static_cast<int16_t>(k);
        rt::SimLogF("Leg Index: %d Leg Number: %d Waypoint Name: %s Serial: %d\n", k, leg.index,
                    std::string(rt::TextOf(leg.name)).c_str(), d.header.serial);
    }
    rt::SetCoursesToNext(std::span(d.legs).first(static_cast<size_t>(n)));
    // The last leg has no next point, so it gets no time.
    for (int k = 0; k + 1 < n; ++k)
        d.legs[k].reserved0 = LegSeconds(d.legs[k].distance, d.legs[k].speed);
}

// Takes no lock itself; the caller must already hold both.
void RebuildWhenStale() {
    if (!g_plan.legsStale) return;
    RebuildDisplayLegs();
    g_plan.legsStale = false;
}

bool RefreshDisplayLegs(const char* caller, bool force) {
    rt::RecordLock disk(g_diskFp, caller);
    if (!disk.Held()) return false;
    rt::RecordLock sys(g_sysFp, caller);
    // Returns false both when a lock fails and when there is nothing to rebuild.
    if (!sys.Held() || !(force || g_plan.legsStale)) return false;
    RebuildDisplayLegs();
    g_plan.legsStale = false;
    return true;
}

rt::PlanLeg* LegForDisplayIndex(int k) {
    rt::DiskPlan& p = Wp();
    if (k < 0) return nullptr;
    const int s = std::clamp(p.sid.legCount, 0, rt::kProcedureLegCount);
    const int t = std::clamp(p.star.legCount, 0, rt::kProcedureLegCount);
    const int count = std::clamp(p.header.legCount, 0, kMaxPlanPoints);
    if (k < s) return &p.sid.legs[k];
    // Reverses the merge. With the example above, k = 4 gives kk = 2, which is legs[2]. k = 6
    // gives kk = 4, which is not below count - 1 = 4, so it becomes STAR leg 0.
    const int kk = s > 0 ? k - s + 1 : k;
    if (kk < count - (t > 0 ? 1 : 0)) return &p.legs[kk];
    const int starLeg = kk - (count - 1);
    if (starLeg >= 0 && starLeg < t) return &p.star.legs[starLeg];
    return nullptr;
}

bool EditDisplayLeg(int k, const char* caller, const std::function<void(rt::PlanLeg&)>& edit) {
    rt::RecordLock disk(g_diskFp, caller);
    if (!disk.Held()) return false;
    rt::RecordLock sys(g_sysFp, caller);
    if (!sys.Held()) return false;
    // The rebuild comes first, so k is checked against the same merge that LegForDisplayIndex
    // reverses.
    RebuildWhenStale();
    if (k < 0 || k >= g_plan.DisplayPlan.header.legCount) return false;
    rt::PlanLeg* leg = LegForDisplayIndex(k);
    if (leg == nullptr) return false;
    edit(*leg);
    g_plan.legsStale = true;
    return true;
}

bool CopyDisplayLegs(rt::TransferPlan& out, bool& planActive, const char* caller) {
    rt::RecordLock disk(g_diskFp, caller);
    if (!disk.Held()) return false;
    rt::RecordLock sys(g_sysFp, caller);
    if (!sys.Held()) return false;
    RebuildWhenStale();
    planActive = Wp().header.active == 1;
    // The copy is made while both locks are held, so it is consistent with the active byte read
    // alongside it.
    out = g_plan.DisplayPlan;
    return true;
}

int WholeOf(double v) {
    if (!std::isfinite(v)) return 0;
    // The cast truncates toward zero: 12.9 gives 12, -3.7 gives -3, and 1e12 is held at 999999999.
    return static_cast<int>(std::clamp(v, -999999999.0, 999999999.0));
}

void ResetPlanForTest() {
    g_plan.WorkingPlan = rt::DiskPlan{};
    g_plan.DisplayPlan = rt::TransferPlan{};
    g_plan.serialCounter = -1;
    g_plan.PlanModified = false;
    g_plan.CoRouteName.fill(0);
    g_plan.legsStale = false;
    g_plan.candidateCount = 0;
    InitWorkingPlan();
}

}  // namespace cdu
