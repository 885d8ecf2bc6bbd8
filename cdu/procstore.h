// Departure and arrival procedures of the plan's airports: the procedure store
// ("HlxSindex.dat", "HlxSSb.dat", loaded once at start) and the pilot's own procedure
// files ("Procedures\<airport>.txt", which come first for their airport). The name
// lists that the DEP/ARR and maintenance pages show, and the loading of one procedure
// into the working plan's SID or STAR record.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cdu/storeformat.h"
#include "runtime/wordreader.h"

namespace cdu {

constexpr int kMaxProcNames = 100;
constexpr int kMaxNameRunways = 10;
constexpr int kMaxCustomLegs = 20;

struct ProcNameEntry {
    int32_t runwayCount = 0;
    std::array<char, 50> name{};
    std::array<std::array<char, 10>, kMaxNameRunways> runways{};
};

struct ProcNameList {
    int count = 0;
    std::array<ProcNameEntry, kMaxProcNames> entries{};
};

struct ProcStoreState {
    std::array<char, 10> procAirport{};  // the airport whose procedures are listed
    ProcNameList sids, stars;
    std::vector<StoreIndexRecord> index;  // as read, the names decoded in place
    std::vector<StoreAirport> airports;   // the whole store, sorted by name
    bool storeLoaded = false;
};

ProcStoreState& Procs();
void SetProcAirport(std::string_view airport);
std::string_view ProcAirport();

// Reads the index and every block it names, sorted by airport name; the index keeps
// the file's order. A missing store is logged once and leaves both empty.
bool LoadProcStore();
// The block offset of the airport in the index (exact name, first match), or -1.
int64_t FindStoreAirport(std::string_view name);

bool LoadCustomProcNames(std::string_view airport);
bool LoadProcNamesBin();
bool LoadCustomProc(std::string_view name);
bool LoadProc(std::string_view name);
// One procedure body of a custom file, read on from just after its BEGIN pair into the
// working plan's SID / STAR record; the caller holds "DiskFPMutex". True at END PROC.
bool ParseCustomSid(rt::WordReader& in);
bool ParseCustomStar(rt::WordReader& in);

// Writes the store's airport (by name) as the pilot's procedure file of that airport,
// replacing the old one only once the new one is whole. False when the store does not
// hold it or the file cannot be written (logged).
bool ExtractAirport(std::string_view airport);
// Rewrites the airport's procedure file with one RUNWAY line per given runway in the
// procedure of that name (its earlier RUNWAY lines dropped); the file is replaced only
// once the new one is whole. False when it cannot be read or written (logged).
bool RewriteSSAprtFile(std::string_view airport, std::string_view procedure,
                       const std::vector<std::string>& runways);

// The path of an airport's procedure file, "Procedures\<airport>.txt", resolved.
std::string CustomProcPath(std::string_view airport);

// Test seam: no store, empty lists, no procedure airport.
void ResetProcStoreForTest();

}  // namespace cdu
