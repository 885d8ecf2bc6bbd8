#include "runtime/traffic.h"

#include <cstring>

#include "runtime/bytes.h"

namespace rt {

TrafficRecord DecodeTrafficRecord(std::span<const uint8_t, kTrafficRecordSize> bytes) {
    const uint8_t* b = bytes.data();
    TrafficRecord r;
    r.latitude = LoadLE<double>(b + 0);
    r.longitude = LoadLE<double>(b + 8);
    r.altitude = LoadLE<double>(b + 16);
    r.heading = LoadLE<double>(b + 24);
    r.speed = LoadLE<double>(b + 32);
    r.identifier = LoadLE<int32_t>(b + 40);
    r.phase = LoadLE<int32_t>(b + 44);
    LoadField(r.callSign, b + 48);
    LoadField(r.text2, b + 64);
    LoadField(r.text3, b + 69);
    LoadField(r.text4, b + 74);
    return r;
}

void EncodeTrafficRecord(const TrafficRecord& r, std::span<uint8_t, kTrafficRecordSize> bytes) {
    uint8_t* b = bytes.data();
    std::memset(b, 0, kTrafficRecordSize);
    StoreLE(b + 0, r.latitude);
    StoreLE(b + 8, r.longitude);
    StoreLE(b + 16, r.altitude);
    StoreLE(b + 24, r.heading);
    StoreLE(b + 32, r.speed);
    StoreLE(b + 40, r.identifier);
    StoreLE(b + 44, r.phase);
    StoreField(b + 48, r.callSign);
    StoreField(b + 64, r.text2);
    StoreField(b + 69, r.text3);
    StoreField(b + 74, r.text4);
}

TrafficRecord TrafficRecordAt(std::span<const uint8_t, kTrafficBlockSize> block, size_t i) {
    if (i >= kTrafficRecordsPerBlock) return TrafficRecord{};
    return DecodeTrafficRecord(block.subspan(i * kTrafficRecordSize).first<kTrafficRecordSize>());
}

}  // namespace rt
