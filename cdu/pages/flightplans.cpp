// The FLIGHT PLANS page: the plan files and sub-directories of the plan directory, five
// to a page. A directory is entered with its key and left with "<RETURN"; a plan file's
// key puts its name into the scratchpad for RTE 2L, or deletes it with "DELETE".
#include <string>

#include "cdu/cdustate.h"
#include "cdu/pageframe.h"
#include "cdu/pagetable.h"
#include "cdu/planfiles.h"
#include "platform/files.h"
#include "runtime/fixedtext.h"
#include "runtime/simlog.h"

namespace cdu {

namespace {

constexpr double kTitleX = 0.392;
constexpr int kDirectoryColour = -d3d::kFontGreen;

int PageCount() {
    return (PlanFiles().entryCount - 1) / kPlanFilesPerPage + 1;
}

void ListAgain() {
    LoadFlightPlanFileNames(PlanDirectory());
    PlanFiles().pageIndex = 0;
}

// Opened from NAV DATA: the current plan directory from its first page.
void EnterFlightPlans() {
    PlanFiles().depth = 0;
    ListAgain();
    ClearScratchpad();
}

void DisplayFlightPlans() {
    const PlanFilesState& files = PlanFiles();
    DrawTitleAt("FLIGHT PLANS", kTitleX);
    DrawPageCounter(files.pageIndex + 1, PageCount());
    for (int row = 1; row <= kPlanFilesPerPage; ++row) {
        const int e = kPlanFilesPerPage * files.pageIndex + row - 1;
        if (e >= files.entryCount) break;
        const PlanFileEntry& entry = files.entries[static_cast<size_t>(e)];
        DrawLine(Side::Left, rt::TextOf(entry.name), RowSize::Large, row,
                 entry.kind == kEntryDirectory ? kDirectoryColour : PageColour());
    }
    DrawLine(Side::Left, "<RETURN", RowSize::Large, 6);
}

void Climb() {
    PlanFilesState& files = PlanFiles();
    if (files.depth <= 0) return ShowPage(PAGE_INIT_REF_INDEX);
    const std::string dir = PlanDirectory();
    const size_t cut = dir.find_last_of('\\');
    if (cut == std::string::npos || cut == 0) return ShowPage(PAGE_INIT_REF_INDEX);
    SetPlanDirectory(std::string_view(dir).substr(0, cut));
    --files.depth;
    ListAgain();
}

void Descend(const std::string& native) {
    // The folder's name as it is on the disk: the path is looked up from its start.
    const std::string resolved = plat::ResolvePath(native);
    const std::string name = resolved.substr(resolved.find_last_of('/') + 1);
    const std::string dir = PlanDirectory() + "\\" + name;
    if (dir.size() > static_cast<size_t>(kPlanDirChars)) {
        rt::SimLogF("FlightPlansLineSelect() - %s is too long for the plan directory\n",
                    dir.c_str());
        return;
    }
    SetPlanDirectory(dir);
    ++PlanFiles().depth;
    ListAgain();
}

void ChoosePlanFile(const std::string& name, const std::string& native) {
    if (ScratchpadText() == "DELETE") {
        const bool deleted = plat::DeleteFile(native + std::string(kPlanFileExtension));
        ClearScratchpad();
        if (!deleted) return WriteErrorPad("DELETE FAILED");
        WriteErrorPad("DELETE SUCCESSFUL");
        return ListAgain();
    }
    // The scratchpad holds 29 characters: a longer name would not come back whole.
    if (name.size() > static_cast<size_t>(kPadChars)) return WriteErrorPad("INVALID ENTRY");
    SetScratchpad(name);
}

void FlightPlansLineSelect(int key) {
    if (key == 6) return Climb();
    const bool left = key <= 6;
    const int row = left ? key : key - 6;
    if (row > kPlanFilesPerPage) return;
    const PlanFilesState& files = PlanFiles();
    const int e = kPlanFilesPerPage * files.pageIndex + row - 1;
    // Only a listed entry: an empty name would name the plan directory itself.
    if (e >= files.entryCount) return;
    const std::string name(rt::TextOf(files.entries[static_cast<size_t>(e)].name));
    const std::string native = plat::NativePath(PlanDirectory() + "\\" + name);
    if (plat::DirectoryExists(native)) return Descend(native);
    if (left && plat::FileExists(native + std::string(kPlanFileExtension)))
        ChoosePlanFile(name, native);
}

void FlightPlansPrevNext(int step) {
    StepFileListPage(step, PageCount());
}

}  // namespace

extern const PageRecord kFlightPlansPage{.page = PAGE_FLIGHT_PLANS,
                                         .display = &DisplayFlightPlans,
                                         .lineSelect = &FlightPlansLineSelect,
                                         .prevNext = &FlightPlansPrevNext,
                                         .enter = &EnterFlightPlans};

}  // namespace cdu
