/*
 * Reads one airport's procedure text file into a cdu::StoreAirport and checks it against the
 * store's and the cdu's limits; it also checks a set of airports as a whole and reads a written
 * store back. The Parser walks the text as keyword and value word pairs. Two pointers track the
 * procedure and the waypoint that are open, so each keyword's value goes into the right place. An
 * error marks the file as failed, but parsing goes on, so one run reports every problem it can.
 * Build calls ParseProcFile on each file and then CheckStore on all of them, and Dump calls
 * ReadStore.
 */
#include "tools/procstore/procfile.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "runtime/fixedtext.h"
#include "runtime/wordreader.h"

namespace procstore {

namespace {
// Both words of each pair pass through here, so keywords match in any case and names are stored in
// upper case.
std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Printable ASCII without the blank: what a name may hold.
bool Printable(std::string_view s) {
    // Bytes from 0x80 up are refused either way: they are negative where char is signed and above
    // 0x7e where it is unsigned.
    for (char c : s)
        if (c < 0x21 || c > 0x7e) return false;
    return true;
}

// Holds references to the caller's file name and Problems, so both must outlive it. ParseProcFile
// uses it only within one expression.
class Parser {
  public:
    Parser(std::string_view text, const std::string& file, Problems& problems)
        : in_(text, 200), file_(file), p_(problems) {}

    // Returns true only when no Error was raised. Out may still be partly filled when it returns
    // false.
    bool Run(cdu::StoreAirport& out) {
        std::string key, value;
        // Both point into out's vectors. Each is set again right after the push_back that could
        // move its target.
        cdu::StoreProcedure* proc = nullptr;
        cdu::StoreWaypoint* wpt = nullptr;
        bool ended = false;
        while (Next(key, value)) {
            // Any pair after END APRT stops parsing, with a single error.
            if (ended) {
                Error("text after END APRT");
                break;
            }
            if (key == "APRTNAME") {
                // A second APRTNAME is reported, but its value still replaces the first.
                if (!out.name.empty()) Error("second APRTNAME");
                Name(value, cdu::kStoreAirportChars, "airport name");
                out.name = value;
            } else if (key == "BEGINSID" || key == "BEGINSTAR") {
                if (proc != nullptr) Error("procedure " + proc->name + " without END PROC");
                // The open waypoint belongs to the previous procedure, and pushing a new procedure
                // may move that procedure, so the pointer is dropped.
                wpt = nullptr;
                const bool sid = key == "BEGINSID";
                auto& list = sid ? out.sids : out.stars;
                Name(value, cdu::kStoreProcNameChars, "procedure name");
                // A name longer than the plan's limit but within the store's limit is kept and
                // only warned about. For example, a 14-character name passes Name and is warned
                // here.
                if (value.size() > static_cast<size_t>(cdu::kPlanProcNameChars))
                    Warn("procedure name " + value + " is cut to 12 characters in the plan");
                list.push_back({sid ? "SID" : "STAR", value, {}});
                proc = &list.back();
                // Equality fires the error once, when the 61st procedure arrives. Later procedures
                // are still added, without more errors.
                if (list.size() == static_cast<size_t>(cdu::kMaxStoreProcedures) + 1)
                    Error(std::string("more than 60 ") + (sid ? "SIDs" : "STARs"));
            } else if (key == "RUNWAY") {
                // runwayNoted_ limits the warning to one per procedure name, however many RUNWAY
                // lines it has.
                if (proc == nullptr)
                    Error("RUNWAY outside a procedure");
                else if (runwayNoted_.insert(proc->name).second)
                    Warn("the store keeps no runways (" + proc->name + ")");
            } else if (key == "WAYPOINT") {
                if (proc == nullptr) {
                    Error("WAYPOINT outside a procedure");
                    continue;
                }
                // A waypoint left open is reported, and the new one still starts.
                if (wpt != nullptr) Error("waypoint " + wpt->name + " without END WPT");
                Name(value, cdu::kStoreWaypointChars, "waypoint name");
                proc->waypoints.push_back({value, 0.0, 0.0});
                wpt = &proc->waypoints.back();
                // The flags belong to the current waypoint, so END WPT checks only its own LAT and
                // LONG.
                haveLat_ = haveLong_ = false;
            } else if (key == "LAT" || key == "LONG") {
                if (wpt == nullptr) {
                    Error(key + " outside a waypoint");
                    continue;
                }
                const bool lat = key == "LAT";
                double& v = lat ? wpt->latitude : wpt->longitude;
                char* end = nullptr;
                // The whole value must be a number. "12.5N" leaves end on 'N' and is refused, and
                // so is "95" as a LAT. The flag below is set even for a refused value, so END WPT
                // does not report it again as missing.
                v = std::strtod(value.c_str(), &end);
                if (end == value.c_str() || *end != 0 || !std::isfinite(v) ||
                    std::fabs(v) > (lat ? 90.0 : 180.0))
                    Error("bad " + key + " " + value + " of " + wpt->name);
                (lat ? haveLat_ : haveLong_) = true;
            } else if (key == "ALT" || key == "SPEED" || key == "NAV1" || key == "NAV2") {
                if (wpt == nullptr)
                    Error(key + " outside a waypoint");
                else if (key != "ALT" || value != "0")
                    Warn("the store keeps no " + key + " (" + wpt->name + ")");
            } else if (key == "END" && value == "WPT") {
                if (wpt == nullptr) {
                    Error("END WPT outside a waypoint");
                    continue;
                }
                if (!haveLat_ || !haveLong_) Error("waypoint " + wpt->name + " without LAT/LONG");
                wpt = nullptr;
            } else if (key == "END" && value == "PROC") {
                // A misplaced END PROC is refused, and the procedure stays open.
                if (proc == nullptr || wpt != nullptr) {
                    Error("END PROC out of place");
                    continue;
                }
                const size_t n = proc->waypoints.size();
                // Over 30 waypoints is an error. From 20 to 30 only warns: 25 waypoints are
                // stored, with a warning that the cdu loads 19.
                if (n > static_cast<size_t>(cdu::kMaxStoreWaypoints))
                    Error(proc->name + " has more than 30 waypoints");
                else if (n > static_cast<size_t>(cdu::kMaxLoadableWaypoints))
                    Warn(proc->name + " has " + std::to_string(n) +
                         " waypoints: the cdu loads at most 19");
                proc = nullptr;
            } else if (key == "END" && value == "APRT") {
                // An open procedure is reported, but the airport still ends here.
                if (proc != nullptr) Error("END APRT inside " + proc->name);
                ended = true;
            } else {
                Error("unknown keyword " + key + " " + value);
            }
        }
        if (!ended) Error("no END APRT");
        if (out.name.empty()) Error("no APRTNAME");
        return !failed_;
    }

  private:
    // A final keyword with no value ends parsing with an error. Upper-casing happens only after
    // both words are read.
    bool Next(std::string& key, std::string& value) {
        if (!in_.NextWord(key)) return false;
        if (!in_.NextWord(value)) {
            Error("keyword " + key + " without a value");
            return false;
        }
        key = Upper(std::move(key));
        value = Upper(std::move(value));
        return true;
    }
    // Both checks may fire for one name: a long name with a blank gets two errors.
    void Name(const std::string& value, int maxChars, const char* what) {
        if (value.size() > static_cast<size_t>(maxChars))
            Error(std::string(what) + " " + value + " longer than " + std::to_string(maxChars));
        if (!Printable(value)) Error(std::string(what) + " with a character outside ASCII");
    }
    // Each message is prefixed with the file's name. Setting failed_ is what makes Run return
    // false.
    void Error(const std::string& text) {
        p_.errors.push_back(file_ + ": " + text);
        failed_ = true;
    }
    void Warn(const std::string& text) { p_.warnings.push_back(file_ + ": " + text); }

    rt::WordReader in_;
    // A reference to the caller's string.
    const std::string& file_;
    Problems& p_;
    bool failed_ = false;
    bool haveLat_ = false, haveLong_ = false;
    // Names of procedures whose RUNWAY has already been warned about.
    std::set<std::string> runwayNoted_;
};
}  // namespace

bool ParseProcFile(std::string_view text, const std::string& file, cdu::StoreAirport& out,
                   Problems& problems) {
    // Out is reset so that a reused airport does not carry an earlier file's data.
    out = cdu::StoreAirport{};
    return Parser(text, file, problems).Run(out);
}

// Duplicate airport names and too many airports are errors. Duplicate procedure names only warn.
// STARs go into the set before SIDs, so a SID named like an earlier STAR is the one reported, and
// a SID and a STAR of one name count as a duplicate.
bool CheckStore(const std::vector<cdu::StoreAirport>& airports, Problems& problems) {
    bool ok = true;
    if (airports.size() > static_cast<size_t>(cdu::kMaxIndexAirports)) {
        problems.errors.push_back("more than 650 airports");
        ok = false;
    }
    std::set<std::string> names;
    for (const auto& a : airports) {
        if (!names.insert(a.name).second) {
            problems.errors.push_back("airport " + a.name + " given twice");
            ok = false;
        }
        std::set<std::string> procs;
        for (const auto* list : {&a.stars, &a.sids})
            for (const auto& p : *list)
                if (!procs.insert(p.name).second)
                    problems.warnings.push_back(
                        a.name + ": procedure name " + p.name +
                        " used twice; the cdu loads the first (STARs first)");
    }
    return ok;
}

// A block that cannot be read is reported and skipped. A block whose name differs from its index
// record is reported but still kept.
bool ReadStore(std::string_view index, std::string_view data, std::vector<cdu::StoreAirport>& out,
               Problems& problems) {
    out.clear();
    if (index.size() % cdu::kStoreIndexSize != 0)
        problems.warnings.push_back("index ends in a part record");
    for (const auto& rec : cdu::ReadStoreIndex(cdu::BytesOf(index), SIZE_MAX)) {
        cdu::StoreAirport a;
        std::string why;
        if (!cdu::ReadStoreBlock(cdu::BytesOf(data), rec.offset, a, why)) {
            problems.errors.push_back(cdu::DecodeStoreName(rec.name) + ": " + why);
            continue;
        }
        if (a.name != cdu::DecodeStoreName(rec.name))
            problems.errors.push_back(cdu::DecodeStoreName(rec.name) + ": its block is named " +
                                      a.name);
        out.push_back(std::move(a));
    }
    // The result looks at every error in problems, including any the caller added before this
    // call.
    return problems.errors.empty();
}

}  // namespace procstore
