// Configuration files: one keyword file per program, read at start-up and written
// back from the setup mode with one backup generation.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/msgbox.h"

namespace rt {

enum class DebugTopic {
    Syslog,
    Coms,
    ProfileId,
    Fmc,
    NewFp,
    Flipdeck,
    Flaps,
    Offset,
    Alarms,
    Keys,
    Attitude,
    Console,
    MapSelection,
    Traffic,
    Radios,
    Count
};

bool DebugOn(DebugTopic topic);
void SetDebug(DebugTopic topic, bool on);

enum class Rotation : int { None = 0, Ccw = 1, Cw = 2, Invert = 3 };
enum class CduType : int { B777 = 1, B737 = 2 };
enum class FlapColour : int { White = 1, Yellow = 2 };

constexpr int kDefaultMinRunway = 7000;
// "navaddcount" is kept within 0 .. this: room for so many added navaids.
constexpr int kMaxNavAddCount = 10000;
// "width" and "height" are taken from 1 to this many pixels: more than any display has.
constexpr int kMaxWindowSize = 16384;

// Settings read from the configuration file; programs set their own defaults for
// the window before the reader runs.
struct Parameters {
    int winx = 0, winy = 0, width = 100, height = 100;
    double lat = 200.0, lon = 200.0;
    bool bezel = false;
    int navAddCount = 20;
    bool onTop = false;
    double customOffset = 0.0;
    double customSize = 1.0;
    double brightness = 1.0;
    double textBrightness = 1.0;
    int swapFlags = 0;
    Rotation rot = Rotation::None;
    int syncInterval = 0;
    std::array<char, 510> ip{};
    std::array<char, 25> mask{};
    std::array<char, 260> plansDir{'F', 'l', 'i', 'g', 'h', 't', ' ', 'P', 'l', 'a', 'n', 's'};
    std::array<char, 260> mapsDir{};
    std::array<char, 256> defaultProfile{};
    // cdu
    int minRunwayLength = kDefaultMinRunway;
    bool customAspect = false;
    CduType cduType = CduType::B737;
    // chart
    bool thinBezel = false;
    // flipdeck
    FlapColour flapColour = FlapColour::White;
    bool twoFlaps = false;
};

Parameters& Params();

// Path of the configuration directory ("\OrbenaConfigs" under the drive root).
std::string ConfigDirectory();
// The file the reader would open for the name, or "" when there is none.
std::string FindConfigFile(std::string_view name, bool log);

// 0: start-up may go on; -1: a fatal configuration error.
int ReadConfiguration(plat::WindowHandle owner, const char* name, bool secondary);

// Keyword handlers: 0 when they took the keyword, 1 when not.
int ReadParameters(plat::WindowHandle owner, const char* keyword, const char* value);
int ReadDebugParameter(plat::WindowHandle owner, const char* keyword, const char* value);
int ReadCduParameters(plat::WindowHandle owner, const char* keyword, const char* value);
int ReadChartParameters(plat::WindowHandle owner, const char* keyword, const char* value);
int ReadFlipdeckParameters(plat::WindowHandle owner, const char* keyword, const char* value);

// Rewrites the configuration file with the current values; 0, or -1 on failure (the
// cause in the log; the configuration file and its backup then stay as they were).
int SaveParameters(plat::WindowHandle owner, const char* name);
// The same with the values of one window of a program that reads a file per window
// (the debug topics stay the program's).
int SaveParametersFrom(plat::WindowHandle owner, const char* name, const Parameters& values);
// Makes the new file the configuration file and its old content the backup; false,
// with the new file deleted and the configuration as it was, when it cannot.
bool RenameConfigFile(const std::string& newPath, const char* name);

}  // namespace rt
