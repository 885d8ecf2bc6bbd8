// Map selection: every 900 ms the map-update thread reads the aircraft's position and
// the wanted scale and decides which map the chart shows. All of it runs under the
// chart lock (chart/maptable.h).
#pragma once

#include "runtime/transfer.h"

namespace chart {

// Where the aircraft is shown when the simulator's data is missing.
constexpr double kFallbackLatitude = 47.4489;
constexpr double kFallbackLongitude = -122.3094;
constexpr int kLeftChartNode = 18;
constexpr int kHitsBeforeRecheck = 20;
constexpr int kMissesBeforeNoMap = 3;
constexpr unsigned kUpdatePeriodMs = 900;

// Shared variables the selection reads or clears.
namespace var {
constexpr int Heading = 6, Airspeed = 8, Latitude = 11, Longitude = 12, Altitude = 54;
constexpr int Request = 240, MapScales = 242, InterfaceLink = 270, SimulatorLink = 271;
}  // namespace var

struct SelectionState {
    int currentScale = 3;
    int currentMap = -1;
    int oldScale = 3;
    int oldMap = -1;
    int desiredScale = 0;
    int mapHits = 0;
    int noMapCount = 0;
    bool noMap = false;
    // Copied for the painter.
    double latitude = kFallbackLatitude, longitude = kFallbackLongitude;
    double heading = 0.0, altitude = 0.0, airspeed = 0.0;
    rt::TransferPlan plan{};
    bool planValid = false;
};

// What the painter tells the selection about the window.
struct ViewState {
    int clientWidth = 600, clientHeight = 600;
    int margin = 35;  // the bezel margin: 35 until the first bezel paint
    bool bezel = false;
};

// One reading of the shared variables for a selection step.
struct AircraftInput {
    double latitude = kFallbackLatitude, longitude = kFallbackLongitude;
    double heading = 0.0, altitude = 0.0, airspeed = 0.0;
    int mapScales = 0;  // variable 242
    rt::TransferPlan plan{};
    bool planValid = false;
};

SelectionState& Selection();
ViewState& View();
// The state of a new start (the table and the view are left alone).
void ResetSelection();

// Loads a map (LoadMap of chart/mapload.h by default); tests give their own.
using MapLoader = bool (*)(int scaleIndex, int mapIndex, int mode, const char* caller);
void SetMapLoader(MapLoader loader);
// Asks the window for a paint (nothing by default).
using Repainter = void (*)();
void SetRepainter(Repainter repainter);

// The aircraft, the wanted scales and the flight plan from the shared variables; the
// fallback position (and no heading, altitude or speed) while the data chain is broken
// or the position is near 0, 0. Reals from the network are held within their ranges.
AircraftInput ReadAircraftInput();

// The wanted scale index of a seat from variable 242 (low byte: left chart; second
// byte: right chart), not yet corrected into 0 .. 3.
int SeatScaleByte(int mapScales, bool leftSeat);
// Variable 242 with this seat's byte set to the scale and the other byte kept.
int WithSeatScale(int mapScales, bool leftSeat, int scale);
// True for the left chart's build.
bool LeftSeat();

// One selection step (chart lock held).
void Update(const AircraftInput& input);
void UpdateChartPosition(int mapIndex, int scaleIndex);
int FindMap(int scaleIndex, double latitude, double longitude, const char* caller);
bool DoesMapContain(int scaleIndex, int mapIndex, double latitude, double longitude);
bool MapIsUsable(int scaleIndex, int mapIndex);
// The painter's check when the aircraft comes close to the bezel.
void MapHitCheck();

}  // namespace chart
