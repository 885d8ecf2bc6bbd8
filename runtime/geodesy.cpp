#include "runtime/geodesy.h"

#include <algorithm>
#include <cmath>

namespace rt {

double DistanceNm(Position from, Position to) {
    const double p1 = Radians(from.latitude), p2 = Radians(to.latitude);
    const double l1 = Radians(from.longitude), l2 = Radians(to.longitude);
    const double sp = std::sin((p1 - p2) / 2.0), sl = std::sin((l1 - l2) / 2.0);
    // Rounding can push a just past 1 for points opposite each other.
    const double a = std::clamp(sp * sp + std::cos(p2) * std::cos(p1) * sl * sl, 0.0, 1.0);
    return 2.0 * kEarthRadiusNm * std::atan2(std::sqrt(a), std::sqrt(1.0 - a));
}

double BearingDeg(Position from, Position to) {
    const double p1 = Radians(from.latitude), p2 = Radians(to.latitude);
    const double dl = Radians(to.longitude - from.longitude);
    const double t =
        std::atan2(std::sin(dl) * std::cos(p2),
                   std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl));
    double deg = Degrees(t);
    if (deg < 0.0) deg += 360.0;
    if (deg > 360.0) deg -= 360.0;
    return deg;
}

Position DestinationPoint(Position from, double bearingDeg, double distanceNm) {
    const double p1 = Radians(from.latitude), l1 = Radians(from.longitude);
    const double th = Radians(bearingDeg), d = distanceNm / kEarthRadiusNm;
    const double sinP2 = std::clamp(
        std::sin(p1) * std::cos(d) + std::cos(p1) * std::sin(d) * std::cos(th), -1.0, 1.0);
    const double p2 = std::asin(sinP2);
    const double l2 = l1 + std::atan2(std::sin(th) * std::sin(d) * std::cos(p1),
                                      std::cos(d) - std::sin(p1) * sinP2);
    // Back to degrees with the same pi; the true pi of asin could give 90.0005 at a pole.
    const double lat = std::clamp(Degrees(p2), -90.0, 90.0);
    double lon = std::fmod(Degrees(l2) + 180.0, 360.0);
    if (lon < 0.0) lon += 360.0;
    return {lat, lon - 180.0};
}

}  // namespace rt
