// The map catalog: at start the chart lists the map packs of the four scale folders
// in "Catalog.txt", reads that list into the map table and writes the table's copy
// "hlxmap.dat". Both files are written whole through a temporary file and a rename,
// so two charts in one working folder never read each other's half-written file.
#pragma once

#include <string>
#include <string_view>

namespace chart {

// Writes "Catalog.txt" from the packs of the scale folders; true when written. No pack
// at all, or a pack of a foreign version, ends the program (100, 490).
bool AuditCharts();
// Prepares the table, loads the bezel picture and the catalog (the program ends with
// 193 without the bezel and 194 without any map).
void InitMaps(const std::string& dataDir);
// Reads "Catalog.txt" of the folder into the table and writes "hlxmap.dat"; the
// number of maps loaded.
int LoadCatalog(const std::string& dir);

// True for a map name the catalog takes: "M" and two digits of a known scale, then
// characters that make a plain file name (no separators, blanks or control bytes).
bool UsableMapName(std::string_view name);

}  // namespace chart
