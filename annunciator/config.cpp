/*
 * Parses the annunciator's configuration text, a stream of lower-cased keywords each followed by
 * its value, into panel settings, two lamp lists and the lamp table. It also rewrites the file
 * with a new window position. ReadKeyword dispatches each word, with a Reader carrying the lamp
 * chosen by the last "annun" and which list, a or b, is being filled; lamp keywords apply to that
 * lamp. Bad values mostly raise a message box and are ignored, while an unknown keyword or a
 * misplaced sound entry stops the read. Once the text ends, rows times cols is checked against
 * kMaxLamps.
 */
#include "annunciator/config.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>

#include "platform/files.h"
#include "platform/process.h"
#include "runtime/config.h"
#include "runtime/fixedtext.h"
#include "runtime/simlog.h"
#include "runtime/sysframe.h"
#include "runtime/wordreader.h"

namespace annun {

namespace {

// This is the longest word the reader hands out, and the longest line kept after sndon, sndoff and
// annunsounds.
constexpr size_t kMaxWord = 199;
constexpr size_t kMaxLegendLine = 298;
// This is the size limit handed to ReadWholeFile, 1 MiB.
constexpr size_t kMaxConfigBytes = 1u << 20;

void Box(std::string_view text, std::string_view caption) {
    rt::ShowMessage(nullptr, text, caption);
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The integer at the start of a text as C's conversion reads it; 0 when there is none,
// the nearest int when it is out of range.
int ToInt(const std::string& text) {
    // E.g. "12abc" gives 12, "abc" gives 0, and "99999999999" gives 2147483647.
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// The text between the first double quote and the next one at least two characters
// further on; "" when there is none.
std::string QuotedText(std::string_view line) {
    const size_t open = line.find('"');
    // A first quote among the last two characters leaves no room for text and a closing quote;
    // e.g. a line ending in "x gives "".
    if (open == std::string_view::npos || open + 2 >= line.size()) return {};
    const size_t close = line.find('"', open + 2);
    if (close == std::string_view::npos) return {};
    return std::string(line.substr(open + 1, close - open - 1));
}

std::string RestOfLine(rt::WordReader& reader, size_t limit) {
    std::string rest = reader.RestOfLine();
    if (rest.size() > limit) rest.resize(limit);
    return rest;
}

// A window side from the grid: computed wide and kept to what a window can have.
int WindowSide(int count, int cell, int border) {
    // The side is computed in 64 bits before clamping: 6 cells of 100 with border 5 give 610, and
    // a huge count clamps to kMaxWindowSize instead of wrapping.
    const int64_t side = int64_t{count} * cell + 2 * int64_t{border};
    return static_cast<int>(std::clamp<int64_t>(side, 1, rt::kMaxWindowSize));
}

struct Reader {
    AnnunConfig& config;
    LampTable& lamps;
    int current = -1;  // the lamp that lamp keywords describe
    bool onB = false;  // the list being filled
    int running = 0;   // its count
    // Each list's count is kept here while the other list is being filled.
    int savedA = 0, savedB = 0;

    PanelSettings& s() { return config.settings; }
    PanelList& List() { return onB ? config.b : config.a; }
    AnnunLamp* Lamp() { return current < 0 ? nullptr : &lamps[static_cast<size_t>(current)]; }
};

// A lamp keyword without a lamp to describe is dropped with a line in the log.
AnnunLamp* LampFor(Reader& r, const std::string& keyword) {
    AnnunLamp* lamp = r.Lamp();
    if (lamp == nullptr)
        rt::SimLog(rt::Format("ReadAnnunConfig() - \"%s\" without an \"annun\" entry ignored\n",
                              keyword.c_str()));
    return lamp;
}

void CheckSoundFile(const PanelSettings& s, const std::string& name) {
    const std::string path = s.soundDir + name;
    if (!plat::FileExists(plat::NativePath(path)))
        Box(rt::Format("Cannot find sound file \"%s\".", path.c_str()), "Error");
}

void ApplyPanel(Reader& r, const std::string& value) {
    if (value == "a") {
        // Switching lists saves the count of the list being left and resumes the other list's
        // count. E.g. 3 lamps on a followed by "panel b" saves 3 and continues b from its own
        // saved count; a repeated "panel a" changes nothing.
        if (r.onB) r.savedB = r.running;
        if (r.onB) r.running = r.savedA;
        r.onB = false;
    } else if (value == "b") {
        if (!r.onB) r.savedA = r.running;
        if (!r.onB) r.running = r.savedB;
        r.onB = true;
    } else {
        Box("Valid options for \"panel\" are\n\"a\": or \"b\". Invalid\n option ignored",
            "Warning");
    }
}

void ApplyAnnun(Reader& r, const std::string& value) {
    const int number = ToInt(value);
    // A panel has 72 places: a lamp past them is refused like a bad number.
    if (number < 1 || number > kLampCount || r.running >= kMaxLamps) {
        Box(rt::Format("Invalid button number: %d. Ignored", number), "Error");
        // With no current lamp, the on, off, flash, horizadj and legend entries that follow are
        // dropped with a log line, and sndon or sndoff stop the read, until the next valid
        // "annun".
        r.current = -1;
        return;
    }
    r.current = number - 1;
    // Lamps enter the list in file order; a number given twice is listed twice.
    r.List().entries[static_cast<size_t>(r.running)] = r.current;
    ++r.running;
    r.List().count = r.running;
    // configured marks the lamp in the shared table, whichever list named it.
    r.lamps[static_cast<size_t>(r.current)].configured = true;
}

bool ApplyAnnunKeyword(Reader& r, const std::string& kw, const std::string& value) {
    PanelSettings& s = r.s();
    // Values arrive lower-cased; the numeric keywords take ToInt of the value, and the others
    // ignore n.
    const int n = ToInt(value);
    if (kw == "winx") {
        s.winx = n;
    } else if (kw == "winy") {
        s.winy = n;
    } else if (kw == "sound") {
        if (value == "on" || value == "off")
            s.sound = value == "on";
        else
            Box("Valid options for Sound are\n\"on\": or \"off\". Invalid\n option ignored",
                "Warning");
    } else if (kw == "ontop") {
        if (value == "on" || value == "true" || value == "off")
            s.onTop = value != "off";
        else
            Box("Valid options for OnTop are\n\"on\": or \"off\". Invalid\n option ignored",
                "Warning");
    } else if (kw == "border" || kw == "buttonwidth" || kw == "buttonheight" || kw == "rows" ||
               kw == "cols") {
        if (kw == "border") s.border = n;
        if (kw == "buttonwidth") s.buttonWidth = n;
        if (kw == "buttonheight") s.buttonHeight = n;
        if (kw == "rows") s.rows = n;
        if (kw == "cols") s.cols = n;
        // Each geometry keyword recomputes only what depends on it, so the final width and height
        // use the last values of border, cell size and count, whatever order they come in.
        if (kw == "rows" || kw == "cols")
            s.lampCount = static_cast<int>(
                std::clamp<int64_t>(int64_t{s.rows} * s.cols, INT32_MIN, INT32_MAX));
        if (kw == "border" || kw == "buttonwidth" || kw == "cols")
            s.width = WindowSide(s.cols, s.buttonWidth, s.border);
        if (kw == "border" || kw == "buttonheight" || kw == "rows")
            s.height = WindowSide(s.rows, s.buttonHeight, s.border);
    } else if (kw == "verticalcentering") {
        s.verticalCentering = n;
    } else if (kw == "fontsize") {
        s.fontSize = n;
    } else if (kw == "volume") {
        s.volume = n;
    } else if (kw == "off" || kw == "on") {
        if (AnnunLamp* lamp = LampFor(r, kw))
            (kw == "on" ? lamp->onColour : lamp->offColour) = ColourFromName(value);
    } else if (kw == "panel") {
        ApplyPanel(r, value);
    } else if (kw == "annun") {
        ApplyAnnun(r, value);
    } else if (kw == "ip") {
        s.ip = value;
    } else if (kw == "mask") {
        s.mask = value;
    } else if (kw == "fuelcrittot") {
        s.fuel.critical[static_cast<size_t>(FuelSide::Total)] = n;
    } else if (kw == "fuelcritright") {
        s.fuel.critical[static_cast<size_t>(FuelSide::Right)] = n;
    } else if (kw == "fuelcritleft") {
        s.fuel.critical[static_cast<size_t>(FuelSide::Left)] = n;
    } else if (kw == "fuellowtot") {
        s.fuel.low[static_cast<size_t>(FuelSide::Total)] = n;
    } else if (kw == "fuellowright") {
        s.fuel.low[static_cast<size_t>(FuelSide::Right)] = n;
    } else if (kw == "fuellowleft") {
        s.fuel.low[static_cast<size_t>(FuelSide::Left)] = n;
    } else if (kw == "showcmdwin") {
        // Only "true" sets it; any other value leaves it as it was.
        if (value == "true") s.showCmdWin = true;
    } else if (kw == "debug") {
        if (value == "console")
            s.console = true;
        else
            Box(rt::Format("Invalid option for debug: %s.\nIgnored", value.c_str()), "Error");
    } else {
        Box(rt::Format("Invalid parm in config file: %s", kw.c_str()), "Error");
        // False here makes ReadKeyword return Failed, which ends the read loop.
        return false;
    }
    return true;
}

// One keyword with what follows it; Ok to go on.
ReadResult ReadKeyword(Reader& r, rt::WordReader& in, const std::string& kw) {
    if (kw == "sndon" || kw == "sndoff") {
        AnnunLamp* lamp = r.Lamp();
        if (lamp == nullptr) {
            Box(kw + " must follow an \"annun\" entry.", "Error");
            return ReadResult::Failed;
        }
        const std::string name = QuotedText(RestOfLine(in, kMaxWord));
        if (name.empty()) {
            // An unquoted sndoff fails with no box, while an unquoted sndon shows a box and
            // returns Unquoted; either ends the read, since only Ok continues it.
            if (kw == "sndoff") return ReadResult::Failed;
            Box(rt::Format("Specification for \"%s\" must be in quotes.", kw.c_str()), "Error");
            return ReadResult::Unquoted;
        }
        rt::CopyText(kw == "sndon" ? lamp->onSound : lamp->offSound, name);
        // A missing sound file only brings a warning; the name is kept.
        CheckSoundFile(r.s(), name);
    } else if (kw == "flashon" || kw == "flashoff" || kw == "flashwhileon" ||
               kw == "flashwhileoff") {
        if (AnnunLamp* lamp = LampFor(r, kw)) {
            if (kw == "flashon") lamp->flashOn = true;
            if (kw == "flashoff") lamp->flashOff = true;
            if (kw == "flashwhileon") lamp->flashWhileOn = true;
            if (kw == "flashwhileoff") lamp->flashWhileOff = true;
        }
    } else if (kw == "horizadj") {
        std::string value;
        // The value word is consumed even when there is no lamp, so it is not read as the next
        // keyword.
        in.NextWord(value);
        if (AnnunLamp* lamp = LampFor(r, kw)) lamp->horizAdj = ToInt(value);
    } else if (kw == "legend") {
        // The whole line is taken (a CR of its end too); the text is cut to its field.
        std::string text = RestOfLine(in, kMaxLegendLine);
        const size_t start = text.find_first_not_of(" \t");
        // Only leading blanks and tabs are stripped.
        text = start == std::string::npos ? std::string() : text.substr(start);
        if (AnnunLamp* lamp = LampFor(r, kw)) rt::CopyText(lamp->legend, text);
    } else if (kw.rfind("//", 0) == 0) {
        in.RestOfLine();
    } else if (kw == "annunsounds") {
        std::string dir = QuotedText(RestOfLine(in, kMaxWord));
        if (dir.empty()) {
            rt::SimLog("ReadAnnunConfig() - \"annunsounds\" without a quoted folder ignored\n");
        } else {
            // The folder is stored with a trailing backslash, since sound paths are made by
            // appending the file name to it.
            if (dir.back() != '\\') dir += '\\';
            r.s().soundDir = dir;
        }
    } else {
        std::string value;
        in.NextWord(value);
        // Values are lower-cased here for every keyword, ip and mask included.
        if (!ApplyAnnunKeyword(r, kw, Lower(value))) return ReadResult::Failed;
    }
    return ReadResult::Ok;
}

}  // namespace

int ColourFromName(std::string_view name) {
    struct Name {
        const char* name;
        int code;
    };
    static constexpr std::array<Name, 9> kNames{{{"green", kGreen},
                                                 {"blue", kBlue},
                                                 {"orange", kOrange},
                                                 {"violet", kViolet},
                                                 {"sienna", kSienna},
                                                 {"white", kWhite},
                                                 {"red", kRed},
                                                 {"yellow", kYellow},
                                                 {"gray", kGray}}};
    for (const Name& n : kNames)
        if (name == n.name) return n.code;
    // Matching is exact and case-sensitive; unknown names give green.
    return kGreen;
}

ReadResult ReadAnnunText(std::string_view text, AnnunConfig& config, LampTable& lamps) {
    Reader r{config, lamps};
    rt::WordReader in(text, kMaxWord);
    ReadResult result = ReadResult::Ok;
    std::string word;
    while (result == ReadResult::Ok && in.NextWord(word)) result = ReadKeyword(r, in, Lower(word));

    // Only the list filled last is settled here; when that list is b, panelBPresent follows
    // whether it received any lamp.
    if (r.onB) {
        config.b.count = r.running;
        config.panelBPresent = r.running > 0;
    } else {
        config.a.count = r.running;
    }
    const PanelSettings& s = config.settings;
    // Each side is 1..72 and their product, taken wide, at most 72.
    const bool fits = s.rows >= 1 && s.rows <= kMaxLamps && s.cols >= 1 && s.cols <= kMaxLamps &&
                      int64_t{s.rows} * s.cols <= kMaxLamps;
    // The check is skipped after an earlier failure, so only one error box shows; e.g. rows 9 and
    // cols 9 make 81 and fail.
    if (result == ReadResult::Ok && !fits) {
        Box(rt::Format("The Annunciator has a Maximum of %d buttons\nRows: %d * Cols: %d exceed "
                       "this amount.\nPlease reduce Rows and/or Columns.",
                       kMaxLamps, s.rows, s.cols),
            "Error");
        result = ReadResult::Failed;
    }
    return result;
}

std::string AnnunConfigPath(const char* name) {
    const std::string dir = rt::ConfigDirectory();
    const std::string file = std::string(name) + ".cfg";
    // Without the configuration directory, the bare file name is used, relative to the working
    // directory.
    if (plat::DirectoryExists(dir)) {
        rt::SimLog("Configuration Directory Found.\n");
        return plat::JoinPath(dir, file);
    }
    rt::SimLog("Configuration Directory Not Found.\n");
    return file;
}

ReadResult ReadAnnunConfig(const char* name, AnnunConfig& config, LampTable& lamps) {
    const std::string path = AnnunConfigPath(name);
    std::string text;
    if (!plat::ReadWholeFile(path, text, kMaxConfigBytes)) {
        rt::SimLog(rt::Format("Cfg file: %s not found\n", path.c_str()));
        Box("The Annunciator requires a configuration File.\nNone found so exiting.", "Error");
        // Without a readable file, the program ends with exit code 10 after the box.
        plat::ExitProcess(10);
    }
    rt::SimLog(rt::Format("Found Cfg file: %s\n", path.c_str()));
    return ReadAnnunText(text, config, lamps);
}

std::string RewriteWithPosition(std::string_view text, int winx, int winy) {
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        end = end == std::string_view::npos ? text.size() : end + 1;
        const std::string_view line = text.substr(pos, end - pos);
        pos = end;
        const size_t start = line.find_first_not_of(" \t");
        if (start != std::string_view::npos) {
            const size_t stop = line.find_first_of(" \t\r\n", start);
            const std::string_view first = line.substr(start, stop - start);
            // Lines whose first word is exactly winx or winy are dropped, however indented; a line
            // starting with winxy stays.
            if (first == "winx" || first == "winy") continue;
        }
        out += line;
    }
    if (!out.empty() && out.back() != '\n') out += '\n';
    // E.g. the lines rows 2, winx 5 and cols 3, with no final newline, given 10 and 20 become rows
    // 2, cols 3, winx 10 and winy 20, each ending in a newline.
    out += rt::Format("winx %d\nwiny %d\n", winx, winy);
    return out;
}

int SaveAnnunConfig(plat::WindowHandle owner, const char* name, int winx, int winy) {
    // Everything is read and made in memory first: a file that cannot be read back or
    // a new one that cannot be written leaves the configuration as it is.
    const std::string path = AnnunConfigPath(name);
    std::string text;
    if (!plat::ReadWholeFile(path, text, kMaxConfigBytes)) {
        rt::ShowMessage(owner, rt::Format("Unable to open config file: \"%s\" for updating.", name),
                        "Error");
        return -1;
    }
    const std::string dir = rt::ConfigDirectory();
    const std::string out =
        plat::DirectoryExists(dir) ? plat::JoinPath(dir, "ParmOut.txt") : "ParmOut.txt";
    std::string reason;
    if (!plat::WriteWholeFile(out, RewriteWithPosition(text, winx, winy), reason)) {
        rt::SimLog(rt::Format("SaveAnnunConfig() - %s\n", reason.c_str()));
        // The temporary file is deleted on failure; the configuration file itself is left
        // unchanged.
        plat::DeleteFile(out);
        rt::ShowMessage(owner, "Unable to Create Config File", "Error");
        return -1;
    }
    // Returns 0 once RenameConfigFile has put the new text in place of the configuration, and -1
    // otherwise.
    return rt::RenameConfigFile(out, name) ? 0 : -1;
}

}  // namespace annun
