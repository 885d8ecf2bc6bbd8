// The window of a sprite program: creation, the common part of its window procedure,
// the start-up screens, and the setup mode in which the user moves, resizes and dims
// the window, saves it into the configuration file and, after a size change, restarts
// the program with "-rx".
#pragma once

#include <span>

#include "d3d/displaywindow.h"
#include "platform/window.h"

namespace d3d {

// Setup state shared by the program's windows.
struct SetupState {
    int step = 1;  // pixels per move or resize key, 1..9
    bool changedSinceSave = false;
    bool saveOffered = false;    // a size change not yet saved
    bool restartNeeded = false;  // a size change this run: leaving setup restarts
    bool showKeyCodes = false;
    bool controlHeld = false;
};

SetupState& Setup();

// The common setup keys: 1 to 9 set the step; the arrows (or A W D S) move the window, + and
// - resize it (the height follows the width, 1.4545455 times it), G and H dim and brighten,
// B toggles the bezel, Z shows key codes, F3 saves.
void SetupKey(DisplayWindow& window, int vk);
// + and - keep the width from kMinSetupWidth up to the width whose height the configuration
// still takes (rt::kMaxWindowSize): F3 never saves a size that the next start refuses.
constexpr int kMinSetupWidth = 100;

// The help lines that tell the common setup keys.
inline constexpr const char* kSetupKeyHelp[] = {
    "USE RIGHT, LEFT, UP, AND DOWN", "ARROWS TO MOVE WINDOW", "TO INCREASE WINDOW SIZE +",
    "TO DECREASE WINDOW SIZE -", "BRIGHTNESS INC - G, DEC - H"};

// What a program's setup mode offers: its keys and what its setup screen shows.
struct SetupDescription {
    // The keys in setup mode (F2, which leaves it, aside); the mouse wheel comes as + and -.
    void (*key)(DisplayWindow& window, int vk) = &SetupKey;
    bool brightnessRow = true;                          // the "BRIGHT" row
    std::span<const char* const> help = kSetupKeyHelp;  // shown by a window wider than 300
};

// The program's own key handling, used by DisplayWindowProc.
struct WindowKeyHandlers {
    void (*normalKey)(DisplayWindow& window, int vk) = nullptr;  // keys in normal mode
    SetupDescription setup;
};

// Registers the class and creates the pop-up window at the record's place and size
// (topmost with the window's "ontop"); the title equals the class name unless one is
// given. A class that cannot be registered logs "Unable to Register Class Main" and ends
// the process with 112; false when the window cannot be made.
bool CreateDisplayWindow(DisplayWindow& window, const char* className, const char* title = nullptr);

// The common handling of a window event; false when the event is not handled here.
bool DisplayWindowProc(DisplayWindow& window, const plat::Event& event,
                       const WindowKeyHandlers& handlers);

// Keeps the window's current size as its size at setup entry.
void RememberSetupEntrySize(DisplayWindow& window);
// The normal key handler's F2: remember the window's size and enter setup mode.
void EnterSetupMode(DisplayWindow& window);

// The start-up screens; true while showing (the frame draws nothing else then).
bool DrawSplash(DisplayWindow& window);
bool DrawMoveHint(DisplayWindow& window);
void DrawSetupScreen(const DisplayWindow& window, const SetupDescription& setup = {});

// Copies place and size into the window's configuration values and rewrites its file from
// them; non-zero on failure, which is reported with the "Error Writing Parameter File" box.
int SaveWindowSettings(DisplayWindow& window);

// Leaves setup mode after a size change: "Restarting" to the manager, a new copy with
// "-rx", and the end of this one with exit code 0 (with the test hook: the hook only).
void RestartProgram();

// Test seam: called instead of starting a new copy and ending the process.
void SetRestartHook(void (*hook)());

}  // namespace d3d
