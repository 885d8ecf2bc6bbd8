// The annunciator's configuration file: its own keyword grammar (lamps, panels, sounds)
// read at start-up, and the rewrite with the new window position from the setup mode.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "annunciator/lamps.h"
#include "platform/msgbox.h"

namespace annun {

constexpr int kMaxLamps = 72;  // places in one panel

struct PanelSettings {
    int winx = 30, winy = 30;
    int border = 5;
    int buttonWidth = 200, buttonHeight = 100;
    int rows = 10, cols = 6;
    int lampCount = 0;
    int width = 750, height = 546;
    int verticalCentering = 10;
    int fontSize = 16;
    bool sound = true;
    int volume = 900;
    bool onTop = false;
    FuelThresholds fuel;
    std::string ip, mask;
    bool console = false;
    bool showCmdWin = false;
    std::string soundDir;  // "" or ending with a backslash
};

// One panel's places: a lamp index 0..75 each, or -1 for an empty place.
struct PanelList {
    std::array<int, kMaxLamps> entries;
    int count = 0;
    PanelList() { entries.fill(-1); }
};

struct AnnunConfig {
    PanelSettings settings;
    PanelList a, b;
    bool panelBPresent = false;
};

// The reader's end: 0 read, 10 a configuration error, 100 a sound without quotes.
enum class ReadResult { Ok = 0, Failed = 10, Unquoted = 100 };

int ColourFromName(std::string_view name);

// Reads a configuration text into the settings and the lamps (whose defaults are set).
// Problems are reported by message boxes without owner, as the file reader does.
ReadResult ReadAnnunText(std::string_view text, AnnunConfig& config, LampTable& lamps);

// The file of the configuration name: "\OrbenaConfigs\<name>.cfg" when that folder
// exists, else "<name>.cfg" here; logs where it looked.
std::string AnnunConfigPath(const char* name);
// Finds and reads the file; a missing file is reported and ends the process with 10.
ReadResult ReadAnnunConfig(const char* name, AnnunConfig& config, LampTable& lamps);

// The file with every "winx" and "winy" line dropped and the position appended.
std::string RewriteWithPosition(std::string_view text, int winx, int winy);
// Writes the configuration anew with the window position; the old one becomes the
// backup. 0, or -1 (with a box owned by `owner`) when nothing was changed.
int SaveAnnunConfig(plat::WindowHandle owner, const char* name, int winx, int winy);

}  // namespace annun
