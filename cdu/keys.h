// Keys of the CDU: the key tables of the bezel picture built from the window size, the
// hit tests that turn a click into a key, the typed characters of the keyboard, and the
// routing of function keys and line-select keys to the pages.
#pragma once

#include <array>

#include "platform/msgbox.h"

namespace cdu {

struct KeyRect {
    int x = 0, y = 0, width = 0, height = 0;  // top-left corner, window pixels
    bool Contains(int px, int py) const {
        return px >= x && px <= x + width && py >= y && py <= y + height;
    }
};

constexpr const char* kLetterLabels = "ABCDEFGHIJKLMNOPQRSTUVWXYZ b/d";
constexpr const char* kNumberLabels = "123456789.0Z";

struct KeyTables {
    int width = 0, height = 0;
    std::array<KeyRect, 12> lineSelect{};  // 1L, 1R, 2L, 2R, ... 6L, 6R
    std::array<KeyRect, 15> function{};    // function keys 1..15
    std::array<KeyRect, 30> letters{};
    std::array<KeyRect, 12> numbers{};
};

void BuildKeyTables(int width, int height);
const KeyTables& Keys();

enum class ClickRegion { None, Letters, Numbers, Function, LineSelect, Minimise };
struct ClickHit {
    ClickRegion region = ClickRegion::None;
    int key = 0;  // letters 1..30, numbers 1..12, function 1..15, line select 1..12; 0: no key
};
// The region and key of a click (pixels from the window's top-left corner).
ClickHit HitTest(int x, int y);

// The keyboard in normal mode (virtual-key codes).
void CduTypedKey(int vk);
// A left click on the window.
void CduMouseClick(plat::WindowHandle window, int x, int y);

// Function keys 1..15 (0: a click between them) and line-select keys 1..12
// (1..6 = 1L..6L, 7..12 = 1R..6R).
void PageKeyHandler(int key);
void LineSelectHandler(int key);

}  // namespace cdu
