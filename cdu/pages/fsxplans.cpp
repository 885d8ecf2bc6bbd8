// The FSX FLIGHT PLANS page: the ".pln" files of the configured plan folder in the plan
// file list that the FLIGHT PLANS page shares, five to a page. A name's key imports the
// file into the working plan and returns to OPTIONS; "<RETURN" returns without.
#include "cdu/pages/fsxplans.h"

#include <string>

#include "cdu/cdustate.h"
#include "cdu/flightplan.h"
#include "cdu/fsxplan.h"
#include "cdu/pageframe.h"
#include "cdu/pages/options.h"
#include "cdu/planfiles.h"
#include "runtime/fixedtext.h"
#include "runtime/resource.h"

namespace cdu {

namespace {

constexpr int kSubPage = 4;
constexpr double kTitleX = 0.356;

// The page counter shows one page more than the full pages of five: five names make
// "1/2", with the second page empty.
int PageCountValue() {
    return PlanFiles().entryCount / kPlanFilesPerPage;
}

void DisplayFsxPlans() {
    const PlanFilesState& files = PlanFiles();
    DrawTitleAt("FSX FLIGHT PLANS", kTitleX);
    DrawPageCounter(files.pageIndex + 1, PageCountValue() + 1);
    for (int row = 1; row <= kPlanFilesPerPage; ++row) {
        const int n = kPlanFilesPerPage * files.pageIndex + row - 1;
        if (n >= files.entryCount) break;
        DrawLine(Side::Left, rt::TextOf(files.entries[static_cast<size_t>(n)].name), RowSize::Large,
                 row);
    }
    DrawLine(Side::Left, "<RETURN", RowSize::Large, 6);
}

void FsxPlansLineSelect(int key) {
    if (key == 6) {
        Cdu().OptionsSubPage = 1;
        return;
    }
    if (key > kPlanFilesPerPage) return;
    const PlanFilesState& files = PlanFiles();
    const int n = kPlanFilesPerPage * files.pageIndex + key - 1;
    if (n >= files.entryCount) return;
    const std::string path = ConfiguredPlanDirectory() + "\\" +
                             std::string(rt::TextOf(files.entries[static_cast<size_t>(n)].name)) +
                             std::string(kSimPlanExtension);
    if (!ImportFlightPlan(path)) return WriteErrorPad("IMPORT FAILED");
    WriteErrorPad("FP IMPORTED");
    Cdu().OptionsSubPage = 1;
}

void FsxPlansPrevNext(int step) {
    StepFileListPage(step, PageCountValue() + 1);
}

}  // namespace

void ExportFromOptions() {
    rt::DiskPlan plan;
    {
        rt::RecordLock lock(DiskFPMutex(), "ExportFromOptions()");
        if (!lock.Held()) return;
        plan = Plan().WorkingPlan;
    }
    if (plan.header.legCount < 1) return WriteErrorPad("FP IS EMPTY");
    ExportToFSX(plan);
}

void EnterFsxFlightPlans() {
    LoadSimPlanFileNames();
    PlanFiles().pageIndex = 0;
    Cdu().OptionsSubPage = kSubPage;
}

extern const OptionsSubPageRecord kFsxPlansSubPage{.subPage = kSubPage,
                                                   .display = &DisplayFsxPlans,
                                                   .lineSelect = &FsxPlansLineSelect,
                                                   .prevNext = &FsxPlansPrevNext};

}  // namespace cdu
