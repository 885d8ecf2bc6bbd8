// Where things fall on the chart: the pixel of a position on a loaded map, the view
// around the aircraft, the bezel margin and the guard of numbers that come from the
// network before they become pixels or screen texts.
#pragma once

#include "chart/maptable.h"

namespace chart {

// Border around the view on every side.
constexpr int kBorder = 3;
// The bezel margin until the first bezel paint.
constexpr int kFirstBezelMargin = 35;
// The smallest client area the chart paints into; a window made smaller keeps this.
constexpr int kMinClientSide = 50;

// The pixel of a position on a loaded map: the first tile (column by column) whose
// edges hold it, then the place inside that tile; false when no tile holds it or the
// pixel lies outside the picture. A map that is not loaded or whose geometry cannot
// be used (no tile rows, tiles of no width or height) holds no pixel.
bool PixelOnMap(const MapRecord& map, double latitude, double longitude, int& x, int& y);

// The same for the map of a scale and index in the table.
bool GetMapPoints(int scaleIndex, int mapIndex, double latitude, double longitude, int& x, int& y);

// True when the map's outer edges hold the position.
bool EdgesContain(const MapRecord& map, double latitude, double longitude);

// The view of width x height (the client area less the borders) around the aircraft
// pixel (x, y) of a picture of imageWidth x imageHeight: x and y become the view centre,
// moved so that the view stays on the picture, and dx, dy the aircraft's offset from it.
void PlaceView(int imageWidth, int imageHeight, int viewWidth, int viewHeight, int& x, int& y,
               int& dx, int& dy);

// PlaceView on a map of the table: false, with a log line once per kind, when there is
// no map or it has no picture size yet.
bool MapPointsToScreenPixels(const MapRecord* map, int scaleIndex, int mapIndex, int viewWidth,
                             int viewHeight, int& x, int& y, int& dx, int& dy);

// The bezel margin of a client width once the bezel has been painted.
int BezelMargin(int clientWidth);

// A real from the network as a number that fits the range: NaN becomes the fallback,
// anything else is held within lo .. hi.
double ClampReal(double value, double lo, double hi, double fallback = 0.0);
// The same, rounded to the nearest integer.
int RoundClamped(double value, int lo, int hi);

}  // namespace chart
