// The flipdeck's identity variant, its one or two windows and their flap colours,
// and the files and textures that follow from them.
#pragma once

#include <array>

#include "runtime/config.h"
#include "runtime/identity.h"

namespace flip {

constexpr int kMainWindow = 0;
constexpr int kSecondWindow = 1;

struct WindowSettings {
    int x = 0, y = 0, width = 0, height = 0;
    bool bezel = false;
    rt::FlapColour colour = rt::FlapColour::White;
    const char* configName = "";
    // All values of the window's own file over its defaults: the window is made, drawn
    // and saved with these, so that one file's values never reach the other window.
    rt::Parameters config;
};

struct FlipdeckSettings {
    const rt::ProgramIdentity* identity = nullptr;
    bool twoWindows = false;
    std::array<WindowSettings, 2> window;
};

// "SecondProg.txt" in the working directory makes this the network's second flipdeck.
const rt::ProgramIdentity& ChooseFlipdeckIdentity();

// Reads the main window's configuration and, with "twoflaps yes", the second
// window's, each over its own window defaults. The program's values (rt::Params())
// stay those of the main file; the debug topics of both files are on. 0, or -1 on a
// configuration error.
int ReadFlipdeckSettings(FlipdeckSettings& settings, const rt::ProgramIdentity& identity);

// Logs the working directory and the data path the program looks for.
void LogFlipdeckPaths();

// "hlxflapw.dat" for white flaps, "hlxflapy.dat" for yellow.
const char* FlapResourceFile(rt::FlapColour colour);
// Exit code when a window's resource file cannot be loaded.
int ResourceExitCode(int window, rt::FlapColour colour);

// "Combo" for the one window, "Airborne" and "Ground" for the two.
const char* BackgroundName(bool twoWindows, int window);

}  // namespace flip
