// Map packs and the loaded picture: LoadMap reads a pack's tile table into its record
// and decodes its JPEG picture from memory; the chart holds one picture at a time.
// Everything here runs under the chart lock (chart/maptable.h).
#pragma once

#include <array>
#include <string_view>

#include "platform/canvas.h"

namespace chart {

constexpr int kLoadAlways = 1;     // LoadMap mode: load even when loaded before
constexpr int kLoadFirstTime = 2;  // LoadMap mode: skip a map whose tiles are loaded

struct LoadedMap {
    plat::SurfacePtr picture;            // the one decoded map picture, or none
    int scaleIndex = -1, mapIndex = -1;  // whose picture it is
    std::array<char, 400> lastPack{'M', '9', '9', '9', '9', '9'};  // pack path last loaded
};
LoadedMap& Loaded();
// Drops the picture and forgets what was loaded.
void ResetLoadedMap();

// Loads a map of the table; false when the record is missing or its pack cannot be
// used. A pack that fails is reported once, marked damaged and never tried again.
bool LoadMap(int scaleIndex, int mapIndex, int mode, const char* caller);

}  // namespace chart
