// OurAirports CSV files: navaids.csv, airports.csv, runways.csv, airport-frequencies.csv.
#include <cctype>
#include <cmath>
#include <cstdio>

#include "runtime/navdb.h"
#include "tools/navdb/csv.h"
#include "tools/navdb/sources.h"

namespace navdb {

namespace {

std::string Upper(std::string s) {
    // The cast to unsigned char keeps toupper defined for bytes above 127.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Opens a file of the folder and finds its columns; false (with a note) when the
// file is missing or lacks a column.
bool OpenCsv(const std::string& dir, const char* name, CsvFile& csv,
             std::initializer_list<const char*> required, Diag& diag) {
    std::string path = dir + "/" + name;
    if (!csv.Open(path)) return false;
    for (const char* col : required)
        if (csv.Column(col) < 0) {
            diag.Malformed(path, 1, std::string("no column \"") + col + "\"");
            return false;
        }
    return true;
}

// Appends one Station per valid row to in.stations, in file order. associated_airport is optional;
// without it, stations have no airport.
bool ReadNavaids(const std::string& dir, Input& in, Diag& diag) {
    CsvFile csv;
    if (!OpenCsv(dir, "navaids.csv", csv,
                 {"ident", "type", "frequency_khz", "latitude_deg", "longitude_deg"}, diag))
        return false;
    const int cIdent = csv.Column("ident"), cType = csv.Column("type"),
              cFreq = csv.Column("frequency_khz"), cLat = csv.Column("latitude_deg"),
              cLon = csv.Column("longitude_deg"), cApt = csv.Column("associated_airport");
    std::vector<std::string> f;
    bool ok = true;
    while (csv.Next(f, ok)) {
        diag.Progress(csv.Path(), csv.LineNumber());
        if (!ok) {
            diag.Malformed(csv.Path(), csv.LineNumber(), "unterminated quote");
            continue;
        }
        Station s;
        // Indexing is in range because Next pads rows that split to the header's width, and `ok`
        // was tested above.
        s.ident = f[cIdent];
        s.type = OurAirportsStationType(f[cType]);
        double khz = 0;
        // Identifiers must have 1 to 9 characters.
        if (s.ident.empty() || s.ident.size() > 9) {
            diag.Malformed(csv.Path(), csv.LineNumber(), "identifier \"" + s.ident + "\"");
            continue;
        }
        if (!ToDouble(f[cLat], s.lat) || !ToDouble(f[cLon], s.lon) || std::fabs(s.lat) > 90 ||
            std::fabs(s.lon) > 180) {
            diag.Malformed(csv.Path(), csv.LineNumber(), "no position");
            continue;
        }
        // 0 is what OurAirportsStationType returns for a kind it does not map.
        if (s.type == 0) {
            diag.Malformed(csv.Path(), csv.LineNumber(), "station type \"" + f[cType] + "\"");
            continue;
        }
        // NDB in tenths of a kHz, the VHF stations in hundredths of a MHz; none given: 0.
        if (!ToDouble(f[cFreq], khz)) khz = 0;
        // Example: an NDB at 350 kHz becomes 3500, and a VOR at 113700 kHz becomes 11370. A row
        // with no frequency is kept with frequency 0. Through kMaxFrequency, the NDB limit is
        // 10000 kHz and the VHF limit is 1000000 kHz.
        if (!ToFrequency(s.type == rt::kStationNdb ? khz * 10 : khz / 10, s.freq)) {
            diag.Malformed(csv.Path(), csv.LineNumber(),
                           "frequency " + f[cFreq] + " kHz out of range");
            continue;
        }
        // The airport name is cut to 9 characters.
        if (cApt >= 0) s.airport = f[cApt].substr(0, 9);
        in.stations.push_back(std::move(s));
    }
    // Returns true even when every row was malformed. False only for a missing file or a missing
    // required column.
    return true;
}

// Creates or updates one map entry per identifier. Runways and frequencies read later attach to
// the same entry. A repeated identifier overwrites the earlier position and closed flag. Without a
// type column, no airport is marked closed.
bool ReadAirports(const std::string& dir, Input& in, Diag& diag) {
    CsvFile csv;
    if (!OpenCsv(dir, "airports.csv", csv, {"ident", "latitude_deg", "longitude_deg"}, diag))
        return false;
    const int cIdent = csv.Column("ident"), cLat = csv.Column("latitude_deg"),
              cLon = csv.Column("longitude_deg"), cType = csv.Column("type");
    std::vector<std::string> f;
    bool ok = true;
    while (csv.Next(f, ok)) {
        diag.Progress(csv.Path(), csv.LineNumber());
        double lat = 0, lon = 0;
        if (!ok || f[cIdent].empty() || !ToDouble(f[cLat], lat) || !ToDouble(f[cLon], lon) ||
            std::fabs(lat) > 90 || std::fabs(lon) > 180) {
            diag.Malformed(csv.Path(), csv.LineNumber(), "no identifier or position");
            continue;
        }
        // operator[] creates the entry when it is absent and keeps any runways or frequencies
        // already stored in it.
        AirportIn& a = in.airports[f[cIdent]];
        a.closed = cType >= 0 && f[cType] == "closed";
        a.hasPos = true;
        a.lat = lat;
        a.lon = lon;
    }
    return true;
}

// An airport seen only in runways.csv gets an entry with hasPos false. A runway whose closed
// column is "1" is counted and skipped, not stored.
bool ReadRunways(const std::string& dir, Input& in, Diag& diag) {
    CsvFile csv;
    if (!OpenCsv(dir, "runways.csv", csv, {"airport_ident", "length_ft", "le_ident", "he_ident"},
                 diag))
        return false;
    const int cApt = csv.Column("airport_ident"), cLen = csv.Column("length_ft"),
              cClosed = csv.Column("closed");
    const int cName[2] = {csv.Column("le_ident"), csv.Column("he_ident")};
    const int cLat[2] = {csv.Column("le_latitude_deg"), csv.Column("he_latitude_deg")};
    const int cLon[2] = {csv.Column("le_longitude_deg"), csv.Column("he_longitude_deg")};
    std::vector<std::string> f;
    bool ok = true;
    while (csv.Next(f, ok)) {
        diag.Progress(csv.Path(), csv.LineNumber());
        if (!ok || f[cApt].empty()) {
            diag.Malformed(csv.Path(), csv.LineNumber(), "no airport");
            continue;
        }
        if (cClosed >= 0 && f[cClosed] == "1") {
            ++in.closedRunways;
            continue;
        }
        Runway r;
        // A missing, unreadable or negative length becomes 0, and the runway is still kept.
        if (!ToDouble(f[cLen], r.lengthFt) || r.lengthFt < 0) r.lengthFt = 0;
        for (int e = 0; e < 2; ++e) {
            RunwayEnd& end = r.ends[e];
            // End names are cut to 6 characters. An end position is optional: hasPos is false when
            // either column is absent, unreadable or out of range.
            end.name = f[cName[e]].substr(0, 6);
            end.hasPos = cLat[e] >= 0 && cLon[e] >= 0 && ToDouble(f[cLat[e]], end.lat) &&
                         ToDouble(f[cLon[e]], end.lon) && std::fabs(end.lat) <= 90 &&
                         std::fabs(end.lon) <= 180;
        }
        // Runways are appended in file order for each airport.
        in.airports[f[cApt]].runways.push_back(std::move(r));
    }
    return true;
}

bool ReadFrequencies(const std::string& dir, Input& in, Diag& diag) {
    CsvFile csv;
    if (!OpenCsv(dir, "airport-frequencies.csv", csv, {"airport_ident", "type", "frequency_mhz"},
                 diag))
        return false;
    const int cApt = csv.Column("airport_ident"), cType = csv.Column("type"),
              cFreq = csv.Column("frequency_mhz");
    std::vector<std::string> f;
    bool ok = true;
    while (csv.Next(f, ok)) {
        diag.Progress(csv.Path(), csv.LineNumber());
        double mhz = 0;
        if (!ok || f[cApt].empty() || !ToDouble(f[cFreq], mhz)) {
            diag.Malformed(csv.Path(), csv.LineNumber(), "no airport or frequency");
            continue;
        }
        // The range 1..1000 MHz is checked before the kind, so an out-of-range row is reported as
        // malformed even when its kind would not be kept.
        if (mhz < 1 || mhz > 1000) {  // hundredths of a MHz must fit the record
            diag.Malformed(csv.Path(), csv.LineNumber(),
                           "frequency " + f[cFreq] + " MHz out of range");
            continue;
        }
        int32_t kind = OurAirportsFrequencyKind(f[cType]);
        // An unknown kind is counted in otherFreqs, not reported as malformed.
        if (kind == 0) {
            ++in.otherFreqs;
            continue;
        }
        // Rounding rather than truncating matters: 121.9 * 100 is slightly below 12190 in binary
        // floating point and would truncate to 12189.
        in.airports[f[cApt]].freqs.push_back({kind, static_cast<int32_t>(std::lround(mhz * 100))});
    }
    return true;
}

}  // namespace

int32_t OurAirportsStationType(const std::string& type) {
    // The match ignores case. Combined kinds such as "VOR-DME" and "NDB-DME" map to their base
    // station type.
    const std::string t = Upper(type);
    if (t == "VOR" || t == "VOR-DME") return rt::kStationVor;
    if (t == "NDB" || t == "NDB-DME") return rt::kStationNdb;
    if (t == "DME") return rt::kStationDme;
    if (t == "TACAN") return rt::kStationTacan;
    if (t == "VORTAC") return rt::kStationVortac;
    return 0;
}

int32_t OurAirportsFrequencyKind(const std::string& type) {
    // Only whole uppercased names match, giving codes 1 to 7. Any name not in the table, "ATIS"
    // for example, gives 0.
    const std::string t = Upper(type);
    struct Kind {
        const char* name;
        int32_t code;
    } static const kKinds[] = {
        {"CNTR", 1}, {"CTR", 1},     {"ACC", 1},  {"UNIC", 2}, {"UNICOM", 2}, {"CTAF", 2},
        {"A/G", 2},  {"CLD", 3},     {"CLNC", 3}, {"DEL", 3},  {"GND", 4},    {"GROUND", 4},
        {"TWR", 5},  {"TOWER", 5},   {"APP", 6},  {"APPR", 6}, {"ARR", 6},    {"APCH", 6},
        {"A/D", 6},  {"APP/DEP", 6}, {"DEP", 7},
    };
    for (const auto& k : kKinds)
        if (t == k.name) return k.code;
    return 0;
}

bool ReadOurAirports(const std::string& dir, Input& in, Diag& diag) {
    // Each reader is called before the ||, so a reader is never skipped because an earlier one
    // succeeded. Every file present is read.
    bool any = ReadNavaids(dir, in, diag);
    any = ReadAirports(dir, in, diag) || any;
    any = ReadRunways(dir, in, diag) || any;
    any = ReadFrequencies(dir, in, diag) || any;
    return any;
}

}  // namespace navdb
