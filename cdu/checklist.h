// The checklist file "CheckList.txt": the checklists that the cockpit's EICAS display steps
// through, read once at start so that the EICAS CHECKLIST page can list them and send the
// pilot's choice. Each statement of the file is a level number and the rest of its line:
// 1 the file's title, 2 a checklist, 3 an item of the last checklist ("text // value"),
// 99 the end.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/msgbox.h"

namespace cdu {

constexpr const char* kCheckListFile = "CheckList.txt";
constexpr int kMaxCheckLists = 12;
constexpr int kMaxCheckItems = 12;
constexpr int kCheckNameBytes = 25;    // the title and a checklist's name: 24 characters
constexpr int kCheckColumnBytes = 35;  // an item's column: 34 characters
constexpr int kCheckNameChars = kCheckNameBytes - 1;
constexpr int kCheckColumnChars = kCheckColumnBytes - 1;

struct CheckListItem {
    std::array<char, kCheckColumnBytes> col1{};
    std::array<char, kCheckColumnBytes> col2{};
};

struct CheckList {
    int32_t itemCount = 0;
    std::array<char, kCheckNameBytes> text{};
    std::array<CheckListItem, kMaxCheckItems> items{};
};

struct CheckListBook {
    std::array<char, kCheckNameBytes> title{};
    int count = 0;
    std::array<CheckList, kMaxCheckLists> lists{};
};

// How the reading went.
enum class CheckListResult {
    NoFile,        // neither place holds a file that opens: no checklists
    Read,          // read up to its "99"
    PrematureEnd,  // ended without "99", or a thirteenth checklist stopped it
    BadLevel,      // a level number other than 1, 2, 3 and 99: the program stops
};

struct CheckListOutcome {
    CheckListResult result = CheckListResult::NoFile;
    std::string path;      // the file read
    std::string lastLine;  // the last line read, as written (without its line end)
};

// Reads the file from the configuration folder, else from the working directory, into
// the book (emptied first). The limits are reported in message boxes as they are met
// and reading goes on; what was read before an early end stays. A bad level is only
// returned: the caller reports it and ends the program.
CheckListOutcome ReadCheckList(plat::WindowHandle owner = nullptr);

const CheckListBook& CheckLists();

// Test seam: no checklists.
void ClearCheckListsForTest();

}  // namespace cdu
