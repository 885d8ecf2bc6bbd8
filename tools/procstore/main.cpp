// procstore: builds the cdu's SID/STAR procedure store from procedure text files, and
// shows a store as such files.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tools/procstore/procfile.h"

namespace {

// --help prints this to standard output. Arguments that fit no command print it to standard error,
// with status 2.
constexpr const char* kUsage =
    "usage: procstore build OUTDIR FILE...   procedure text files in, HlxSindex.dat and\n"
    "                                        HlxSSb.dat written into OUTDIR\n"
    "       procstore dump DIR               the store in DIR as procedure text files\n"
    "       procstore --help\n"
    "A file holds one airport in the shape of the cdu's own procedure files: APRTNAME,\n"
    "per procedure BEGINSID or BEGINSTAR, its waypoints (WAYPOINT, LAT, LONG, END WPT) and\n"
    "END PROC, then END APRT. Refused: airport names over 7 characters, procedure names\n"
    "over 14, waypoint names over 9, characters outside printable ASCII, more than 650\n"
    "airports, 60 SIDs or STARs of an airport, 30 waypoints of a procedure. Warned: what\n"
    "the cdu will refuse or cut (over 19 waypoints, names over 12) or the store drops\n"
    "(runways, altitudes, speeds, radios).\n";

// Warnings come first and errors last, all on standard error.
void Print(const procstore::Problems& p) {
    for (const auto& w : p.warnings) std::fprintf(stderr, "procstore: warning: %s\n", w.c_str());
    for (const auto& e : p.errors) std::fprintf(stderr, "procstore: error: %s\n", e.c_str());
}

// Every file is parsed even after a failure, so one run reports every problem. Nothing is written
// unless all files parse and CheckStore passes.
int Build(const std::string& outDir, const std::vector<std::string>& files) {
    procstore::Problems problems;
    std::vector<cdu::StoreAirport> airports;
    bool ok = true;
    for (const std::string& file : files) {
        std::string text;
        if (!plat::ReadWholeFile(file, text)) {
            problems.errors.push_back(file + ": cannot be read");
            ok = false;
            continue;
        }
        cdu::StoreAirport airport;
        if (procstore::ParseProcFile(text, file, airport, problems))
            airports.push_back(std::move(airport));
        else
            ok = false;
    }
    // CheckStore comes first in the expression, so it runs even when a file already failed.
    ok = procstore::CheckStore(airports, problems) && ok;
    Print(problems);
    if (!ok) return 1;
    // Encoding happens only after every check has passed.
    const cdu::EncodedStore store = cdu::EncodeStore(airports);
    std::string reason;
    // The data file is written before the index. The reason from the failing call is appended to
    // the message.
    if (!plat::MakeDirectories(outDir) ||
        !plat::SafeReplaceFile(plat::JoinPath(outDir, "HlxSSb.dat"), store.data, reason) ||
        !plat::SafeReplaceFile(plat::JoinPath(outDir, "HlxSindex.dat"), store.index, reason)) {
        std::fprintf(stderr, "procstore: cannot write the store into %s %s\n", outDir.c_str(),
                     reason.c_str());
        return 1;
    }
    return 0;
}

int Dump(const std::string& dir) {
    std::string index, data;
    // Each of the two files is read up to 1 << 30 bytes.
    if (!plat::ReadWholeFile(plat::JoinPath(dir, "HlxSindex.dat"), index, 1u << 30) ||
        !plat::ReadWholeFile(plat::JoinPath(dir, "HlxSSb.dat"), data, 1u << 30)) {
        std::fprintf(stderr, "procstore: no store in %s\n", dir.c_str());
        return 1;
    }
    procstore::Problems problems;
    std::vector<cdu::StoreAirport> airports;
    const bool ok = procstore::ReadStore(index, data, airports, problems);
    // Every airport that could be read is printed even when errors occurred. The exit status still
    // reports them.
    for (const auto& a : airports)
        std::fputs((cdu::FormatCustomProcFile(a) + "\n").c_str(), stdout);
    Print(problems);
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // build needs OUTDIR and at least one file, and dump exactly one folder.
    if (args.size() >= 3 && args[0] == "build")
        return Build(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
    if (args.size() == 2 && args[0] == "dump") return Dump(args[1]);
    std::fputs(kUsage, stderr);
    return 2;
}
