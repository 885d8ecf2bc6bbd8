// Positions on the earth and the great-circle maths of the whole suite: distance,
// initial bearing and the point reached along a bearing. The navigation database,
// the proximity managers, the cdu's legs and commgr's flying scenario all measure
// with these, so every program agrees to the last digit. The map projection of the
// chart and of mapgen lives here too (at the end).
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

// The map projection. A map picture, and each of its tiles, covers a box of latitude
// and longitude in which pixels are spaced evenly in both (an equidistant cylindrical
// projection): x grows east from the west edge, y grows south from the north edge.
// mapgen draws its maps so and writes each tile's box; the chart finds a position's
// pixel in the box of the tile that contains it.
struct GeoBox {
    double north = 0.0, south = 0.0, west = 0.0, east = 0.0;
};

// True when south <= latitude <= north and west <= longitude <= east (edges included).
bool BoxContains(const GeoBox& box, Position p);

// Where a position lies in a picture of width x height pixels over the box, in
// fractional pixels (outside the picture for a position outside the box). A box of
// zero height or width, or a non-finite number anywhere, gives false.
bool ProjectToPicture(const GeoBox& box, Position p, double width, double height, double& x,
                      double& y);
// The position at fractional pixel (x, y) of such a picture; the inverse of the above.
Position PictureToPosition(const GeoBox& box, double x, double y, double width, double height);

struct MapPixel {
    int x = 0, y = 0;
};
// The whole pixel of a position inside a tile of side x side pixels over the box, cut
// towards zero as the chart places the aircraft: (north - latitude) / (north - south)
// x side down and (west - longitude) / (west - east) x side across. A point on the
// east (south) edge gets x (y) = side. False for a position outside the box or a box
// without height or width, so no caller divides by zero or converts a huge real.
bool TilePixel(const GeoBox& tile, Position p, int side, MapPixel& out);

// Nautical miles per degree of latitude (and of longitude on the equator), with this
// module's earth.
constexpr double kNmPerDegree = kEarthRadiusNm * kGeoPi / 180.0;

// The box of a picture of width x height pixels centred on `centre`, at nmPerPixel
// nautical miles per pixel both ways at the centre's latitude (a degree of longitude
// is cos(latitude) times as long as one of latitude). The centre's latitude must lie
// within +-85 degrees; it is clamped there.
GeoBox BoxAround(Position centre, double nmPerPixel, int width, int height);

}  // namespace rt
