// The command window's pages: buttons that write shared variables, as tables, with the
// press, the refreshers that colour the buttons from the variables, and the header
// texts.
#pragma once

#include <array>
#include <mutex>
#include <string>

#include "annunciator/vars.h"

namespace annun {

enum class CmdImage { Green, Gray, Yellow, Red };

enum class PageId { None = -1, Top, Lights, Controls, CaptNav, FoNav, MapSelection, Misc, Count };

// What a press does (after the page changed to the button's next page).
enum class CmdAction {
    None,
    Refresh,  // run the refresher of the page now shown
    Hide,     // hide the command window
    XorBit,   // the variable XOR the bit, then coloured by the bit
    Toggle,   // variable nonzero: gray, 0 to target; else green, 1 to target
    FlapsUp,
    FlapsDown,
    Spoilers,
    Gear,
    RangeDown,
    RangeUp,
    ModeDown,
    ModeUp,
    Level,  // the map level: the bit field holds 1..4
};

struct CmdButton {
    CmdAction action = CmdAction::None;
    PageId next = PageId::None;
    int height = 0, width = 0;
    int left = 0, right = 0, top = 0, bottom = 0;
    int id = -1;  // 0 the header, -1 the end
    CmdImage image = CmdImage::Gray;
    std::array<char, 20> label{};
    int variable = 0, target = 0, bit = 0;  // what the action reads and writes
};

constexpr size_t kMaxButtons = 14;  // header, twelve buttons and the end record
using CmdPage = std::array<CmdButton, kMaxButtons>;

constexpr int kCmdWidth = 406, kCmdHeight = 580;

// All pages and the page shown. Presses and paints run on the main thread, the
// refresher on its own; all of them hold `lock` while they touch the pages.
struct CmdPages {
    std::array<CmdPage, static_cast<size_t>(PageId::Count)> pages{};
    PageId current = PageId::Top;
    int lastLights = 0;
    bool lightsSeen = false;  // the lights refresher has seen variable 76
    bool hideRequested = false;
    std::string painted;  // ShownPage at the last paint
    std::mutex lock;
};

void BuildCmdPages(CmdPages& pages);
CmdPage& Page(CmdPages& pages, PageId id);

// A left-button press at client x, y; true when a button or header was hit.
bool PressCmd(CmdPages& pages, VarAccess& vars, int x, int y);
// Recolours the current page's buttons from the variables; true when the page now shows
// something else than its last paint (see ShownPage).
bool RefreshCmdPage(CmdPages& pages, VarAccess& vars);
// What the current page shows: its number, pictures, labels and header texts (the pages'
// lock held by the caller). A paint keeps it in `painted`.
std::string ShownPage(CmdPages& pages, VarAccess& vars);
void RefreshPage(CmdPages& pages, PageId id, VarAccess& vars);

int RangeMiles(int index);
// The display mode's name and its left edge as the distance from the header's right.
struct ModeName {
    const char* name;
    int offset;
};
ModeName DisplayModeName(int mode);

// The texts painted on a header besides its title, at (x, y) in client pixels.
struct HeaderExtra {
    std::string text;
    int x = 0, y = 0;
};
std::array<HeaderExtra, 2> HeaderExtras(PageId id, const CmdButton& header, VarAccess& vars);

}  // namespace annun
