#include "flipdeck/pacing.h"

namespace flip {

int PaceFrame(FramePacer& p, int64_t now, bool twoWindows) {
    ++p.frames;
    if (p.second < 0) p.second = now;  // the first frame starts the count
    if (now != p.second) {
        const int rate = p.frames;
        // The second in which the loop started was not whole: its count says nothing
        // about the rate.
        const bool judge = !p.partial;
        p.frames = 0;
        p.second = now;
        p.partial = false;
        if (judge) {
            p.lastRate = rate;
            const int high = twoWindows ? 58 : 22;
            const int low = twoWindows ? 54 : 18;
            if (rate > high) p.delay += 1.0f;
            if (rate < low) p.delay -= 1.0f;
            if (p.delay < 0.0f) p.delay = 0.0f;
        }
    }
    return p.delay >= 1.0f ? static_cast<int>(p.delay) : 0;
}

}  // namespace flip
