// The SID/STAR maintenance group: sub-page 1 the menu, 2 the extract of a store airport
// into the pilot's procedure file, 3 the pilot's airports, 4 their procedures, 5 the
// runways of one procedure, saved into its file.
#include "cdu/pages/sidstarmaint.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "cdu/cdustate.h"
#include "cdu/pageframe.h"
#include "cdu/pagetable.h"
#include "cdu/procstore.h"
#include "cdu/runwaydata.h"
#include "platform/files.h"
#include "runtime/fixedtext.h"

namespace cdu {

namespace {

// Runway selection flags exist for an airport's first 40 runways. Later runways are listed but
// cannot be flagged or saved.
constexpr int kMaxRunwayFlags = 40;
// Cap on the personal airport files listed on sub-page 3.
constexpr int kMaxCustomAirports = 300;

// State of all five sub-pages, kept across entries to the group. The sub-page number itself is
// held in the shared CDU state.
struct MaintState {
    int extractPage = 0;
    int selectedStore = -1;  // index into the store's airports
    int selectedLine = 0;    // its key
    // Rebuilt from the Procedures directory on every display of sub-page 3.
    std::vector<std::string> customAirports;
    // The personal airport chosen on sub-page 3, its line text cut to 9 chars. It names the
    // airport whose procedures and runways are read and rewritten.
    std::string selectedCustom;
    std::string selectedProc;
    // Index into the SIDs-then-STARs list of ProcEntry, fixed when a procedure is chosen on
    // sub-page 4.
    int selectedNumber = -1;
    int procPage = 0;
    int runwayPage = 0;
    // Set once names or runway flags have been loaded, so that sub-pages 4 and 5 load on their
    // first display and not on every frame. Cleared whenever the selection changes.
    bool namesLoaded = false;
    bool runwaysPreset = false;
    std::array<bool, kMaxRunwayFlags> flags{};
    bool storeLoaded = false;
} g_maint;

// Returns a reference, so assigning to it switches the sub-page drawn next.
int& Sub() {
    return Cdu().MaintSubPage;
}

int StoreCount() {
    return static_cast<int>(Procs().airports.size());
}

int ExtractPages() {
    // Ten airports per page: 23 airports give 3 pages, with entries 20..22 on the last.
    return StoreCount() / 10 + 1;
}

// The left column's lines hold entries first..first+4, the right column's the next five.
int TenIndex(int page, int key) {
    // Page 1, key 3 gives 12, and key 7 gives 10 + 5 = 15, so keys 7..11 continue after keys 1..5.
    return key <= 5 ? page * 10 + key - 1 : page * 10 + key - 2;
}

void Wrap(int& page, int step, int pages) {
    page += step;
    if (page < 0) page = pages - 1;
    if (page >= pages) page = 0;
}

void DisplayMenu() {
    DrawTitle("SIDS/STARS MAINT");
    DrawLine(Side::Left, "<EXTRACT", RowSize::Large, 1);
    DrawLine(Side::Left, "<SEL APRT", RowSize::Large, 2);
}

void DisplayExtract() {
    // Line texts are cleared first. LineSelect tests LineTextOf(key) to tell a drawn entry from an
    // empty line.
    ClearLineTexts();
    DrawTitleAt("SIDS/STARS EXTRACT", 0.338);
    DrawPageCounter(g_maint.extractPage + 1, ExtractPages());
    for (int key : {1, 2, 3, 4, 5, 7, 8, 9, 10, 11}) {
        const int i = TenIndex(g_maint.extractPage, key);
        if (i >= StoreCount()) continue;
        const bool left = key <= 5;
        const int row = left ? key : key - 6;
        DrawLine(left ? Side::Left : Side::Right, Procs().airports[static_cast<size_t>(i)].name,
                 RowSize::Large, row);
        if (i == g_maint.selectedStore)
            DrawRowText(row, RowSize::Large, {left ? 0.37 : 0.6, Align::Left}, "<SEL>");
    }
    DrawLine(Side::Left, "<RETURN", RowSize::Large, 6);
    DrawLine(Side::Right, "EXTRACT>", RowSize::Large, 6);
}

void Extract() {
    if (g_maint.selectedStore < 0) return;
    // The airport name is read back from the text drawn on the selected line, not looked up in the
    // store by index.
    const std::string name(LineTextOf(g_maint.selectedLine));
    if (name.empty()) return;
    if (!ExtractAirport(name)) return WriteErrorPad("EXTRACT FAILED");
    WriteErrorPad(name + " SUCCESSFUL");
    // The selection is cleared only on success, so after a failure EXTRACT can be pressed again.
    g_maint.selectedStore = -1;
    g_maint.selectedLine = 0;
}

void ListCustomAirports() {
    g_maint.customAirports.clear();
    const std::string dir = plat::NativePath("Procedures");
    for (const std::string& file : plat::ListDirectory(dir, "*.txt")) {
        if (plat::DirectoryExists(plat::JoinPath(dir, file))) continue;
        if (static_cast<int>(g_maint.customAirports.size()) >= kMaxCustomAirports) break;
        // A name of 4 chars or fewer has nothing before the extension and is skipped. kjfk.txt
        // becomes KJFK, kept to at most 49 chars.
        if (file.size() <= 4) continue;
        std::string name = file.substr(0, std::min<size_t>(file.size() - 4, 49));
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        g_maint.customAirports.push_back(name);
    }
}

void DisplayAirports() {
    ClearLineTexts();
    // The list is read from disk on each display, so files added meanwhile appear without leaving
    // the page.
    ListCustomAirports();
    DrawTitleAt("APRT SIDS/STARS", 0.365);
    const auto& names = g_maint.customAirports;
    // Only the first 10 names are shown, five per column. This sub-page has no paging.
    for (int i = 0; i < std::min<int>(10, static_cast<int>(names.size())); ++i)
        DrawLine(i < 5 ? Side::Left : Side::Right, names[static_cast<size_t>(i)], RowSize::Large,
                 i % 5 + 1);
    DrawLine(Side::Left, "<RETURN", RowSize::Large, 6);
}

int ProcTotal() {
    return Procs().sids.count + Procs().stars.count;
}

// Entry n of the combined list, SIDs first; kind "SID" or "STAR".
bool ProcEntry(int n, const ProcNameEntry*& entry, const char*& kind) {
    const ProcNameList& sids = Procs().sids;
    const ProcNameList& stars = Procs().stars;
    if (n < 0) return false;
    if (n < sids.count) {
        entry = &sids.entries[static_cast<size_t>(n)];
        kind = "SID";
        return true;
    }
    if (n - sids.count < stars.count) {
        entry = &stars.entries[static_cast<size_t>(n - sids.count)];
        kind = "STAR";
        return true;
    }
    return false;
}

int ProcPages() {
    // At least one page even with no procedures; 11 procedures give 3 pages.
    return std::max(1, (ProcTotal() + 4) / 5);
}

void LoadNames() {
    // Marked loaded before loading, so a missing file is reported once and not on every display.
    // The counts are zeroed so that a failed load shows an empty list instead of the previous
    // airport's procedures.
    g_maint.namesLoaded = true;
    Procs().sids.count = Procs().stars.count = 0;
    if (!LoadCustomProcNames(g_maint.selectedCustom)) WriteErrorPad("NO PERSONAL FILE");
}

void DisplayProcedures() {
    ClearLineTexts();
    DrawTitleAt("SELECT PROCEDURE", 0.356);
    if (!g_maint.namesLoaded) LoadNames();
    // The page returns to the first when the list has shrunk, for instance after Save reloads it.
    if (g_maint.procPage >= ProcPages()) g_maint.procPage = 0;
    DrawPageCounter(g_maint.procPage + 1, ProcPages());
    for (int line = 1; line <= 5; ++line) {
        const ProcNameEntry* e = nullptr;
        const char* kind = nullptr;
        if (!ProcEntry(g_maint.procPage * 5 + line - 1, e, kind)) break;
        DrawLine(Side::Left, rt::TextOf(e->name), RowSize::Large, line);
        DrawRowText(line, RowSize::Large, {0.5, Align::Left}, kind);
    }
    DrawLine(Side::Left, "<RETURN", RowSize::Large, 6);
}

int RunwayTotal() {
    return RunwayCount(g_maint.selectedCustom);
}

int RunwayPages() {
    return RunwayTotal() / 10 + 1;
}

void PresetRunways() {
    // Flags start from the procedure's own runway list: each airport runway whose name matches one
    // in the entry is flagged. If ProcEntry finds no entry, all flags stay clear.
    g_maint.runwaysPreset = true;
    g_maint.flags.fill(false);
    const ProcNameEntry* e = nullptr;
    const char* kind = nullptr;
    if (!ProcEntry(g_maint.selectedNumber, e, kind)) return;
    const int n = std::min(RunwayTotal(), kMaxRunwayFlags);
    for (int i = 0; i < n; ++i) {
        const std::string name = RunwayName(g_maint.selectedCustom, i);
        // The entry's count is clamped to 0..kMaxNameRunways, so the loop stays within its runway
        // array whatever the count holds.
        for (int r = 0; r < std::clamp(e->runwayCount, 0, kMaxNameRunways); ++r)
            if (rt::TextOf(e->runways[static_cast<size_t>(r)]) == name) g_maint.flags[i] = true;
    }
}

void DisplayRunways() {
    ClearLineTexts();
    DrawTitle(g_maint.selectedProc);
    DrawRowText(1, RowSize::Small, {0.62, Align::Left}, "SELECT RUNWAYS");
    DrawPageCounter(g_maint.runwayPage + 1, RunwayPages());
    const int total = RunwayTotal();
    if (total == 0) DrawRowText(3, RowSize::Large, kLeftColumn, "NO RUNWAY DATA AVAILABLE");
    if (!g_maint.runwaysPreset) PresetRunways();
    for (int key : {1, 2, 3, 4, 5, 7, 8, 9, 10, 11}) {
        const int i = TenIndex(g_maint.runwayPage, key);
        if (i >= total) continue;
        const bool left = key <= 5;
        const int row = left ? key : key - 6;
        DrawLine(left ? Side::Left : Side::Right, RunwayName(g_maint.selectedCustom, i),
                 RowSize::Large, row);
        // The i < 40 test lets runways beyond the flags be drawn without reading past the array.
        if (i < kMaxRunwayFlags && g_maint.flags[static_cast<size_t>(i)])
            DrawRowText(row, RowSize::Large, {left ? 0.37 : 0.72, Align::Left}, "<SEL>");
    }
    DrawLine(Side::Left, "<CANCEL", RowSize::Large, 6);
    DrawLine(Side::Right, "SAVE>", RowSize::Large, 6);
}

void Save() {
    std::vector<std::string> runways;
    // Flagged runways are passed by name in airport order.
    const int n = std::min(RunwayTotal(), kMaxRunwayFlags);
    for (int i = 0; i < n; ++i)
        if (g_maint.flags[static_cast<size_t>(i)])
            runways.push_back(RunwayName(g_maint.selectedCustom, i));
    if (RewriteSSAprtFile(g_maint.selectedCustom, g_maint.selectedProc, runways)) {
        // On success the preset flag and names are reset, so reopening a procedure reads its
        // runways back from the rewritten file.
        g_maint.runwaysPreset = false;
        LoadNames();
        WriteErrorPad("SUCCESSFUL");
    } else {
        WriteErrorPad("FAILED");
    }
    // Returns to the procedure list whether or not the save succeeded.
    Sub() = 4;
}

void Display() {
    switch (Sub()) {
        case 2:
            return DisplayExtract();
        case 3:
            return DisplayAirports();
        case 4:
            return DisplayProcedures();
        case 5:
            return DisplayRunways();
        default:
            // Sub-page 1 and any value outside 2..5 draw the menu.
            return DisplayMenu();
    }
}

void LineSelect(int key) {
    switch (Sub()) {
        case 1:
            if (key == 1) Sub() = 2;
            if (key == 2) Sub() = 3;
            return;
        case 2:
            if (key == 6) {
                Sub() = 1;
            } else if (key == 12) {
                Extract();
            } else if (key != 6 && !LineTextOf(key).empty()) {
                g_maint.selectedStore = TenIndex(g_maint.extractPage, key);
                g_maint.selectedLine = key;
            }
            return;
        case 3:
            if (key == 6) {
                Sub() = 1;
            } else if (key != 12 && !LineTextOf(key).empty()) {
                // Choosing an airport resets the loaded names, runway flags and procedure page, so
                // sub-page 4 loads the new airport's list.
                g_maint.selectedCustom = std::string(LineTextOf(key).substr(0, 9));
                g_maint.namesLoaded = false;
                g_maint.runwaysPreset = false;
                g_maint.procPage = 0;
                Sub() = 4;
            }
            return;
        case 4:
            if (key == 6) {
                Sub() = 3;
                g_maint.namesLoaded = false;
            } else if (key <= 5 && !LineTextOf(key).empty()) {
                g_maint.selectedProc = std::string(LineTextOf(key).substr(0, 14));
                // This is the same index DisplayProcedures used for this line, so PresetRunways
                // finds the same entry.
                g_maint.selectedNumber = g_maint.procPage * 5 + key - 1;
                g_maint.runwaysPreset = false;
                g_maint.runwayPage = 0;
                Sub() = 5;
            }
            return;
        case 5:
            if (key == 6) {
                Sub() = 4;
            } else if (key == 12) {
                Save();
            } else {
                // Toggles the runway's flag. Keys past the runway total or beyond the 40 flags do
                // nothing.
                const int i = TenIndex(g_maint.runwayPage, key);
                if (i < RunwayTotal() && i < kMaxRunwayFlags)
                    g_maint.flags[static_cast<size_t>(i)] = !g_maint.flags[static_cast<size_t>(i)];
            }
            return;
        default:
            return;
    }
}

void PrevNext(int step) {
    switch (Sub()) {
        case 2:
            Wrap(g_maint.extractPage, step, ExtractPages());
            // A page change clears the selection, because selectedLine is a key on the page that
            // was shown.
            g_maint.selectedStore = -1;
            g_maint.selectedLine = 0;
            return;
        case 4:
            return Wrap(g_maint.procPage, step, ProcPages());
        case 5:
            return Wrap(g_maint.runwayPage, step, RunwayPages());
        default:
            return;
    }
}

}  // namespace

void EnterSidStarMaint() {
    Sub() = 1;
    g_maint.flags.fill(false);
    // The store check runs only on the first entry, and LoadProcStore is called only if Procs()
    // does not already hold the store.
    if (!g_maint.storeLoaded) {
        g_maint.storeLoaded = true;
        if (!Procs().storeLoaded) LoadProcStore();
    }
}

void ResetSidStarMaintForTest() {
    // Resets all of this file's state. The sub-page number and the procedure store in Procs() are
    // left as they are.
    g_maint = MaintState{};
}

extern const PageRecord kSidStarMaintGroup{.page = PAGE_SIDSTAR_MAINT,
                                           .display = &Display,
                                           .lineSelect = &LineSelect,
                                           .prevNext = &PrevNext};

}  // namespace cdu
