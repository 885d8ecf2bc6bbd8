// Flight plan files: the ".fpf" files of the plan directory. The cdu writes the
// sectioned format ("version 21", then the SID, route and STAR sections) and reads it
// and the older flat format. A file's name carries origin, destination and plan label
// ("KSEA KLAX STD.fpf"). The file list of the FLIGHT PLANS page is kept here too.
//
// A load is read into a plan of its own and put into the working plan, under
// "DiskFPMutex", only when the whole file was good: a file that fails leaves the working
// plan as it was. A save replaces the old file only once the new one is written whole.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/transfer.h"

namespace cdu {

constexpr int kPlanDirChars = 49;
constexpr int kMaxPlanFiles = 50;
constexpr int kPlanFileNameChars = 49;
constexpr int kPlanFileWordChars = 9;
constexpr int kProcedureNameChars = 12;
constexpr int kStationNameChars = 6;
constexpr int kPlanFilesPerPage = 5;
constexpr std::string_view kPlanFileExtension = ".fpf";

enum PlanFileKind : int { kEntryDirectory = 1, kEntryPlanFile = 2 };

struct PlanFileEntry {
    std::array<char, kPlanFileNameChars + 1> name{};  // upper case, without ".fpf"
    int kind = 0;
};

// The plan directory and the file list with its page index, used by the page thread
// only. The FLIGHT PLANS page and the simulator plans' import list both show the list:
// whichever is entered lists its files anew.
struct PlanFilesState {
    std::array<char, kPlanDirChars + 1> planDir{};  // "" until first used: the start value
    int depth = 0;                                  // levels below the start
    std::array<PlanFileEntry, kMaxPlanFiles> entries{};
    int entryCount = 0;
    int pageIndex = 0;  // the page of the list shown, five entries a page
};
PlanFilesState& PlanFiles();

// The plan directory as configured: the keyword "plansdir" (cut to 49 characters), or
// "Flight Plans" when it is empty.
std::string ConfiguredPlanDirectory();
// The current plan directory: the one the FLIGHT PLANS page stands in, at first the
// configured one.
std::string PlanDirectory();
void SetPlanDirectory(std::string_view dir);

// What a listing of a folder puts into the file list.
struct FileListFilter {
    std::string_view extension;  // the files listed (shown without it)
    bool anyCase = false;        // the extension compared without regard to case
    bool directories = false;    // sub-directories listed too (kind 1)
};
// Fills the file list anew from the folder dir (a path with "\" separators): entries
// named with fewer than 50 characters, upper-cased, at most 50. The number of entries,
// or -1 (an empty list) when the folder cannot be read.
int ListPlanFolder(const std::string& dir, const FileListFilter& filter);
// PREV PAGE (-1) or NEXT PAGE (+1) over a list of the given number of pages: past the
// last comes the first, before the first the last.
void StepFileListPage(int step, int pages);

// A point slot as a load finds it: no position, no values, no names.
void ClearPointSlot(rt::PlanLeg& leg);
// A procedure as a load finds it: no legs.
void ClearProcedure(rt::TransferProcedure& p);

// A point's identifier in the navigation database or among the private waypoints (a
// saved route may hold them, as the RTE pages take them): its kind and position.
struct KnownPoint {
    int kind = 0;
    double latitude = 0, longitude = 0;
};
std::optional<KnownPoint> FindKnownPoint(std::string_view ident);

// Why a plan file could not be read: the message for the message line ("" when only
// the log tells).
struct PlanFileResult {
    bool ok = false;
    std::string message;
};

// Reads a plan file's text into plan, which comes in as the working plan and leaves
// with the file's points, procedures and flight number; fileName (without directory,
// with ".fpf") gives the plan label and the company route name. Logs what it reads.
PlanFileResult ReadPlanFileText(std::string_view text, std::string_view fileName,
                                rt::DiskPlan& plan, std::string& coRouteName);

// Puts a plan read from a file in place of the working plan, under "DiskFPMutex", with
// its company route name, and marks the legs stale; the working plan's serial stays.
// False when the lock could not be taken.
bool CommitLoadedPlan(rt::DiskPlan& plan, std::string_view coRouteName, const char* caller);

// Loads the file at path (plan directory + "\" + name + ".fpf") into the working plan;
// true on success. A failure leaves the working plan and the company route name as they
// were and shows its message.
bool LoadFlightPlanFile(const std::string& path);

// The file text of a plan (sectioned format); "" with why when the plan holds a value
// that the loader could not read back (a blank in a word, a label that is no word of
// the file name).
std::string PlanFileText(const rt::DiskPlan& plan, std::string& why);
// The file name of a plan: "ORIG DEST LABEL.fpf", or "ORIG DEST STD.fpf".
std::string PlanFileName(const rt::DiskPlan& plan);
// RTE 5L: saves a complete plan into the plan directory; "SAVED" or "SAVE FAILED".
bool SaveFlightPlan();

// Lists the directory (a path with "\" separators) into the file list; the number of
// entries.
int LoadFlightPlanFileNames(const std::string& dir);

}  // namespace cdu
