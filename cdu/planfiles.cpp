/*
 * Reads and writes flight plan files, and keeps the folder listing shown on the plan pages. A load
 * copies the working plan under DiskFPMutex. ReadPlanFileText then clears that copy and parses
 * either the sectioned text (first word "version") or the flat text, using a small word reader and
 * field checks. It also takes origin, destination and label from the file name. CommitLoadedPlan
 * then retakes the lock to swap the result in. A save copies the working plan, turns it into
 * sectioned text with PlanFileText, whose word checks mirror what the loader accepts, and writes
 * it under the name from PlanFileName. ListPlanFolder and StepFileListPage fill and page the
 * shared g_files list, which also holds the plan directory once it has been set.
 */
#include "cdu/planfiles.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "cdu/cdustate.h"
#include "cdu/flightplan.h"
#include "cdu/privatewpt.h"
#include "platform/files.h"
#include "runtime/config.h"
#include "runtime/fixedtext.h"
#include "runtime/navdb.h"
#include "runtime/simlog.h"

namespace cdu {

namespace {

// The one instance behind PlanFiles(); its planDir starts empty, so PlanDirectory fills it from
// the configuration on first use.
PlanFilesState g_files;

// A plan file is a few kilobytes; anything far larger is not one.
constexpr size_t kMaxPlanFileBytes = 1u << 20;

// The unsigned char cast keeps std::toupper defined for bytes above 127; keywords are compared
// after this, so they match in any letter case.
std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The flat reader compares its keywords in lower case through this.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Any std::isspace character counts, tab and newline too, since such a word would be read back as
// two.
bool HasBlank(std::string_view s) {
    return std::any_of(s.begin(), s.end(),
                       [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}

// The words of a text, separated by white space, each as long as it is.
class Words {
  public:
    // Only a view is kept, so the text must outlive the Words object.
    explicit Words(std::string_view text) : text_(text) {}
    // Skips leading white space, then takes the run up to the next white space; "  id KSEA" yields
    // "id", then "KSEA", then false. At the end at_ stays at the size, so later calls keep
    // returning false.
    bool Next(std::string& word) {
        while (at_ < text_.size() && IsSpace(text_[at_])) ++at_;
        if (at_ >= text_.size()) return false;
        const size_t start = at_;
        while (at_ < text_.size() && !IsSpace(text_[at_])) ++at_;
        word.assign(text_.substr(start, at_ - start));
        return true;
    }
    // A keyword and its value; false at the end of the text (a lone last word too).
    bool Pair(std::string& key, std::string& value) { return Next(key) && Next(value); }

  private:
    static bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
    std::string_view text_;
    size_t at_ = 0;
};

// A whole word as a finite number.
std::optional<double> Number(const std::string& word) {
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    // Three cases are refused: nothing parsed (end still at the start), trailing characters
    // ("12ft" stops at 'f'), and the infinities or NaN that strtod accepts as "inf" or "nan".
    if (end == word.c_str() || *end != 0 || !std::isfinite(v)) return std::nullopt;
    return v;
}

// A number for a whole-number field of the given range (its fraction dropped).
std::optional<long> Whole(const std::string& word, long lo, long hi) {
    const auto v = Number(word);
    // The range is checked on the unrounded value, so for 1900..17500 the word "1899.5" is refused
    // while "17500.0" passes; the fraction is cut only afterwards, 359.9 giving 359.
    if (!v || *v < static_cast<double>(lo) || *v > static_cast<double>(hi)) return std::nullopt;
    return static_cast<long>(std::trunc(*v));
}

// An OBS course brought into 0..360.
std::optional<int16_t> Course(const std::string& word) {
    auto v = Whole(word, -32768, 32767);
    if (!v) return std::nullopt;
    // C++ % keeps the dividend's sign, hence the correction: -90 gives -90, then 270; 720 gives 0,
    // which the next step turns into 360 because the input was positive, while 0 itself stays 0.
    long c = *v % 360;
    if (c < 0) c += 360;
    if (c == 0 && *v > 0) c = 360;
    return static_cast<int16_t>(c);
}

// What a point of a file set: its position, whether both coordinates came.
struct PointRead {
    // A sectioned point needs both flags set to load; the flat reader instead fills a missing
    // coordinate from the database.
    bool haveLat = false, haveLong = false;
};

// One keyword of a point (upper case) with its value; false, logged, when the keyword is
// unknown or the value does not fit its field.
bool SetPointField(const std::string& key, const std::string& value, rt::PlanLeg& leg,
                   PointRead& read) {
    // Logs the keyword and value and returns false, which ends the whole load.
    auto bad = [&] {
        rt::SimLogF("Bad value for %s: %s. Flight plan not loaded\n", key.c_str(), value.c_str());
        return false;
    };
    if (key == "LAT" || key == "LONG") {
        // One conditional picks the limit and both targets below; LAT 91 fails, LONG -179.5
        // passes.
        const double limit = key == "LAT" ? 90.0 : 180.0;
        const auto v = Number(value);
        if (!v || std::fabs(*v) > limit) return bad();
        (key == "LAT" ? leg.latitude : leg.longitude) = *v;
        (key == "LAT" ? read.haveLat : read.haveLong) = true;
    } else if (key == "ADF1" || key == "ADF2") {
        // Values outside 1900..17500 are refused; anything kept fits int16_t.
        const auto v = Whole(value, 1900, 17500);
        if (!v) return bad();
        (key == "ADF1" ? leg.adf1 : leg.adf2) = static_cast<int16_t>(*v);
    } else if (key == "OBS1" || key == "OBS2") {
        const auto v = Course(value);
        if (!v) return bad();
        (key == "OBS1" ? leg.obs1 : leg.obs2) = *v;
    } else if (key == "NAV1" || key == "NAV2" || key == "VERTSPD") {
        // The range equals int16_t's, so the cast below cannot wrap.
        const auto v = Whole(value, -32768, 32767);
        if (!v) return bad();
        (key == "NAV1"   ? leg.nav1
         : key == "NAV2" ? leg.nav2
                         : leg.verticalSpeed) = static_cast<int16_t>(*v);
    } else if (key == "COM1" || key == "COM2") {
        // These bounds lie within int32_t, which the cast below relies on.
        const auto v = Whole(value, -2147483647L, 2147483647L);
        if (!v) return bad();
        (key == "COM1" ? leg.com1 : leg.com2) = static_cast<int32_t>(*v);
    } else if (key == "NAME1" || key == "NAME2") {
        // NAME values are never refused; a longer one is cut to kStationNameChars characters,
        // "SEATTLE" becoming "SEATTL".
        auto& field = key == "NAME1" ? leg.nav1Name : leg.nav2Name;
        rt::CopyText(field, std::string_view(value).substr(0, kStationNameChars));
    } else if (key == "SPEED" || key == "ALT") {
        const auto v = Number(value);
        // A magnitude above a million is refused before the narrowing to float.
        if (!v || std::fabs(*v) > 1e6) return bad();
        (key == "SPEED" ? leg.speed : leg.altitude) = static_cast<float>(*v);
    } else {
        // An unknown keyword fails the load rather than being skipped, unlike the top-level pairs
        // of the sectioned reader.
        rt::SimLogF("Do not recognize: %s. Flight plan not loaded\n", key.c_str());
        return false;
    }
    return true;
}

// The identifier of a new point into its slot; false when it is longer than 9 characters.
bool SetIdent(rt::PlanLeg& leg, const std::string& ident) {
    // An empty identifier fails here too, with the same log text.
    if (ident.empty() || ident.size() > static_cast<size_t>(kPointNameChars)) {
        rt::SimLogF("Identifier too long: %s. Flight plan not loaded\n", ident.c_str());
        return false;
    }
    rt::CopyText(leg.name, ident);
    return true;
}

// One point of a section, after its "ID" pair; false when it cannot be loaded.
bool ReadPoint(Words& words, const std::string& ident, rt::PlanLeg& leg) {
    // Cleared first, so no field of the slot's earlier point mixes into this one.
    ClearPointSlot(leg);
    if (!SetIdent(leg, ident)) return false;
    // In the sectioned format the identifier must be known even when the file gives coordinates;
    // its kind goes into reserved1.
    const auto known = FindKnownPoint(ident);
    if (!known) {
        rt::SimLogF("Can't find location: %s. Flight plan not loaded\n", ident.c_str());
        return false;
    }
    leg.reserved1 = static_cast<int16_t>(known->kind);
    PointRead read;
    std::string key, value;
    // Keys and values are both upper-cased, so "end point" and "END POINT" close the point alike.
    while (words.Pair(key, value)) {
        key = Upper(key);
        value = Upper(value);
        if (key == "END" && value == "POINT") return read.haveLat && read.haveLong;
        if (!SetPointField(key, value, leg, read)) return false;
    }
    return false;  // the file ended inside the point
}

// The points of one section up to its "END" pair: the count, or -1 (more than max),
// -2 (a bad point or pair), -3 (the file ended first).
int ReadSection(Words& words, std::span<rt::PlanLeg> legs, int max) {
    int count = 0;
    std::string key, value;
    while (words.Pair(key, value)) {
        key = Upper(key);
        value = Upper(value);
        // Any of the three END values closes the section, whichever section is open.
        if (key == "END" && (value == "SID" || value == "STAR" || value == "PLAN")) return count;
        // Checked only when a further pair arrives, so exactly max points followed by END are
        // accepted; a pair past them gives -1.
        if (count >= max) return -1;
        if (key != "ID") {
            rt::SimLog("ReadSection() - Error return\n");
            return -2;
        }
        // Each ID value is the identifier; the point's own pairs follow up to "END POINT".
        if (!ReadPoint(words, value, legs[static_cast<size_t>(count)])) return -2;
        ++count;
    }
    return -3;
}

// The sectioned format, from its first word on.
PlanFileResult ReadSectioned(std::string_view text, rt::DiskPlan& plan) {
    Words words(text);
    std::string key, value;
    bool havePlan = false;
    while (words.Pair(key, value)) {
        key = Upper(key);
        value = Upper(value);
        struct Section {
            std::span<rt::PlanLeg> legs;
            int max;
            const char* name;
        };
        // Set only for the three keywords that open a section; "VERSION" and other pairs are
        // consumed as a pair and passed over.
        std::optional<Section> section;
        if (key == "FLTNO") {
            rt::CopyText(plan.header.flightNumber,
                         std::string_view(value).substr(0, kFlightNumberChars));
        } else if (key == "SID" || key == "STAR") {
            // The SID or STAR pair carries the procedure name as its value; the name is stored,
            // cut, before its legs are read.
            rt::TransferProcedure& p = key == "SID" ? plan.sid : plan.star;
            rt::CopyText(p.name, std::string_view(value).substr(0, kProcedureNameChars));
            section = Section{p.legs, rt::kProcedureLegCount, key == "SID" ? "SID" : "STAR"};
        } else if (key == "PLAN") {
            section = Section{plan.legs, kMaxPlanPoints, "PLAN"};
        }
        if (!section) continue;  // "VERSION" and any other pair
        // Any negative result, whatever its cause, ends the load with the section's MAX message.
        const int n = ReadSection(words, section->legs, section->max);
        if (n < 0) {
            const std::string m =
                rt::Format("MAX OF %d %s LEGS EXCEEDED", section->max, section->name);
            rt::SimLog(m + "\n");
            return {false, m};
        }
        // Counts are set only once a section has ended well; a later section with the same key
        // overwrites the earlier one.
        if (key == "SID") plan.sid.legCount = n;
        if (key == "STAR") plan.star.legCount = n;
        if (key == "PLAN") {
            plan.header.legCount = n;
            havePlan = true;
        }
    }
    // Without a PLAN section, the count that came with the working plan is dropped, so the caller
    // sees zero legs and refuses the file.
    if (!havePlan) plan.header.legCount = 0;
    return {true, ""};
}

// The older flat format.
PlanFileResult ReadFlat(std::string_view text, std::string_view fileName, rt::DiskPlan& plan) {
    // Resets the flight number and the SID count, so a flat file without "fltno" leaves both
    // empty.
    plan.header.flightNumber.fill(0);
    plan.sid.legCount = 0;
    Words words(text);
    int count = 0;
    PointRead read;
    // A point without a coordinate takes it from the navigation database.
    auto finish = [&](const char* complaint) {
        if (count == 0) return true;
        rt::PlanLeg& leg = plan.legs[static_cast<size_t>(count - 1)];
        const std::string ident(rt::TextOf(leg.name));
        const auto known = FindKnownPoint(ident);
        if (known) leg.reserved1 = static_cast<int16_t>(known->kind);
        if (read.haveLat && read.haveLong) return true;
        if (!known) {
            rt::SimLogF(complaint, ident.c_str());
            return false;
        }
        if (!read.haveLat) leg.latitude = known->latitude;
        if (!read.haveLong) leg.longitude = known->longitude;
        return true;
    };
    std::string key, value;
    while (words.Pair(key, value)) {
        // Only keys are lower-cased; values keep their case, except the identifier, which is
        // upper-cased before it is stored.
        key = Lower(key);
        if (key == "fltno") {
            rt::CopyText(plan.header.flightNumber,
                         std::string_view(value).substr(0, kFlightNumberChars));
        } else if (key == "id") {
            if (!finish("No Lat/Long for: %s\n")) return {false, ""};
            // Checked before a slot is taken, so the kMaxPlanPoints-th point still loads and the
            // next "id" fails.
            if (count >= kMaxPlanPoints) {
                rt::SimLogF("%s: Flight Plan Max of 30 points exceeded\n",
                            std::string(fileName).c_str());
                return {false, ""};
            }
            rt::PlanLeg& leg = plan.legs[static_cast<size_t>(count++)];
            ClearPointSlot(leg);
            // The coordinate flags restart with each point, like its slot.
            read = PointRead{};
            if (!SetIdent(leg, Upper(value))) return {false, ""};
        } else if (count == 0) {
            rt::SimLogF("Do not recognize: %s. Flight plan not loaded\n", key.c_str());
            return {false, ""};
        } else if (!SetPointField(Upper(key), value, plan.legs[static_cast<size_t>(count - 1)],
                                  read)) {
            return {false, ""};
        }
    }
    if (!finish("Can't find location: %s. Flight plan not loaded\n")) return {false, ""};
    if (count == 0) {
        rt::SimLog("LoadFlightPlan() - No data\n");
        return {false, ""};
    }
    // The flat reader sets the count from its own tally; the sectioned one takes it from the PLAN
    // section.
    plan.header.legCount = count;
    rt::SimLogF("%d points loaded\n", count);
    rt::SimLogF("Flight Plan struct Size: %d\n", static_cast<int>(sizeof(rt::TransferPlan)));
    return {true, ""};
}

// Origin, destination and plan label from a file name "ORIG DEST [LABEL].fpf": words
// of at most 9 characters (a longer word and what follows it count as not read).
struct NameWords {
    std::vector<std::string> words;
};
// Strips any directory part up to the last slash or backslash, then as many trailing characters as
// the extension has, without comparing them. "plans\KSEA KLAX STD.fpf" gives KSEA, KLAX and STD. A
// word longer than kPlanFileWordChars stops the split, so "KSEA KLAX LONGLABEL01.fpf" gives two
// words.
NameWords SplitFileName(std::string_view fileName) {
    const size_t slash = fileName.find_last_of("\\/");
    if (slash != std::string_view::npos) fileName.remove_prefix(slash + 1);
    NameWords out;
    // A name no longer than the extension has no stem and gives no words.
    if (fileName.size() <= kPlanFileExtension.size()) return out;
    fileName.remove_suffix(kPlanFileExtension.size());
    Words words(fileName);
    std::string w;
    while (words.Next(w)) {
        if (w.size() > static_cast<size_t>(kPlanFileWordChars)) break;
        out.words.push_back(w);
    }
    return out;
}

// The same trimming as SplitFileName, used for messages; a name exactly as long as the extension
// gives "".
std::string StemOf(std::string_view fileName) {
    const size_t slash = fileName.find_last_of("\\/");
    if (slash != std::string_view::npos) fileName.remove_prefix(slash + 1);
    if (fileName.size() >= kPlanFileExtension.size())
        fileName.remove_suffix(kPlanFileExtension.size());
    return std::string(fileName);
}

int WholeOf(float v) {
    // Magnitudes of 2e9 or more, and NaN (for which the comparison is false), become 0, keeping
    // the int cast defined; 0 means the line is left out.
    if (!(std::fabs(v) < 2e9f)) return 0;
    return static_cast<int>(v);
}

void AppendPoint(std::string& out, const rt::PlanLeg& leg) {
    out += rt::Format("id %s\n", std::string(rt::TextOf(leg.name)).c_str());
    out += rt::Format("lat %f\nlong %f\n", leg.latitude, leg.longitude);
    if (WholeOf(leg.altitude) != 0) out += rt::Format("alt %d\n", WholeOf(leg.altitude));
    if (WholeOf(leg.speed) != 0) out += rt::Format("speed %d\n", WholeOf(leg.speed));
    // Only positive values are written. Cleared slots hold 0, or -1 for OBS, so they produce no
    // line. A missing line reads back as the cleared value.
    const std::pair<const char*, int> values[] = {
        {"com1", leg.com1}, {"com2", leg.com2}, {"nav1", leg.nav1}, {"nav2", leg.nav2},
        {"adf1", leg.adf1}, {"adf2", leg.adf2}, {"obs1", leg.obs1}, {"obs2", leg.obs2}};
    for (const auto& [key, v] : values)
        if (v > 0) out += rt::Format("%s %d\n", key, v);
    out += "end point\n";
}

// A word of the file: not empty, no blank, at most the given characters.
bool FileWord(std::string_view word, size_t most) {
    // Mirrors what Words reads back as a single token and what SetIdent or the name split accept.
    return !word.empty() && word.size() <= most && !HasBlank(word);
}

}  // namespace

PlanFilesState& PlanFiles() {
    return g_files;
}

// OBS fields go to -1, not 0. index and reserved1 are left alone: ReadPoint sets reserved1, and
// ReadPlanFileText sets index later.
void ClearPointSlot(rt::PlanLeg& leg) {
    leg.latitude = leg.longitude = 0;
    leg.speed = leg.altitude = 0;
    leg.bearing = leg.distance = 0;
    leg.com1 = leg.com2 = 0;
    leg.adf1 = leg.adf2 = 0;
    leg.nav1 = leg.nav2 = 0;
    leg.verticalSpeed = 0;
    leg.obs1 = leg.obs2 = -1;
    leg.name.fill(0);
    leg.nav1Name.fill(0);
    leg.nav2Name.fill(0);
}

// Every slot is reset, not only the counted ones; each serial becomes -1.
void ClearProcedure(rt::TransferProcedure& p) {
    p.legCount = 0;
    for (auto& leg : p.legs) {
        leg.serial = -1;
        leg.latitude = leg.longitude = 0;
        leg.com1 = leg.com2 = 0;
        leg.adf1 = leg.adf2 = 0;
        leg.nav1 = leg.nav2 = 0;
        leg.obs1 = leg.obs2 = 0;
    }
}

// The navigation database is searched first, so an identifier found in both takes the database
// position and kind; private waypoints get kKindPrivate.
std::optional<KnownPoint> FindKnownPoint(std::string_view ident) {
    if (const auto loc = rt::FindLocation(ident))
        return KnownPoint{static_cast<int>(loc->kind), loc->latitude, loc->longitude};
    if (const auto priv = FindPrivateWayPoint(ident))
        return KnownPoint{kKindPrivate, priv->latitude, priv->longitude};
    return std::nullopt;
}

std::string ConfiguredPlanDirectory() {
    const std::string_view configured = rt::TextOf(rt::Params().plansDir);
    // Only the configured value is cut to kPlanDirChars.
    return std::string(configured.empty() ? std::string_view("Flight Plans")
                                          : configured.substr(0, kPlanDirChars));
}

std::string PlanDirectory() {
    // Filled on first use. After SetPlanDirectory the configured value is not read again while
    // planDir is non-empty.
    if (g_files.planDir[0] == 0) rt::CopyText(g_files.planDir, ConfiguredPlanDirectory());
    return std::string(rt::TextOf(g_files.planDir));
}

void SetPlanDirectory(std::string_view dir) {
    // Cut to kPlanDirChars so the text fits planDir with its terminator.
    rt::CopyText(g_files.planDir, dir.substr(0, kPlanDirChars));
}

PlanFileResult ReadPlanFileText(std::string_view text, std::string_view fileName,
                                rt::DiskPlan& plan, std::string& coRouteName) {
    // Clears the file's parts of the incoming copy first, so nothing of the old route survives;
    // other header fields come through from the incoming plan.
    plan.header.flightNumber.fill(0);
    for (auto& leg : plan.legs) ClearPointSlot(leg);
    ClearProcedure(plan.sid);
    ClearProcedure(plan.star);

    std::string first;
    // Only the first word decides, in any letter case: "Version" selects the sectioned reader,
    // anything else the flat one.
    Words(text).Next(first);
    const bool sectioned = Upper(first) == "VERSION";
    PlanFileResult r = sectioned ? ReadSectioned(text, plan) : ReadFlat(text, fileName, plan);
    if (!r.ok) return r;
    const int count = plan.header.legCount;
    // A loaded plan counts as complete: it must hold an origin and a destination.
    if (count < 2) {
        rt::SimLogF("LoadFlightPlanFile() - %s holds no route\n", std::string(fileName).c_str());
        return {false, sectioned ? "MAX OF 30 PLAN LEGS EXCEEDED" : ""};
    }
    // Every slot gets its index, used or not; SetCoursesToNext sees only the counted legs.
    for (int i = 0; i < kMaxPlanPoints; ++i) plan.legs[i].index = static_cast<int16_t>(i);
    rt::SetCoursesToNext(std::span(plan.legs).first(static_cast<size_t>(count)));
    rt::SimLogF("%s successfully loaded\n", std::string(fileName).c_str());

    const NameWords name = SplitFileName(fileName);
    // "KSEA KLAX.fpf" has two words and no label; "KSEA.fpf" or a four-word name fails. Only the
    // sectioned format puts that failure on the pad, cut to kPadChars.
    if (name.words.size() != 2 && name.words.size() != 3) {
        const std::string stem = StemOf(fileName);
        if (!sectioned) {
            rt::SimLogF("Invalid flight plan name: %s not loaded\n", stem.c_str());
            return {false, ""};
        }
        std::string m = "INVALID - " + stem;
        rt::SimLog(m + "\n");
        return {false, m.substr(0, kPadChars)};
    }
    // The label is not among the fields cleared at the start, hence cleared here; a third word
    // replaces it.
    plan.header.label.fill(0);
    if (name.words.size() == 3) rt::CopyText(plan.header.label, name.words[2]);
    // The company route name comes from the file name's first two words, not from the first and
    // last points.
    coRouteName = name.words[0] + " " + name.words[1];
    plan.header.complete = 1;
    plan.header.active = 0;
    return {true, ""};
}

bool LoadFlightPlanFile(const std::string& path) {
    // Paths are built with "\" separators; NativePath converts them before any file access.
    const std::string native = plat::NativePath(path);
    if (!plat::FileExists(native)) {
        WriteErrorPad("FLIGHT PLAN NOT FOUND");
        rt::SimLogF("LoadFlightPlanFile() - %s not found\n", path.c_str());
        return false;
    }
    std::string text;
    if (!plat::ReadWholeFile(native, text, kMaxPlanFileBytes)) {
        WriteErrorPad("CANNOT OPEN FLIGHT PLAN");
        rt::SimLogF("LoadFlightPlanFile() - Can't open %s\n", path.c_str());
        return false;
    }
    // The copy is taken under the lock, and the lock is released before parsing, so reading the
    // file never holds DiskFPMutex; the working plan is untouched until CommitLoadedPlan.
    rt::DiskPlan loaded;
    {
        rt::RecordLock lock(DiskFPMutex(), "LoadFlightPlanFile()");
        // If the lock cannot be taken, the load ends with no pad message.
        if (!lock.Held()) return false;
        loaded = Plan().WorkingPlan;
    }
    std::string coRoute;
    const PlanFileResult r = ReadPlanFileText(text, path, loaded, coRoute);
    if (!r.ok) {
        // Failures that were only logged leave the pad as it was.
        if (!r.message.empty()) WriteErrorPad(r.message);
        return false;
    }
    return CommitLoadedPlan(loaded, coRoute, "LoadFlightPlanFile()");
}

bool CommitLoadedPlan(rt::DiskPlan& plan, std::string_view coRouteName, const char* caller) {
    rt::RecordLock lock(DiskFPMutex(), caller);
    if (!lock.Held()) return false;
    // The serial is read inside the same lock as the swap, so the replaced plan's serial at commit
    // time is the one kept.
    plan.header.serial = Plan().WorkingPlan.header.serial;
    Plan().WorkingPlan = plan;
    rt::CopyText(Plan().CoRouteName, coRouteName);
    Plan().legsStale = true;
    return true;
}

std::string PlanFileName(const rt::DiskPlan& plan) {
    // The clamp keeps a bad count from indexing past the legs; a count of 40 is read as
    // kMaxPlanPoints.
    const int count = std::clamp(plan.header.legCount, 0, kMaxPlanPoints);
    if (count < 1) return {};
    const std::string_view label = rt::TextOf(plan.header.label);
    // Legs KSEA … KLAX with an empty label give "KSEA KLAX STD.fpf"; reloading that file sets the
    // label to "STD".
    return std::string(rt::TextOf(plan.legs[0].name)) + " " +
           std::string(rt::TextOf(plan.legs[static_cast<size_t>(count - 1)].name)) + " " +
           std::string(label.empty() ? std::string_view("STD") : label) +
           std::string(kPlanFileExtension);
}

std::string PlanFileText(const rt::DiskPlan& plan, std::string& why) {
    const int count = std::clamp(plan.header.legCount, 0, kMaxPlanPoints);
    if (count < 2) {
        why = "the plan has no destination";
        return {};
    }
    // What the loader reads back as one word each.
    const std::string_view label = rt::TextOf(plan.header.label);
    // A label such as "NEW PLAN" fails here for its blank.
    if (!label.empty() && !FileWord(label, kPlanFileWordChars)) {
        why = rt::Format("the plan label \"%s\" is no word of up to 9 characters",
                         std::string(label).c_str());
        return {};
    }
    // The label is part of the file's name: no separator, nothing a file name cannot hold.
    if (label.find_first_of("\\/:*?\"<>|") != std::string_view::npos) {
        why = rt::Format("the plan label \"%s\" cannot be part of a file name",
                         std::string(label).c_str());
        return {};
    }
    const std::string_view flight = rt::TextOf(plan.header.flightNumber);
    if (!flight.empty() && HasBlank(flight)) {
        why = rt::Format("the flight number \"%s\" holds a blank", std::string(flight).c_str());
        return {};
    }
    // Each identifier is checked before it is written. On failure why is set, and the callers
    // return "" rather than the partial text.
    auto points = [&](std::span<const rt::PlanLeg> legs, std::string& out) {
        for (const auto& leg : legs) {
            if (!FileWord(rt::TextOf(leg.name), kPointNameChars)) {
                why = rt::Format("the point \"%s\" is no word of up to 9 characters",
                                 std::string(rt::TextOf(leg.name)).c_str());
                return false;
            }
            AppendPoint(out, leg);
        }
        return true;
    };
    auto procedure = [&](const char* kind, const rt::TransferProcedure& p, std::string& out) {
        // A procedure with no legs is left out entirely, name included, so the loader leaves it
        // cleared.
        const int n = std::clamp(p.legCount, 0, rt::kProcedureLegCount);
        if (n == 0) return true;
        if (!FileWord(rt::TextOf(p.name), kProcedureNameChars)) {
            why = rt::Format("the %s name \"%s\" is no word", kind,
                             std::string(rt::TextOf(p.name)).c_str());
            return false;
        }
        // Written as a "sid NAME" pair, which the loader reads as the SID keyword with the name as
        // its value.
        out += rt::Format("%s %s\n", kind, std::string(rt::TextOf(p.name)).c_str());
        if (!points(std::span(p.legs).first(static_cast<size_t>(n)), out)) return false;
        out += rt::Format("end %s\n", kind);
        return true;
    };
    // The first word "version" makes ReadPlanFileText choose the sectioned reader.
    std::string out = "version 21\n";
    if (!flight.empty()) out += rt::Format("fltno %s\n", std::string(flight).c_str());
    if (!procedure("sid", plan.sid, out)) return {};
    // The value "start" is ignored by the loader; the PLAN key alone opens the section.
    out += "plan start\n";
    if (!points(std::span(plan.legs).first(static_cast<size_t>(count)), out)) return {};
    out += "end plan\n";
    if (!procedure("star", plan.star, out)) return {};
    return out;
}

bool SaveFlightPlan() {
    rt::DiskPlan plan;
    {
        rt::RecordLock lock(DiskFPMutex(), "SaveFlightPlan()");
        // A plan not marked complete is not saved and shows no message. The copy lets the text be
        // built outside the lock.
        if (!lock.Held() || Plan().WorkingPlan.header.complete == 0) return false;
        plan = Plan().WorkingPlan;
    }
    std::string why;
    const std::string text = PlanFileText(plan, why);
    if (text.empty()) {
        rt::SimLogF("SaveFlightPlan() - Not saved: %s\n", why.c_str());
        WriteErrorPad("SAVE FAILED");
        return false;
    }
    // Joined with "\" like the other paths here, then converted.
    const std::string path = PlanDirectory() + "\\" + PlanFileName(plan);
    // An existing file of the name in another letter case is the one replaced.
    const std::string native = plat::ResolvePath(plat::NativePath(path));
    if (!plat::SafeReplaceFile(native, text, why)) {
        rt::SimLogF("SaveFlightPlan() - Can't save %s: %s\n", path.c_str(), why.c_str());
        WriteErrorPad("SAVE FAILED");
        return false;
    }
    WriteErrorPad("SAVED");
    return true;
}

int ListPlanFolder(const std::string& dir, const FileListFilter& filter) {
    // Reset first, so a folder that cannot be read leaves an empty list.
    g_files.entryCount = 0;
    const std::string native = plat::NativePath(dir);
    if (!plat::DirectoryExists(native)) return -1;
    const std::string lowerExtension = Lower(filter.extension);
    for (const std::string& name : plat::ListDirectory(native, "*")) {
        if (g_files.entryCount >= kMaxPlanFiles) break;
        // Names of 50 characters or more do not fit the list: left out, files and
        // directories alike.
        if (name.size() >= static_cast<size_t>(kPlanFileNameChars) + 1) continue;
        int kind = 0;
        std::string shown = name;
        if (plat::DirectoryExists(plat::JoinPath(native, name))) {
            // With directories off, a sub-directory keeps kind 0 and is skipped below.
            if (filter.directories) kind = kEntryDirectory;
        } else if (name.size() > filter.extension.size() &&
                   (filter.anyCase ? Lower(name).ends_with(lowerExtension)
                                   : name.ends_with(filter.extension))) {
            // The name must be longer than the extension, so a file named just ".fpf" is not
            // listed; "KSEA KLAX STD.fpf" shows as "KSEA KLAX STD".
            kind = kEntryPlanFile;
            shown.resize(name.size() - filter.extension.size());
        }
        if (kind == 0) continue;
        PlanFileEntry& e = g_files.entries[static_cast<size_t>(g_files.entryCount++)];
        e.kind = kind;
        // Directory names are shown whole, also upper-cased.
        rt::CopyText(e.name, Upper(shown));
    }
    return g_files.entryCount;
}

void StepFileListPage(int step, int pages) {
    // Wraps at both ends: with 3 pages, index 2 plus 1 gives 0, and index 0 minus 1 gives 2.
    g_files.pageIndex += step;
    if (g_files.pageIndex >= pages) g_files.pageIndex = 0;
    if (g_files.pageIndex < 0) g_files.pageIndex = pages - 1;
}

int LoadFlightPlanFileNames(const std::string& dir) {
    rt::SimLogF("LoadFlightPlanFileNames() - WildCard: %s\\*.*\n", dir.c_str());
    // The extension is compared in exact letter case, since anyCase stays false; sub-directories
    // are listed too.
    const int count = ListPlanFolder(dir, {.extension = kPlanFileExtension, .directories = true});
    if (count < 0) {
        rt::SimLog("LoadFlightPlanFileNames() - Invalid File Handle\n");
        // To the caller an unreadable folder looks the same as an empty one.
        return 0;
    }
    return count;
}

}  // namespace cdu
