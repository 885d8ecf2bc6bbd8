// Readers of the public navigation data the builder takes: the OurAirports CSV files
// and the X-Plane navaid and fix files.
#pragma once

#include <string>

#include "tools/navdb/model.h"

namespace navdb {

// Reads navaids.csv, airports.csv, runways.csv and airport-frequencies.csv of the
// folder, each when present. False when none of them could be read.
bool ReadOurAirports(const std::string& dir, Input& in, Diag& diag);

// Reads earth_nav.dat ("810" and "1100" versions) and earth_fix.dat ("600" and
// "1101"), each when present. False when neither could be read.
bool ReadXPlane(const std::string& dir, Input& in, Diag& diag);

// Station kinds of each source as the database's station type codes; 0 for a kind
// the database does not keep.
int32_t OurAirportsStationType(const std::string& type);
int32_t OurAirportsFrequencyKind(const std::string& type);

}  // namespace navdb
