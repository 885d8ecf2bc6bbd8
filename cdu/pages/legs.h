// The LEGS page's state, shared with the per-leg RADIOS page that it opens.
#pragma once

namespace cdu {

struct LegsState {
    int pageIndex = 0;     // 0-based, clamped to the page count each frame
    int selectedLeg = -1;  // display index of the leg whose RADIOS page is open
};
LegsState& Legs();

}  // namespace cdu
