/*
 * Reads the flipdeck's one or two window configurations into FlipdeckSettings, and supplies the
 * file names, texture names and exit codes that depend on a window and its flap colour. Each
 * window is read through the program's shared parameters over that window's own defaults.
 * Afterwards the main file's values are put back.
 */
#include "flipdeck/settings.h"

#include <cctype>
#include <string>

#include "platform/files.h"
#include "runtime/fixedtext.h"
#include "runtime/simlog.h"

namespace flip {

namespace {

struct WindowDefaults {
    int x, y, width, height;
};
// Default place and size of the main window and the second window, by index.
constexpr std::array<WindowDefaults, 2> kDefaults{{{10, 15, 1000, 800}, {50, 25, 800, 600}}};

// Compares byte by byte after lower-casing; the lengths must match.
bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

int ReadWindow(WindowSettings& w, int index, const char* name) {
    rt::Parameters& p = rt::Params();
    // Params() is the shared record itself, so this clears the main file's values;
    // ReadFlipdeckSettings restores them afterwards.
    if (index != kMainWindow) p = rt::Parameters{};  // the second file starts afresh
    const WindowDefaults& d = kDefaults[index];
    p.winx = d.x;
    p.winy = d.y;
    p.width = d.width;
    p.height = d.height;
    p.flapColour = rt::FlapColour::White;
    // The defaults are set first so that the file's values override them; a nonzero result is a
    // configuration error.
    if (rt::ReadConfiguration(nullptr, name, index != kMainWindow) != 0) return -1;
    w.x = p.winx;
    w.y = p.winy;
    w.width = p.width;
    w.height = p.height;
    w.bezel = p.bezel;
    w.colour = p.flapColour;
    w.configName = name;
    w.config = p;
    return 0;
}

}  // namespace

const rt::ProgramIdentity& ChooseFlipdeckIdentity() {
    return rt::IdentityOf(plat::FileExists("SecondProg.txt") ? rt::Identity::Flipdeck2
                                                             : rt::Identity::Flipdeck);
}

int ReadFlipdeckSettings(FlipdeckSettings& s, const rt::ProgramIdentity& identity) {
    s.identity = &identity;
    // Cleared first, so a main file without the setting gives one window.
    rt::Params().twoFlaps = false;
    if (ReadWindow(s.window[kMainWindow], kMainWindow, identity.configName) != 0) return -1;
    s.twoWindows = rt::Params().twoFlaps;
    if (!s.twoWindows) return 0;
    const int read = ReadWindow(s.window[kSecondWindow], kSecondWindow, identity.configName2);
    // The program's values return to the main file's even when the second read failed.
    rt::Params() = s.window[kMainWindow].config;
    s.window[kSecondWindow].config.twoFlaps = true;  // not read from the second file
    return read != 0 ? -1 : 0;
}

void LogFlipdeckPaths() {
    const std::string cwd = plat::CurrentDirectory();
    rt::SimLogF("%s -> %s\n", "P1", cwd.c_str());
    rt::SimLogF("FilePath: ->%s<-\n",
                EqualNoCase(cwd, "c:\\D3D\\Flipdeck") ? "/D3D/Flipdeck/Data/" : "");
}

const char* FlapResourceFile(rt::FlapColour colour) {
    return colour == rt::FlapColour::White ? "hlxflapw.dat" : "hlxflapy.dat";
}

int ResourceExitCode(int window, rt::FlapColour colour) {
    // Yellow flaps give 846 on either window; white flaps give 847 or 848 by window.
    if (colour != rt::FlapColour::White) return 846;
    return window == kMainWindow ? 847 : 848;
}

const char* BackgroundName(bool twoWindows, int window) {
    if (!twoWindows) return "Combo";
    return window == kMainWindow ? "Airborne" : "Ground";
}

}  // namespace flip
