// The traffic record: one aircraft of the simulator's traffic, 80 bytes, twenty to
// a traffic block (shared variables 262, airborne, and 263, ground).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "runtime/bytes.h"

namespace rt {

constexpr size_t kTrafficRecordSize = 80;
constexpr size_t kTrafficRecordsPerBlock = 20;
constexpr size_t kTrafficBlockSize = kTrafficRecordSize * kTrafficRecordsPerBlock;  // 1600

struct TrafficRecord {
    double latitude = 0.0;              // byte 0
    double longitude = 0.0;             // byte 8
    double altitude = 0.0;              // byte 16, feet
    double heading = 0.0;               // byte 24
    double speed = 0.0;                 // byte 32
    int32_t identifier = 0;             // byte 40; negative: an active aircraft
    int32_t phase = 0;                  // byte 44
    std::array<char, 16> callSign{};    // byte 48
    std::array<char, 5> text2{};        // byte 64
    std::array<char, 5> text3{};        // byte 69
    std::array<char, 4> text4{};        // byte 74
    std::array<uint8_t, 2> reserved{};  // byte 78
};

// Texts are copied as they lie in their fields: a text that fills its field has no
// terminator there (readers use TextOf).
inline constexpr auto kTrafficRecordLayout = [](auto& c, auto& r) {
    c.Field(r.latitude);
    c.Field(r.longitude);
    c.Field(r.altitude);
    c.Field(r.heading);
    c.Field(r.speed);
    c.Field(r.identifier);
    c.Field(r.phase);
    c.Field(r.callSign);
    c.Field(r.text2);
    c.Field(r.text3);
    c.Field(r.text4);
    c.Field(r.reserved);
    return c.Ok();
};
static_assert(LayoutSize<TrafficRecord>(kTrafficRecordLayout) == kTrafficRecordSize);

TrafficRecord DecodeTrafficRecord(std::span<const uint8_t, kTrafficRecordSize> bytes);
void EncodeTrafficRecord(const TrafficRecord& record, std::span<uint8_t, kTrafficRecordSize> bytes);

// Record i (0..19) of a traffic block.
TrafficRecord TrafficRecordAt(std::span<const uint8_t, kTrafficBlockSize> block, size_t i);

}  // namespace rt
