// Chooses what goes into the database and writes "HlxData.dat" and "Runways.dat".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/navdb.h"
#include "tools/navdb/model.h"

namespace navdb {

struct BoundingBox {
    double south = -90, west = -180, north = 90, east = 180;  // west > east: across 180
    bool Contains(double lat, double lon) const;
};
// "S,W,N,E" in degrees.
std::optional<BoundingBox> ParseBoundingBox(const std::string& text);

// Limits of the output; the database's own by default.
struct Limits {
    int32_t navaids = rt::MAX_NAVAIDS;
    int32_t waypoints = rt::MAX_WAYPOINTS;
    int32_t airports = rt::MAX_AIRPORTS;
};

struct Built {
    std::vector<rt::NavAidRec> navaids;
    std::vector<rt::WayPointRec> waypoints;
    std::vector<rt::AirportRec> airports;
    std::string runwaysFile;  // the bytes of "Runways.dat"

    // What was left out, by reason.
    int outsideBox = 0;
    int dmesFolded = 0;
    int lomsMade = 0;
    int duplicates = 0;
    int overNavaids = 0, overWaypoints = 0, overAirports = 0;
    int outerMarkersAlone = 0;  // no locator beside them to make a LOM
    int closedAirports = 0;
    int airportsWithoutPosition = 0;
    int airportIdentTooLong = 0;
    int runwaysOverTen = 0;
    // ILS and localiser rows in the region whose frequency reached no runway end: the
    // airport has a record but no runway end of that name, or the airport has none.
    int ilsWithoutRunway = 0;
    int ilsWithoutAirport = 0;
};

// A runway name as the sources are matched by: "07L" and "7L" are one runway.
std::string RunwayKey(const std::string& name);

Built Build(Input& in, const BoundingBox& box, const Limits& limits = {});

// One airport record of "Runways.dat"; the name "ENDXX" closes the file.
struct RunwaysEntry {
    std::string name;
    int32_t lengthFt = 0;
    int32_t ilsFreq = 0;  // below 10000: no ILS
};
void AppendRunwaysRecord(std::string& out, const std::string& airport,
                         const std::vector<RunwaysEntry>& runways,
                         const std::vector<Frequency>& freqs);

}  // namespace navdb
