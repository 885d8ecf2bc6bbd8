// The DEP/ARR group's own state, set back by tests.
#pragma once

namespace cdu {

// Test seam: no runway or procedure picked, first pages.
void ResetDepArrForTest();

}  // namespace cdu
