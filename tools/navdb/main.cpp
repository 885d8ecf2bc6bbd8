// navdb: builds the navigation database "HlxData.dat" and the runway file
// "Runways.dat" from OurAirports and X-Plane navigation data.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "tools/navdb/builder.h"
#include "tools/navdb/sources.h"

namespace {

// Printed to standard output for --help, and to standard error after an unknown argument.
const char kUsage[] =
    "usage: navdb [--ourairports DIR] [--xplane DIR] --out DIR [--bbox S,W,N,E] [--quiet]\n"
    "\n"
    "Builds HlxData.dat (navaids, waypoints, airports) and Runways.dat (runway lengths,\n"
    "ILS frequencies and airport radio frequencies) in DIR from public navigation data.\n"
    "\n"
    "  --ourairports DIR  OurAirports CSV files: navaids.csv, runways.csv,\n"
    "                     airport-frequencies.csv and, when present, airports.csv (airport\n"
    "                     positions; without it an airport lies in the middle of its runway\n"
    "                     ends). Columns are found by their header names.\n"
    "  --xplane DIR       X-Plane files: earth_nav.dat (versions 810 and 1100: VOR, NDB,\n"
    "                     DME, ILS, localiser, glide slope, marker rows; the 1100 rows of\n"
    "                     approach path points, GLS and thresholds are not used) and\n"
    "                     earth_fix.dat (versions 600 and 1101).\n"
    "  --out DIR          where the two files are written (the folder must exist).\n"
    "  --bbox S,W,N,E     keep only what lies in this region (degrees; W > E crosses 180).\n"
    "  --quiet            no progress and no line reports on standard error.\n"
    "\n"
    "Either source may be left out. A station found in both sources (same identifier and\n"
    "type within 1 NM) is taken from OurAirports. A DME beside a station of its identifier\n"
    "is part of that station; an outer marker beside a locator makes it a LOM; middle and\n"
    "inner markers, and outer markers without a locator, have no record. An ILS or\n"
    "localiser frequency goes to the runway end of its name, with or without a leading zero\n"
    "(\"07L\" is \"7L\"). When there is more than the database holds, navaids are kept by\n"
    "kind (VOR, TACAN and VORTAC first, then ILS, localiser and glide slope, then NDB, then\n"
    "DME) and in source order, waypoints in file order, airports by their longest runway;\n"
    "an airport keeps its 10 longest runways. Closed airports, airports without a position\n"
    "and airports whose identifier is longer than 7 characters are left out, and so are\n"
    "closed runways and radio frequencies of kinds the runway file has no code for (ATIS,\n"
    "AWOS, ...). The summary on standard error counts what was left out, by reason.\n"
    "A malformed line (among them a station whose frequency is negative or above 1000 MHz,\n"
    "10000 kHz for an NDB) is reported with its file and line number and skipped.\n"
    "\n"
    "Exit status: 0 done; 1 nothing usable was read or a file could not be written;\n"
    "2 bad command line.\n";

bool WriteFile(const std::string& path, const std::string& bytes) {
    // Truncates any existing file. The stream state checked after close covers failures of open,
    // write and close.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

// Returns 2, the exit status for a bad command line, so callers can return it directly from main.
int Fail(const char* what) {
    std::fprintf(stderr, "navdb: %s\n", what);
    return 2;
}

}  // namespace

// Parses the arguments, reads each given source into one Input through a shared Diag, builds the
// records, writes both files, then prints a summary on standard error.
int main(int argc, char** argv) {
    std::string ourAirports, xplane, outDir;
    navdb::BoundingBox box;
    navdb::Diag diag;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read a folder name as
        // an option. Returns false when the option is the last argument.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        std::string text;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--ourairports") {
            if (!value(ourAirports)) return Fail("--ourairports needs a folder");
        } else if (a == "--xplane") {
            if (!value(xplane)) return Fail("--xplane needs a folder");
        } else if (a == "--out") {
            if (!value(outDir)) return Fail("--out needs a folder");
        } else if (a == "--bbox") {
            if (!value(text)) return Fail("--bbox needs S,W,N,E");
            auto b = navdb::ParseBoundingBox(text);
            if (!b) return Fail("--bbox wants S,W,N,E in degrees with S <= N");
            // A later --bbox replaces an earlier one. Without any --bbox, the default box covers
            // the whole globe.
            box = *b;
        } else if (a == "--quiet") {
            // Reading starts only after the loop, so --quiet affects every file, wherever it
            // stands among the arguments.
            diag.quiet = true;
        } else {
            std::fprintf(stderr, "navdb: unknown argument \"%s\"\n\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    // These checks run after all arguments are read, so options may come in any order.
    if (outDir.empty()) return Fail("--out is required (see --help)");
    if (ourAirports.empty() && xplane.empty())
        return Fail("give --ourairports or --xplane or both (see --help)");

    navdb::Input in;
    // OurAirports is read first, so its stations come ahead of X-Plane's in in.stations, the
    // source order the model describes. A source that yields nothing is only reported, and the run
    // goes on with the other source.
    if (!ourAirports.empty() && !navdb::ReadOurAirports(ourAirports, in, diag))
        std::fprintf(stderr, "navdb: no OurAirports file could be read in %s\n",
                     ourAirports.c_str());
    if (!xplane.empty() && !navdb::ReadXPlane(xplane, in, diag))
        std::fprintf(stderr, "navdb: no X-Plane file could be read in %s\n", xplane.c_str());

    // Build takes the Input by non-const reference, so these reader counts are copied beforehand
    // for the summary.
    const int otherMarkers = in.otherMarkers, otherFreqs = in.otherFreqs, closed = in.closedRunways,
              unusedRows = in.unusedRows;
    navdb::Built b = navdb::Build(in, box);
    // When nothing is usable, no file is written and the exit status is 1, so files from an
    // earlier run in the folder are left as they are.
    if (b.navaids.empty() && b.waypoints.empty() && b.airports.empty()) {
        std::fprintf(stderr, "navdb: nothing usable was read; no files written\n");
        return 1;
    }
    const std::string hlx = rt::EncodeNavDatabase(b.navaids, b.waypoints, b.airports);
    const std::string hlxPath = outDir + "/HlxData.dat", rwyPath = outDir + "/Runways.dat";
    // The || skips the second write when the first fails. If only the second write fails,
    // HlxData.dat has already been written.
    if (!WriteFile(hlxPath, hlx) || !WriteFile(rwyPath, b.runwaysFile)) {
        std::fprintf(stderr, "navdb: cannot write into %s\n", outDir.c_str());
        return 1;
    }

    // The station type is clamped to 0..15 so that any code still indexes the array. Only the
    // codes named in the message below are printed.
    int byType[16] = {};
    for (const auto& n : b.navaids) byType[std::clamp(n.stationType, 0, 15)]++;
    std::fprintf(stderr,
                 "navdb: %zu navaids (VOR %d, VORTAC %d, TACAN %d, NDB %d, LOM %d, DME %d, "
                 "ILS %d, LOC %d, GS %d), %zu waypoints, %zu airports\n",
                 b.navaids.size(), byType[1], byType[5], byType[4], byType[2], byType[14],
                 byType[3], byType[9], byType[10], byType[11], b.waypoints.size(),
                 b.airports.size());
    // Pairs each left-out count with its label. The table mixes Build's counts with the reader
    // counts copied before Build. Rows print in this order, including those with a count of zero.
    const struct {
        int count;
        const char* what;
    } leftOut[] = {
        {b.outsideBox, "outside the region"},
        {b.overNavaids, "over the navaid limit"},
        {b.overWaypoints, "over the waypoint limit"},
        {b.overAirports, "over the airport limit"},
        {b.duplicates, "duplicate stations"},
        {b.dmesFolded, "DMEs folded into their stations"},
        {otherMarkers, "middle/inner markers"},
        {b.outerMarkersAlone, "outer markers without a locator beside them"},
        {unusedRows, "X-Plane rows of kinds not used (approach path points, GLS, thresholds)"},
        {b.closedAirports, "closed airports"},
        {b.airportsWithoutPosition, "airports without position"},
        {b.airportIdentTooLong, "airport identifiers over 7 characters"},
        {b.runwaysOverTen, "runways beyond 10"},
        {closed, "closed runways"},
        {otherFreqs, "radio frequencies of other kinds"},
        {b.ilsWithoutRunway, "ILS/localiser rows whose airport has no runway end of that name"},
        {b.ilsWithoutAirport, "ILS/localiser rows whose airport has no record"},
    };
    std::fprintf(stderr, "navdb: left out:\n");
    for (const auto& l : leftOut) std::fprintf(stderr, "navdb:   %7d %s\n", l.count, l.what);
    // A single Diag goes to every reader, so this total covers all files of both sources.
    std::fprintf(stderr, "navdb: %d malformed lines\n", diag.malformed);
    // Locators turned into LOMs are kept as records, not left out, so they are reported apart from
    // the list.
    std::fprintf(stderr, "navdb: %d locators made LOMs by their outer markers\n", b.lomsMade);
    std::fprintf(stderr, "navdb: wrote %s (%zu bytes) and %s (%zu bytes)\n", hlxPath.c_str(),
                 hlx.size(), rwyPath.c_str(), b.runwaysFile.size());
    return 0;
}
