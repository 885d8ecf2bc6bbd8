// The flipdeck's keys in setup mode: move and size the window by 5 pixels, save.
#pragma once

namespace flip {

struct WindowPlace {
    int x = 0, y = 0, width = 0, height = 0;
};

enum class SetupKeyResult { None, Moved, Resized, Save };

// N and S shrink a window no further than this width and height in pixels: at 50
// pixels every flap (0.02 of the width, 0.05 of the height) is still at least a
// pixel wide and two high, and the window can still be clicked on to reach setup
// mode again. A saved size of zero or less would keep every later start from
// making its window. W and T grow it no further than the configuration takes
// (rt::kMaxWindowSize).
constexpr int kMinWindowSize = 50;

// Applies the key to the place; the caller moves or resizes the window, or saves.
SetupKeyResult SetupPlaceKey(WindowPlace& place, int key);

// The help lines of the setup screen that tell these keys.
inline constexpr const char* kSetupHelp[] = {
    "USE RIGHT, LEFT, UP, AND DOWN", "ARROWS TO MOVE WINDOW",
    "TO INCREASE WINDOW WIDTH - W",  "TO DECREASE WINDOW WIDTH - N",
    "TO DECREASE WINDOW HEIGHT - S", "TO INCREASE WINDOW HEIGHT - T"};

}  // namespace flip
