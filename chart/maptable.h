// The chart's map table: one record per cataloged map pack, five scale slots of 100
// records, and the paths every chart file is built from (the working directory kept at
// start; the chart never changes its current directory).
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "chart/mappack.h"

namespace chart {

constexpr int kScaleSlots = 5;      // slots 0 .. 3 are searched; 4 is never filled
constexpr int kSearchedScales = 4;  // scale indices 0 .. 3
constexpr int kMapsPerScale = 100;
constexpr int kNoScale = 100;  // the scale index of an unknown scale number

struct MapRecord {
    std::vector<TileBounds> tiles;  // filled when the map is loaded
    double north = 0.0, south = 0.0, west = 0.0, east = 0.0;
    int32_t scaleIndex = 0;
    int32_t mapNumber = 0;
    int32_t tileCount = 0;
    int32_t imageWidth = 0, imageHeight = 0;
    int32_t tileRows = 0, tileColumns = 0;
    bool packPresent = false;
    bool tilesLoaded = false;
    bool valid = false;
    bool damaged = false;  // its pack failed to load: reported once, never chosen again
    std::array<char, 10> scaleDir{};
    std::array<char, 400> packPath{};
};

struct MapTable {
    std::array<std::array<MapRecord, kMapsPerScale>, kScaleSlots> slots{};
    std::array<int, kScaleSlots> counts{};
    int total = 0;  // the running map number
};

// The one lock of the chart's shared map state: the table with its tile tables, the
// loaded picture and the selection. The map-update thread holds it for a whole
// selection step (map loading included), the painter for a whole paint, so neither
// ever sees the other's work half done.
std::mutex& ChartLock();

// The process's table (under the chart lock).
MapTable& Maps();
// Empties every record and count.
void ClearMapTable();

// "M00" 0 -> 0, "M01" 1 -> 1, "M05" 5 -> 2, "M10" 10 -> 3; any other number -> 100.
int ScaleIndexOf(int scaleNumber);

// The record, or nullptr with a log line and system error 13 for an index outside its
// range.
MapRecord* GetMapPtr(int scaleIndex, int mapIndex);
// Ends the process with 777 when the record is missing or not valid.
void CheckMapPtr(const MapRecord* record, int scaleIndex, int mapIndex, const char* caller);

// Directories of one run.
struct ChartPaths {
    std::string workDir;  // the working directory at start
    std::string dataDir;  // never set on this system (see DataDirectoryFor)
    std::string mapsDir;  // native folder of the scale folders; "" = the working directory
};
ChartPaths& Paths();

// The data directory of the working directory: "C:\D3D\Chart\Data\" for the three
// development folders of the original cockpit, else empty.
std::string DataDirectoryFor(std::string_view workDir);
// The configured maps directory text as a native folder: a text starting with a
// separator lies under the drive root, any other is relative to the working directory;
// the default (the working directory + "/Maps") is taken as it is.
std::string ResolveMapsDir(std::string_view configured, std::string_view workDir);
// The default maps directory text of a working directory.
std::string DefaultMapsDir(std::string_view workDir);

}  // namespace chart
