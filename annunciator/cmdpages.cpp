/*
 * Builds the command window's pages as fixed button tables, maps a click to a button, runs its
 * action against the shared variables and recolours buttons from those variables. BuildCmdPages
 * fills every page once. PressCmd and RefreshCmdPage each take the pages' lock; PressCmd switches
 * the current page and runs the button's action, and RefreshCmdPage runs the current page's
 * refresher. RefreshCmdPage then compares ShownPage's text with `painted` to tell whether a
 * repaint is due. Each page ends at the first button with a negative id, the end record Fill
 * writes after the last row.
 */
#include "annunciator/cmdpages.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "runtime/fixedtext.h"

namespace annun {

namespace {

// Variable numbers handed to VarAccess; the nav pages take theirs from kCaptNav and kFoNav
// instead.
constexpr int kLightsVar = 76;
constexpr int kOptionsVar = 56;
constexpr int kFlapLeverVar = 72;
constexpr int kFlapPositionsVar = 71;
constexpr int kSpoilerRightVar = 81;
constexpr int kSpoilerLeftVar = 82;
constexpr int kGearVar = 47;
constexpr int kAutoThrottleSpeedVar = 17;
constexpr int kMapLevelVar = 242;
constexpr int kAutoThrottleId = 6;  // "A/T" on the controls page
// Range indices and display modes both wrap within 0..7 through Wrap, the same span
// DisplayModeName's table and RangeMiles accept.
constexpr int kModeCount = 8;       // ranges and display modes alike

// One row of a page table.
struct Row {
    int id;
    const char* label;
    int left, top, width, height;
    CmdAction action;
    PageId next;
    CmdImage image;
    int variable = 0, target = 0, bit = 0;
};

constexpr CmdImage G = CmdImage::Green;
constexpr CmdImage Y = CmdImage::Gray;

void Fill(CmdPage& page, std::initializer_list<Row> rows) {
    size_t i = 0;
    for (const Row& r : rows) {
        CmdButton& b = page[i++];
        b.action = r.action;
        b.next = r.next;
        b.width = r.width;
        b.height = r.height;
        b.left = r.left;
        // PressCmd's hit test uses these derived edges; e.g. left 200 and width 200 give right
        // 400.
        b.right = r.left + r.width;
        b.top = r.top;
        b.bottom = r.top + r.height;
        b.id = r.id;
        b.image = r.image;
        rt::CopyText(b.label, r.label);
        b.variable = r.variable;
        b.target = r.target;
        b.bit = r.bit;
    }
    // This end record takes the slot after the last row, so at most 13 rows fit a 14-button page;
    // its id of -1 stops PressCmd and ShownPage, and other loops pass over it because its action
    // is None.
    page[i] = CmdButton{};  // the end record
}

// A header has id 0 and no action, so pressing it only moves to `next`: the Lights header reopens
// Lights, and the Top header, with None, stays put.
Row Header(const char* title, int top, PageId next, CmdImage image = G) {
    return {0, title, 0, top, 400, 50, CmdAction::None, next, image};
}

Row Done(int id, int left, int top, int height = 100) {
    return {id, "DONE", left, top, 200, height, CmdAction::None, PageId::Top, G};
}

Row Open(int id, const char* label, int left, int top, PageId page) {
    return {id, label, left, top, 200, 100, CmdAction::Refresh, page, G};
}

// Each light flips its own bit of kLightsVar; e.g. TAXI uses 8, so pressing it twice restores the
// variable.
Row Light(int id, const char* label, int left, int top, int bit) {
    return {id, label, left, top, 200, 100, CmdAction::XorBit, PageId::None, Y, kLightsVar, 0, bit};
}

// State is read from `var` and written to `target`; FLIGHT DIR reads 171 and writes 173, while the
// nav toggles read and write the same variable.
Row Toggle(int id, const char* label, int left, int top, int var, int target, int height = 100) {
    return {id, label, left, top, 200, height, CmdAction::Toggle, PageId::None, Y, var, target};
}

Row Act(int id, const char* label, int left, int top, CmdAction action, int var = 0,
        int height = 100) {
    return {id, label, left, top, 200, height, action, PageId::None, Y, var};
}

struct NavVars {
    int range, mode;
    std::array<int, 4> bits;  // declutter, advanced declutter, 80 NM labels, frequencies
    int airports, waypoints, navaids;
};

void BuildNav(CmdPage& page, const char* title, int top, const NavVars& v) {
    // Two buttons sit on each 84-pixel row below a 50-pixel header. With top 1, buttons 1 and 2
    // are at 51 and buttons 11 and 12 at 471; odd ids are at the left edge and even ids at 200.
    auto place = [top](int id) { return top + 50 + 84 * ((id - 1) / 2); };
    auto left = [](int id) { return id % 2 == 1 ? 0 : 200; };
    auto bit = [&](int id, const char* label, int b) {
        return Row{id,           label, left(id),    place(id), 200, 84, CmdAction::XorBit,
                   PageId::None, Y,     kOptionsVar, 0,         b};
    };
    Fill(page, {Header(title, top, PageId::Top),
                Act(1, "DEC RANGE", 0, place(1), CmdAction::RangeDown, v.range, 84),
                Act(2, "INC RANGE", 200, place(2), CmdAction::RangeUp, v.range, 84),
                Act(3, "< MODE", 0, place(3), CmdAction::ModeDown, v.mode, 84),
                Act(4, "MODE >", 200, place(4), CmdAction::ModeUp, v.mode, 84),
                bit(5, "DECLUTTER", v.bits[0]), bit(6, "ADV DCLTR", v.bits[1]),
                bit(7, "80 NM LABELS", v.bits[2]), bit(8, "NAV AID FREQ", v.bits[3]),
                Toggle(9, "AIRPORTS", 0, place(9), v.airports, v.airports, 84),
                Toggle(10, "WAYPOINTS", 200, place(10), v.waypoints, v.waypoints, 84),
                Toggle(11, "NAV AIDS", 0, place(11), v.navaids, v.navaids, 84),
                Done(12, 200, place(12), 84)});
}

// The two sides' bits in kOptionsVar never overlap (16, 64, 4, 1 against 32, 128, 8, 2), so each
// side's declutter settings are kept apart.
constexpr NavVars kCaptNav{225, 236, {16, 64, 4, 1}, 233, 235, 234};
constexpr NavVars kFoNav{224, 237, {32, 128, 8, 2}, 230, 232, 231};

CmdImage Lit(bool on) {
    return on ? CmdImage::Green : CmdImage::Gray;
}

int Wrap(int64_t value) {
    // The second modulo keeps negatives in range: -1 becomes 7, and 8 becomes 0.
    return static_cast<int>(((value % kModeCount) + kModeCount) % kModeCount);
}

void Press(CmdPages& pages, CmdButton& b, VarAccess& vars) {
    switch (b.action) {
        case CmdAction::None:
            break;
        case CmdAction::Refresh:
            RefreshPage(pages, pages.current, vars);
            break;
        case CmdAction::Hide:
            pages.hideRequested = true;
            break;
        case CmdAction::XorBit:
            vars.SetInt(b.variable, vars.GetInt(b.variable) ^ b.bit);
            b.image = Lit((vars.GetInt(b.variable) & b.bit) != 0);
            break;
        case CmdAction::Toggle: {
            // The image shows the state being switched to rather than a reread: a nonzero variable
            // turns the button gray and writes 0 to the target, while zero turns it green and
            // writes 1.
            const bool on = vars.GetInt(b.variable) != 0;
            b.image = Lit(!on);
            vars.SetInt(b.target, on ? 0 : 1);
            break;
        }
        case CmdAction::FlapsUp:
        case CmdAction::FlapsDown: {
            // The lever stays within 0 .. positions - 1, whatever the variables hold.
            const int64_t p = vars.GetInt(kFlapLeverVar);
            const int64_t last = std::max<int64_t>(int64_t{vars.GetInt(kFlapPositionsVar)} - 1, 0);
            const int64_t to = b.action == CmdAction::FlapsUp ? p - 1 : p + 1;
            // With 5 positions the last is 4: FlapsDown at 4 writes nothing, and FlapsUp at 2
            // writes 1. A lever already at 7 is brought to 4 by FlapsUp through the clamp.
            if (b.action == CmdAction::FlapsUp ? p > 0 : p < last)
                vars.SetInt(kFlapLeverVar, static_cast<int>(std::clamp<int64_t>(to, 0, last)));
            break;
        }
        case CmdAction::Spoilers: {
            // A nonzero left spoiler sets both spoilers to 0; otherwise both get 100.
            const int to = vars.GetInt(kSpoilerLeftVar) != 0 ? 0 : 100;
            b.image = Lit(to != 0);
            vars.SetInt(kSpoilerRightVar, to);
            vars.SetInt(kSpoilerLeftVar, to);
            break;
        }
        case CmdAction::Gear: {
            const bool down = vars.GetInt(kGearVar) != 0;
            b.image = Lit(!down);
            // When the variable was nonzero, the label becomes GEAR DOWN and 0 is written;
            // otherwise it becomes GEAR UP and 1 is written.
            rt::CopyText(b.label, down ? "GEAR DOWN" : "GEAR UP");
            vars.SetInt(kGearVar, down ? 0 : 1);
            break;
        }
        case CmdAction::RangeDown:
        case CmdAction::ModeDown:
            vars.SetInt(b.variable, Wrap(int64_t{vars.GetInt(b.variable)} - 1));
            break;
        case CmdAction::RangeUp:
        case CmdAction::ModeUp:
            vars.SetInt(b.variable, Wrap(int64_t{vars.GetInt(b.variable)} + 1));
            break;
        case CmdAction::Level: {
            // Only one level stays green: every Level button is grayed, then the header and the
            // pressed button turn green, and the button's number 1..4 becomes the map level.
            CmdPage& page = Page(pages, PageId::MapSelection);
            for (CmdButton& other : page)
                if (other.action == CmdAction::Level) other.image = CmdImage::Gray;
            page[0].image = CmdImage::Green;
            b.image = CmdImage::Green;
            vars.SetInt(kMapLevelVar, b.bit);
            break;
        }
    }
}

void RefreshLights(CmdPages& pages, VarAccess& vars) {
    const int value = vars.GetInt(kLightsVar);
    // The recolouring is skipped while the lights variable is unchanged. lightsSeen makes the
    // first call recolour even when the variable is 0, the starting lastLights.
    if (pages.lightsSeen && value == pages.lastLights) return;
    pages.lightsSeen = true;
    pages.lastLights = value;
    for (CmdButton& b : Page(pages, PageId::Lights))
        if (b.action == CmdAction::XorBit) b.image = Lit((value & b.bit) != 0);
}

void RefreshControls(CmdPages& pages, VarAccess& vars) {
    const bool flapsSet = vars.GetInt(kFlapLeverVar) != 0;
    for (CmdButton& b : Page(pages, PageId::Controls)) {
        switch (b.action) {
            case CmdAction::Toggle:
                b.image = Lit(vars.GetInt(b.variable) != 0);
                break;
            case CmdAction::Spoilers:
                b.image = Lit(vars.GetInt(kSpoilerRightVar) != 0);
                break;
            case CmdAction::FlapsUp:
            case CmdAction::FlapsDown:
                // Both flap buttons are green only while the lever variable is 0.
                b.image = Lit(!flapsSet);
                break;
            case CmdAction::Gear:
                b.image = CmdImage::Green;
                break;
            default:
                break;
        }
        // The label is rewritten on each refresh from the speed variable, so ShownPage changes
        // whenever the shown speed does.
        if (b.id == kAutoThrottleId)
            rt::CopyText(b.label,
                         rt::Format("A/T (%d)", TruncToInt(vars.GetReal(kAutoThrottleSpeedVar))));
    }
}

void RefreshNav(CmdPage& page, VarAccess& vars) {
    const int options = vars.GetInt(kOptionsVar);
    for (CmdButton& b : page) {
        if (b.action == CmdAction::XorBit) b.image = Lit((options & b.bit) != 0);
        if (b.action == CmdAction::Toggle) b.image = Lit(vars.GetInt(b.variable) != 0);
    }
}

void RefreshMap(CmdPages& pages, VarAccess& vars) {
    CmdPage& page = Page(pages, PageId::MapSelection);
    for (CmdButton& b : page)
        if (b.action == CmdAction::Level) b.image = CmdImage::Gray;
    page[0].image = CmdImage::Green;
    // The header is green and the matching level is green. When the variables aren't ready or no
    // Level button holds the current level, the header turns yellow instead.
    if (vars.Ready()) {
        const int level = vars.GetInt(kMapLevelVar);
        for (CmdButton& b : page) {
            if (b.action == CmdAction::Level && b.bit == level) {
                b.image = CmdImage::Green;
                return;
            }
        }
    }
    page[0].image = CmdImage::Yellow;
}

void RefreshMisc(CmdPages& pages) {
    CmdPage& page = Page(pages, PageId::Misc);
    page[1].image = CmdImage::Green;  // "PFD ALT", the only selection there is
    page[2].image = CmdImage::Gray;
}

}  // namespace

CmdPage& Page(CmdPages& pages, PageId id) {
    // The enum value indexes `pages`, so id must name a real page, not None or Count.
    return pages.pages[static_cast<size_t>(id)];
}

void BuildCmdPages(CmdPages& pages) {
    // Top's DONE is the only button that hides the window; every other page's DONE returns to Top.
    Fill(Page(pages, PageId::Top),
         {Header("TOP LEVEL", 1, PageId::None),
          Open(1, "LIGHTS", 0, 51, PageId::Lights),
          Open(2, "CAPT NAV", 0, 151, PageId::CaptNav),
          Open(3, "FO NAV", 0, 251, PageId::FoNav),
          Open(4, "MAPS", 0, 351, PageId::MapSelection),
          Open(5, "MISC", 0, 451, PageId::Misc),
          Open(6, "CONTROLS", 200, 50, PageId::Controls),
          {7, "DONE", 200, 150, 200, 100, CmdAction::Hide, PageId::None, G}});
    Fill(
        Page(pages, PageId::Lights),
        {Header("AIRCRAFT LIGHTS", 0, PageId::Lights), Light(1, "TAXI", 0, 50, 8),
         Light(2, "LANDING", 0, 150, 4), Light(3, "CABIN", 0, 250, 512),
         Light(4, "LOGO", 0, 350, 256), Light(5, "STROBE", 0, 450, 16), Light(6, "NAV", 200, 50, 1),
         Light(7, "PANEL", 200, 150, 32), Light(8, "BEACON", 200, 250, 2), Done(9, 200, 350)});
    Fill(Page(pages, PageId::Controls),
         {Header("CONTROLS", 0, PageId::Top), Toggle(1, "FLIGHT DIR", 0, 50, 171, 173),
          Toggle(2, "AUTO PILOT", 200, 50, 170, 172),
          Act(3, "FLAPS UP", 200, 150, CmdAction::FlapsUp),
          Act(4, "FLAPS DOWN", 0, 150, CmdAction::FlapsDown),
          Toggle(5, "A/T ARM", 0, 250, 121, 184), Toggle(6, "A/T", 200, 250, 22, 22),
          Toggle(7, "ARM SPLRS", 0, 350, 80, 80), Act(8, "SPOILERS", 200, 350, CmdAction::Spoilers),
          Act(9, "GEAR", 0, 450, CmdAction::Gear), Done(10, 200, 450)});
    BuildNav(Page(pages, PageId::CaptNav), "CAPT NAV", 1, kCaptNav);
    BuildNav(Page(pages, PageId::FoNav), "F.O. NAV", 0, kFoNav);
    auto level = [](int n) {
        return Row{n, "", 0, 50 + 100 * (n - 1), 200, 100, CmdAction::Level, PageId::None, Y,
                   0, 0,  n};
    };
    // Level rows start with empty labels, and the loop below writes LEVEL 1 to LEVEL 4 into slots
    // 1..4, which hold levels 1..4 in order.
    Fill(Page(pages, PageId::MapSelection), {Header("MAP SELECTION", 0, PageId::Top, Y), level(1),
                                             level(2), level(3), level(4), Done(5, 0, 450)});
    for (int n = 1; n <= 4; ++n)
        rt::CopyText(Page(pages, PageId::MapSelection)[static_cast<size_t>(n)].label,
                     rt::Format("LEVEL %d", n));
    Fill(Page(pages, PageId::Misc),
         {Header("MISC", 0, PageId::Top), Act(1, "PFD ALT", 0, 50, CmdAction::None),
          Act(2, "OTHER", 0, 150, CmdAction::None), Done(3, 0, 250)});
    pages.current = PageId::Top;
}

bool PressCmd(CmdPages& pages, VarAccess& vars, int x, int y) {
    std::lock_guard<std::mutex> guard(pages.lock);
    for (CmdButton& b : Page(pages, pages.current)) {
        // The loop stops at the end record; the header (id 0) can be hit like any other button.
        if (b.id < 0) break;
        // The comparisons are strict, so a click exactly on an edge misses: x equal to right 400
        // is outside, and a shared edge between two buttons hits neither.
        if (!(b.left < x && x < b.right && b.top < y && y < b.bottom)) continue;
        // The first hit wins. The page switches before Press runs, which lets an Open button's
        // Refresh act on the page just opened.
        if (b.next != PageId::None) pages.current = b.next;
        Press(pages, b, vars);
        return true;
    }
    return false;
}

void RefreshPage(CmdPages& pages, PageId id, VarAccess& vars) {
    switch (id) {
        case PageId::Lights:
            RefreshLights(pages, vars);
            break;
        case PageId::Controls:
            RefreshControls(pages, vars);
            break;
        case PageId::CaptNav:
        case PageId::FoNav:
            RefreshNav(Page(pages, id), vars);
            break;
        case PageId::MapSelection:
            RefreshMap(pages, vars);
            break;
        case PageId::Misc:
            RefreshMisc(pages);
            break;
        default:
            break;
    }
}

bool RefreshCmdPage(CmdPages& pages, VarAccess& vars) {
    std::lock_guard<std::mutex> guard(pages.lock);
    RefreshPage(pages, pages.current, vars);
    // This call only compares; `painted` is set by the paint, so until then every call returns
    // true again.
    return ShownPage(pages, vars) != pages.painted;
}

std::string ShownPage(CmdPages& pages, VarAccess& vars) {
    CmdPage& page = Page(pages, pages.current);
    // The text holds the page number, then each button's image code and label, then the header
    // extras, empty ones included, e.g. 2|0 CONTROLS|1 FLIGHT DIR and so on.
    std::string shown = std::to_string(static_cast<int>(pages.current));
    for (size_t i = 0; i < page.size() && page[i].id >= 0; ++i)
        shown += rt::Format("|%d %s", static_cast<int>(page[i].image), page[i].label.data());
    for (const HeaderExtra& extra : HeaderExtras(pages.current, page[0], vars))
        shown += "|" + extra.text;
    return shown;
}

int RangeMiles(int index) {
    // The miles double each step from 5: index 0 gives 5, 3 gives 40, 7 gives 640, and anything
    // else gives 0.
    return index >= 0 && index <= 7 ? 5 << index : 0;
}

ModeName DisplayModeName(int mode) {
    static constexpr std::array<ModeName, 8> kModes{{{"MAP", 80},
                                                     {"A-MAP", 105},
                                                     {"VOR", 80},
                                                     {"ILS", 80},
                                                     {"C-VOR", 105},
                                                     {"C-MAP", 105},
                                                     {"C-ILS", 105},
                                                     {"PLAN", 90}}};
    // Any mode outside 0..7 shows NDEF at offset 80.
    if (mode < 0 || mode >= kModeCount) return {"NDEF", 80};
    return kModes[static_cast<size_t>(mode)];
}

std::array<HeaderExtra, 2> HeaderExtras(PageId id, const CmdButton& header, VarAccess& vars) {
    std::array<HeaderExtra, 2> out{};
    // Extras sit 25 pixels inside the header's left edge and 40 above its bottom; a header from 0
    // to 400 wide and 50 tall puts them at (25, 10).
    const int x = header.left + 25, y = header.bottom - 40;
    if (id == PageId::Controls) {
        const int lever = vars.GetInt(kFlapLeverVar);
        // The flap text appears only with the lever away from 0; e.g. lever 2 of 5 positions gives
        // " F 2/5". Otherwise out[0] stays empty.
        if (lever > 0)
            out[0] = {rt::Format(" F %d/%d", lever, vars.GetInt(kFlapPositionsVar)), x, y};
    } else if (id == PageId::CaptNav || id == PageId::FoNav) {
        const NavVars& v = id == PageId::CaptNav ? kCaptNav : kFoNav;
        out[0] = {rt::Format("%d NM", RangeMiles(vars.GetInt(v.range))), x, y};
        const ModeName mode = DisplayModeName(vars.GetInt(v.mode));
        // The mode name is placed from the right edge: A-MAP on a header ending at 400 starts at
        // 295.
        out[1] = {mode.name, header.right - mode.offset, y};
    }
    return out;
}

}  // namespace annun
