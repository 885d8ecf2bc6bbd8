/*
 * Applies a text file of navaid changes to the loaded navigation database, one comma-separated
 * line per station. ApplyNavUpdates reads the file line by line and hands each line to
 * ParseNavUpdateLine. That function checks the fields into a scratch NavAidRec and then calls Add,
 * Replace or Delete. Those three find existing records through NavAidsNamed and count a record as
 * the same station when its type code is equal and it lies under 10 NM away. Additions are counted
 * in g_adds, which each ApplyNavUpdates call resets and which is held against the navaddcount
 * parameter and the array's remaining room.
 */
#include "runtime/navupdate.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/files.h"
#include "platform/process.h"
#include "runtime/config.h"
#include "runtime/fixedtext.h"
#include "runtime/simlog.h"
#include "runtime/sysframe.h"

namespace rt {

namespace {

// Longer lines are cut to this many characters before their CR/LF is stripped.
constexpr size_t kMaxLine = 199;
// Fields past the twelfth comma are dropped; missing trailing fields stay empty.
constexpr size_t kFields = 12;
// Strict bound: a station exactly 10 NM away is not the same station.
constexpr double kSameStationNm = 10.0;

// Additions made by the current ApplyNavUpdates call; Add ends the process once this reaches
// navaddcount.
int32_t g_adds = 0;

// Both ends are trimmed; the cast to unsigned char keeps isspace defined for bytes above 127.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool EndsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// A number that fills the whole field.
bool ParseDouble(std::string_view field, double& out) {
    std::string text(field);
    errno = 0;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end != text.c_str() && *end == '\0' && errno == 0;
}

// Range is checked on the long because long may be wider than 32 bits; "12a" and "" both fail.
bool ParseInt(std::string_view field, int32_t& out) {
    std::string text(field);
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || errno != 0 || v < INT32_MIN || v > INT32_MAX)
        return false;
    out = static_cast<int32_t>(v);
    return true;
}

// Optional integers read as far as they go, 0 when empty or not a number.
int32_t LeadingInt(std::string_view field) {
    std::string text(field);
    long v = std::strtol(text.c_str(), nullptr, 10);
    return v < INT32_MIN || v > INT32_MAX ? 0 : static_cast<int32_t>(v);
}

void Box(const std::string& text, const char* caption) {
    ShowMessage(nullptr, text, caption);
}

bool SameStationNear(const NavAidRec& a, const NavAidRec& b) {
    return a.stationType == b.stationType &&
           DistanceNm(a.latitude, a.longitude, b.latitude, b.longitude) < kSameStationNm;
}

// Rejects the addition with a warning, and lets reading go on, when a station of the same type
// lies under 10 NM away. nearest starts at 100, so with no same-type record the check passes.
void Add(NavAidRec& work, const std::string& ident) {
    double nearest = 100.0;
    for (int32_t i : NavAidsNamed(ident)) {
        const NavAidRec* old = GetNavAid(i);
        if (old->stationType != work.stationType) continue;
        nearest = std::min(
            nearest, DistanceNm(old->latitude, old->longitude, work.latitude, work.longitude));
    }
    if (nearest < kSameStationNm) {
        Box(Format("Unable to ADD: %s. There is already an existing station at\n%lf, %lf.",
                   ident.c_str(), work.latitude, work.longitude),
            "Warning");
        return;
    }
    // Both the per-call count and the array's room are checked before appending, so AppendNavAid's
    // result need not be tested; either limit ends the process with 9934.
    if (g_adds >= Params().navAddCount || NavAidRoom() <= 0) {
        Box(Format("Number of ADDs exceeded allocated space: %d. Use configurationparameter "
                   "\"navaddcount\" to set higher limit. Program will exit.",
                   Params().navAddCount),
            "Error");
        plat::ExitProcess(9934);
    }
    // The proximity-list links and the linked byte belong to the database's lists, so a new record
    // enters unlinked.
    work.next = work.prev = nullptr;
    work.linked = 0;
    // The count before appending is the index the new record receives, e.g. 25000 records give
    // record number 25000.
    work.SetRecordNumber(NavAidCount());
    // Words 44 and 46 are the two "added" flags of the header's NavAidRec comment; word 48 starts
    // at 0.
    work.SetWord(44, 1);
    work.SetWord(46, 1);
    work.SetWord(48, 0);
    AppendNavAid(work);
    ++g_adds;
    SimLogF("Added %s\n", ident.c_str());
}

// Every same-type record under 10 NM is overwritten, not only the first. Each one keeps its list
// links, record number, words 46 and 48 and its linked byte. Word 44 comes from the parsed record,
// which is zero because ParseNavUpdateLine resets it.
void Replace(NavAidRec& work, const std::string& ident) {
    bool any = false;
    for (int32_t i : NavAidsNamed(ident)) {
        const NavAidRec& old = *GetNavAid(i);
        if (!SameStationNear(old, work)) continue;
        SimLogF("Replacing: %s\n", ident.c_str());
        NavAidRec rec = work;
        rec.next = old.next;
        rec.prev = old.prev;
        rec.SetRecordNumber(old.RecordNumber());
        rec.SetWord(46, old.Word(46));
        rec.SetWord(48, old.Word(48));
        rec.linked = old.linked;
        // ReplaceNavAid keeps the identifier index consistent, which a direct write through
        // GetNavAid would not promise for a changed identifier.
        ReplaceNavAid(i, rec);
        any = true;
    }
    if (!any)
        Box(Format("Could not replace: %s. There is no station of the same type (VOR, DME, ILS, "
                   "...) less than 10 NM from replacement Navaid. To force a replacement delete "
                   "the old station first then  do an ADD.",
                   ident.c_str()),
            "Info");
}

// Only the first match in array order is marked. The record stays in the array as kStationUnknown,
// so no index shifts.
void Delete(const NavAidRec& work, const std::string& ident) {
    for (int32_t i : NavAidsNamed(ident)) {
        NavAidRec* old = GetNavAid(i);
        if (!SameStationNear(*old, work)) continue;
        old->stationType = kStationUnknown;
        SimLogF("Deleting: %s\n", ident.c_str());
        return;
    }
    Box(Format("Could not DELETE: %s. There is no station of the same type (VOR, DME, ILS, ...) "
               "less than 10 NM from the delete location.",
               ident.c_str()),
        "Info");
}

}  // namespace

// The first rule whose text ends the type wins, so order matters. "NDB/DME" reaches {"NDB/DME", 2}
// before the bare {"DME", 3} rule, and "VORTAC DME" matches {"VORTAC DME", 5}. A type with no
// matching ending gives kStationUnknown.
int32_t StationTypeCode(std::string_view type) {
    struct Rule {
        std::string_view ending;
        int32_t code;
    };
    static constexpr Rule kRules[] = {
        {"NDB", 2},         {"TACAN DME", 4},  {"LOCATOR", 2},     {"VORTAC DME", 5},
        {"VOR-DME DME", 1}, {"VOR-DME", 1},    {"VOR/DME", 1},     {"NDB/DME", 2},
        {"DME", 3},         {"LOM", 14},       {"GS", 11},         {"VORTAC", 5},
        {"VOR", 1},         {"LDA", 1},        {"ILS-cat-I", 9},   {"ILS-CAT-I", 9},
        {"ILS-cat-II", 9},  {"ILS-CAT-II", 9}, {"ILS-cat-III", 9}, {"ILS-CAT-III", 9},
        {"LOC", 10},        {"TACAN", 1},
    };
    for (const auto& r : kRules)
        if (EndsWith(type, r.ending)) return r.code;
    return kStationUnknown;
}

// Returns true for empty lines, "//" lines, ignored unknown types and handled actions. Returns
// false, which stops the whole file, for a bad action, identifier, position, frequency, airport or
// runway; only some of these show a box.
bool ParseNavUpdateLine(std::string_view line, NavAidRec& work) {
    if (line.empty() || line.substr(0, 2) == "//") return true;

    std::array<std::string_view, kFields> f{};
    size_t n = 0;
    while (n < kFields) {
        size_t comma = line.find(',');
        f[n++] = Trim(line.substr(0, comma));
        if (comma == std::string_view::npos) break;
        line.remove_prefix(comma + 1);
    }

    // The action is case-insensitive ("add" works), while the type text and identifier keep their
    // case.
    std::string action(f[0]);
    for (char& ch : action) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (action != "REP" && action != "DEL" && action != "ADD") {
        Box(Format("%s is not a valid action (REP, DEL, ADD).", std::string(f[0]).c_str()),
            "Error");
        return false;
    }
    // At most 9 characters, fitting the 13-byte ident with room for its zero byte.
    if (f[1].empty() || f[1].size() > kNavAidIdentMax) return false;
    const std::string ident(f[1]);

    // Resets the scratch record so that nothing of the previous line carries over.
    work = NavAidRec{};
    CopyText(work.ident, ident);
    if (!ParseDouble(f[2], work.latitude) || !ParseDouble(f[3], work.longitude)) return false;
    // A position on the earth: not NaN, latitude within 90 and longitude within 180 degrees.
    if (!(std::fabs(work.latitude) <= 90.0 && std::fabs(work.longitude) <= 180.0)) return false;
    if (f[4].empty()) return false;
    work.stationType = StationTypeCode(f[4]);
    // An unknown type skips this line but still lets reading continue.
    if (work.stationType == kStationUnknown) {
        Box(Format("Do not understand station type: %s for station: %s. Ignored",
                   std::string(f[4]).c_str(), ident.c_str()),
            "Error");
        return true;
    }
    if (!ParseInt(f[5], work.frequency)) return false;
    work.field7 = LeadingInt(f[6]);
    work.field8 = LeadingInt(f[7]);
    // The airport field holds at most 9 characters, leaving its final zero byte in the 10-byte
    // array.
    if (f[9].size() >= work.airport.size()) return false;
    CopyText(work.airport, f[9]);
    // Runway names are limited to 4 characters, although the array holds 6.
    if (f[10].size() >= 5) {
        Box(Format("%s - Runway name too long: %s", ident.c_str(), std::string(f[10]).c_str()),
            "error");
        return false;
    }
    CopyText(work.runway, f[10]);

    if (action == "ADD")
        Add(work, ident);
    else if (action == "REP")
        Replace(work, ident);
    else
        Delete(work, ident);
    return true;
}

void ApplyNavUpdates() {
    ApplyNavUpdates("NavUpdates.txt");
}

// The file is opened in binary mode, so Windows line ends reach the loop as a trailing '\r' that
// must be stripped. A missing file returns silently, and the first false from ParseNavUpdateLine
// leaves the rest of the file unread.
void ApplyNavUpdates(const char* path) {
    g_adds = 0;
    std::ifstream in(plat::ResolvePath(path), std::ios::binary);
    if (!in) return;
    std::string line;
    NavAidRec work;
    while (std::getline(in, line)) {
        if (line.size() > kMaxLine) line.resize(kMaxLine);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        if (!ParseNavUpdateLine(line, work)) break;
    }
}

}  // namespace rt
