// The navigation database: navaids, waypoints and airports read whole from
// "HlxData.dat" at start-up and searches by identifier through an index that never
// scans the arrays. Distances and bearings (DistanceNm, BearingDeg) are runtime/geodesy.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/geodesy.h"  // DistanceNm, BearingDeg

namespace rt {

constexpr int32_t MAX_NAVAIDS = 25199;
constexpr int32_t MAX_WAYPOINTS = 130000;
constexpr int32_t MAX_AIRPORTS = 28500;
constexpr int32_t MAX_RUNWAYS = 10;

// Sizes in the file.
constexpr size_t kNavHeadSize = 64;
constexpr size_t kNavAidSize = 96;
constexpr size_t kWayPointSize = 64;
constexpr size_t kAirportExtSize = 32;
constexpr size_t kRunwaySize = 32;
constexpr size_t kAirportRecSize = kNavHeadSize + kAirportExtSize + MAX_RUNWAYS * kRunwaySize;
static_assert(kAirportRecSize == 416);

constexpr size_t kIdentSize = 13;
constexpr size_t kNavAidIdentMax = 9;
constexpr double kNmPerDegreeLat = 60.04;  // what DistanceNm gives for one degree

// Station type codes.
enum StationType : int32_t {
    kStationVor = 1,
    kStationNdb = 2,
    kStationDme = 3,
    kStationTacan = 4,
    kStationVortac = 5,
    kStationIls7 = 7,
    kStationIls8 = 8,
    kStationIls = 9,
    kStationLoc = 10,
    kStationGs = 11,
    kStationLom = 14,
    kStationUnknown = 15,  // also: deleted by an update
};

// Bytes 32..49 of a record whose meaning belongs to the producer of the file: the
// programs copy them.
using KindBytes = std::array<uint8_t, 18>;

// The fields every record kind starts with (file bytes 0..63). The links and the
// distance belong to the proximity lists and are never taken from the file.
template <typename Rec>
struct NavHead {
    Rec* next = nullptr;                   // byte 0
    Rec* prev = nullptr;                   // byte 4
    double distance = 0.0;                 // byte 8, NM from the aircraft
    double latitude = 0.0;                 // byte 16
    double longitude = 0.0;                // byte 24
    KindBytes kind{};                      // bytes 32..49
    uint8_t linked = 0;                    // byte 50
    std::array<char, kIdentSize> ident{};  // byte 51
};

struct NavAidRec : NavHead<NavAidRec> {
    int32_t frequency = 0;           // byte 64: NDB tenths of a kHz, others hundredths of a MHz
    int32_t stationType = 0;         // byte 68
    int32_t field7 = 0;              // byte 72
    int32_t field8 = 0;              // byte 76
    std::array<char, 10> airport{};  // byte 80
    std::array<char, 6> runway{};    // byte 90

    // Words kept in the kind bytes: record number (40), the two added flags (44, 46)
    // and the word at 48.
    int32_t RecordNumber() const;
    void SetRecordNumber(int32_t n);
    int16_t Word(size_t offset) const;  // offset 44, 46 or 48
    void SetWord(size_t offset, int16_t value);
};

struct WayPointRec : NavHead<WayPointRec> {};

struct RunwayRec {
    std::array<uint8_t, 24> bytes{};  // producer's bytes (the builder keeps the name at 0)
    double lengthNm = 0.0;            // byte 24, nautical miles of 6076 feet
};

struct AirportRec : NavHead<AirportRec> {
    std::array<uint8_t, kAirportExtSize> ext{};  // bytes 64..95; the runway count at 88
    std::array<RunwayRec, MAX_RUNWAYS> runways{};

    int32_t RunwayCount() const;
    void SetRunwayCount(int32_t n);
};

// Field by field at the file offsets, little-endian. Decoding leaves the links empty
// and the distance 0, and ends every text field in a zero byte (its last byte is
// cleared when the file has none).
void EncodeNavAid(const NavAidRec& r, std::span<uint8_t, kNavAidSize> out);
NavAidRec DecodeNavAid(std::span<const uint8_t, kNavAidSize> in);
void EncodeWayPoint(const WayPointRec& r, std::span<uint8_t, kWayPointSize> out);
WayPointRec DecodeWayPoint(std::span<const uint8_t, kWayPointSize> in);
// Head, extension and as many runway records as the runway count says (at most 10).
void EncodeAirport(const AirportRec& r, std::string& out);
// Reads head and extension (96 bytes); the runways follow separately.
AirportRec DecodeAirportHead(std::span<const uint8_t, kNavHeadSize + kAirportExtSize> in);
void EncodeRunway(const RunwayRec& r, std::span<uint8_t, kRunwaySize> out);
RunwayRec DecodeRunway(std::span<const uint8_t, kRunwaySize> in);

// A whole database file from its records.
std::string EncodeNavDatabase(std::span<const NavAidRec> navaids,
                              std::span<const WayPointRec> waypoints,
                              std::span<const AirportRec> airports);

// Reads "HlxData.dat" of the working directory (or the file given); any failure ends
// the process. Room is kept for `navaddcount` added navaids (0 .. kMaxNavAddCount).
void LoadNavDatabase();
void LoadNavDatabase(const std::string& path);

// The arrays (valid until the next load).
int32_t NavAidCount();
int32_t WayPointCount();
int32_t AirportCount();
NavAidRec* GetNavAid(int32_t index);
WayPointRec* GetWayPoint(int32_t index);
AirportRec* GetAirport(int32_t index);
std::span<NavAidRec> NavAids();
std::span<WayPointRec> WayPoints();
std::span<AirportRec> Airports();

// Exact, case-sensitive searches by identifier.
int32_t FindNavAid(int32_t start, std::string_view ident);
AirportRec* FindAirport(std::string_view ident);
NavAidRec* FindNavAidByName(std::string_view ident);
WayPointRec* FindWayPoint(std::string_view ident);

enum class NavKind : int { Airport = 1, NavAid = 2, WayPoint = 3 };
struct NavLocation {
    NavKind kind;
    int32_t index;  // in the array of its kind
    double latitude, longitude;
};
// An airport, else a navaid, else a waypoint of the identifier.
std::optional<NavLocation> FindLocation(std::string_view ident);

int32_t CountNavAids(std::string_view ident);
int32_t CountWayPoints(std::string_view ident);
int32_t NextNavAid(int32_t start, std::string_view ident);
int32_t NextWayPoint(int32_t start, std::string_view ident);
int32_t PrevNavAid(int32_t start, std::string_view ident);
int32_t PrevWayPoint(int32_t start, std::string_view ident);

// The indices of the navaids (airports) of an identifier, in array order.
std::vector<int32_t> NavAidsNamed(std::string_view ident);
std::vector<int32_t> AirportsNamed(std::string_view ident);

// Changes of the navaid array that keep the index true (navigation data updates).
// Appending fails (false) when no room is left.
bool AppendNavAid(const NavAidRec& rec);
void ReplaceNavAid(int32_t index, const NavAidRec& rec);
int32_t NavAidRoom();  // records that may still be appended

}  // namespace rt
