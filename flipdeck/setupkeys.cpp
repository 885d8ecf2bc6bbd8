/*
 * Turns a setup-mode key code into a change of a window's place, or into a save request.
 */
#include "flipdeck/setupkeys.h"

#include <algorithm>

#include "runtime/config.h"

namespace flip {

namespace {
constexpr int kStep = 5;
// Key codes of the arrow keys and F3.
constexpr int kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kF3 = 114;

SetupKeyResult Shrink(int& size) {
    if (size <= kMinWindowSize) return SetupKeyResult::None;
    // Clamped, so a size of 53 becomes 50; a size already at 50 stays unchanged and gives no
    // result.
    size = std::max(kMinWindowSize, size - kStep);
    return SetupKeyResult::Resized;
}

SetupKeyResult Grow(int& size) {
    if (size >= rt::kMaxWindowSize) return SetupKeyResult::None;
    // Clamped the same way at rt::kMaxWindowSize.
    size = std::min(rt::kMaxWindowSize, size + kStep);
    return SetupKeyResult::Resized;
}
}  // namespace

SetupKeyResult SetupPlaceKey(WindowPlace& p, int key) {
    switch (key) {
        case kLeft:
            p.x -= kStep;
            return SetupKeyResult::Moved;
        case kUp:
            p.y -= kStep;
            return SetupKeyResult::Moved;
        case kRight:
            p.x += kStep;
            return SetupKeyResult::Moved;
        case kDown:
            p.y += kStep;
            return SetupKeyResult::Moved;
        // Letter keys match their upper-case codes.
        case 'N':
            return Shrink(p.width);
        case 'W':
            return Grow(p.width);
        case 'S':
            return Shrink(p.height);
        case 'T':
            return Grow(p.height);
        case kF3:
            return SetupKeyResult::Save;
        default:
            return SetupKeyResult::None;
    }
}

}  // namespace flip
