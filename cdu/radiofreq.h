// The checks of radio entries typed into the scratchpad, shared by the per-leg RADIOS
// page and the RADIOS page: COM and NAV frequencies to their channel spacing, ADF
// frequencies and OBS courses. Each gives the value as it is stored, or nothing for
// an entry out of range ("INVALID FREQ", "INVALID OBS"). Also the BCD form in which
// the simulator takes a COM or NAV frequency, and the text of a tuned one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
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

// A COM or NAV frequency as the simulator takes it: four BCD digits, one a nibble, of its
// hundredths of a MHz without the leading 1 (12270 for 122.70 MHz gives 0x2270).
int32_t FrequencyBcd(int32_t hundredths);
// The same of a frequency in MHz as the shared variables hold it; the hundredths are
// counted with a small addition first, so that 128.20 (12819.99... as a double) is not
// sent 10 kHz low. Nothing for a value that is no number or outside 0 .. 999.99.
std::optional<int32_t> FrequencyBcdOfMhz(double mhz);
// A tuned frequency in MHz in a printf format, or the empty mark "eee.ee" for none (0, or
// a value that is no number).
std::string MhzText(double mhz, const char* format);

}  // namespace cdu
