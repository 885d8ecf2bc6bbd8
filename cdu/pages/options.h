// The OPTIONS group's own state, set back by tests.
#pragma once

namespace cdu {

// Test seam: FP REVIEW's page and selection back to their start.
void ResetOptionsForTest();

}  // namespace cdu
