/*
 * Keeps the four nearest usable airports for diversion and carries out DIVERT NOW. A background
 * thread, started and stopped under its own mutex, runs a turn every period: it copies the airport
 * list under the airport lock, ranks the copy with no lock held and swaps the result into the
 * shared state under "Diversion Mutex". The minimum runway length is atomic, so the page can set
 * it while a turn reads it. DivertNow rewrites the working plan under the plan's lock, then asks
 * for the plan to be sent and sets the autopilot variables once that lock is released.
 */
#include "cdu/diversions.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cdu/flightplan.h"
#include "cdu/plansender.h"
#include "platform/process.h"
#include "runtime/config.h"
#include "runtime/fixedtext.h"
#include "runtime/proximity.h"
#include "runtime/vartable.h"

namespace cdu {

namespace {

// Indices into the variable table: DivertNow writes the first four and reads the variation from
// kVariationVar.
constexpr int kVnavVar = 254, kLnavVar = 252, kAutopilotVar = 170, kHeadingVar = 122;
constexpr int kVariationVar = 35;
constexpr uint32_t kStopCheckMs = 50;

DiversionState g_state;
rt::ResourceRecord g_mutex = rt::MakeResourceRecord("Diversion Mutex");
// Atomic because the thread reads it each turn while the page may set it, with no other lock
// taken.
std::atomic<int> g_minRunway{rt::kDefaultMinRunway};

std::mutex g_threadMutex;
std::thread g_thread;
std::atomic<bool> g_stop{false};

int SlotOfName(const DiversionTable& table, std::string_view name) {
    for (int i = 0; i < kDiversionSlots; ++i)
        if (!table.slots[i].Empty() && rt::TextOf(table.slots[i].name) == name) return i;
    return -1;
}

// Sleeps ms in short steps; false when the thread is to stop.
bool Pause(uint32_t ms) {
    // The stop flag is checked every 50 ms, so a 5000 ms pause is 100 steps and a stop request is
    // seen within one step.
    while (ms > 0 && !g_stop) {
        const uint32_t step = std::min(ms, kStopCheckMs);
        plat::SleepMs(step);
        ms -= step;
    }
    return !g_stop;
}

// The first turn runs only after one full pause, so the table stays empty for the first 5 s.
void ClosestAirports() {
    while (Pause(kClosestAirportsPeriodMs)) ClosestAirportsTurn();
}

}  // namespace

DiversionState& Diversions() {
    return g_state;
}

rt::ResourceRecord& DiversionMutex() {
    return g_mutex;
}

int MinRunwayLength() {
    return g_minRunway;
}

void SetMinRunwayLength(int feet) {
    g_minRunway = feet;
}

bool HasLongRunway(const rt::AirportRec& airport, int minFeet) {
    const int count = std::clamp(airport.RunwayCount(), 0, rt::MAX_RUNWAYS);
    // Lengths are kept in nautical miles: a runway of exactly the minimum, stored as
    // feet / 6076, may come back a hair short of it.
    constexpr double kTolerance = 1e-6;
    for (int i = 0; i < count; ++i)
        if (airport.runways[i].lengthNm * kFeetPerNm + kTolerance >= minFeet) return true;
    return false;
}

void DivertCandidate(DiversionTable& table, const rt::AirportRec& airport) {
    const std::string_view name = rt::TextOf(airport.ident);
    if (SlotOfName(table, name) >= 0) return;
    // If d is not a number, the comparison below never holds, so no slot is taken.
    const double d = rt::DistanceNm(table.aircraft, {airport.latitude, airport.longitude});
    auto& slots = table.slots;
    for (int i = 0; i < kDiversionSlots; ++i) {
        // A slot at exactly distance d is skipped, so the newcomer goes below it.
        if (!slots[i].Empty() && !(slots[i].distance > d)) continue;
        // Shifts slots i..2 into i+1..3, and the fourth drops out. With distances 10, 20, 30, 40
        // and a new 25, i is 2 and the table becomes 10, 20, 25, 30.
        std::move_backward(slots.begin() + i, slots.end() - 1, slots.end());
        DiversionSlot& s = slots[i];
        s = DiversionSlot{};
        rt::CopyText(s.name, name);
        s.latitude = airport.latitude;
        s.longitude = airport.longitude;
        s.distance = d;
        return;
    }
}

bool CopyAirportList(std::vector<const rt::AirportRec*>& out) {
    out.clear();
    out.reserve(rt::kMaxLinked);
    rt::ResourceLock lock(rt::AirportLock(), "ClosestAirports");
    if (!lock.Held()) return false;
    // Never more than the list can hold, whatever its links say.
    for (const rt::AirportRec* a = rt::AirportAnchor();
         a != nullptr && out.size() < static_cast<size_t>(rt::kMaxLinked); a = a->next)
        out.push_back(a);
    return true;
}

DiversionTable RankAirports(std::span<const rt::AirportRec* const> airports, rt::Position aircraft,
                            int minFeet) {
    DiversionTable table;
    table.aircraft = aircraft;
    // A position that is no number measures nothing: no airport is offered.
    if (!std::isfinite(aircraft.latitude) || !std::isfinite(aircraft.longitude)) return table;
    for (const rt::AirportRec* a : airports)
        if (HasLongRunway(*a, minFeet)) DivertCandidate(table, *a);
    return table;
}

bool PutDiversionTable(const DiversionTable& table) {
    rt::RecordLock lock(g_mutex, "ClosestAirports");
    if (!lock.Held()) return false;
    DiversionState& s = g_state;
    // The selected name is copied out before the table is overwritten; the selection then follows
    // it by name. Example: selected 2 holds "X", and the new table has X in its fourth slot, so
    // selected becomes 4.
    const bool selected = s.selected >= 1 && s.selected <= kDiversionSlots;
    const std::string name =
        selected ? std::string(rt::TextOf(s.table.slots[s.selected - 1].name)) : std::string();
    s.table = table;
    const int slot = name.empty() ? -1 : SlotOfName(table, name);
    s.selected = slot >= 0 ? slot + 1 : -1;
    return true;
}

bool ClosestAirportsTurn() {
    const rt::Position aircraft = rt::AircraftPosition();
    std::vector<const rt::AirportRec*> airports;
    if (!CopyAirportList(airports)) return false;
    return PutDiversionTable(RankAirports(airports, aircraft, MinRunwayLength()));
}

void StartClosestAirports() {
    std::lock_guard<std::mutex> guard(g_threadMutex);
    // A second start while the thread runs does nothing. After a stop, join leaves the thread
    // unjoinable, so it can be started again.
    if (g_thread.joinable()) return;
    // Cleared before the thread starts; a flag left set by the last stop would otherwise end the
    // loop at once.
    g_stop = false;
    g_thread = std::thread(ClosestAirports);
}

void StopClosestAirports() {
    std::lock_guard<std::mutex> guard(g_threadMutex);
    g_stop = true;
    // Waits for a turn in progress to finish. The thread never takes g_threadMutex, so holding it
    // here cannot block the thread.
    if (g_thread.joinable()) g_thread.join();
}

int AutopilotHeading(double course, double variation) {
    double heading = course - variation;
    if (!std::isfinite(heading)) heading = std::isfinite(course) ? course : 0.0;
    // Within one turn before the cut, so no value is too large for an int.
    const int whole = static_cast<int>(std::trunc(std::fmod(heading, 360.0)));
    return (whole % 360 + 360) % 360;
}

bool DivertNow(const DiversionSlot& to, rt::Position aircraft) {
    const rt::Position dest{to.latitude, to.longitude};
    const double course = rt::BearingDeg(aircraft, dest);
    const double distance = rt::DistanceNm(aircraft, dest);
    {
        rt::RecordLock lock(DiskFPMutex(), "ProcessDiversions");
        if (!lock.Held()) return false;
        PlanState& plan = Plan();
        rt::DiskPlan& p = plan.WorkingPlan;
        // legCount 2 means only the two points written below count, and every other leg is reset
        // first.
        p.header.legCount = 2;
        p.header.serial = kDiversionSerial;
        p.header.complete = 1;
        p.header.active = 1;
        p.header.flightNumber.fill(0);
        p.header.label.fill(0);
        plan.CoRouteName.fill(0);  // no company route any more
        // Nothing of the old plan stays: its points, its SID and its STAR.
        p.sid = rt::TransferProcedure{};
        p.star = rt::TransferProcedure{};
        for (int i = 0; i < rt::kPlanLegCount; ++i) {
            p.legs[i] = rt::PlanLeg{};
            p.legs[i].index = static_cast<int16_t>(i);
            p.legs[i].obs1 = p.legs[i].obs2 = -1;
            p.legs[i].serial = kDiversionSerial;
        }
        for (auto& leg : p.sid.legs) leg.serial = kDiversionSerial;
        for (auto& leg : p.star.legs) leg.serial = kDiversionSerial;
        auto point = [&](int i, std::string_view name, rt::Position at) {
            rt::PlanLeg& leg = p.legs[i];
            rt::CopyText(std::span<char>(leg.name), name.substr(0, kPointNameChars));
            leg.latitude = at.latitude;
            leg.longitude = at.longitude;
            leg.altitude = static_cast<float>(kDiversionAltitudeFt);
        };
        point(0, "DVRT", aircraft);
        point(1, rt::TextOf(to.name), dest);
        p.legs[0].bearing = static_cast<float>(course);
        p.legs[0].distance = static_cast<float>(distance);
        plan.PlanModified = false;
        plan.legsStale = true;
    }
    RequestPlanSend();
    rt::SetCRi(kNewPlanVar, 1);
    rt::SetCRi(kVnavVar, 0);
    rt::SetCRi(kLnavVar, 0);
    rt::SetCRi(kAutopilotVar, 0);
    rt::SetCRi(kHeadingVar, AutopilotHeading(course, rt::GetCRd(kVariationVar)));
    return true;
}

void ResetDiversionsForTest() {
    g_state = DiversionState{};
    g_minRunway = rt::kDefaultMinRunway;
}

}  // namespace cdu
