// Which packs mapgen makes: the four map scales, a grid of packs over a region for
// each of the three wider ones, and a pack around each airport at the closest.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/geodesy.h"

namespace mapgen {

struct ScaleInfo {
    int number;         // the scale number of the folder name
    const char* dir;    // "M05"
    double nmPerPixel;  // nautical miles a pixel
};

// Scale number 0 shows an airport's runways, 10 a whole region.
inline constexpr std::array<ScaleInfo, 4> kScales = {{
    {0, "M00", 0.005},
    {1, "M01", 0.02},
    {5, "M05", 0.1},
    {10, "M10", 0.2},
}};
const ScaleInfo* FindScale(int number);

struct PackPlan {
    const ScaleInfo* scale = nullptr;
    std::string stem;  // the pack's file name without ".mpak", also its map name
    rt::GeoBox box;
    int side = 0;  // pixels, a multiple of 256
};

// Packs of side x side pixels in rows from north to south, each row's packs from west
// to east, so that every point of the region lies at least a quarter of a pack from
// the edges of one of them: neighbours overlap by half a pack (near a pole a pack is
// moved to end at the pole, and covers the points beyond its quarter). Named
// <dir><name>-R<row>C<column>, counted from 1.
std::vector<PackPlan> PlanGrid(const ScaleInfo& scale, const rt::GeoBox& region, int side,
                               std::string_view name);

struct AirportSpot {
    std::string ident;
    rt::Position centre;
};
// One pack centred on each airport, named <dir><name>-<ident>.
std::vector<PackPlan> PlanAirports(const ScaleInfo& scale, const std::vector<AirportSpot>& airports,
                                   int side, std::string_view name);

}  // namespace mapgen
