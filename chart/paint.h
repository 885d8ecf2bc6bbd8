// Chart painting: one picture composed off-screen per paint (the map around the
// aircraft, symbols, plan, traffic, data boxes, notices, bezel, link notice), turned
// when configured and shown in one step; or the grey screen when no map is available.
// The painters run on the window thread under the chart lock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/canvas.h"

namespace chart {

// Colours.
constexpr uint32_t kNoticeGrey = plat::Rgb(190, 190, 190);
constexpr uint32_t kBoxGrey = plat::Rgb(180, 180, 180);
constexpr uint32_t kBandGrey = plat::Rgb(170, 170, 170);
constexpr uint32_t kBlue = plat::Rgb(0, 0, 255);
constexpr uint32_t kMagenta = plat::Rgb(255, 0, 255);
constexpr uint32_t kBlack = plat::Rgb(0, 0, 0);
constexpr uint32_t kSplashGrey = plat::Rgb(150, 150, 150);
constexpr uint32_t kSetupGreen = plat::Rgb(160, 180, 160);

constexpr uint32_t kNoticeMs = 4000;
constexpr int kLabelGridCells = 25;

// Message kinds of PaintMessage.
enum class Notice { NoMap = 1, NoSimulator = 3, NoInterface = 4 };

// The setup panel's values (drawn over the picture in setup mode).
struct SetupPanel {
    int x = 0, y = 0, width = 0, height = 0;
    bool changed = false;
};

// One paint: the client size and, in setup mode, the panel.
struct PaintRequest {
    int clientWidth = 600, clientHeight = 600;
    const SetupPanel* setup = nullptr;
};

// The fonts (created at once) and the symbol pictures from the working directory,
// loaded at the first paint: 0, or the exit code of the first one missing (111
// airplane and airport dot, 112 waypoint dot, 113 navaid dot).
int LoadSymbols(const std::string& workDir);
// The bezel picture ("bcmtzt.rls" when thin, else "bcmtz.rls"); false when it cannot
// be read.
bool LoadBezel(const std::string& workDir, bool thin);
// Font n of the chart's table (any other number is font 0).
plat::FontHandle ChartFont(int n);

// The picture of one paint of the map, or nullptr when nothing is painted this time.
plat::SurfaceHandle PaintChart(const PaintRequest& request);
// The grey "No Map Available" screen.
plat::SurfaceHandle PaintNoChart(const PaintRequest& request);
// The start-up box with its texts.
plat::SurfaceHandle PaintSplash(const PaintRequest& request);

// Texts of the data boxes.
std::string LatitudeText(double latitude);
std::string LongitudeText(double longitude);
std::string GmtText(int secondsOfDay);
std::string HeadingText(double heading);
std::string AltitudeText(double altitude);
std::string AirspeedText(double airspeed);
// The traffic label's altitude line and its indent.
std::string TrafficAltitudeText(double altitude, int& indent);

// One label per cell of a 25 x 25 grid over the view; positions off the view get none.
struct LabelGrid {
    int viewWidth = 0, viewHeight = 0;
    bool taken[kLabelGridCells][kLabelGridCells] = {};
    void Clear(int width, int height);
    // True (and the cell taken) when the view point's cell is still free.
    bool Take(int x, int y);
};

// Turns a picture for the "rot" setting: a quarter turn clockwise or counter-clockwise
// (then cut to the picture's size around its centre) or a half turn.
void TurnPicture(const plat::Image& in, int rotation, plat::Image& out);

// Test seams: the paint state of a new run (symbols stay loaded).
void ResetPaintState();

}  // namespace chart
