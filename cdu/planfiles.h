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
constexpr std::string_view kPlanFileExtension = ".fpf";

enum PlanFileKind : int { kEntryDirectory = 1, kEntryPlanFile = 2 };

struct PlanFileEntry {
    std::array<char, kPlanFileNameChars + 1> name{};  // upper case, without ".fpf"
    int kind = 0;
};

// The plan directory and the FLIGHT PLANS page's list, used by the page thread only.
struct PlanFilesState {
    std::array<char, kPlanDirChars + 1> planDir{};  // "" until first used: the start value
    int depth = 0;                                  // levels below the start
    std::array<PlanFileEntry, kMaxPlanFiles> entries{};
    int entryCount = 0;
};
PlanFilesState& PlanFiles();

// The current plan directory: the one the FLIGHT PLANS page stands in, at first the
// keyword "plansdir" (cut to 49 characters), or "Flight Plans".
std::string PlanDirectory();
void SetPlanDirectory(std::string_view dir);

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
