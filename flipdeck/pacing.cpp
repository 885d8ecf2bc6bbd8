#include "flipdeck/pacing.h"

namespace flip {

int PaceFrame(FramePacer& p, int64_t now, bool twoWindows) {
    ++p.frames;
    if (p.second < 0) p.second = now;  // the first frame starts the count
    if (now != p.second) {
        // The count, this frame included, is the rate of the second that ended.
        p.lastRate = p.frames;
        p.frames = 0;
        p.second = now;
        const int high = twoWindows ? 58 : 22;
        const int low = twoWindows ? 54 : 18;
        if (p.lastRate > high) p.delay += 1.0f;
        if (p.lastRate < low) p.delay -= 1.0f;
        if (p.delay < 0.0f) p.delay = 0.0f;
    }
    return p.delay >= 1.0f ? static_cast<int>(p.delay) : 0;
}

}  // namespace flip
