#include "tools/mapgen/plan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace mapgen {

const ScaleInfo* FindScale(int number) {
    for (const ScaleInfo& s : kScales)
        if (s.number == number) return &s;
    return nullptr;
}

namespace {

// Centres of n steps spread evenly around the middle of lo .. hi.
int StepsOver(double lo, double hi, double step) {
    return std::max(1, static_cast<int>(std::ceil((hi - lo) / step - 1e-9)));
}

double Centre(double lo, double hi, double step, int n, int k) {
    return (lo + hi) / 2.0 + (k - (n - 1) / 2.0) * step;
}

// A pack's box around a centre whose latitude is moved, where need be, so that the box
// ends at a pole rather than beyond it.
rt::GeoBox BoxWithin(rt::Position centre, const ScaleInfo& scale, int side) {
    const double half = side * scale.nmPerPixel / rt::kNmPerDegree / 2.0;
    if (half < 85.0) centre.latitude = std::clamp(centre.latitude, -90.0 + half, 90.0 - half);
    return rt::BoxAround(centre, scale.nmPerPixel, side, side);
}

}  // namespace

std::vector<PackPlan> PlanGrid(const ScaleInfo& scale, const rt::GeoBox& region, int side,
                               std::string_view name) {
    std::vector<PackPlan> plans;
    const double spanLat = side * scale.nmPerPixel / rt::kNmPerDegree;
    const int rows = StepsOver(region.south, region.north, spanLat / 2.0);
    for (int r = 0; r < rows; ++r) {
        // Rows from the north; each pack is as wide in longitude as its centre latitude
        // makes it, so each row has its own step.
        const double lat = Centre(region.south, region.north, spanLat / 2.0, rows, rows - 1 - r);
        const rt::GeoBox probe = rt::BoxAround({lat, 0.0}, scale.nmPerPixel, side, side);
        const double stepLon = (probe.east - probe.west) / 2.0;
        const int cols = StepsOver(region.west, region.east, stepLon);
        for (int c = 0; c < cols; ++c) {
            const double lon = Centre(region.west, region.east, stepLon, cols, c);
            char suffix[32];
            std::snprintf(suffix, sizeof suffix, "-R%02dC%02d", r + 1, c + 1);
            plans.push_back({&scale, std::string(scale.dir) + std::string(name) + suffix,
                             BoxWithin({lat, lon}, scale, side), side});
        }
    }
    return plans;
}

std::vector<PackPlan> PlanAirports(const ScaleInfo& scale, const std::vector<AirportSpot>& airports,
                                   int side, std::string_view name) {
    std::vector<PackPlan> plans;
    for (const AirportSpot& a : airports)
        plans.push_back({&scale, std::string(scale.dir) + std::string(name) + "-" + a.ident,
                         BoxWithin(a.centre, scale, side), side});
    return plans;
}

}  // namespace mapgen
