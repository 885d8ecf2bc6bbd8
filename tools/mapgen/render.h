// Drawing one map pack's picture, and cutting it into the pack's tiles.
#pragma once

#include <string>
#include <vector>

#include "chart/mappack.h"
#include "platform/images.h"
#include "tools/mapgen/plan.h"
#include "tools/mapgen/sources.h"

namespace mapgen {

struct NavaidMark {
    std::string ident;
    rt::Position pos;
    int stationType = 0;
};

struct AirportMark {
    std::string ident;
    rt::Position pos;
};

// Everything a picture may show; missing sources are simply not drawn.
struct DrawData {
    const Atlas* atlas = nullptr;          // land, water, borders
    const RunwayTable* runways = nullptr;  // runway ends and widths by airport
    std::vector<AirportMark> airports;     // idents at the closer scales
    std::vector<NavaidMark> navaids;       // compass roses of VORs at the wider ones
};

// The picture of one pack, side x side pixels over the plan's box.
plat::Image DrawPack(const PackPlan& plan, const DrawData& data);

// The pack of a picture: its tiles' edges, column by column, and the JPEG. False when
// the picture cannot be encoded or is not a whole number of tiles.
bool MakePack(const PackPlan& plan, const plat::Image& picture, int quality, chart::MapPack& out);

}  // namespace mapgen
