/*
 * Turns positions into map pixels and places the view on the picture. PixelOnMap finds the tile
 * holding a position among the map's tiles, stored column by column, and offsets the in-tile pixel
 * by that tile's place. PlaceView then centres the view on the pixel, held on the picture. The
 * rest are helpers for the bezel margin and for bounding network reals.
 */
#include "chart/geometry.h"

#include <cmath>

#include "runtime/report.h"

namespace chart {

bool EdgesContain(const MapRecord& map, double latitude, double longitude) {
    // All four bounds are inclusive; a NaN position fails them.
    return map.west <= longitude && longitude <= map.east && map.south <= latitude &&
           latitude <= map.north;
}

bool PixelOnMap(const MapRecord& map, double latitude, double longitude, int& x, int& y) {
    if (!map.tilesLoaded || map.tileRows <= 0 || map.tileColumns <= 0) return false;
    if (!EdgesContain(map, latitude, longitude)) return false;
    const rt::Position p{latitude, longitude};
    const int count = static_cast<int>(map.tiles.size());
    for (int t = 0; t < count; ++t) {
        const TileBounds& tile = map.tiles[static_cast<size_t>(t)];
        if (!rt::BoxContains(tile, p)) continue;
        rt::MapPixel in;
        // The first tile whose box holds the point decides; if its pixel cannot be had, later
        // tiles are not tried.
        if (!rt::TilePixel(tile, p, kTileSide, in)) return false;
        // Tiles run column by column: with 4 rows, tile 9 is column 2, row 1, so y = in.y +
        // kTileSide and x = in.x + 2 * kTileSide.
        const int column = t / map.tileRows;
        const int row = t - column * map.tileRows;
        y = in.y + kTileSide * row;
        x = in.x + kTileSide * column;
        return y >= 0 && y <= map.imageHeight && x >= 0 && x <= map.imageWidth;
    }
    return false;
}

bool GetMapPoints(int scaleIndex, int mapIndex, double latitude, double longitude, int& x, int& y) {
    if (mapIndex < 0) return false;
    const MapRecord* map = GetMapPtr(scaleIndex, mapIndex);
    return map != nullptr && PixelOnMap(*map, latitude, longitude, x, y);
}

bool MapPointsToScreenPixels(const MapRecord* map, int scaleIndex, int mapIndex, int viewWidth,
                             int viewHeight, int& x, int& y, int& dx, int& dy) {
    static rt::ReportedOnce noMap, noSize;
    if (map == nullptr) {
        if (noMap.First()) {
            rt::SimLog("MapPointsToScreenPixels() Called with NULL MapPtr\n");
            rt::RaiseAlarm(14, 2, "MapPointsToScreen Pixels(NULL)");
        }
        return false;
    }
    if (map->imageWidth <= 0 || map->imageHeight <= 0) {
        if (noSize.First())
            rt::SimLogF("MapPointsToScreenPixels(fail) SI: %d  MI: %d\n", scaleIndex, mapIndex);
        return false;
    }
    PlaceView(map->imageWidth, map->imageHeight, viewWidth, viewHeight, x, y, dx, dy);
    return true;
}

void PlaceView(int imageWidth, int imageHeight, int viewWidth, int viewHeight, int& x, int& y,
               int& dx, int& dy) {
    dx = 0;
    dy = 0;
    const int halfW = viewWidth / 2;
    const int halfH = viewHeight / 2;
    // E.g. a 1000-wide picture, a 400-wide view and x = 900 give dx = 100 and x = 800, so the
    // view's right edge meets the picture's.
    if (x + halfW > imageWidth) {
        dx = x + halfW - imageWidth;
        x = imageWidth - halfW;
    } else if (x - halfW < 0) {
        dx = x - halfW;
        x = halfW;
    }
    if (y + halfH > imageHeight) {
        dy = y + halfH - imageHeight;
        y = imageHeight - halfH;
    } else if (y - halfH < 0) {
        dy = y - halfH;
        y = halfH;
    }
}

int BezelMargin(int clientWidth) {
    if (clientWidth < 450) return 25;
    // Integer division: 450 gives 25 + 13 = 38, 825 gives 50; narrower than 450 stays 25.
    return 25 + 25 * clientWidth / 825;
}

double ClampReal(double value, double lo, double hi, double fallback) {
    // NaN is tested first because it fails both comparisons and would otherwise pass through.
    if (std::isnan(value)) return fallback;
    if (value < lo) return lo;
    if (value > hi) return hi;
    return value;
}

int RoundClamped(double value, int lo, int hi) {
    // With the default fallback, NaN rounds to 0.
    return static_cast<int>(std::lround(ClampReal(value, lo, hi)));
}

}  // namespace chart
