// The flight plan model: the working plan that the pages edit (origin, route points,
// destination, SID and STAR), the display legs merged from it, activation by EXEC and
// the edit operations.
//
// Lock order wherever both are needed: "DiskFPMutex" (working plan), then
// "SysFPMutex" (display legs). Callers hold no lock; each operation takes its own.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "runtime/resource.h"
#include "runtime/transfer.h"

namespace cdu {

constexpr int kMaxPlanPoints = rt::kPlanLegCount;
constexpr int kMaxCandidates = 20;
constexpr int kPointNameChars = 9;
constexpr int kFlightNumberChars = 7;
constexpr int kPlanLabelChars = 15;
constexpr int kNewPlanVar = 257;
constexpr int kPreviewPointVar = 169;

enum CandidateKind : int { kKindAirport = 1, kKindNavAid = 2, kKindWayPoint = 3, kKindPrivate = 4 };

// The label of a kind on the pages: "AIRPT", "NAVAID", "WAYPT", "PRIVATE", else "UNK".
const char* CandidateKindText(int kind);

struct PointCandidate {
    int kind = 0;
    int index = 0;  // in the list of its kind
    double latitude = 0.0, longitude = 0.0;
    // The whole identifier: a 6-character private name or a 9-character navaid
    // identifier must come back whole when the candidate is chosen.
    std::array<char, kPointNameChars + 1> ident{};
};

// A point to insert: its identifier and position.
struct NewPoint {
    std::string_view ident;
    double latitude = 0.0, longitude = 0.0;
};

struct PlanState {
    rt::DiskPlan WorkingPlan;      // under "DiskFPMutex"
    rt::TransferPlan DisplayPlan;  // under "SysFPMutex"
    int serialCounter = -1;
    bool PlanModified = false;
    std::array<char, 150> CoRouteName{};
    bool legsStale = false;
    std::array<PointCandidate, kMaxCandidates> candidates{};
    int candidateCount = 0;
};

PlanState& Plan();
rt::ResourceRecord& DiskFPMutex();
rt::ResourceRecord& SysFPMutex();

// Start-up: number the 30 point slots, serial -1 in each; an empty plan.
void InitWorkingPlan();

// RTE 1L / 1R with an airport identifier in the scratchpad.
void ProcessOrigin();
void ProcessDestination();
// Inserts a point at index (1..count-1); true when inserted.
bool AddWayPoint(const NewPoint& point, int index);
// Deletes a point, or the SID (index 0) or the STAR (the destination); true when
// something was deleted.
bool DeleteWayPoint(int index);
// Fills the candidate list with the airports, navaids, waypoints and private
// waypoints of exactly that name (at most 20); returns their number.
int FindPointCandidates(std::string_view name);
// EXEC: activates a modified plan of at least one point; sets variable 257.
void ActivateFlightPlan();
void ClearFlightPlan();
// Builds the display legs; the caller holds both locks and clears legs-stale.
void RebuildDisplayLegs();
// Rebuilds the display legs when they are stale and clears legs-stale; the caller holds
// both locks.
void RebuildWhenStale();
// Takes both locks in their order and rebuilds the display legs when they are stale
// (or always, with force); true when it rebuilt them.
bool RefreshDisplayLegs(const char* caller, bool force = false);
// The working-plan record that display leg k came from, or nullptr.
rt::PlanLeg* LegForDisplayIndex(int k);
// Changes the working-plan record of display leg k: under "DiskFPMutex", then
// "SysFPMutex", the display legs are brought up to date, and only a k below their count
// with a record behind it is written; legs-stale is set. False when k names no leg (or
// a lock failed): nothing is written.
bool EditDisplayLeg(int k, const char* caller, const std::function<void(rt::PlanLeg&)>& edit);

// The display legs as the pages show them, brought up to date first (under
// "DiskFPMutex", then "SysFPMutex"), with the working plan's active byte; false when a
// lock failed.
bool CopyDisplayLegs(rt::TransferPlan& out, bool& planActive, const char* caller);

// The whole part of a value of a plan record (a float of a file or of another node),
// kept within +-999999999; 0 for a value that is no number.
int WholeOf(double v);

// Seconds to the next point at the leg's speed, or -1 below 10 knots.
int32_t LegSeconds(double distanceNm, double speedKnots);

// Test seam: an empty plan with the counter at its start value.
void ResetPlanForTest();

}  // namespace cdu
