// Diversions: the four nearest airports that have a runway of at least the minimum
// length, kept in the background by the ClosestAirports thread from the airport
// manager's list, the candidate the ALTN AIRPORTS page selects among them, and DIVERT
// NOW, which replaces the flight plan with a direct plan to that airport.
//
// Locks: the table and the selection are guarded by "Diversion Mutex". A turn copies
// the airport list under "AIRMutex" (the airport manager links and unlinks under it),
// ranks the copy with no lock held and takes "Diversion Mutex" only to put the new
// table in place, so the page, which waits on it every frame, never waits long. DIVERT
// NOW writes the working plan under "DiskFPMutex" and holds no other lock meanwhile.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "runtime/geodesy.h"
#include "runtime/navdb.h"
#include "runtime/resource.h"

namespace cdu {

constexpr int kDiversionSlots = 4;
constexpr int kMinRunwayLengthLow = 1000;
constexpr int kMinRunwayLengthHigh = 15000;
constexpr double kFeetPerNm = 6076.0;
constexpr uint32_t kClosestAirportsPeriodMs = 5000;
constexpr int32_t kDiversionSerial = 999;
constexpr double kDiversionAltitudeFt = 10000.0;

// One candidate: a copy of the airport's name and position, and its distance.
struct DiversionSlot {
    std::array<char, rt::kIdentSize> name{};  // empty: no airport
    double latitude = 0.0, longitude = 0.0;
    double distance = 0.0;  // NM from the aircraft
    bool Empty() const { return name[0] == '\0'; }
};

// Nearest first; the aircraft position the distances were measured from.
struct DiversionTable {
    std::array<DiversionSlot, kDiversionSlots> slots{};
    rt::Position aircraft;
};

// Under "Diversion Mutex".
struct DiversionState {
    DiversionTable table;
    int selected = -1;  // 1..4, or -1: none
};

DiversionState& Diversions();
rt::ResourceRecord& DiversionMutex();

// The minimum runway length in feet (7000 at start; the configuration and the page's
// LENGTH entry set it).
int MinRunwayLength();
void SetMinRunwayLength(int feet);

// True when one of the airport's runways is at least minFeet long.
bool HasLongRunway(const rt::AirportRec& airport, int minFeet);

// Offers an airport to the table: an airport already in it (by name) changes nothing;
// otherwise it takes the first slot that is empty or holds a farther airport, the slots
// from there moving one down and the fourth falling out. An airport at the same distance
// as one already there goes below it.
void DivertCandidate(DiversionTable& table, const rt::AirportRec& airport);

// One turn of the thread is these three steps:
// the airport manager's linked airports, in list order, copied under "AIRMutex" (at most
// as many as the list may hold); false when the lock could not be taken. The records stay
// where they are for the life of the database; only their links change.
bool CopyAirportList(std::vector<const rt::AirportRec*>& out);
// The table of those airports (offered in that order) that have a long enough runway,
// ranked with no lock held.
DiversionTable RankAirports(std::span<const rt::AirportRec* const> airports, rt::Position aircraft,
                            int minFeet);
// The new table put in place under "Diversion Mutex"; the selection follows its airport
// by name to its new slot (-1 when the airport is no longer in the table). False when
// the lock could not be taken: the table stays as it was.
bool PutDiversionTable(const DiversionTable& table);

// A whole turn, from the aircraft position and the minimum runway length of the moment.
bool ClosestAirportsTurn();

// The thread: a turn every 5 s from the start until StopClosestAirports.
void StartClosestAirports();
void StopClosestAirports();

// The autopilot heading for a course: trunc(course - variation) within 0..359 (a value
// that is no number leaves the variation out).
int AutopilotHeading(double course, double variation);

// DIVERT NOW to the candidate, from the aircraft position: the working plan becomes the
// active two-point plan "DVRT" -> candidate of serial 999 (the old points, SID and STAR
// gone, the display legs to be rebuilt), the sender is asked to send it even though the
// serial repeats, and the new-plan, VNAV, LNAV, autopilot and heading variables are set.
// False when the plan's lock could not be taken: nothing changed.
bool DivertNow(const DiversionSlot& to, rt::Position aircraft);

// Test seam: an empty table, no selection, 7000 ft.
void ResetDiversionsForTest();

}  // namespace cdu
