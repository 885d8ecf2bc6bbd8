// The SID/STAR maintenance group, entered from OPTIONS 3R.
#pragma once

namespace cdu {

// Sub-page 1, the runway flags cleared; the store loaded on the first entry.
void EnterSidStarMaint();
// Test seam: nothing selected, first pages.
void ResetSidStarMaintForTest();

}  // namespace cdu
