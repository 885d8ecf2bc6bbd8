/*
 * Decides which map the chart shows from the aircraft's position and the wanted scale, keeping the
 * result in one module-wide SelectionState that the painter reads. ReadAircraftInput takes one
 * snapshot of the shared variables, and Update copies it into the state. Update keeps the current
 * map while it still contains the aircraft; otherwise it searches upward and then downward from
 * the wanted scale with FindMap. FindMap accepts a map only when MapIsUsable can load it and place
 * the aircraft on screen. Map loading and repainting go through hooks set with SetMapLoader and
 * SetRepainter, and either call does nothing while its hook is unset.
 */
#include "chart/selection.h"

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>

#include "chart/geometry.h"
#include "chart/maptable.h"
#include "runtime/config.h"
#include "runtime/fixedtext.h"
#include "runtime/identity.h"
#include "runtime/netnode.h"
#include "runtime/report.h"
#include "runtime/vartable.h"

namespace chart {

namespace {

// The load modes handed to the loader: UpdateChartPosition forces a load of the chosen map, while
// MapIsUsable asks for a load made only once.
constexpr int kLoadUnconditional = 1;
constexpr int kLoadOnce = 2;
// A position within 0.01 degree of both 0 latitude and 0 longitude counts as missing data, not as
// a real fix.
constexpr double kNearZero = 0.01;

SelectionState g_selection;
ViewState g_view;
MapLoader g_loader = nullptr;
Repainter g_repainter = nullptr;

// The format attribute lets the compiler check the arguments of each Trace call against its
// printf-style format.
void Trace(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void Trace(const char* fmt, ...) {
    // Returns before formatting anything, so traces cost little while the map-selection debug
    // topic is off.
    if (!rt::DebugOn(rt::DebugTopic::MapSelection)) return;
    va_list args;
    va_start(args, fmt);
    rt::SimLog(rt::FormatV(fmt, args));
    va_end(args);
}

void Repaint() {
    if (g_repainter != nullptr) g_repainter();
}

// With no loader set this returns false, so MapIsUsable rejects every map and UpdateChartPosition
// clears the map it just chose.
bool Load(int scaleIndex, int mapIndex, int mode, const char* caller) {
    return g_loader != nullptr && g_loader(scaleIndex, mapIndex, mode, caller);
}

}  // namespace

SelectionState& Selection() {
    return g_selection;
}

ViewState& View() {
    return g_view;
}

void ResetSelection() {
    g_selection = SelectionState{};
}

void SetMapLoader(MapLoader loader) {
    g_loader = loader;
}

void SetRepainter(Repainter repainter) {
    g_repainter = repainter;
}

bool LeftSeat() {
    return rt::OwnNodeId() == kLeftChartNode;
}

// The int8_t cast makes bytes of 0x80 and above negative. For example, 0x0201 gives 1 for the left
// seat and 2 for the right, and a byte of 0xFF gives -1, which Update then corrects to 0.
int SeatScaleByte(int mapScales, bool leftSeat) {
    const auto bits = static_cast<uint32_t>(mapScales);
    return static_cast<int8_t>(leftSeat ? bits & 0xFFu : (bits >> 8) & 0xFFu);
}

// Only the low eight bits of the scale are stored. For example, WithSeatScale(0x0201, true, 3)
// gives 0x0203, and a scale of -1 stores 0xFF.
int WithSeatScale(int mapScales, bool leftSeat, int scale) {
    auto bits = static_cast<uint32_t>(mapScales);
    const auto byte = static_cast<uint32_t>(scale) & 0xFFu;
    bits = leftSeat ? (bits & ~0xFFu) | byte : (bits & ~0xFF00u) | (byte << 8);
    return static_cast<int>(bits);
}

AircraftInput ReadAircraftInput() {
    AircraftInput in;
    const double latitude = rt::GetCRd(var::Latitude);
    const double longitude = rt::GetCRd(var::Longitude);
    const bool nearZero = std::fabs(latitude) < kNearZero && std::fabs(longitude) < kNearZero;
    // The data counts as live only when this node is connected, both link variables are nonzero,
    // and the position is neither near 0, 0 nor NaN. Otherwise the fallback position and zero
    // heading, altitude and speed from the defaults are kept.
    const bool live = rt::Connected() && rt::GetCRi(var::InterfaceLink) != 0 &&
                      rt::GetCRi(var::SimulatorLink) != 0 && !nearZero && !std::isnan(latitude) &&
                      !std::isnan(longitude);
    if (live) {
        in.latitude = ClampReal(latitude, -90.0, 90.0);
        in.longitude = ClampReal(longitude, -180.0, 180.0);
        in.heading = ClampReal(rt::GetCRd(var::Heading), -720.0, 720.0);
        in.altitude = ClampReal(rt::GetCRd(var::Altitude), -10000.0, 999999.0);
        in.airspeed = ClampReal(rt::GetCRd(var::Airspeed), -999.0, 9999.0);
        // The plan counts as valid only when the copy succeeds and the copied plan then passes
        // validation.
        in.planValid =
            rt::GetFlightPlanCopy(&in.plan, sizeof in.plan) && rt::ValidateFlightPlan(&in.plan);
    }
    // The wanted scales are read even when the position is not live, so a scale change still takes
    // effect.
    in.mapScales = rt::GetCRi(var::MapScales);
    return in;
}

void Update(const AircraftInput& in) {
    SelectionState& s = g_selection;
    s.latitude = in.latitude;
    s.longitude = in.longitude;
    s.heading = in.heading;
    s.altitude = in.altitude;
    s.airspeed = in.airspeed;
    s.planValid = in.planValid;
    // An invalid reading keeps the last valid plan in the state and only clears planValid.
    if (in.planValid) s.plan = in.plan;

    int desired = SeatScaleByte(in.mapScales, LeftSeat());
    if (desired < 0) {
        desired = 0;
        rt::SimLog("Corrected DSM below 0\n");
    } else if (desired > 3) {
        desired = 3;
        rt::SimLog("Corrected DSM above 3\n");
    }
    s.desiredScale = desired;
    Trace("Update() - Desired Map Scale: %d  Current Map Scale %d\n", desired, s.currentScale);

    // Fast path: the current map still contains the aircraft. Each hit here counts toward
    // MapHitCheck's forced re-search.
    if (s.currentScale == desired) {
        if (DoesMapContain(s.currentScale, s.currentMap, in.latitude, in.longitude)) {
            Trace("Scale: %d and Map: %d currently used\n", s.currentScale, s.currentMap);
            ++s.mapHits;
            s.noMap = false;
            s.noMapCount = 0;
            Repaint();
            return;
        }
        Trace("Scale is OK but now need new map, setting CurrentMapScale = -1;\n");
        // Marks the scale as unknown before the search. If the search then stops at the old
        // candidate, the state stays marked this way.
        s.currentScale = -1;
    }

    Trace("Trying to find desired scale: %d\n", desired);
    int found = -1;
    int scale = desired;
    // Searches from the wanted scale up to 3, then from the wanted scale down to 0. With desired 1
    // the order is 1, 2, 3, then 1, 0. When the upward loop ends without a find, scale is 4 and
    // the downward loop resets it.
    for (; scale <= 3; ++scale) {
        Trace("Searching upper scale: %d\n", scale);
        found = FindMap(scale, in.latitude, in.longitude, "UCP(1)");
        if (found >= 0) break;
    }
    if (found < 0) {
        for (scale = desired; scale >= 0; --scale) {
            Trace("Searching lower scale: %d\n", scale);
            found = FindMap(scale, in.latitude, in.longitude, "UCP(1)");
            if (found >= 0) break;
        }
    }
    if (found >= 0) {
        Trace("Map Candidate: Scale: %d  Index: %d\n", scale, found);
        // The candidate equals the remembered old scale and map, so no load is done and the state
        // is left as it is.
        if (scale == s.oldScale && found == s.oldMap) {
            Trace("OldScale (%d) and Old Index (%d)being used again\n", scale, found);
            Repaint();
            return;
        }
        // Remembers the map shown so far before UpdateChartPosition replaces it.
        s.oldMap = s.currentMap;
        UpdateChartPosition(found, scale);
        return;
    }

    Trace("No map found, DT: %d\n", s.noMapCount);
    // The count is held at kMissesBeforeNoMap - 1 once noMap is set. With 3, the third consecutive
    // miss sets noMap and stores 2, and each later miss goes back to 3 and then 2 again. A found
    // map clears both.
    ++s.noMapCount;
    if (s.noMapCount >= kMissesBeforeNoMap) {
        s.noMapCount = kMissesBeforeNoMap - 1;
        s.noMap = true;
    }
    s.currentScale = -1;
    s.currentMap = -1;
    Repaint();
}

// The argument order is map first, then scale, which is the reverse of Load and FindMap. This
// resets the hit and miss counters before the load.
void UpdateChartPosition(int mapIndex, int scaleIndex) {
    SelectionState& s = g_selection;
    s.mapHits = 0;
    s.currentMap = mapIndex;
    s.currentScale = scaleIndex;
    s.oldScale = scaleIndex;
    s.noMapCount = 0;
    s.noMap = false;
    // A map that cannot be loaded any more (its pack went bad) is shown no longer.
    if (!Load(scaleIndex, mapIndex, kLoadUnconditional, "UpdateChartPosition(1)")) {
        s.currentScale = -1;
        s.currentMap = -1;
    }
    Repaint();
}

// Returns the first map, in table order at this scale, that is not damaged, contains the point
// within its edges and is usable, or -1. A null record ends the whole search and is logged only
// once for the program's life.
int FindMap(int scaleIndex, double latitude, double longitude, const char* caller) {
    static rt::ReportedOnce nullRecord;
    if (scaleIndex < 0 || scaleIndex >= kSearchedScales) {
        rt::SimLogF("FindMap() Invalid Scale: %d. Caller: %s\n", scaleIndex, caller);
        return -1;
    }
    const int count = Maps().counts[static_cast<size_t>(scaleIndex)];
    for (int i = 0; i < count; ++i) {
        MapRecord* map = GetMapPtr(scaleIndex, i);
        if (map == nullptr) {
            if (nullRecord.First())
                rt::SimLogF("FindMap() - NULL MapPtr for Set: %d  Map: %d\n", scaleIndex, i);
            return -1;
        }
        CheckMapPtr(map, scaleIndex, i, "FindMap");
        if (map->damaged || !EdgesContain(*map, latitude, longitude)) continue;
        // MapIsUsable projects the selection's own position rather than the arguments. Update
        // stores the position before searching, so the two match there.
        if (MapIsUsable(scaleIndex, i)) {
            Trace("FindMap() - map is usable: %d  %d\n", scaleIndex, i);
            return i;
        }
        Trace("FindMap() - map is not usable: %d %d\n", scaleIndex, i);
    }
    Trace("FindMap() - Leaving bottom exit\n");
    return -1;
}

bool DoesMapContain(int scaleIndex, int mapIndex, double latitude, double longitude) {
    // Negative indices, such as the -1 that a miss stores, simply mean no containment.
    if (scaleIndex < 0 || mapIndex < 0) return false;
    const MapRecord* map = GetMapPtr(scaleIndex, mapIndex);
    if (map == nullptr) {
        rt::SimLog("DoesMapContain() - NULL MapPtr.\n");
        return false;
    }
    CheckMapPtr(map, scaleIndex, mapIndex, "DoesMapContain()");
    return EdgesContain(*map, latitude, longitude);
}

bool MapIsUsable(int scaleIndex, int mapIndex) {
    const MapRecord* map = GetMapPtr(scaleIndex, mapIndex);
    CheckMapPtr(map, scaleIndex, mapIndex, "MapIsUsable");
    if (!Load(scaleIndex, mapIndex, kLoadOnce, "MapIsUsable()")) return false;
    int x = 0, y = 0;
    if (!PixelOnMap(*map, g_selection.latitude, g_selection.longitude, x, y)) {
        Trace("MapIsUsable() - GetMapPoints() returned false\n");
        return false;
    }
    // Without a bezel, any point that falls on the map's pixels is enough.
    if (!g_view.bezel) {
        Trace("MapIsUsable() - No bezel\n");
        return true;
    }
    // The usable area is the client area less a border on each side. The aircraft's offset from
    // its centre must stay within half of that area minus the margin; for an inner width of 530
    // and margin 35, |dx| may be at most 230.
    const int w = g_view.clientWidth - 2 * kBorder;
    const int h = g_view.clientHeight - 2 * kBorder;
    int dx = 0, dy = 0;
    if (!MapPointsToScreenPixels(map, scaleIndex, mapIndex, w, h, x, y, dx, dy)) return false;
    if (std::abs(dx) > w / 2 - g_view.margin) {
        Trace("P3 - Not Usable\n");
        return false;
    }
    if (std::abs(dy) > h / 2 - g_view.margin) {
        Trace("P4 - Not Usable\n");
        return false;
    }
    Trace("MapIsUsable() - returning true\n");
    return true;
}

void MapHitCheck() {
    SelectionState& s = g_selection;
    // After kHitsBeforeRecheck fast-path hits, setting the scale to -1 makes the next Update skip
    // the fast path, because -1 never equals a corrected wanted scale, and search afresh.
    if (s.mapHits >= kHitsBeforeRecheck) {
        rt::SimLog("Invalidating map\n");
        s.currentScale = -1;
        s.mapHits = 0;
    } else {
        rt::SimLogF("MapHits %d\n", s.mapHits);
    }
}

}  // namespace chart
