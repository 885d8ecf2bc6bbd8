// The window of a sprite program: creation, the common part of its window procedure,
// the start-up screens, and the setup mode in which the user moves, resizes and dims
// the window, saves it into the configuration file and, after a size change, restarts
// the program with "-rx".
#pragma once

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

// The program's own key handlers, called by DisplayWindowProc.
struct WindowKeyHandlers {
    void (*normalKey)(DisplayWindow& window, int vk) = nullptr;  // keys in normal mode
    // The flipdeck's setup keys (used for the node identities 26 and 27).
    void (*flipdeckSetupKey)(DisplayWindow& window, int vk) = nullptr;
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
void DrawSetupScreen(const DisplayWindow& window);

void SetupKey(DisplayWindow& window, int vk);

// Copies place and size (and for the flipdeck the bezel byte) into the window's
// configuration values and rewrites its file from them; non-zero on failure, which the
// setup mode of both programs reports with the "Error Writing Parameter File" box.
int SaveWindowSettings(DisplayWindow& window);

// Leaves setup mode after a size change: "Restarting" to the manager, a new copy with
// "-rx", and the end of this one with exit code 0 (with the test hook: the hook only).
void RestartProgram();

// Test seam: called instead of starting a new copy and ending the process.
void SetRestartHook(void (*hook)());

}  // namespace d3d
