// Maps of a fake catalog: records with their edges and an evenly cut tile table, as a
// loaded pack would leave them, without any pack file.
#pragma once

#include "chart/maptable.h"

namespace chartfake {

// Adds a map of columns x rows tiles over the edges to the scale's slot; returns its
// index.
inline int AddMap(int scale, double north, double south, double west, double east, int columns = 2,
                  int rows = 2) {
    chart::MapTable& t = chart::Maps();
    const int index = t.counts[static_cast<size_t>(scale)]++;
    chart::MapRecord& r = t.slots[static_cast<size_t>(scale)][static_cast<size_t>(index)];
    r = chart::MapRecord{};
    r.north = north;
    r.south = south;
    r.west = west;
    r.east = east;
    r.valid = true;
    r.packPresent = true;
    r.scaleIndex = scale;
    r.mapNumber = t.total++;
    r.tileRows = rows;
    r.tileColumns = columns;
    r.imageWidth = columns * chart::kTileSide;
    r.imageHeight = rows * chart::kTileSide;
    const double dLat = (north - south) / rows;
    const double dLon = (east - west) / columns;
    for (int c = 0; c < columns; ++c)
        for (int row = 0; row < rows; ++row)
            r.tiles.push_back({north - row * dLat, north - (row + 1) * dLat, west + c * dLon,
                               west + (c + 1) * dLon});
    r.tileCount = columns * rows;
    return index;
}

}  // namespace chartfake
