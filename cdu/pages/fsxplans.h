// The FSX FLIGHT PLANS page (sub-page 4 of the OPTIONS group): the simulator plans of the
// plan folder, five to a page, one imported with its key; and the OPTIONS keys that
// export the plan and open the page.
#pragma once

namespace cdu {

// OPTIONS 3L: exports the working plan; "FP IS EMPTY" without a point.
void ExportFromOptions();
// OPTIONS 4L: lists the folder's simulator plans and shows their first page.
void EnterFsxFlightPlans();

}  // namespace cdu
