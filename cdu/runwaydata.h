// Airport runways and radio frequencies from "Runways.dat", read whole at start-up:
// airport records of a name, a runway count and a frequency count, the runway entries
// (length, ILS, name) and the frequency entries (kind, value), up to one named "ENDXX".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cdu {

constexpr size_t kRunwayAirportHeadSize = 16;
constexpr size_t kRunwayEntrySize = 15;
constexpr size_t kFrequencyEntrySize = 8;

enum FrequencyKind : int32_t {
    kFreqAtc = 1,
    kFreqUnicom,
    kFreqClearance,
    kFreqGround,
    kFreqTower,
    kFreqApproach,
    kFreqDeparture
};

// Reads the file into memory; a missing file leaves no runway data (logged once), and
// every look-up then finds nothing.
bool LoadRunwayData(const std::string& path = "Runways.dat");
// Test seam: the bytes of a runway file as the data.
void SetRunwayDataForTest(std::string bytes);
void ClearRunwayDataForTest();

// Makes name the current airport; false when it has no record (or there is no data).
bool FindAirportInfo(std::string_view name);
// Of the airport of that name: its runway and frequency counts (0 when it has no
// record) and a runway's name ("" out of range).
int RunwayCount(std::string_view airport);
int FrequencyCount(std::string_view airport);
std::string RunwayName(std::string_view airport, int i);
// Of the current airport; 0 for an index out of range.
int32_t RunwayLength(int i);
int32_t RunwayIls(int i);
int32_t FrequencyKindAt(int i);
int32_t FrequencyValue(int i);
// "ATC", "UNICOM", ... "DEPARTURE", "UNDEF" for any other kind.
std::string_view FrequencyKindName(int32_t kind);

}  // namespace cdu
