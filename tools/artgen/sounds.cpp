// Short synthesised sounds, 16-bit mono PCM at 22050 Hz. The noise comes from a fixed
// linear congruential generator, so every build writes the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "artgen.h"
#include "canvas.h"
#include "platform/files.h"

namespace art {

namespace {

constexpr int kRate = 22050;

int16_t Clip(double v) {
    v = std::max(-1.0, std::min(1.0, v));
    return static_cast<int16_t>(std::lround(v * 32000.0));
}

std::vector<int16_t> Chime() {
    // Two soft bell tones, high then low.
    std::vector<int16_t> s(static_cast<size_t>(kRate * 0.9));
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        double v = 0;
        if (t < 0.45) v += 0.5 * std::sin(2 * M_PI * 880 * t) * std::exp(-6 * t);
        if (t >= 0.3) {
            const double u = t - 0.3;
            v += 0.5 * std::sin(2 * M_PI * 660 * u) * std::exp(-5 * u);
        }
        s[i] = Clip(v);
    }
    return s;
}

std::vector<int16_t> Horn() {
    // A harsh two-tone horn: odd harmonics of 420 Hz and 440 Hz, with short ramps.
    std::vector<int16_t> s(static_cast<size_t>(kRate * 1.0));
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        double v = 0;
        for (int k = 1; k <= 7; k += 2)
            v += (std::sin(2 * M_PI * 420 * k * t) + std::sin(2 * M_PI * 440 * k * t)) / k;
        const double ramp = std::min({1.0, t / 0.02, (1.0 - t) / 0.05});
        s[i] = Clip(0.3 * v * ramp);
    }
    return s;
}

std::vector<int16_t> FlapClatter() {
    // Short clicks of decaying noise, 50 a second for a third of a second.
    std::vector<int16_t> s(static_cast<size_t>(kRate * 0.35));
    uint32_t seed = 12345;
    for (size_t i = 0; i < s.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double noise = static_cast<double>(seed >> 8) / (1u << 24) * 2.0 - 1.0;
        const double t = static_cast<double>(i) / kRate;
        const double sinceClick = std::fmod(t, 0.02);
        s[i] = Clip(0.7 * noise * std::exp(-sinceClick * 400));
    }
    return s;
}

}  // namespace

bool MakeAnnunciatorSounds(const std::string& dir) {
    return SaveWav(plat::JoinPath(dir, "Annun.wav"), Chime(), kRate) &&
           SaveWav(plat::JoinPath(dir, "horn1.wav"), Horn(), kRate);
}

bool MakeFlapSound(const std::string& dir) {
    return SaveWav(plat::JoinPath(dir, "Plx2.xrm"), FlapClatter(), kRate);
}

}  // namespace art
