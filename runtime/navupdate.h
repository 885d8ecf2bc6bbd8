// Navigation data updates: "NavUpdates.txt" adds, replaces and deletes navaids of
// the loaded database, one station a line, every time a program starts.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/navdb.h"

namespace rt {

// Reads "NavUpdates.txt" of the working directory (or the file given) and applies it;
// a missing file changes nothing. The additions are counted from 0 for each call;
// exceeding `navaddcount` ends the process with 9934.
void ApplyNavUpdates();
void ApplyNavUpdates(const char* path);

// Handles one line; false when the line is malformed and reading must stop.
bool ParseNavUpdateLine(std::string_view line, NavAidRec& work);

// The station type code of a type text, matched by its ending.
int32_t StationTypeCode(std::string_view type);

}  // namespace rt
