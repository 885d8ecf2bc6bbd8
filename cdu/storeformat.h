// The SID/STAR procedure store: the airport index "HlxSindex.dat" and the procedure
// data "HlxSSb.dat", their records field by field, and the decoded airport blocks
// that the cdu and the procstore tool share. Texts in the store (all but the kind) have
// each character code raised by 20 up to their terminator.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/bytes.h"

namespace cdu {

constexpr int kStoreNameShift = 20;
constexpr size_t kStoreIndexSize = 14;
constexpr size_t kStoreBlockHeadSize = 18;
constexpr size_t kStoreProcHeadSize = 24;
constexpr size_t kStoreWaypointSize = 26;

// What the readers take: the airport index holds 650 airports; a name list 100
// procedures of a kind, the in-memory store 60; the in-memory store 30 waypoints of a
// procedure, of which a flight plan procedure takes 19.
constexpr int kMaxIndexAirports = 650;
constexpr int kMaxStoreProcedures = 60;
constexpr int kMaxStoreWaypoints = 30;
constexpr int kMaxLoadableWaypoints = 19;
constexpr int kStoreAirportChars = 7;
constexpr int kStoreProcNameChars = 14;
constexpr int kStoreWaypointChars = 9;
constexpr int kPlanProcNameChars = 12;

struct StoreIndexRecord {
    std::array<char, 10> name{};  // byte 0, encoded
    int32_t offset = 0;           // byte 10, of the block in "HlxSSb.dat"
};
inline constexpr auto kStoreIndexLayout = [](auto& c, auto& r) {
    c.Field(r.name);
    c.Field(r.offset);
    return c.Ok();
};
static_assert(rt::LayoutSize<StoreIndexRecord>(kStoreIndexLayout) == kStoreIndexSize);

struct StoreBlockHead {
    std::array<char, 10> name{};  // byte 0, encoded
    int32_t starCount = 0;        // byte 10
    int32_t sidCount = 0;         // byte 14
};
inline constexpr auto kStoreBlockHeadLayout = [](auto& c, auto& r) {
    c.Field(r.name);
    c.Field(r.starCount);
    c.Field(r.sidCount);
    return c.Ok();
};
static_assert(rt::LayoutSize<StoreBlockHead>(kStoreBlockHeadLayout) == kStoreBlockHeadSize);

struct StoreProcHead {
    std::array<char, 5> kind{};   // byte 0, plain "SID" or "STAR"
    std::array<char, 15> name{};  // byte 5, encoded
    int32_t waypointCount = 0;    // byte 20
};
inline constexpr auto kStoreProcHeadLayout = [](auto& c, auto& r) {
    c.Field(r.kind);
    c.Field(r.name);
    c.Field(r.waypointCount);
    return c.Ok();
};
static_assert(rt::LayoutSize<StoreProcHead>(kStoreProcHeadLayout) == kStoreProcHeadSize);

struct StoreWaypointRecord {
    std::array<char, 10> name{};  // byte 0, encoded
    double latitude = 0.0;        // byte 10, north positive
    double longitude = 0.0;       // byte 18, east positive
};
inline constexpr auto kStoreWaypointLayout = [](auto& c, auto& r) {
    c.Field(r.name);
    c.Field(r.latitude);
    c.Field(r.longitude);
    return c.Ok();
};
static_assert(rt::LayoutSize<StoreWaypointRecord>(kStoreWaypointLayout) == kStoreWaypointSize);

// A decoded block of "HlxSSb.dat", sized by what it holds.
struct StoreWaypoint {
    std::string name;
    double latitude = 0.0, longitude = 0.0;
};
struct StoreProcedure {
    std::string kind;  // as stored: "SID" or "STAR"
    std::string name;
    std::vector<StoreWaypoint> waypoints;
};
struct StoreAirport {
    std::string name;
    int32_t offset = 0;
    std::vector<StoreProcedure> stars, sids;
};

// The text of a store field: every byte before the first zero (or the field's end)
// lowered by 20.
std::string DecodeStoreName(std::span<const char> field);
// Writes text into a field raised by 20, cut to the field less its terminator.
void EncodeStoreName(std::span<char> field, std::string_view text);

// Reads the airport block at offset of the data bytes. False, with the cause in why,
// when the offset lies outside the data, a count is negative or more than the bytes
// left could hold, or the block runs past the end.
bool ReadStoreBlock(std::span<const uint8_t> data, int64_t offset, StoreAirport& out,
                    std::string& why);
// The index records that the bytes hold whole, at most maxRecords.
std::vector<StoreIndexRecord> ReadStoreIndex(std::span<const uint8_t> bytes, size_t maxRecords);

// The two files for the airports in their order (STARs, then SIDs, in each block).
struct EncodedStore {
    std::string index, data;
};
EncodedStore EncodeStore(const std::vector<StoreAirport>& airports);

// An airport as the pilot's procedure file, in the lower-case shape of the extract: no
// runways, altitude 0.
std::string FormatCustomProcFile(const StoreAirport& airport);

std::span<const uint8_t> BytesOf(std::string_view text);

}  // namespace cdu
