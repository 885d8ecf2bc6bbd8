// NAV CTLR (OPTIONS sub-page 3): the remote control of the captain's and the first
// officer's navigation displays through their shared variables.
#pragma once

namespace cdu {

// Test seam: back to the captain's side.
void ResetNavCtlrForTest();

}  // namespace cdu
