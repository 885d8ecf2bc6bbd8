/*
 * Great-circle calculations on a sphere of radius kEarthRadiusNm, in degrees and nautical miles,
 * plus the mapping between positions and pixels of a north-up picture or tile bounded by a GeoBox.
 * Distance, bearing and destination convert to radians for the work. Boxes map longitude linearly
 * from the west edge and latitude from the north edge downwards.
 */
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
    // Haversine form: a is the squared half-chord, and the atan2 gives the central angle.
    return 2.0 * kEarthRadiusNm * std::atan2(std::sqrt(a), std::sqrt(1.0 - a));
}

double BearingDeg(Position from, Position to) {
    const double p1 = Radians(from.latitude), p2 = Radians(to.latitude);
    const double dl = Radians(to.longitude - from.longitude);
    const double t =
        std::atan2(std::sin(dl) * std::cos(p2),
                   std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl));
    // atan2 yields -180 .. 180 degrees; a point due west, bearing -90, becomes 270.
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
    // Wraps longitude into -180 .. 180: an l2 of 190 degrees gives fmod(370, 360) = 10, then -170.
    double lon = std::fmod(Degrees(l2) + 180.0, 360.0);
    if (lon < 0.0) lon += 360.0;
    return {lat, lon - 180.0};
}

bool BoxContains(const GeoBox& box, Position p) {
    return p.latitude <= box.north && p.latitude >= box.south && p.longitude >= box.west &&
           p.longitude <= box.east;
}

bool ProjectToPicture(const GeoBox& box, Position p, double width, double height, double& x,
                      double& y) {
    const double spanLat = box.north - box.south, spanLon = box.east - box.west;
    // The negated tests also reject NaN spans; a box with zero or negative height or width cannot
    // be mapped.
    if (!(spanLat > 0.0) || !(spanLon > 0.0) || !std::isfinite(spanLat) || !std::isfinite(spanLon))
        return false;
    const double px = (p.longitude - box.west) / spanLon * width;
    // Example: a box with north 10, south 0, west 0 and east 20 on a 200 by 100 picture puts (5,
    // 5) at x 50, y 50.
    const double py = (box.north - p.latitude) / spanLat * height;
    if (!std::isfinite(px) || !std::isfinite(py)) return false;
    x = px;
    y = py;
    return true;
}

Position PictureToPosition(const GeoBox& box, double x, double y, double width, double height) {
    // Inverse of ProjectToPicture, with no check of the box or of width and height.
    return {box.north - y / height * (box.north - box.south),
            box.west + x / width * (box.east - box.west)};
}

bool TilePixel(const GeoBox& tile, Position p, int side, MapPixel& out) {
    if (!BoxContains(tile, p) || !(tile.north - tile.south > 0.0) || !(tile.east - tile.west > 0.0))
        return false;
    // Inside the box both fractions lie in 0 .. 1, so the products fit an int.
    const double fy = (tile.north - p.latitude) / (tile.north - tile.south);
    // Same as (longitude - west) / (east - west), the share of the width measured from the west
    // edge.
    const double fx = (tile.west - p.longitude) / (tile.west - tile.east);
    if (!(fx >= 0.0 && fx <= 1.0 && fy >= 0.0 && fy <= 1.0)) return false;
    out.x = static_cast<int>(fx * side);
    out.y = static_cast<int>(fy * side);
    return true;
}

GeoBox BoxAround(Position centre, double nmPerPixel, int width, int height) {
    // Clamping to 85 degrees keeps the cosine below away from zero, and the box is centred on the
    // clamped latitude. At latitude 60 the cosine is 0.5, so a pixel spans twice as many degrees
    // of longitude as of latitude.
    const double lat = std::clamp(centre.latitude, -85.0, 85.0);
    const double degLatPerPixel = nmPerPixel / kNmPerDegree;
    const double degLonPerPixel = degLatPerPixel / std::cos(Radians(lat));
    const double halfLat = degLatPerPixel * height / 2.0, halfLon = degLonPerPixel * width / 2.0;
    return {lat + halfLat, lat - halfLat, centre.longitude - halfLon, centre.longitude + halfLon};
}

}  // namespace rt
