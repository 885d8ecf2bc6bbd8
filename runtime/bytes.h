// Little-endian numbers and fixed texts at byte offsets of wire and file records.
// Callers check the record's size before they read or write at an offset.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace rt {

static_assert(std::endian::native == std::endian::little, "records are little-endian");

template <typename T>
T LoadLE(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T>
void StoreLE(uint8_t* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

// Fixed text fields are copied byte for byte, as they lie.
template <size_t N>
void LoadField(std::array<char, N>& field, const uint8_t* p) {
    std::memcpy(field.data(), p, N);
}

template <size_t N>
void StoreField(uint8_t* p, const std::array<char, N>& field) {
    std::memcpy(p, field.data(), N);
}

}  // namespace rt
