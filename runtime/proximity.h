// Proximity managers: three background sweeps that keep, per kind, a linked list of
// the navaids, waypoints and airports near the aircraft.
#pragma once

#include <cstdint>

#include "runtime/geodesy.h"
#include "runtime/navdb.h"
#include "runtime/resource.h"

namespace rt {

constexpr int32_t kMaxLinked = 1000;
constexpr double kProximityRadiusNm = 100.0;
constexpr int32_t kSweepSlice = 3000;
constexpr double kFallbackLatitude = 38.78025;
constexpr double kFallbackLongitude = -104.685731;

// The aircraft position the sweeps measure from.
using PositionSource = Position (*)();
// The default source gives the simulator's position while the link flag is up, else
// the fallback position.
void SetPositionSource(PositionSource source);
Position AircraftPosition();

// Locks of the lists; the chart registers "NAVMutex", "WAYMutex" and "AIRMutex", the
// cdu "AIRMutex". The airport manager changes its list under "AIRMutex" when one is
// set, so a reader holding it never walks a half-linked record.
void SetNavAidLock(ResourceHandle lock);
void SetWayPointLock(ResourceHandle lock);
void SetAirportLock(ResourceHandle lock);
ResourceHandle NavAidLock();
ResourceHandle WayPointLock();
ResourceHandle AirportLock();

// The cdu's airport radius: 100 NM at start, adapted after every turn to keep 8 to 12
// airports linked (50 .. 200 NM). Off: 100 NM always.
void SetAdaptiveAirportRadius(bool on);
double AirportRadius();

// List heads (walk through the next links under the kind's lock) and counts.
NavAidRec* NavAidAnchor();
WayPointRec* WayPointAnchor();
AirportRec* AirportAnchor();
int32_t NavAidsLinked();
int32_t WayPointsLinked();
int32_t AirportsLinked();
int32_t NavAidHWM();
int32_t WayPointHWM();
int32_t AirportHWM();

void LinkNavAid(NavAidRec& rec);
void LinkWayPoint(WayPointRec& rec);
void LinkAirport(AirportRec& rec);
void UnlinkNavAid(NavAidRec& rec);
void UnlinkWayPoint(WayPointRec& rec);
void UnlinkAirport(AirportRec& rec);

// One sweep turn of each manager (lock, up to 3000 records, release) without the
// sleep and the report.
void NavAidTurn();
void WayPointTurn();
void AirportTurn();

// Thread bodies: the start delay, then a turn every period until StopProximityManagers.
void NavAidMgr();
void WayPointMgr();
void AirportMgr();

// Starts the managers of the chart (all three) or the cdu (airports only) as threads.
void StartProximityManagers(bool navaids, bool waypoints, bool airports);
// Ends and joins the started managers.
void StopProximityManagers();

// Empties the lists and their counts (after a new load).
void ResetProximityLists();

}  // namespace rt
