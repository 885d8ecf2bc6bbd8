#include "runtime/traffic.h"

#include <bit>
#include <cstring>

namespace rt {

namespace {

template <typename T>
T Load(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);  // the host is little-endian, as the wire is
    return v;
}

template <typename T>
void Store(uint8_t* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

template <size_t N>
void LoadText(std::array<char, N>& field, const uint8_t* p) {
    std::memcpy(field.data(), p, N);
}

template <size_t N>
void StoreText(uint8_t* p, const std::array<char, N>& field) {
    std::memcpy(p, field.data(), N);
}

static_assert(std::endian::native == std::endian::little);

}  // namespace

TrafficRecord DecodeTrafficRecord(std::span<const uint8_t, kTrafficRecordSize> bytes) {
    const uint8_t* b = bytes.data();
    TrafficRecord r;
    r.latitude = Load<double>(b + 0);
    r.longitude = Load<double>(b + 8);
    r.altitude = Load<double>(b + 16);
    r.heading = Load<double>(b + 24);
    r.speed = Load<double>(b + 32);
    r.identifier = Load<int32_t>(b + 40);
    r.phase = Load<int32_t>(b + 44);
    LoadText(r.callSign, b + 48);
    LoadText(r.text2, b + 64);
    LoadText(r.text3, b + 69);
    LoadText(r.text4, b + 74);
    return r;
}

void EncodeTrafficRecord(const TrafficRecord& r, std::span<uint8_t, kTrafficRecordSize> bytes) {
    uint8_t* b = bytes.data();
    std::memset(b, 0, kTrafficRecordSize);
    Store(b + 0, r.latitude);
    Store(b + 8, r.longitude);
    Store(b + 16, r.altitude);
    Store(b + 24, r.heading);
    Store(b + 32, r.speed);
    Store(b + 40, r.identifier);
    Store(b + 44, r.phase);
    StoreText(b + 48, r.callSign);
    StoreText(b + 64, r.text2);
    StoreText(b + 69, r.text3);
    StoreText(b + 74, r.text4);
}

TrafficRecord TrafficRecordAt(std::span<const uint8_t, kTrafficBlockSize> block, size_t i) {
    if (i >= kTrafficRecordsPerBlock) return TrafficRecord{};
    return DecodeTrafficRecord(block.subspan(i * kTrafficRecordSize).first<kTrafficRecordSize>());
}

}  // namespace rt
