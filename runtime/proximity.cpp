/*
 * Keeps, for each of three kinds of navigation record, a doubly linked list of the records within
 * a radius of the aircraft, built up a little at a time by one manager thread per kind. Each
 * thread waits a start delay, then every period logs a count report when one is due and runs a
 * turn. A turn takes the kind's lock, measures up to 3000 records from where the last turn
 * stopped, links those that came inside the radius and unlinks those that left it, then releases
 * the lock. Link and Unlink work on one ProxList per kind, whose KindRules supply that kind's log
 * texts and exit codes. Airport turns can also adapt the airport radius to the number of airports
 * linked.
 */
#include "runtime/proximity.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "runtime/fixedtext.h"
#include "runtime/simlog.h"
#include "runtime/sysframe.h"
#include "runtime/vartable.h"

namespace rt {

namespace {

// A list's report is logged on its first turn, then at most once per 301000 ms (301 s).
constexpr uint32_t kReportEveryMs = 301000;
// Kinds with a nonzero notLinkedFatalCode end the process on the fifth unlink of a record that is
// not linked, counted since the last Reset.
constexpr int32_t kUnlinkErrorLimit = 5;

// What a kind says and how it ends when its list goes wrong.
struct KindRules {
    // Printf format taking the record's ident; logged each time an already linked record is linked
    // again.
    const char* alreadyLinked;
    const char* maxLinked;
    const char* anchorNull;
    // Exit code passed to FatalExit when an unlink finds the list empty.
    int anchorNullCode;
    const char* notLinked;
    int notLinkedFatalCode;  // 0: only logged
    // True only for navaids: a not-linked unlink also sets kErrBadMessage and sends a class 2
    // alarm, and a class 3 alarm precedes the fatal exit.
    bool notLinkedAlarms;
    const char* prevNull;
    // Exit code used when a record that is not the head has no prev link.
    int prevNullCode;
    // Printf format taking the linked count and then the high-water mark.
    const char* report;
};

// Navaids: a not-linked unlink logs and alarms, and the fifth one exits with 101.
constexpr KindRules kNavAidRules{"LinkNavAid() - Error: %s already linked\n",
                                 "LinkNavAid() - Error: Max Linked Navaids exceeded\n",
                                 "UnlinkNavAid() - NavAidAnchor is NULL\n",
                                 100,
                                 "UnlinkNavAid() - Error: NavAid not linked: %s\n",
                                 101,
                                 true,
                                 "UnlinkNavAid() - Error: Previous is NULL: %s\n",
                                 567,
                                 "NavAidMgr() - NavAidssLinked: %d  NavAidHWM: %d\n"};
// Waypoints: a not-linked unlink is only logged and is never fatal, because its fatal code is 0.
constexpr KindRules kWayPointRules{"LinkWayPoint() - Error: WayPoint %s already linked\n",
                                   "LinkWayPoint() - Error: Max Linked Waypoints exceeded\n",
                                   "UnlinkWayPoint() - Error: WayPointAnchor is NULL\n",
                                   101,
                                   "UnlinkWayPoint() - Error: WayPoint not linked: %s\n",
                                   0,
                                   false,
                                   "UnlinkWayPoint() - Error: Previous is NULL: %s\n",
                                   102,
                                   "WayPointMgr() - WayPointsLinked: %d  WayPointHWM: %d\n"};
// Airports: a not-linked unlink is logged without an alarm, and the fifth one exits with 106.
constexpr KindRules kAirportRules{"LinkAirport() - Error: %s already linked\n",
                                  "LinkAirport() - Error: Max Linked Airports exceeded\n",
                                  "UnlinkAirport() - Error: AirportAnchor is NULL\n",
                                  105,
                                  "UnlinkAirport() - Error: Airport not linked: %s\n",
                                  106,
                                  false,
                                  "UnlinkAirport() - Error: Previous is NULL: %s\n",
                                  107,
                                  "AirportMgr() - AirportsLinked: %d  AirportHWM: %d\n"};

// The list is intrusive: each record carries its own linked flag, prev, next and distance fields,
// and the list holds only the head and the counters.
template <typename Rec>
struct ProxList {
    const KindRules& rules;
    Rec* anchor = nullptr;
    // Atomic because the count and high-water accessors read these without taking the kind's lock.
    std::atomic<int32_t> count{0};
    std::atomic<int32_t> hwm{0};
    // Index into the kind's record span at which the next turn resumes.
    int32_t cursor = 0;
    // Not-linked unlink errors since the last Reset; nothing else lowers it.
    int32_t errors = 0;
    // Limits the over-the-limit line to one log until Reset.
    bool maxLogged = false;
    bool reported = false;
    uint32_t lastReport = 0;
    // Atomic because the Set...Lock functions write it while the manager thread reads it.
    std::atomic<ResourceHandle> lock{nullptr};

    // Leaves rules, lock and lastReport as they are; because reported goes false, the next Report
    // logs at once.
    void Reset() {
        anchor = nullptr;
        count = 0;
        hwm = 0;
        cursor = 0;
        errors = 0;
        maxLogged = false;
        reported = false;
    }
};

ProxList<NavAidRec> g_navaids{kNavAidRules};
ProxList<WayPointRec> g_waypoints{kWayPointRules};
ProxList<AirportRec> g_airports{kAirportRules};

// While null, AircraftPosition falls back to SimulatorOrFallback.
std::atomic<PositionSource> g_source{nullptr};
std::atomic<bool> g_adaptive{false};
// Consulted only while g_adaptive is set.
std::atomic<double> g_airportRadius{kProximityRadiusNm};
std::atomic<bool> g_stop{false};
std::mutex g_threadsMutex;
std::vector<std::thread> g_threads;

std::string IdentOf(const auto& rec) {
    return std::string(TextOf(rec.ident));
}

template <typename Rec>
void Link(ProxList<Rec>& list, Rec& rec) {
    // Linking a record twice only logs and leaves the list as it was.
    if (rec.linked) {
        SimLogF(list.rules.alreadyLinked, IdentOf(rec).c_str());
        return;
    }
    // At kMaxLinked (1000) further links are refused, so a record inside the radius stays unlinked
    // until a slot frees; later turns try it again.
    if (list.count >= kMaxLinked) {
        if (!list.maxLogged) SimLog(list.rules.maxLinked);
        list.maxLogged = true;
        return;
    }
    int32_t n = ++list.count;
    if (n > list.hwm) list.hwm = n;
    rec.linked = 1;
    rec.prev = nullptr;
    // The new record becomes the head, so the list runs from newest to oldest.
    rec.next = list.anchor;
    if (list.anchor != nullptr) list.anchor->prev = &rec;
    list.anchor = &rec;
}

template <typename Rec>
void Unlink(ProxList<Rec>& list, Rec& rec) {
    const KindRules& rules = list.rules;
    // An empty list is fatal even when the record is itself unlinked, because this check runs
    // first.
    if (list.anchor == nullptr) {
        SimLog(rules.anchorNull);
        FatalExit(rules.anchorNullCode);
    }
    if (!rec.linked) {
        SimLogF(rules.notLinked, IdentOf(rec).c_str());
        if (rules.notLinkedAlarms) {
            SetSysError(kErrBadMessage);
            SendAlarm(2, "Unlinked NavAid");
        }
        // Errors are counted only for kinds with a fatal code. For navaids, unlinks 1 to 4 log and
        // raise a class 2 alarm; the fifth also raises a class 3 alarm and exits with 101.
        if (rules.notLinkedFatalCode != 0 && ++list.errors >= kUnlinkErrorLimit) {
            if (rules.notLinkedAlarms) {
                SetSysError(kErrProgram);
                SendAlarm(3, "Unlinked NavAid");
            }
            FatalExit(rules.notLinkedFatalCode);
        }
        return;
    }
    // Removing the head moves the head to its successor.
    if (&rec == list.anchor) {
        list.anchor = rec.next;
        if (list.anchor != nullptr) list.anchor->prev = nullptr;
    } else {
        // A record other than the head must have a predecessor; a null prev means the links
        // disagree with the linked flag, so the process ends.
        if (rec.prev == nullptr) {
            SimLogF(rules.prevNull, IdentOf(rec).c_str());
            FatalExit(rules.prevNullCode);
        }
        rec.prev->next = rec.next;
        if (rec.next != nullptr) rec.next->prev = rec.prev;
    }
    // Clearing the links and the flag lets a later Link accept the record again.
    rec.next = rec.prev = nullptr;
    rec.linked = 0;
    --list.count;
}

template <typename Rec>
void Sweep(ProxList<Rec>& list, std::span<Rec> recs, double radius) {
    // With no records the cursor is left where it was.
    if (recs.empty()) return;
    Position at = AircraftPosition();
    int32_t n = static_cast<int32_t>(std::min<size_t>(kSweepSlice, recs.size()));
    for (int32_t k = 0; k < n; ++k) {
        // The cursor is checked on every step, so it wraps and also recovers if the span shrank.
        // With 5000 records, turn 1 visits 0..2999 and turn 2 visits 3000..4999 and then 0..999.
        if (list.cursor < 0 || static_cast<size_t>(list.cursor) >= recs.size()) list.cursor = 0;
        Rec& rec = recs[static_cast<size_t>(list.cursor++)];
        // The distance is stored on every visited record, linked or not.
        rec.distance = DistanceNm(at.latitude, at.longitude, rec.latitude, rec.longitude);
        // The comparisons are strict, so a record exactly at the radius keeps its current state.
        if (rec.linked && rec.distance > radius)
            Unlink(list, rec);
        else if (!rec.linked && rec.distance < radius)
            Link(list, rec);
    }
}

template <typename Rec>
void Report(ProxList<Rec>& list) {
    uint32_t now = plat::TickCount();
    // Unsigned subtraction keeps the interval correct when TickCount wraps.
    if (list.reported && now - list.lastReport < kReportEveryMs) return;
    list.reported = true;
    list.lastReport = now;
    SimLogF(list.rules.report, list.count.load(), list.hwm.load());
}

void AdaptAirportRadius() {
    if (!g_adaptive) return;
    double r = g_airportRadius;
    int32_t n = g_airports.count;
    // Examples: 13 linked at 100 NM gives 90 NM; 5 linked at 195 NM gives 200 NM (the cap); 8 to
    // 12 linked leaves the radius unchanged.
    if (n > 12)
        r = std::max(50.0, r - 10.0);
    else if (n < 8)
        r = std::min(200.0, r + 10.0);
    g_airportRadius = r;
}

// Sleeps ms in short steps; false when the managers are to stop.
bool Pause(uint32_t ms) {
    // Sleeping in 50 ms steps lets a stop end the wait within one step.
    while (ms > 0 && !g_stop) {
        uint32_t step = std::min<uint32_t>(ms, 50);
        plat::SleepMs(step);
        ms -= step;
    }
    // Also false when the stop was set before the call, even for ms 0.
    return !g_stop;
}

// How a manager thread runs: a start delay, then a report (when due) and a turn
// every period.
struct ManagerPlan {
    uint32_t startDelayMs, periodMs;
    bool logBeforeDelay;
    const char* startLine;
    void (*report)();
    void (*turn)();
};

void RunManager(const ManagerPlan& plan) {
    // The airport manager logs its start line before its delay; the other two log theirs after.
    if (plan.logBeforeDelay) SimLog(plan.startLine);
    if (!Pause(plan.startDelayMs)) return;
    if (!plan.logBeforeDelay) SimLog(plan.startLine);
    // Each period pauses first, then reports, then turns; a stop during the pause ends the thread
    // without another turn.
    while (Pause(plan.periodMs)) {
        plan.report();
        plan.turn();
    }
}

constexpr int kVarLatitude = 11;
constexpr int kVarLongitude = 12;
constexpr int kVarSimLink = 270;

// The simulator's position while its link is up, else the fallback position.
Position SimulatorOrFallback() {
    // A nonzero value at variable 270 means the link is up, and the position is then read from
    // variables 11 and 12.
    if (GetCRi(kVarSimLink) != 0) return {GetCRd(kVarLatitude), GetCRd(kVarLongitude)};
    return {kFallbackLatitude, kFallbackLongitude};
}

}  // namespace

void SetPositionSource(PositionSource source) {
    g_source = source;
}

Position AircraftPosition() {
    // The source is loaded once, so the function called is the same one that was checked.
    PositionSource source = g_source;
    return source != nullptr ? source() : SimulatorOrFallback();
}

void SetNavAidLock(ResourceHandle lock) {
    g_navaids.lock = lock;
}
void SetWayPointLock(ResourceHandle lock) {
    g_waypoints.lock = lock;
}
void SetAirportLock(ResourceHandle lock) {
    g_airports.lock = lock;
}
ResourceHandle NavAidLock() {
    return g_navaids.lock;
}
ResourceHandle WayPointLock() {
    return g_waypoints.lock;
}
ResourceHandle AirportLock() {
    return g_airports.lock;
}

void SetAdaptiveAirportRadius(bool on) {
    // Switching either way resets the radius to 100 NM.
    g_adaptive = on;
    g_airportRadius = kProximityRadiusNm;
}
double AirportRadius() {
    return g_adaptive ? g_airportRadius.load() : kProximityRadiusNm;
}

NavAidRec* NavAidAnchor() {
    return g_navaids.anchor;
}
WayPointRec* WayPointAnchor() {
    return g_waypoints.anchor;
}
AirportRec* AirportAnchor() {
    return g_airports.anchor;
}
int32_t NavAidsLinked() {
    return g_navaids.count;
}
int32_t WayPointsLinked() {
    return g_waypoints.count;
}
int32_t AirportsLinked() {
    return g_airports.count;
}
int32_t NavAidHWM() {
    return g_navaids.hwm;
}
int32_t WayPointHWM() {
    return g_waypoints.hwm;
}
int32_t AirportHWM() {
    return g_airports.hwm;
}

void LinkNavAid(NavAidRec& rec) {
    Link(g_navaids, rec);
}
void LinkWayPoint(WayPointRec& rec) {
    Link(g_waypoints, rec);
}
void LinkAirport(AirportRec& rec) {
    Link(g_airports, rec);
}
void UnlinkNavAid(NavAidRec& rec) {
    Unlink(g_navaids, rec);
}
void UnlinkWayPoint(WayPointRec& rec) {
    Unlink(g_waypoints, rec);
}
void UnlinkAirport(AirportRec& rec) {
    Unlink(g_airports, rec);
}

void NavAidTurn() {
    // A missing navaid lock or a failed wait ends the process with 444.
    if (!GetResource(g_navaids.lock, "NavAidMgr()")) {
        SimLog("NavAidMgr() - GetResource() failed\n");
        FatalExit(444);
    }
    Sweep(g_navaids, NavAids(), kProximityRadiusNm);
    ReleaseResource(g_navaids.lock, "NavAidMgr()");
}

void WayPointTurn() {
    if (!GetResource(g_waypoints.lock, "WayPointMgr()")) {
        SetSysError(kErrProgram);
        SendAlarm(3, "GetResource WayPointMutex Failed");
        SimLog("WayPointMgr() - GetResource() - failed.\n");
        FatalExit(102);
    }
    Sweep(g_waypoints, WayPoints(), kProximityRadiusNm);
    ReleaseResource(g_waypoints.lock, "WayPointMgr()");
}

void AirportTurn() {
    ResourceHandle lock = g_airports.lock;
    // With no airport lock set, the sweep runs unlocked. A failed wait skips this turn, and
    // GetResource has already logged it.
    if (lock != nullptr && !GetResource(lock, "AirportMgr()")) return;  // next turn
    Sweep(g_airports, Airports(), AirportRadius());
    if (lock != nullptr) ReleaseResource(lock, "AirportMgr()");
    // Runs after the release, using the count this turn produced; the new radius applies from the
    // next turn.
    AdaptAirportRadius();
}

// Timing: navaids wait 5 s and then run every 1000 ms, waypoints every 970 ms after 5 s, airports
// every 950 ms after 1 s.
void NavAidMgr() {
    RunManager(
        {5000, 1000, false, "NavAid Manager started\n", [] { Report(g_navaids); }, NavAidTurn});
}

void WayPointMgr() {
    RunManager({5000, 970, false, "WayPoint Manager started\n", [] { Report(g_waypoints); },
                WayPointTurn});
}

void AirportMgr() {
    RunManager(
        {1000, 950, true, "Airport Manager started\n", [] { Report(g_airports); }, AirportTurn});
}

void StartProximityManagers(bool navaids, bool waypoints, bool airports) {
    // The mutex serialises starts against stops.
    std::lock_guard<std::mutex> guard(g_threadsMutex);
    // Cleared so that managers started after a stop keep running; each call adds threads, and
    // threads already running stay.
    g_stop = false;
    if (navaids) g_threads.emplace_back(NavAidMgr);
    if (waypoints) g_threads.emplace_back(WayPointMgr);
    if (airports) g_threads.emplace_back(AirportMgr);
}

void StopProximityManagers() {
    std::lock_guard<std::mutex> guard(g_threadsMutex);
    // Each join waits for any turn in progress to finish, then for the pause to notice the stop.
    g_stop = true;
    for (auto& t : g_threads) t.join();
    g_threads.clear();
}

// Touches only the list state, not the fields inside any record.
void ResetProximityLists() {
    g_navaids.Reset();
    g_waypoints.Reset();
    g_airports.Reset();
    // The radius returns to 100 NM; the adaptive setting is left unchanged.
    g_airportRadius = kProximityRadiusNm;
}

}  // namespace rt
