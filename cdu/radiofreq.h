// The checks of radio entries typed into the scratchpad, shared by the per-leg RADIOS
// page and the RADIOS page: COM and NAV frequencies to their channel spacing, ADF
// frequencies and OBS courses. Each gives the value as it is stored, or nothing for
// an entry out of range ("INVALID FREQ", "INVALID OBS").
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace cdu {

// 118.000 .. 136.975 MHz, to the nearest 25 kHz channel: kHz (128.075 gives 128075).
std::optional<int32_t> ComFrequencyKhz(std::string_view entry);
// 108.00 .. 117.95 MHz, to the nearest 50 kHz: hundredths of a MHz (10815 for 108.15).
std::optional<int16_t> NavFrequency(std::string_view entry);
// 190 .. 1750 kHz: tenths of a kHz.
std::optional<int16_t> AdfFrequency(std::string_view entry);
// A whole number 0 .. 360.
std::optional<int16_t> ObsCourse(std::string_view entry);

}  // namespace cdu
