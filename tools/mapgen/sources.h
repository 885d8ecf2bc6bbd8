// What mapgen draws from: land and borders of Natural Earth (the TopoJSON files of the
// world-atlas package), runway ends and widths of OurAirports, and the navigation
// database.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "runtime/geodesy.h"

namespace mapgen {

// A closed ring (land) or an open line (border), with the box around its points.
struct Shape {
    std::vector<rt::Position> points;
    rt::GeoBox bounds;
};

// The box around the points (an empty box, north below south, for none).
rt::GeoBox BoundsOf(const std::vector<rt::Position>& points);

struct Atlas {
    std::vector<Shape> land;     // rings; holes (lakes inside land) are rings too
    std::vector<Shape> borders;  // lines between two countries
};

// The file mapgen reads from a world-atlas folder (the package's own folder, or the
// folder that holds the unpacked "package").
constexpr const char* kAtlasFile = "countries-10m.json";
// The path of the atlas file in dir, or "" when there is none.
std::string FindAtlasFile(const std::string& dir);
// Reads the "land" and "countries" objects of a TopoJSON topology; false with why.
bool ReadAtlas(const std::string& path, Atlas& atlas, std::string& error);
// The same from the text itself.
bool ParseAtlas(std::string_view json, Atlas& atlas, std::string& error);

struct RunwayLine {
    rt::Position ends[2];
    double widthFt = 0.0;
    std::string names[2];
};
using RunwayTable = std::map<std::string, std::vector<RunwayLine>>;  // by airport ident

// The open runways of OurAirports' runways.csv whose two ends have a position; false
// with why when the file cannot be read or lacks the columns.
bool ReadRunways(const std::string& path, RunwayTable& runways, std::string& error);

}  // namespace mapgen
