// X-Plane navigation files: earth_nav.dat ("810" and "1100") and earth_fix.dat
// ("600" and "1101"), whitespace-separated rows after a two-line header, "99" last.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "runtime/navdb.h"
#include "tools/navdb/csv.h"
#include "tools/navdb/sources.h"

namespace navdb {

namespace {

// Used on the joined name column to tell subtypes apart, such as LOM, VORTAC, LDA and TACAN.
bool EndsWith(const std::string& s, std::string_view end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Splits on runs of whitespace. A blank line gives an empty vector.
std::vector<std::string> Tokens(const std::string& line) {
    std::vector<std::string> t;
    std::istringstream ss(line);
    for (std::string w; ss >> w;) t.push_back(w);
    return t;
}

// Rejoins tokens from `from` with single spaces, so the original spacing is lost. A `from` past
// the end gives an empty string.
std::string Join(const std::vector<std::string>& t, size_t from) {
    std::string s;
    for (size_t i = from; i < t.size(); ++i) s += (s.empty() ? "" : " ") + t[i];
    return s;
}

// Opens the file and reads its header: the version number of its second line, which
// must be the old version or 1100 and later. 0 when the file cannot be used.
int OpenDat(const std::string& path, std::ifstream& in, int oldVersion, long& line, Diag& diag) {
    // The first line is read and ignored. atoi reads the leading number of the second line, so
    // "1100 Version..." gives 1100 and a line with no number gives 0. Setting line to 2 makes
    // NextRow number the first data row 3.
    in.open(path, std::ios::binary);
    if (!in) return 0;
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    line = 2;
    int version = std::atoi(second.c_str());
    // Accepts exactly the old version or anything from 1100 upward. For earth_nav.dat, 810 and
    // 1150 pass and 740 fails.
    if (version != oldVersion && version < 1100) {
        diag.Malformed(path, 2,
                       "version \"" + second.substr(0, 20) + "\" is neither " +
                           std::to_string(oldVersion) + " nor 1100 or later");
        return 0;
    }
    return version;
}

// The fields of the next row; false at the end of the file or at its "99" line.
bool NextRow(std::ifstream& file, const std::string& path, long& n, Diag& diag,
             std::vector<std::string>& t) {
    std::string line;
    // Blank lines are skipped but counted. A "99" row ends reading even when more lines follow.
    while (std::getline(file, line)) {
        diag.Progress(path, ++n);
        t = Tokens(line);
        if (!t.empty()) return t[0] != "99";
    }
    return false;
}

bool Position(const std::vector<std::string>& t, size_t at, double& lat, double& lon) {
    // Needs two tokens starting at `at`, both numbers within latitude and longitude range.
    return t.size() > at + 1 && ToDouble(t[at], lat) && ToDouble(t[at + 1], lon) &&
           std::fabs(lat) <= 90 && std::fabs(lon) <= 180;
}

bool ReadNav(const std::string& dir, Input& in, Diag& diag) {
    const std::string path = dir + "/earth_nav.dat";
    std::ifstream file;
    long n = 0;
    const int version = OpenDat(path, file, 810, n, diag);
    if (version == 0) return false;
    // In 1100 files, runway rows carry one more column before the runway name and other rows two
    // more before the station name. Example: a VOR name starts at t[8] in 810 and at t[10] in
    // 1100. A runway row's runway is t[9] in 810 and t[10] in 1100.
    const size_t region = version >= 1100 ? 1 : 0;  // the ICAO region column of 1100
    std::vector<std::string> t;
    while (NextRow(file, path, n, diag, t)) {
        int type = std::atoi(t[0].c_str());
        // Rows of the 1100 format the database has no record for: final approach path
        // points (14), GLS stations (15) and threshold points (16).
        if (version >= 1100 && type >= 14 && type <= 16) {
            ++in.unusedRows;
            continue;
        }
        Station s;
        double freq = 0;
        // Frequency is t[4] and the identifier is t[7], so at least 9 tokens are needed.
        if (t.size() < 9 || !Position(t, 1, s.lat, s.lon) || !ToDouble(t[4], freq)) {
            diag.Malformed(path, n, "too few fields or no position");
            continue;
        }
        // NDB in kHz, to tenths of a kHz; the others already in hundredths of a MHz.
        if (!ToFrequency(type == 2 ? freq * 10 : freq, s.freq)) {
            diag.Malformed(path, n, "frequency " + t[4] + " out of range");
            continue;
        }
        s.ident = t[7];
        const bool runwayRow = type >= 4 && type <= 9;
        // Rows of types 4 to 9 (ILS, localiser, glide slope and markers) also need their airport
        // and runway tokens.
        if (runwayRow && t.size() < 10 + region) {
            diag.Malformed(path, n, "no airport and runway");
            continue;
        }
        const std::string name = Join(t, runwayRow ? 10 + region : 8 + 2 * region);
        if (runwayRow) {
            s.airport = t[8];
            s.runway = t[9 + region];
        }
        if (s.ident.size() > 9) {
            diag.Malformed(path, n, "identifier \"" + s.ident + "\"");
            continue;
        }
        switch (type) {
            case 2:
                // An NDB whose name ends in "LOM" becomes a LOM directly, without any outer
                // marker.
                s.type = EndsWith(name, "LOM") ? rt::kStationLom : rt::kStationNdb;
                break;
            case 3:
                s.type = EndsWith(name, "VORTAC") ? rt::kStationVortac : rt::kStationVor;
                break;
            case 4:
                s.type = rt::kStationIls;
                // Pushed before the truncation below, so in.ils keeps the airport and runway names
                // as read.
                in.ils.push_back({s.airport, s.runway, s.freq, true, s.lat, s.lon});
                break;
            case 5:
                // An LDA gets the VOR code but is still recorded in in.ils as a localiser (fullIls
                // false).
                s.type = EndsWith(name, "LDA") ? rt::kStationVor : rt::kStationLoc;
                in.ils.push_back({s.airport, s.runway, s.freq, false, s.lat, s.lon});
                break;
            case 6:
                s.type = rt::kStationGs;
                break;
            case 7:
                // Outer markers get no station. They are kept apart so the builder can pair them
                // with a locator.
                in.outerMarkers.push_back({s.lat, s.lon, s.airport, s.runway});
                continue;
            case 8:
            case 9:
                ++in.otherMarkers;
                continue;
            case 12:
            case 13:
                s.type = EndsWith(name, "TACAN") ? rt::kStationTacan : rt::kStationDme;
                // DMEs go to in.dmes, not in.stations, and the continue skips the truncation
                // below.
                in.dmes.push_back(std::move(s));
                continue;
            default:
                // Any other row type is reported as malformed and skipped.
                diag.Malformed(path, n, "row type " + t[0]);
                continue;
        }
        // Only stored stations are trimmed: the runway to 5 characters and the airport to 9.
        if (s.runway.size() > 5) s.runway.resize(5);
        if (s.airport.size() > 9) s.airport.resize(9);
        in.stations.push_back(std::move(s));
    }
    return true;
}

bool ReadFix(const std::string& dir, Input& in, Diag& diag) {
    const std::string path = dir + "/earth_fix.dat";
    std::ifstream file;
    long n = 0;
    if (OpenDat(path, file, 600, n, diag) == 0) return false;
    std::vector<std::string> t;
    while (NextRow(file, path, n, diag, t)) {
        Fix f;
        // Latitude, longitude and identifier are the first three tokens. Extra tokens are ignored,
        // and identifiers are limited to 12 characters.
        if (t.size() < 3 || !Position(t, 0, f.lat, f.lon) || t[2].size() > 12) {
            diag.Malformed(path, n, "no position or identifier");
            continue;
        }
        f.ident = t[2];
        in.fixes.push_back(std::move(f));
    }
    return true;
}

}  // namespace

bool ReadXPlane(const std::string& dir, Input& in, Diag& diag) {
    // Both readers always run, and the result is true when either file was read.
    bool nav = ReadNav(dir, in, diag);
    bool fix = ReadFix(dir, in, diag);
    return nav || fix;
}

}  // namespace navdb
