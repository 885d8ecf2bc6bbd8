// The window record of a sprite program's window.
#pragma once

#include <array>
#include <cstdint>

#include "platform/msgbox.h"
#include "runtime/config.h"

namespace d3d {

enum WindowMode : int { kModeNormal = 1, kModeSetup = 2 };

struct DisplayWindow {
    plat::WindowHandle handle = nullptr;
    int x = 100, y = 100;  // screen position of the top-left corner
    int context = -1;      // graphics context index, -1 until it exists
    int width = 400, height = 400;
    int mode = kModeNormal;
    uint8_t bezel = 1;
    // Size when setup mode was entered: the setup screen is laid out for it, because the
    // window's context keeps the size it was made with (0 until then).
    int entryWidth = 0, entryHeight = 0;
    uint8_t hintDone = 0, splashDone = 0;
    // Wall-clock seconds of the first frame of the splash and of the move hint (0 until
    // then): each screen times itself, however the one before it ended.
    int64_t splashStart = 0, hintStart = 0;
    std::array<char, 300> configName{};
    // The configuration values of a program with a configuration file per window (its
    // place, "ontop", brightness, "customsize" and "customoffset", and what F3 writes);
    // nullptr: the program's (rt::Params()).
    rt::Parameters* config = nullptr;
};

inline rt::Parameters& ConfigOf(const DisplayWindow& window) {
    return window.config != nullptr ? *window.config : rt::Params();
}

}  // namespace d3d
