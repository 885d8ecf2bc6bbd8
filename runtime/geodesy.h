// Positions on the earth and the great-circle maths of the whole suite: distance,
// initial bearing and the point reached along a bearing. The navigation database,
// the proximity managers, the cdu's legs and commgr's flying scenario all measure
// with these, so every program agrees to the last digit. (The chart's map
// projection belongs here too when it comes.)
#pragma once

namespace rt {

// pi as every distance and course of the cockpit network is made with: 3.14159, not
// a more exact value. Stored and exchanged numbers (leg distances, the 100 NM of the
// proximity lists, the 10 NM of the navaid updates) depend on it, so it is kept here,
// once, for every caller.
constexpr double kGeoPi = 3.14159;
// The earth's radius in nautical miles that goes with it.
constexpr double kEarthRadiusNm = 3440.0;

// Latitude and longitude in degrees, north and east positive.
struct Position {
    double latitude = 0.0, longitude = 0.0;
};

constexpr double Radians(double degrees) {
    return degrees * kGeoPi / 180.0;
}
constexpr double Degrees(double radians) {
    return radians * 180.0 / kGeoPi;
}

// Great-circle distance in nautical miles (haversine).
double DistanceNm(Position from, Position to);
// Initial great-circle bearing from the first position to the second, 0 .. 360
// degrees (0 for the same point).
double BearingDeg(Position from, Position to);
// The position reached from `from` along the great circle that starts on
// `bearingDeg`, after `distanceNm`; its longitude lies in -180 .. 180.
Position DestinationPoint(Position from, double bearingDeg, double distanceNm);

// The system's names with four numbers, as the navigation database gives them.
inline double DistanceNm(double lat1, double lon1, double lat2, double lon2) {
    return DistanceNm(Position{lat1, lon1}, Position{lat2, lon2});
}
inline double BearingDeg(double lat1, double lon1, double lat2, double lon2) {
    return BearingDeg(Position{lat1, lon1}, Position{lat2, lon2});
}

}  // namespace rt
