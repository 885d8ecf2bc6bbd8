// The flipdeck's keys in setup mode: move and size the window by 5 pixels, save.
#pragma once

namespace flip {

struct WindowPlace {
    int x = 0, y = 0, width = 0, height = 0;
};

enum class SetupKeyResult { None, Moved, Resized, Save };

// Applies the key to the place; the caller moves or resizes the window, or saves.
SetupKeyResult SetupPlaceKey(WindowPlace& place, int key);

}  // namespace flip
