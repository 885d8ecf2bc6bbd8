#include "cdu/radiofreq.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "runtime/fixedtext.h"

namespace cdu {

namespace {

// The whole entry as a finite number.
std::optional<double> Number(std::string_view entry) {
    const std::string text(entry);
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// The value in units of step (kHz, hundredths) rounded to the nearest channel of that
// many units; the channel is counted in whole numbers, so no unit is lost to the binary
// fraction of the entry (128.075 MHz is 128074.999... kHz as a double).
long NearestChannel(double units, long spacing) {
    return static_cast<long>(std::floor((units + spacing / 2.0) / spacing)) * spacing;
}

}  // namespace

std::optional<int32_t> ComFrequencyKhz(std::string_view entry) {
    const auto f = Number(entry);
    if (!f || *f < 118.0 || *f > 136.975) return std::nullopt;
    return static_cast<int32_t>(NearestChannel(*f * 1000.0, 25));
}

std::optional<int16_t> NavFrequency(std::string_view entry) {
    const auto f = Number(entry);
    if (!f || *f < 108.0 || *f > 117.95) return std::nullopt;
    return static_cast<int16_t>(NearestChannel(*f * 100.0, 5));
}

std::optional<int16_t> AdfFrequency(std::string_view entry) {
    const auto f = Number(entry);
    if (!f || *f < 190.0 || *f > 1750.0) return std::nullopt;
    return static_cast<int16_t>(std::trunc(*f * 10.0 + 0.00001));
}

std::optional<int16_t> ObsCourse(std::string_view entry) {
    const std::string text(entry);
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || end != text.c_str() + text.size() || v < 0 || v > 360) return std::nullopt;
    return static_cast<int16_t>(v);
}

int32_t FrequencyBcd(int32_t hundredths) {
    int32_t bcd = 0;
    for (int32_t place = 1000; place > 0; place /= 10) bcd = (bcd << 4) | (hundredths / place) % 10;
    return bcd;
}

std::optional<int32_t> FrequencyBcdOfMhz(double mhz) {
    if (!std::isfinite(mhz) || mhz < 0.0 || mhz >= 1000.0) return std::nullopt;
    return FrequencyBcd(static_cast<int32_t>(std::trunc((mhz + 0.00001) * 100.0)));
}

std::string MhzText(double mhz, const char* format) {
    if (mhz == 0.0 || !std::isfinite(mhz)) return "eee.ee";
    return rt::Format(format, mhz);
}

}  // namespace cdu
