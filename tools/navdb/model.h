// What the navigation data builder reads from its sources, before it chooses and
// writes: stations, fixes and airports with their runways and radio frequencies.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace navdb {

// Problems of the input: a malformed line is reported with its file and line
// number, counted and skipped.
struct Diag {
    int malformed = 0;
    bool quiet = false;
    void Malformed(const std::string& file, long line, std::string_view why);
    void Progress(const std::string& file, long line);
};

struct Station {
    std::string ident;
    double lat = 0, lon = 0;
    int32_t type = 0;  // station type code of the database
    int32_t freq = 0;  // NDB tenths of a kHz, others hundredths of a MHz
    std::string airport, runway;
};

// A DME that belongs to another station of its identifier and place (VOR-DME, ILS)
// is folded into it; an outer marker turns a locator beside it into a LOM.
struct Marker {
    double lat = 0, lon = 0;
    std::string airport, runway;
};

struct Fix {
    std::string ident;
    double lat = 0, lon = 0;
};

struct RunwayEnd {
    std::string name;
    bool hasPos = false;
    double lat = 0, lon = 0;
    int32_t ilsFreq = 0;
};

struct Runway {
    double lengthFt = 0;
    RunwayEnd ends[2];
};

struct Frequency {
    int32_t kind = 0;   // 1 ATC .. 7 DEPARTURE
    int32_t value = 0;  // hundredths of a MHz
};

struct AirportIn {
    bool hasPos = false;
    double lat = 0, lon = 0;
    std::vector<Runway> runways;
    std::vector<Frequency> freqs;
    bool closed = false;  // marked closed by its source
};

// An ILS or localiser frequency for a runway end, and where the station stands.
struct RunwayIls {
    std::string airport, runway;
    int32_t freq = 0;
    bool fullIls = false;
    double lat = 0, lon = 0;
};

struct Input {
    std::vector<Station> stations;  // in source order: OurAirports first, then X-Plane
    std::vector<Station> dmes;      // DME rows, kept apart until they are folded in
    std::vector<Marker> outerMarkers;
    std::vector<Fix> fixes;
    std::map<std::string, AirportIn> airports;  // by identifier
    std::vector<RunwayIls> ils;
    int otherMarkers = 0;  // middle and inner markers: no station of their own
    int unusedRows = 0;    // valid rows of kinds the database has no record for
    int otherFreqs = 0;    // radio frequencies of kinds the file has no code for
    int closedRunways = 0;
};

}  // namespace navdb
