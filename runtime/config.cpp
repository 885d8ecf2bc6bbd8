/*
 * Reads a keyword-per-line configuration file into the process-wide Parameters and debug switches,
 * and writes current values back. ReadConfiguration finds the file, splits it into words and
 * offers each keyword with the next word on its line to ReadParameters, then ReadDebugParameter,
 * then one handler chosen by the process's own node id; directory and profile keywords take quoted
 * text instead. SaveParametersFrom walks the old file again, copying comments and foreign keywords
 * and replacing the keywords the program owns with values from memory, then appends missing
 * essentials and debug topics. RenameConfigFile puts the result in place and keeps the old content
 * as a backup.
 */
#include "runtime/config.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "platform/process.h"
#include "runtime/fixedtext.h"
#include "runtime/identity.h"
#include "runtime/simlog.h"
#include "runtime/sysframe.h"
#include "runtime/wordreader.h"

namespace rt {

namespace {

// 16 << 20 bytes, 16 MiB: a larger file is refused both when reading and when saving.
constexpr size_t kMaxConfigBytes = 16u << 20;

// readName is matched against the lower-cased debug value; a null writeName keeps a topic out of
// the saved file (fmc), though reading it still switches it on.
struct TopicName {
    DebugTopic topic;
    const char* readName;   // as read (lower case)
    const char* writeName;  // as written back, or nullptr when never written
};

// The topics in the order in which they are written back.
constexpr TopicName kTopics[] = {
    {DebugTopic::Syslog, "syslog", "syslog"},
    {DebugTopic::Coms, "coms", "coms"},
    {DebugTopic::ProfileId, "profileid", "profileID"},
    {DebugTopic::Fmc, "fmc", nullptr},
    {DebugTopic::NewFp, "newfp", "newfp"},
    {DebugTopic::Flipdeck, "flipdeck", "flipdeck"},
    {DebugTopic::Flaps, "flaps", "flaps"},
    {DebugTopic::Offset, "offset", "offset"},
    {DebugTopic::Alarms, "alarms", "alarms"},
    {DebugTopic::Keys, "keys", "keys"},
    {DebugTopic::Attitude, "attitude", "attitude"},
    {DebugTopic::Console, "console", "console"},
    {DebugTopic::MapSelection, "mapselection", "mapselection"},
    {DebugTopic::Traffic, "traffic", "traffic"},
    {DebugTopic::Radios, "radios", "radios"},
};

// One flag per topic, indexed by the enum value; atomic so any thread may test them while another
// sets them. They start false.
std::atomic<bool> g_debug[static_cast<int>(DebugTopic::Count)];
// Set on each ReadConfiguration; while true, twoflaps is read but not stored.
bool g_secondary = false;

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// strtol gives 0 for text without digits and its own saturated value for huge ones; the result is
// then clamped to int, so "99999999999" gives INT_MAX and "abc" gives 0.
int ToInt(const char* s) {
    errno = 0;
    long v = std::strtol(s, nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// Infinity and NaN become 0.0, so "inf" or "1e999" read as 0.
double ToReal(const char* s) {
    double v = std::strtod(s, nullptr);
    return std::isfinite(v) ? v : 0.0;
}

bool Is(const char* a, const char* b) {
    return std::strcmp(a, b) == 0;
}

void Box(plat::WindowHandle owner, const std::string& text, const char* caption) {
    ShowMessage(owner, text, caption);
}

int OwnGroup() {
    return OwnNodeId();
}
bool IsCduNode(int id) {
    return id == 12 || id == 24;
}
bool IsChartNode(int id) {
    return id == 18 || id == 29;
}
bool IsFlipdeckNode(int id) {
    return id == 26 || id == 27;
}

// Text between the first double quote of the line and the next one; empty when
// there is no such text of at least one character.
std::string QuotedText(const std::string& line) {
    // For the line plansdir "C:\Plans" this gives C:\Plans; a pair of adjacent quotes or a single
    // quote gives empty text.
    size_t open = line.find('"');
    if (open == std::string::npos) return std::string();
    size_t close = line.find('"', open + 1);
    if (close == std::string::npos || close == open + 1) return std::string();
    return line.substr(open + 1, close - open - 1);
}

bool IsQuotedKeyword(const std::string& kw) {
    return kw == "plansdir" || kw == "mapsdir" || kw == "defaultprofile";
}

// The quoted text is passed to CopyText even when empty, after the error box.
void ApplyQuoted(plat::WindowHandle owner, const std::string& kw, const std::string& line) {
    Parameters& p = Params();
    std::string text = QuotedText(line);
    if (kw == "plansdir") {
        if (text.empty())
            Box(owner, "Unable to read flight plan directory.\nDirectory path requires quotes.",
                "Error");
        CopyText(p.plansDir, text);
    } else if (kw == "mapsdir") {
        if (text.empty())
            Box(owner, "Unable to read maps directory.\nDirectory path requires quotes.", "Error");
        CopyText(p.mapsDir, text);
        if (!text.empty()) SimLog(Format("Config file Maps Directory: %s\n", p.mapsDir.data()));
    } else {
        if (text.empty())
            Box(owner, "Unable to read defaultprofile.\nDefault profile name requires quotes.",
                "Error");
        CopyText(p.defaultProfile, text);
        if (!text.empty()) SimLog(Format("Default Profile: %s\n", p.defaultProfile.data()));
    }
}

// Returns 0 when a handler took the keyword, else 1. Common and debug keywords are tried first,
// then only the handler of the first node group the own id belongs to, so a keyword meant for
// another node type ends up reported as invalid.
int OfferToHandlers(plat::WindowHandle owner, const char* kw, const char* value) {
    if (ReadParameters(owner, kw, value) == 0) return 0;
    if (ReadDebugParameter(owner, kw, value) == 0) return 0;
    int id = OwnGroup();
    if (IsCduNode(id)) return ReadCduParameters(owner, kw, value);
    if (IsChartNode(id)) return ReadChartParameters(owner, kw, value);
    if (IsFlipdeckNode(id)) return ReadFlipdeckParameters(owner, kw, value);
    return 1;
}

}  // namespace

bool DebugOn(DebugTopic topic) {
    return g_debug[static_cast<int>(topic)].load();
}
void SetDebug(DebugTopic topic, bool on) {
    g_debug[static_cast<int>(topic)].store(on);
}

Parameters& Params() {
    static Parameters params;
    return params;
}

std::string ConfigDirectory() {
    return plat::NativePath("\\OrbenaConfigs");
}

// Looks for NAME.cfg in the configuration directory, then by the bare file name in the current
// directory, and returns the first that exists or empty text. log only switches the notes, so
// saving can search quietly.
std::string FindConfigFile(std::string_view name, bool log) {
    auto note = [log](const std::string& text) {
        if (log) SimLog(text);
    };
    const std::string file = std::string(name) + ".cfg";
    const std::string dir = ConfigDirectory();
    if (plat::DirectoryExists(dir)) {
        note("Configuration Directory Found.\n");
        std::string path = plat::JoinPath(dir, file);
        if (plat::FileExists(path)) {
            note(Format("Cfg file: %s found\n", path.c_str()));
            return path;
        }
        note("Configuration file not found in Orbena Configuration Directory\n");
    } else {
        note("Configuration directory not found\n");
    }
    note("Configuration directory OR File not found.\n");
    if (plat::FileExists(file)) {
        note(Format("Found local Cfg file: %s\n", file.c_str()));
        return file;
    }
    note(Format("Local Cfg file: %s not found\n", file.c_str()));
    return std::string();
}

// A missing or unreadable file is not an error: the defaults stay and 0 is returned. Keywords are
// lower-cased but values are not, so "Bezel YES" is read as bezel with value YES, which the
// handler rejects.
int ReadConfiguration(plat::WindowHandle owner, const char* name, bool secondary) {
    g_secondary = secondary;
    std::string path = FindConfigFile(name, true);
    std::string text;
    if (path.empty() || !plat::ReadWholeFile(path, text, kMaxConfigBytes)) {
        if (!path.empty()) SimLog("ReadConfiguration() - file unreadable or too large\n");
        SimLog("Configuration file not found. Using defaults\n");
        return 0;
    }
    WordReader reader(text);
    std::string word, value;
    while (reader.NextWord(word)) {
        const std::string kw = Lower(word);
        // A word starting with // comments out the rest of its line.
        if (kw.rfind("//", 0) == 0) {
            reader.RestOfLine();
            continue;
        }
        if (IsQuotedKeyword(kw)) {
            ApplyQuoted(owner, kw, reader.RestOfLine());
            continue;
        }
        // The value must be on the keyword's line; a keyword alone on its line skips the handlers
        // and reaches the checks below with an empty value.
        bool hasValue = reader.WordOnLine(value);
        if (!hasValue) value.clear();
        if (hasValue && OfferToHandlers(owner, kw.c_str(), value.c_str()) == 0) continue;
        // stby is the one keyword that stops reading, with -1; every other unknown keyword only
        // shows a box and reading goes on.
        if (kw == "stby") {
            Box(owner,
                "The parameter \"stby\" has been changed to\nnavstby in the Nav Display and "
                "pfdstby in the\nPFD. Please change the appropriate Config file\n",
                "Info");
            return -1;
        }
        Box(owner,
            Format("Invalid options: \"%s\" and \"%s\". Ignored\n", kw.c_str(), value.c_str()),
            "Error");
    }
    SimLog("Configuration File Closed\n");
    return 0;
}

// Returns 1 for a keyword it does not know, so the next handler can try; 0 once it took the
// keyword, whether or not the value was accepted.
int ReadParameters(plat::WindowHandle owner, const char* kw, const char* value) {
    Parameters& p = Params();
    if (Is(kw, "winx")) {
        p.winx = ToInt(value);
    } else if (Is(kw, "winy")) {
        p.winy = ToInt(value);
    } else if (Is(kw, "width") || Is(kw, "height")) {
        // A window of no pixels, or larger than any display, cannot be made.
        const int v = ToInt(value);
        // Bounds are inclusive: 1 and kMaxWindowSize are accepted; 0 or a negative value leaves
        // the old size.
        if (v < 1 || v > kMaxWindowSize)
            Box(owner, Format("Invalid value for \"%s\": %s. Ignored", kw, value),
                "Parameter Error");
        else
            (Is(kw, "width") ? p.width : p.height) = v;
    } else if (Is(kw, "lat") || Is(kw, "long")) {
        bool isLat = Is(kw, "lat");
        double v = ToReal(value);
        // A value at or beyond plus or minus 180 is stored as 0.0 after the box: lat 200 gives lat
        // 0. The same bound holds for both lat and long.
        if (v >= 180.0 || v <= -180.0) {
            v = 0.0;
            Box(owner,
                isLat ? "lat >= 180 OR <= -180.0. Ignored" : "long >= 180 OR <= -180.0. Ignored",
                "Parameter Error");
        }
        (isLat ? p.lat : p.lon) = v;
    } else if (Is(kw, "bezel")) {
        if (Is(value, "yes"))
            p.bezel = true;
        else if (Is(value, "no"))
            p.bezel = false;
        else
            Box(owner, Format("Invalid value for \"bezel\": %s. Ignored", value),
                "Parameter Error");
    } else if (Is(kw, "navaddcount")) {
        int n = ToInt(value);
        // Clamped rather than refused: navaddcount -3 stores 0 and logs the change.
        p.navAddCount = std::clamp(n, 0, kMaxNavAddCount);
        if (p.navAddCount != n)
            SimLog(Format("navaddcount %s outside 0 .. %d: %d used\n", value, kMaxNavAddCount,
                          p.navAddCount));
    } else if (Is(kw, "ontop")) {
        if (Is(value, "yes") || Is(value, "true"))
            p.onTop = true;
        else if (Is(value, "no") || Is(value, "false"))
            p.onTop = false;
        else
            Box(owner, Format("Invalid value for \"ontop\": %s. Ignored", value),
                "Parameter Error");
    } else if (Is(kw, "customoffset")) {
        p.customOffset = ToReal(value);
    } else if (Is(kw, "customsize")) {
        p.customSize = ToReal(value);
    } else if (Is(kw, "brightness")) {
        double v = ToReal(value);
        // Clamped to 0 .. 1.5, so 2.0 gives 1.5; text brightness takes the same value.
        v = v < 0.0 ? 0.0 : (v > 1.5 ? 1.5 : v);
        p.brightness = v;
        p.textBrightness = v;
    } else if (Is(kw, "swapflags")) {
        p.swapFlags = ToInt(value);
        // Any integer is stored, but only 0 and 2 are logged as valid; on saving, any non-zero
        // value is written as 2.
        if (p.swapFlags != 0 && p.swapFlags != 2)
            SimLog("Invalid Swapflags\n");
        else
            SimLog(Format("ReadParameters() - SwapFlagsl: %d\n", p.swapFlags));
    } else if (Is(kw, "rot")) {
        if (Is(value, "cw"))
            p.rot = Rotation::Cw;
        else if (Is(value, "ccw"))
            p.rot = Rotation::Ccw;
        else if (Is(value, "invert"))
            p.rot = Rotation::Invert;
        else if (Is(value, "none"))
            p.rot = Rotation::None;
        else
            Box(owner, Format("Invalid rot parameter: %s, ignored", value), "Note");
    } else if (Is(kw, "syncint")) {
        p.syncInterval = ToInt(value);
        SimLog(Format("ReadParameters() - SyncInterval: %d\n", p.syncInterval));
    } else if (Is(kw, "ip") || Is(kw, "ipaddress")) {
        CopyText(p.ip, value);
    } else if (Is(kw, "mask")) {
        CopyText(p.mask, value);
    } else {
        return 1;
    }
    return 0;
}

int ReadDebugParameter(plat::WindowHandle owner, const char* kw, const char* value) {
    // Returns 0 for every debug line, an unknown topic included, so the keyword is not reported
    // again by ReadConfiguration. Topics can only be switched on here.
    if (!Is(kw, "debug")) return 1;
    const std::string topic = Lower(value);
    for (const auto& t : kTopics) {
        if (topic == t.readName) {
            SetDebug(t.topic, true);
            return 0;
        }
    }
    Box(owner, Format("Invalid option for \"debug\": %s. Ignored\n", value), "Error");
    return 0;
}

int ReadCduParameters(plat::WindowHandle owner, const char* kw, const char* value) {
    Parameters& p = Params();
    if (Is(kw, "minrwlength")) {
        int v = ToInt(value);
        // 1500 itself is accepted; only smaller values are refused.
        if (v < 1500)
            Box(owner, "minrwlength must be greater than 1500 feet. ignored", "Error");
        else
            p.minRunwayLength = v;
    } else if (Is(kw, "customaspect")) {
        if (Is(value, "true"))
            p.customAspect = true;
        else if (Is(value, "false"))
            p.customAspect = false;
        else
            Box(owner, "aspectcustom must be true or false, parameter ignored", "Note");
    } else if (Is(kw, "cdutype")) {
        // For an unknown type the box names a default, but cduType keeps whatever value it had.
        if (Is(value, "777"))
            p.cduType = CduType::B777;
        else if (Is(value, "737"))
            p.cduType = CduType::B737;
        else
            Box(owner, "Invalid option for cdutype. Must be 777 or 737.\nUsing default of 737.",
                "Error");
    } else {
        return 1;
    }
    return 0;
}

int ReadChartParameters(plat::WindowHandle, const char* kw, const char* value) {
    if (!Is(kw, "thinbezel")) return 1;
    // Any value other than yes turns the thin bezel off.
    Params().thinBezel = Is(value, "yes");
    return 0;
}

int ReadFlipdeckParameters(plat::WindowHandle owner, const char* kw, const char* value) {
    Parameters& p = Params();
    if (Is(kw, "flapcolor")) {
        if (Is(value, "yellow")) {
            p.flapColour = FlapColour::Yellow;
        } else {
            // Any value other than yellow gives white; only values other than white also show the
            // note.
            p.flapColour = FlapColour::White;
            if (!Is(value, "white"))
                Box(owner,
                    "Unable to identify split flap color.\nValid split flap colors are white and "
                    "yellow.\nWhite Assumed",
                    "Note");
        }
    } else if (Is(kw, "twoflaps")) {
        // Ignored when the configuration was read as secondary.
        if (!g_secondary) p.twoFlaps = Is(value, "yes");
    } else {
        return 1;
    }
    return 0;
}

namespace {

// Lines written from memory for the keywords whose current value the program owns;
// empty when the program does not own the keyword.
std::string OwnedLine(const Parameters& p, const std::string& kw, bool& owned) {
    // owned tells the caller whether the keyword is replaced from memory. An empty line with owned
    // true drops the keyword from the output, as for minrwlength at its default. Node-specific
    // keywords are owned only by processes of that node group.
    const int id = OwnGroup();
    owned = true;
    if (kw == "winx") return Format("winx %d\n", p.winx);
    if (kw == "winy") return Format("winy %d\n", p.winy);
    if (kw == "width") return Format("width %d\n", p.width);
    if (kw == "height") return Format("height %d\n", p.height);
    if (kw == "bezel") return p.bezel ? "bezel yes\n" : "bezel no\n";
    if (kw == "ontop") return p.onTop ? "ontop true\n" : "ontop false\n";
    if (kw == "brightness") return Format("brightness  %f\n", p.brightness);
    if (kw == "syncint") return Format("syncint %d\n", p.syncInterval);
    if (kw == "swapflags") return p.swapFlags != 0 ? "swapflags 2\n" : "swapflags 0\n";
    if (kw == "customoffset") return Format("customoffset  %f\n", p.customOffset);
    if (IsCduNode(id)) {
        if (kw == "minrwlength")
            return p.minRunwayLength == kDefaultMinRunway
                       ? std::string()
                       : Format("minrwlength   %d\n", p.minRunwayLength);
        if (kw == "cdutype")
            return p.cduType == CduType::B777 ? "cdutype  777\n" : "cdutype  737\n";
        if (kw == "customaspect")
            return p.customAspect ? "customaspect true\n" : "customaspect false\n";
    }
    if (IsFlipdeckNode(id) && kw == "twoflaps")
        return p.twoFlaps ? "twoflaps  yes\n" : "twoflaps no\n";
    owned = false;
    return std::string();
}

}  // namespace

int SaveParameters(plat::WindowHandle owner, const char* name) {
    return SaveParametersFrom(owner, name, Params());
}

// Needs an existing configuration file to update; without one it shows an error and returns -1.
// The output goes first to ParmOut.txt in the configuration directory, or in the current directory
// when there is none.
int SaveParametersFrom(plat::WindowHandle owner, const char* name, const Parameters& p) {
    const std::string inPath = FindConfigFile(name, false);
    std::string text;
    if (inPath.empty() || !plat::ReadWholeFile(inPath, text, kMaxConfigBytes)) {
        Box(owner, Format("Unable to open config file: \"%s\" for updating.", name), "Error");
        return -1;
    }
    const std::string dir = ConfigDirectory();
    const bool haveDir = plat::DirectoryExists(dir);
    const std::string outPath = haveDir ? plat::JoinPath(dir, "ParmOut.txt") : "ParmOut.txt";
    // Checked before anything is written, so the user can be told afterwards when the file in the
    // directory is new, for example when only a local file was found.
    const bool existedInDir =
        haveDir && plat::FileExists(plat::JoinPath(dir, std::string(name) + ".cfg"));

    // The new file is made in memory first: nothing is written unless all of it can be.
    std::string out;
    bool wroteX = false, wroteY = false, wroteW = false, wroteH = false, wroteBezel = false;
    WordReader reader(text);
    std::string word, value;
    while (reader.NextWord(word)) {
        const std::string kw = Lower(word);
        if (kw.rfind("//", 0) == 0) {
            // Keep the comment's words: whatever follows the "//" marker on its line.
            std::string rest = word.substr(2) + reader.RestOfLine();
            size_t start = rest.find_first_not_of(" \t");
            rest = start == std::string::npos ? std::string() : rest.substr(start);
            if (rest.size() > 98) rest.resize(98);
            out += "// " + rest + "\n";
            continue;
        }
        if (kw == "plansdir" || kw == "mapsdir") {
            bool plans = kw == "plansdir";
            // A directory line without quoted text is dropped from the output after the box;
            // otherwise the directory in memory is written, not the one on the line.
            if (QuotedText(reader.RestOfLine()).empty()) {
                Box(owner,
                    plans ? "Unable to read flight plan directory name.\nDirectory path requires "
                            "quotes."
                          : "Unable to read maps directory name.\nDirectory path requires quotes.",
                    "Error");
                continue;
            }
            out += Format(plans ? "plansdir \"%s\"\n" : "mapsdir \"%s\"\n",
                          plans ? p.plansDir.data() : p.mapsDir.data());
            continue;
        }
        if (kw == "defaultprofile") {
            // A quoted name may hold blanks: keep the whole line.
            out += kw + reader.RestOfLine() + "\n";
            continue;
        }
        bool owned = false;
        // debug lines are dropped here, since the topics switched on are appended from memory at
        // the end.
        std::string line = kw == "debug" ? std::string() : OwnedLine(p, kw, owned);
        if (kw == "debug" || owned) {
            // An owned keyword or debug with no value on its line ends the process with code 222
            // instead of returning.
            if (!reader.WordOnLine(value)) {
                Box(owner, Format("Skip Parameter() - Unable to save parameter file: %s", name),
                    "Error");
                plat::ExitProcess(222);
            }
            out += line;
            wroteX |= kw == "winx";
            wroteY |= kw == "winy";
            wroteW |= kw == "width";
            wroteH |= kw == "height";
            wroteBezel |= kw == "bezel";
            continue;
        }
        // A foreign keyword without a value aborts the save before anything is written; otherwise
        // it is copied lower-cased with its first value.
        if (!reader.WordOnLine(value)) {
            Box(owner,
                Format("Unable to identify parameter in old configuration file: %s", kw.c_str()),
                "Error");
            return -1;
        }
        out += kw + " " + value + "\n";
    }

    // Window place, size and bezel are always in the saved file: those the old file lacked are
    // appended.
    if (!wroteX) out += Format("winx %d\n", p.winx);
    if (!wroteY) out += Format("winy %d\n", p.winy);
    if (!wroteW) out += Format("width %d\n", p.width);
    if (!wroteH) out += Format("height %d\n", p.height);
    if (!wroteBezel) out += p.bezel ? "bezel yes\n" : "bezel no\n";
    // Topics are written in kTopics order, skipping those without a write name.
    for (const auto& entry : kTopics)
        if (entry.writeName != nullptr && DebugOn(entry.topic))
            out += Format("debug %s\n", entry.writeName);

    // Every write and the close are checked; a file that could not be finished is
    // deleted and the configuration stays as it was.
    std::string reason;
    // Up to here the configuration file is untouched, so a failed write leaves it as it was.
    if (!plat::WriteWholeFile(outPath, out, reason)) {
        SimLog(
            Format("SaveParameters() - Unable to write the parameter file: %s\n", reason.c_str()));
        return -1;
    }
    if (!RenameConfigFile(outPath, name)) return -1;
    if (!existedInDir)
        Box(owner,
            "The updated configuration file has been created\nin your Configurations directory.",
            "INFO:");
    return 0;
}

bool RenameConfigFile(const std::string& newPath, const char* name) {
    const std::string dir = ConfigDirectory();
    const bool haveDir = plat::DirectoryExists(dir);
    const size_t len = std::strlen(name);
    // Names longer than 388 characters are refused and the new file deleted. The number in the box
    // tells which limit was passed and whether the directory exists: length 390 with the directory
    // gives 2, length 400 without it gives 3.
    if (len > 388) {  // 395 for the target name, 388 for the backup name
        int place = (len > 395 ? 1 : 2) + (haveDir ? 0 : 2);
        ShowMessage(nullptr,
                    Format("RenameConfigFile(%d) - Unable to rename config file.\nPlease report "
                           "this error\n",
                           place),
                    "Error");
        plat::DeleteFile(newPath);
        return false;
    }
    const std::string base = haveDir ? plat::JoinPath(dir, name) : std::string(name);
    const std::string target = base + ".cfg";
    const std::string backup = base + "-backup.cfg";
    // The new file takes the target's place in one step, so there is a configuration
    // file at every moment; the old content, held in memory, then becomes the backup.
    // A failure before the rename changes nothing.
    std::string old;
    const bool hadTarget = plat::FileExists(target);
    std::string reason = "reading " + target;
    // The old content must be read before the rename overwrites it; a failed read or rename
    // deletes the new file and returns false.
    if ((hadTarget && !plat::ReadWholeFile(target, old, kMaxConfigBytes)) ||
        !plat::RenameFile(newPath, target, reason)) {
        SimLog(Format("RenameConfigFile() - Unable to rename config file: %s\n", reason.c_str()));
        plat::DeleteFile(newPath);
        return false;
    }
    // A failed backup is only logged: the new configuration is already in place and true is
    // returned.
    if (hadTarget && !plat::SafeReplaceFile(backup, old, reason))
        SimLog(Format("RenameConfigFile() - Saved, but the backup was not kept: %s\n",
                      reason.c_str()));
    return true;
}

}  // namespace rt
