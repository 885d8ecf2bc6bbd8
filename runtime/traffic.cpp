/*
 * Converts traffic records between their 80-byte form and TrafficRecord using the shared layout,
 * and picks one record out of a 20-record block.
 */
#include "runtime/traffic.h"

namespace rt {

TrafficRecord DecodeTrafficRecord(std::span<const uint8_t, kTrafficRecordSize> bytes) {
    TrafficRecord r;
    ReadRecord(bytes, r, kTrafficRecordLayout);
    return r;
}

void EncodeTrafficRecord(const TrafficRecord& r, std::span<uint8_t, kTrafficRecordSize> bytes) {
    WriteRecord(bytes, r, kTrafficRecordLayout);
}

TrafficRecord TrafficRecordAt(std::span<const uint8_t, kTrafficBlockSize> block, size_t i) {
    // An index outside 0..19 gives a record with all fields at their defaults. Record i starts at
    // byte 80·i, so i = 3 covers bytes 240..319.
    if (i >= kTrafficRecordsPerBlock) return TrafficRecord{};
    return DecodeTrafficRecord(block.subspan(i * kTrafficRecordSize).first<kTrafficRecordSize>());
}

}  // namespace rt
