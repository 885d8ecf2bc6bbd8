// Frame pacing of the render loop: the delay per frame follows the frame rate of
// each ended wall-clock second so that the flaps turn about 20 steps a second.
#pragma once

#include <cstdint>

namespace flip {

struct FramePacer {
    int frames = 0;       // frames counted in the current second
    int64_t second = -1;  // the second they belong to (-1 before the first frame)
    float delay = 15.0f;  // milliseconds per frame
    int lastRate = -1;    // frames of the last ended second
};

// Counts one frame at wall-clock second `now`; with two windows one pacer counts
// the frames of both. Returns the whole milliseconds to sleep before drawing.
int PaceFrame(FramePacer& pacer, int64_t now, bool twoWindows);

}  // namespace flip
