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
// making its window.
constexpr int kMinWindowSize = 50;

// Applies the key to the place; the caller moves or resizes the window, or saves.
SetupKeyResult SetupPlaceKey(WindowPlace& place, int key);

}  // namespace flip
