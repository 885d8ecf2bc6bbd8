// Little-endian numbers and fixed texts of wire and file records, and the byte
// cursors that read and write a record field by field in the order of its layout.
//
// A record's layout is written once, as one list of its fields that serves both ways
// (a generic callable; it gets the record const for writing):
//
//     inline constexpr auto kFixLayout = [](auto& c, auto& fix) {
//         c.Field(fix.latitude);  // byte 0, a double
//         c.Field(fix.name);      // byte 8, std::array<char, 10>
//         return c.Ok();
//     };
//     static_assert(LayoutSize<Fix>(kFixLayout) == 18);
//     if (ReadRecord(bytes, fix, kFixLayout)) ...
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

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

// What a record field may be: a number, or an array of them (texts and reserved
// bytes are arrays of char or uint8_t). Each lies in the record as it lies in memory.
template <typename T>
struct IsWireField : std::is_arithmetic<T> {};
template <typename T, size_t N>
struct IsWireField<std::array<T, N>> : IsWireField<T> {};
template <typename T>
concept WireField = IsWireField<T>::value && !std::is_const_v<T>;

// Reads fields one after the other from the front of a span of bytes. A field that
// would run past the end is not read: it keeps its value, and this and every later
// read fail, so a layout reads all its fields and asks Ok() once at the end.
class ByteReader {
  public:
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    template <WireField T>
    bool Field(T& field) {
        return Read(&field, sizeof field);
    }
    // The next n bytes as they lie; empty, and the reader failed, when fewer remain.
    std::span<const uint8_t> Take(size_t n) {
        if (!Fits(n)) return {};
        const auto out = bytes_.subspan(at_, n);
        at_ += n;
        return out;
    }

    bool Ok() const { return ok_; }
    size_t Offset() const { return at_; }
    size_t Remaining() const { return bytes_.size() - at_; }

  private:
    bool Fits(size_t n) {
        if (ok_ && n <= bytes_.size() - at_) return true;
        ok_ = false;
        return false;
    }
    bool Read(void* to, size_t n) {
        if (!Fits(n)) return false;
        std::memcpy(to, bytes_.data() + at_, n);
        at_ += n;
        return true;
    }

    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
    bool ok_ = true;
};

// Writes fields one after the other from the front of a span of bytes; a field that
// would run past the end is not written (nor anything after it), as for the reader.
class ByteWriter {
  public:
    explicit ByteWriter(std::span<uint8_t> bytes) : bytes_(bytes) {}

    template <typename T>
    requires WireField<std::remove_const_t<T>>
    bool Field(const T& field) { return Write(&field, sizeof field); }
    // Bytes as they are, such as a value whose layout is the sender's.
    bool Put(std::span<const uint8_t> bytes) { return Write(bytes.data(), bytes.size()); }

    bool Ok() const { return ok_; }
    size_t Offset() const { return at_; }
    size_t Remaining() const { return bytes_.size() - at_; }

  private:
    bool Write(const void* from, size_t n) {
        if (!ok_ || n > bytes_.size() - at_) {
            ok_ = false;
            return false;
        }
        if (n > 0) std::memcpy(bytes_.data() + at_, from, n);
        at_ += n;
        return true;
    }

    std::span<uint8_t> bytes_;
    size_t at_ = 0;
    bool ok_ = true;
};

// Adds up the widths of a layout's fields, for the static_asserts on record sizes.
struct ByteCounter {
    size_t size = 0;
    template <typename T>
    requires WireField<std::remove_const_t<T>>
    constexpr bool Field(const T&) {
        size += sizeof(T);
        return true;
    }
    constexpr bool Ok() const { return true; }
};

// The bytes that a layout gives a record.
template <typename Record, typename Layout>
constexpr size_t LayoutSize(Layout layout) {
    ByteCounter counter;
    const Record record{};
    layout(counter, record);
    return counter.size;
}

// Reads a record from the front of the bytes: true when they hold all of it; else
// false and the record untouched. Members outside the layout keep their values.
template <typename Record, typename Layout>
bool ReadRecord(std::span<const uint8_t> bytes, Record& record, Layout layout) {
    ByteCounter size;
    layout(size, record);
    if (bytes.size() < size.size) return false;
    ByteReader in(bytes.first(size.size));
    return layout(in, record);
}

// Writes a record over the front of the bytes: true when it fits; else false and
// nothing written.
template <typename Record, typename Layout>
bool WriteRecord(std::span<uint8_t> bytes, const Record& record, Layout layout) {
    ByteCounter size;
    layout(size, record);
    if (bytes.size() < size.size) return false;
    ByteWriter out(bytes.first(size.size));
    return layout(out, record);
}

}  // namespace rt
