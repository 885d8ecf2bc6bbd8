/*
 * Loads the SIDs and STARs of the selected airport from one of two sources: a binary store of an
 * index file and a data file, or a text file per airport under "Procedures". LoadProcStore reads
 * the whole store into memory. It fills the index that FindStoreAirport searches and the airport
 * list that ExtractAirport writes out as text. The name lists in g_procs are filled by
 * LoadCustomProcNames or LoadProcNamesBin. LoadCustomProc or LoadProc then copies one procedure
 * into the working plan's sid or star while DiskFPMutex is held, and marks the plan changed.
 * SetProcAirport must be called first: with no airport set, every loader returns false.
 */
#include "cdu/procstore.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "cdu/cdustate.h"
#include "cdu/flightplan.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "runtime/fixedtext.h"
#include "runtime/report.h"
#include "runtime/simlog.h"
#include "runtime/sysframe.h"
#include "runtime/wordreader.h"

namespace cdu {

namespace {
ProcStoreState g_procs;
rt::ReportedOnce g_onceNoStore, g_onceBadIndex, g_onceOffset, g_onceNameCheck, g_onceBadBlock,
    g_onceLongList;

// Both names are relative; ReadFileBytes passes them through NativePath.
constexpr const char* kIndexFile = "HlxSindex.dat";
constexpr const char* kDataFile = "HlxSSb.dat";
// Token limits: while listing names 19 characters, while loading a procedure 59.
constexpr size_t kListToken = 19;
constexpr size_t kLoadToken = 59;
// A custom file or store larger than these is not a procedure file.
constexpr size_t kMaxCustomBytes = 4u << 20;
constexpr size_t kMaxStoreBytes = 512u << 20;

// The cast to unsigned char keeps bytes above 127 from reaching toupper as negative values.
std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Keyword and value, both upper-cased; false when a whole pair cannot be read.
bool NextPair(rt::WordReader& in, std::string& key, std::string& value) {
    // A keyword with no value after it at the end of the text is dropped.
    if (!in.NextWord(key) || !in.NextWord(value)) return false;
    key = Upper(std::move(key));
    value = Upper(std::move(value));
    return true;
}

bool ReadFileBytes(const std::string& path, std::string& out, size_t maxBytes) {
    return plat::ReadWholeFile(plat::NativePath(path), out, maxBytes);
}

void ErrorBox(std::string_view text) {
    plat::ShowMessageBox(plat::MainWindow(), text, "ERROR");
}

// Hundredths of a MHz of a frequency in MHz; 0 for what a 16-bit field cannot hold.
int16_t RadioHundredths(const std::string& mhz) {
    // The 0.001 lifts a product such as 11794.9999 to 11795 before the truncating cast. The
    // negated range test also sends NaN to 0.
    const double v = std::atof(mhz.c_str()) * 100.0 + 0.001;
    if (!(v >= 0.0 && v < 32768.0)) return 0;
    return static_cast<int16_t>(v);
}

double Degrees(const std::string& text) {
    // atof reads "nan" and "inf" as non-finite values, and these become 0 here.
    const double v = std::atof(text.c_str());
    return std::isfinite(v) ? v : 0.0;
}

// With active cleared, the sender in plansender.cpp sends neither plan until the plan is activated
// again. legsStale makes the display legs rebuild.
void MarkPlanChanged() {
    Plan().WorkingPlan.header.active = 0;
    Plan().legsStale = true;
}

// added tells the caller whether the entry was made. A dropped BEGIN then leaves its RUNWAY lines
// without an entry, instead of attaching them to the one before. Lists are reset only by setting
// count to 0, so the entry is cleared here before its name is cut to maxChars.
void AddName(ProcNameList& list, std::string_view name, size_t maxChars, bool& added) {
    added = list.count < kMaxProcNames;
    if (!added) {
        if (g_onceLongList.First())
            rt::SimLog(
                "LoadCustomProcNames() - more than 100 procedures of a kind, rest skipped\n");
        return;
    }
    ProcNameEntry& e = list.entries[static_cast<size_t>(list.count++)];
    e = ProcNameEntry{};
    rt::CopyText(e.name, name.substr(0, maxChars));
}
}  // namespace

ProcStoreState& Procs() {
    return g_procs;
}

void SetProcAirport(std::string_view airport) {
    rt::CopyText(g_procs.procAirport, airport);
}

std::string_view ProcAirport() {
    return rt::TextOf(g_procs.procAirport);
}

// The airport name is cut to 80 characters. The backslash becomes native in NativePath.
std::string CustomProcPath(std::string_view airport) {
    return "Procedures\\" + std::string(airport.substr(0, 80)) + ".txt";
}

void ResetProcStoreForTest() {
    g_procs.procAirport.fill(0);
    g_procs.sids.count = g_procs.stars.count = 0;
    g_procs.index.clear();
    g_procs.airports.clear();
    g_procs.storeLoaded = false;
    for (auto* once : {&g_onceNoStore, &g_onceBadIndex, &g_onceOffset, &g_onceNameCheck,
                       &g_onceBadBlock, &g_onceLongList})
        once->Reset();
}

bool LoadProcStore() {
    g_procs.index.clear();
    g_procs.airports.clear();
    // storeLoaded is set before reading, so it is true even when the files are missing.
    g_procs.storeLoaded = true;
    std::string index, data;
    if (!ReadFileBytes(kIndexFile, index, kMaxStoreBytes) ||
        !ReadFileBytes(kDataFile, data, kMaxStoreBytes)) {
        if (g_onceNoStore.First()) rt::SimLog("LoadProcStore() - no procedure store\n");
        return false;
    }
    // index.size() / kStoreIndexSize is the record count of the whole file. When it passes the
    // cap, the extra records are left out and logged.
    g_procs.index = ReadStoreIndex(BytesOf(index), kMaxIndexAirports);
    if (index.size() / kStoreIndexSize > static_cast<size_t>(kMaxIndexAirports) &&
        g_onceBadIndex.First())
        rt::SimLogF("LoadProcStore() - index holds more than %d airports, rest skipped\n",
                    kMaxIndexAirports);
    g_procs.airports.reserve(g_procs.index.size());
    for (StoreIndexRecord& rec : g_procs.index) {
        StoreAirport airport;
        std::string why;
        // A failed block is skipped, but its record stays in the index. FindStoreAirport still
        // finds its offset, and LoadProc then fails on the same block.
        if (ReadStoreBlock(BytesOf(data), rec.offset, airport, why)) {
            g_procs.airports.push_back(std::move(airport));
        } else if (g_onceBadBlock.First()) {
            rt::SimLogF("LoadProcStore() - block of %s skipped: %s\n",
                        DecodeStoreName(rec.name).c_str(), why.c_str());
        }
    }
    // stable_sort keeps index order among airports of equal name, so ExtractAirport takes the
    // first of them.
    std::stable_sort(g_procs.airports.begin(), g_procs.airports.end(),
                     [](const StoreAirport& a, const StoreAirport& b) { return a.name < b.name; });
    return true;
}

// A linear search in index order that returns the first match. It gives -1 when the store was not
// loaded or lacks the airport.
int64_t FindStoreAirport(std::string_view name) {
    for (const StoreIndexRecord& rec : g_procs.index)
        if (DecodeStoreName(rec.name) == name) return rec.offset;
    return -1;
}

bool LoadCustomProcNames(std::string_view airport) {
    if (airport.empty()) return false;
    std::string text;
    if (!ReadFileBytes(CustomProcPath(airport), text, kMaxCustomBytes)) return false;
    // The lists are cleared only once the file has been read, so a missing file leaves the
    // previous lists in place.
    g_procs.sids.count = g_procs.stars.count = 0;
    const std::string upperAirport = Upper(std::string(airport));
    rt::WordReader in(text, kListToken);
    ProcNameList* current = &g_procs.sids;
    bool currentKept = false;  // the last BEGIN of the current kind has its entry
    std::string key, value;
    while (NextPair(in, key, value)) {
        if (key == "APRTNAME") {
            // On a mismatch the lists keep the names read so far, while false is returned.
            if (value != upperAirport) {
                ErrorBox("AIRPORT NAME NO COMPARE");
                return false;
            }
        } else if (key == "BEGINSID") {
            current = &g_procs.sids;
            // SID names are kept to 49 characters and STAR names to 14.
            AddName(*current, value, 49, currentKept);
        } else if (key == "BEGINSTAR") {
            current = &g_procs.stars;
            AddName(*current, value, 14, currentKept);
        } else if (key == "RUNWAY") {
            // A runway before any procedure, or of a procedure beyond the list, has no
            // entry to go to.
            if (!currentKept || current->count == 0) continue;
            // A runway always goes to the newest entry of the kind last opened by BEGINSID or
            // BEGINSTAR, cut to 9 characters.
            ProcNameEntry& e = current->entries[static_cast<size_t>(current->count - 1)];
            if (e.runwayCount >= kMaxNameRunways) {
                ErrorBox("MAX RUNWAYS IS 10");
                return false;
            }
            rt::CopyText(e.runways[static_cast<size_t>(e.runwayCount++)], value.substr(0, 9));
        } else if (key == "END" && value == "APRT") {
            return true;
        }
    }
    return true;
}

bool LoadProcNamesBin() {
    rt::ConsolePrint("LoadProcNamesBin() entered\n");
    // Unlike the custom loader, this clears the lists before any check, so a failed call leaves
    // them empty.
    g_procs.sids.count = g_procs.stars.count = 0;
    const std::string airportName(ProcAirport());
    if (airportName.empty()) return false;
    const int64_t offset = FindStoreAirport(airportName);
    if (offset < 0) return false;
    std::string data;
    // The data file is read again rather than taken from g_procs.airports, so this works without
    // LoadProcStore's airport list as long as the index holds the airport.
    if (!ReadFileBytes(kDataFile, data, kMaxStoreBytes)) return false;
    StoreAirport block;
    std::string why;
    if (!ReadStoreBlock(BytesOf(data), offset, block, why)) {
        if (g_onceBadBlock.First())
            rt::SimLogF("LoadProcNamesBin() - block of %s unreadable: %s\n", airportName.c_str(),
                        why.c_str());
        return false;
    }
    // The name check catches an offset that leads to a block of another airport.
    if (block.name != airportName) return false;
    bool kept = false;
    // STARs are listed before SIDs. kept is not used.
    for (const StoreProcedure& p : block.stars) AddName(g_procs.stars, p.name, 14, kept);
    for (const StoreProcedure& p : block.sids) AddName(g_procs.sids, p.name, 49, kept);
    return true;
}

namespace {
// Reads from the word after the BEGIN pair up to END PROC. Each WAYPOINT opens the leg at legCount
// and takes LAT, LONG, SPEED, NAV1, NAV2 and ALT pairs until another keyword comes. The leg is
// counted only when that keyword is END WPT. Any keyword other than WAYPOINT, RUNWAY or END PROC
// ends the parse with false and no alarm.
bool ParseCustomProc(rt::WordReader& in, rt::TransferProcedure& proc, const char* tooMany,
                     const char* who) {
    proc.legCount = 0;
    proc.runwayCount = 0;
    // Every counted leg carries the working plan's serial as it stands now.
    const int32_t serial = Plan().WorkingPlan.header.serial;
    std::string key, value;
    bool more = NextPair(in, key, value);
    while (more) {
        if (key == "END" && value == "PROC") return true;
        // This test runs before every pair except END PROC. With kMaxCustomLegs legs already
        // counted, even a RUNWAY pair reports too many waypoints.
        if (proc.legCount >= kMaxCustomLegs) {
            WriteErrorPad(tooMany);
            return false;
        }
        if (key == "WAYPOINT") {
            rt::PlanLeg& leg = proc.legs[static_cast<size_t>(proc.legCount)];
            rt::CopyText(leg.name, value.substr(0, kStoreWaypointChars));
            while ((more = NextPair(in, key, value))) {
                if (key == "LAT")
                    leg.latitude = Degrees(value);
                else if (key == "LONG")
                    leg.longitude = Degrees(value);
                else if (key == "SPEED")
                    leg.speed = static_cast<float>(std::atof(value.c_str()));
                else if (key == "NAV1")
                    leg.nav1 = RadioHundredths(value);
                else if (key == "NAV2")
                    leg.nav2 = RadioHundredths(value);
                else if (key == "ALT")
                    leg.altitude = static_cast<float>(std::atoi(value.c_str()));
                else
                    break;
            }
            if (!more) break;
            if (key == "END" && value == "WPT") {
                leg.serial = serial;
                ++proc.legCount;
            }
        } else if (key == "RUNWAY") {
            // The record has room for ten runways; more are left out.
            if (proc.runwayCount < rt::kProcedureRunways)
                rt::CopyText(proc.runways[static_cast<size_t>(proc.runwayCount++)],
                             value.substr(0, kPlanProcNameChars));
        } else {
            return false;
        }
        more = NextPair(in, key, value);
    }
    // Only running out of words reaches this point. That raises the level-2 alarm and the log
    // line.
    const std::string text =
        rt::Format("%s - %s, no END PROC found", who, rt::TextOf(proc.name).data());
    rt::SendAlarm(2, text);
    rt::SimLog(text + "\n");
    return false;
}
}  // namespace

bool ParseCustomSid(rt::WordReader& in) {
    return ParseCustomProc(in, Plan().WorkingPlan.sid, "TOO MANY SID WAYPOINTS",
                           "ParseCustomSid()");
}

bool ParseCustomStar(rt::WordReader& in) {
    return ParseCustomProc(in, Plan().WorkingPlan.star, "TOO MANY STAR WAYPOINTS",
                           "ParseCustomStar()");
}

bool LoadCustomProc(std::string_view name) {
    const std::string airportName(ProcAirport());
    if (airportName.empty()) return false;
    const std::string path = CustomProcPath(airportName);
    std::string text;
    if (!ReadFileBytes(path, text, kMaxCustomBytes)) {
        rt::SimLogF("LoadProc() - File open failed: %s\n", path.c_str());
        return false;
    }
    // The BEGIN values were upper-cased by NextPair, so the search ignores case. The plan keeps
    // the name as it was given.
    const std::string wanted = Upper(std::string(name));
    rt::WordReader in(text, kLoadToken);
    std::string key, value;
    while (NextPair(in, key, value)) {
        const bool sid = key == "BEGINSID";
        if (!(sid || key == "BEGINSTAR") || value != wanted) continue;
        // The lock is held through the parse, so the sender never copies a half-written procedure.
        rt::RecordLock lock(DiskFPMutex(), sid ? "LoadCustomProc(1)" : "LoadCustomProc(2)");
        if (!lock.Held()) return false;
        rt::TransferProcedure& proc = sid ? Plan().WorkingPlan.sid : Plan().WorkingPlan.star;
        proc.kind = sid ? rt::kProcedureSid : rt::kProcedureStar;
        rt::CopyText(proc.name, name);
        // The parse's result is not passed on: true means the procedure was found and the plan
        // marked changed.
        if (sid)
            ParseCustomSid(in);
        else
            ParseCustomStar(in);
        MarkPlanChanged();
        return true;
    }
    return false;
}

bool LoadProc(std::string_view name) {
    const std::string airportName(ProcAirport());
    if (airportName.empty()) return false;
    const int64_t offset = FindStoreAirport(airportName);
    if (offset < 0) {
        // The store is optional: an airport it does not hold has nothing to load.
        if (g_onceOffset.First()) rt::SimLog("Error 171 - Offset < 0.\n");
        return false;
    }
    std::string data;
    if (!ReadFileBytes(kDataFile, data, kMaxStoreBytes)) {
        rt::SimLogF("LoadProc() - File open failed: %s\n", kDataFile);
        return false;
    }
    StoreAirport block;
    std::string why;
    if (!ReadStoreBlock(BytesOf(data), offset, block, why) || block.name != airportName) {
        if (g_onceNameCheck.First()) rt::SimLog("Error 101 - Airport name check failed.\n");
        return false;
    }
    // STARs come first in a block: the first procedure of the name wins.
    const StoreProcedure* found = nullptr;
    for (const auto* list : {&block.stars, &block.sids}) {
        for (const StoreProcedure& p : *list) {
            // Unlike the custom file, this matching is exact and case-sensitive. A procedure whose
            // kind is neither SID nor STAR is passed over.
            if (p.name == name && (p.kind == "SID" || p.kind == "STAR")) {
                found = &p;
                break;
            }
        }
        if (found != nullptr) break;
    }
    if (found == nullptr) return false;
    const bool sid = found->kind == "SID";
    rt::RecordLock lock(DiskFPMutex(), "LoadProc");
    if (!lock.Held()) return false;
    rt::TransferProcedure& proc = sid ? Plan().WorkingPlan.sid : Plan().WorkingPlan.star;
    rt::CopyText(proc.name, std::string_view(found->name).substr(0, kPlanProcNameChars));
    // On this error the name is cleared, but the legs, kind and counts keep their earlier values.
    if (found->waypoints.size() > static_cast<size_t>(kMaxLoadableWaypoints)) {
        WriteErrorPad(sid ? "TOO MANY WAYPOINTS IN SID" : "TOO MANY WAYPOINTS IN STAR");
        proc.name.fill(0);
        return false;
    }
    proc.kind = sid ? rt::kProcedureSid : rt::kProcedureStar;
    // The cap tested above keeps the index i inside proc.legs.
    proc.legCount = static_cast<int32_t>(found->waypoints.size());
    proc.runwayCount = 0;
    const int32_t serial = Plan().WorkingPlan.header.serial;
    for (size_t i = 0; i < found->waypoints.size(); ++i) {
        rt::PlanLeg& leg = proc.legs[i];
        rt::CopyText(leg.name, found->waypoints[i].name);
        leg.latitude = found->waypoints[i].latitude;
        leg.longitude = found->waypoints[i].longitude;
        leg.serial = serial;
    }
    MarkPlanChanged();
    return true;
}

namespace {
// The native path of a pilot's file, found without regard to case when it exists.
std::string UserFilePath(const std::string& path) {
    return plat::ResolvePath(plat::NativePath(path));
}

bool ReplaceUserFile(const std::string& path, std::string_view content, const char* who) {
    std::string reason;
    // The "Procedures" directory is created first, since a first extract may find none.
    // SafeReplaceFile writes the whole content or reports why not.
    if (!plat::MakeDirectories(plat::NativePath("Procedures")) ||
        !plat::SafeReplaceFile(UserFilePath(path), content, reason)) {
        rt::SimLogF("%s - Unable to write %s %s\n", who, path.c_str(), reason.c_str());
        return false;
    }
    return true;
}

// The first two words of a line, upper-cased.
std::pair<std::string, std::string> FirstWords(std::string_view line) {
    rt::WordReader in(line, 200);
    std::string a, b;
    in.NextWord(a);
    in.NextWord(b);
    return {Upper(std::move(a)), Upper(std::move(b))};
}
}  // namespace

// The first airport of that name in the sorted list is written. An existing custom file for it is
// replaced. False means the store lacks the airport or the write failed.
bool ExtractAirport(std::string_view airport) {
    for (const StoreAirport& a : g_procs.airports) {
        if (a.name != airport) continue;
        const std::string path = CustomProcPath(airport);
        if (!ReplaceUserFile(path, FormatCustomProcFile(a), "ExtractAirport()")) {
            rt::SimLogF("Can't open file %s\n", path.c_str());
            return false;
        }
        return true;
    }
    return false;
}

// Copies the file line by line. Inside the block of every procedure named by its BEGIN line, SID
// or STAR alike, the old RUNWAY lines are dropped and the given runways are written just before a
// new END PROC line. Example: "BEGINSID ABC1", "RUNWAY 09", "WAYPOINT X ...", "END PROC" with
// runways {"27"} becomes "BEGINSID ABC1", "WAYPOINT X ...", "RUNWAY  27", "END PROC". A block with
// no END PROC loses its runways without gaining the new ones.
bool RewriteSSAprtFile(std::string_view airport, std::string_view procedure,
                       const std::vector<std::string>& runways) {
    const std::string path = CustomProcPath(airport);
    std::string text;
    if (!ReadFileBytes(path, text, kMaxCustomBytes)) {
        rt::SimLog("RewriteSSAprtFile() - Unable to open Selected SS Airport file.\n");
        return false;
    }
    const std::string wanted = Upper(std::string(procedure));
    std::string out;
    bool inside = false;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        const size_t next = end == std::string::npos ? text.size() : end + 1;
        const std::string_view line(text.data() + at, next - at);
        at = next;
        // Only the first two words decide a line's kind, so trailing words or a "\r" do not stop a
        // match.
        const auto [first, second] = FirstWords(line);
        if (!inside) {
            inside = (first == "BEGINSID" || first == "BEGINSTAR") && second == wanted;
        } else if (first == "RUNWAY") {
            continue;
        } else if (first == "END" && second == "PROC") {
            for (const std::string& r : runways) out += "RUNWAY  " + r + "\n";
            out += "END PROC\n";
            inside = false;
            continue;
        }
        out += line;
        // A last line with no line break gets one, so the rewritten file ends with a newline.
        if (end == std::string::npos && !line.empty()) out += "\n";
    }
    return ReplaceUserFile(path, out, "RewriteSSAprtFile()");
}

}  // namespace cdu
