// The bytes of a "Runways.dat" for tests: airport records, then "ENDXX".
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace runwayfile {

// Appends the four bytes of v as they lie in memory, so the file takes the host's byte order.
inline void PutInt(std::string& s, int32_t v) {
    s.append(reinterpret_cast<const char*>(&v), 4);
}
// Cuts the name to size bytes and pads with NUL; a name of exactly size bytes ends with no
// terminator.
inline void PutName(std::string& s, std::string_view name, size_t size) {
    std::string field(name.substr(0, size));
    field.resize(size, '\0');
    s += field;
}
struct Rwy {
    const char* name;
    int32_t length, ils;
};
// One record is an 8-byte name, the two counts, 15 bytes per runway and 8 per frequency; one
// runway and no frequencies make 8 + 4 + 4 + 15 = 31 bytes.
inline std::string Airport(const char* name, std::initializer_list<Rwy> runways,
                           std::initializer_list<std::pair<int32_t, int32_t>> freqs) {
    std::string s;
    PutName(s, name, 8);
    PutInt(s, static_cast<int32_t>(runways.size()));
    PutInt(s, static_cast<int32_t>(freqs.size()));
    for (const Rwy& r : runways) {
        PutInt(s, r.length);
        PutInt(s, r.ils);
        PutName(s, r.name, 7);
    }
    for (auto [kind, value] : freqs) {
        PutInt(s, kind);
        PutInt(s, value);
    }
    return s;
}
inline std::string End() {
    return Airport("ENDXX", {}, {});
}

}  // namespace runwayfile
