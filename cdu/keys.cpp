/*
 * Turns clicks on the drawn CDU panel and typed keys into scratchpad edits and page actions.
 * BuildKeyTables converts fixed fractions of the window size into pixel rectangles kept in g_keys.
 * HitTest first picks a panel region by those same fractions, then the key whose rectangle holds
 * the point, numbered from 1, with 0 for a gap. CduMouseClick routes each hit, and PageKeyHandler
 * maps function keys to pages through a table whose column depends on the CDU type. The rectangles
 * hold pixels for the size last passed to BuildKeyTables, which must run before HitTest can find
 * keys.
 */
#include "cdu/keys.h"

#include "cdu/cdustate.h"
#include "cdu/flightplan.h"
#include "cdu/pagetable.h"
#include "platform/window.h"
#include "runtime/vartable.h"

namespace cdu {

namespace {
// Window size and key rectangles in pixels, written by BuildKeyTables and read by every hit test.
KeyTables g_keys;

// The page each function key opens on the 777 and on the 737 layout; kInop shows
// "INOP". Keys 13..15 (PREV PAGE, NEXT PAGE, EXEC) act instead; every other key is INOP.
constexpr int kInop = -1;
struct FunctionKeyPages {
    int on777, on737;
};
constexpr std::array<FunctionKeyPages, 13> kFunctionKeyPages = {{
    {kInop, kInop},                              // 0: between two keys
    {PAGE_INIT_REF_INDEX, PAGE_INIT_REF_INDEX},  // 1
    {PAGE_RTE, PAGE_RTE},                        // 2
    {PAGE_DEP_ARR, kInop},                       // 3
    {PAGE_ALTN_AIRPORTS, kInop},                 // 4
    {kInop, kInop},                              // 5
    {PAGE_FIX, PAGE_MENU},                       // 6
    {PAGE_RTE_LEGS, PAGE_RTE_LEGS},              // 7
    {PAGE_DEP_ARR, PAGE_DEP_ARR},                // 8
    {kInop, kInop},                              // 9
    {PAGE_PROGRESS, PAGE_PROGRESS},              // 10
    {PAGE_MENU, PAGE_TAKEOFF},                   // 11
    {kInop, PAGE_FIX},                           // 12
}};
constexpr int kPrevPageKey = 13, kNextPageKey = 14, kExecKey = 15;

// Fractions of the window become pixels by truncation: at a width of 440, 0.04545 gives 19.
KeyRect Rect(double fx, double fy, double fw, double fh) {
    const double w = g_keys.width, h = g_keys.height;
    return {static_cast<int>(fx * w), static_cast<int>(fy * h), static_cast<int>(fw * w),
            static_cast<int>(fh * h)};
}

bool Within(int x, int y, double x0, double x1, double y0, double y1) {
    const double w = g_keys.width, h = g_keys.height;
    // Edges are inclusive and compared in unrounded pixels, so a region's border can lie a pixel
    // beyond the truncated rectangles inside it.
    return x >= x0 * w && x <= x1 * w && y >= y0 * h && y <= y1 * h;
}

template <size_t N>
int KeyAt(const std::array<KeyRect, N>& keys, int x, int y) {
    for (size_t i = 0; i < N; ++i)
        if (keys[i].Contains(x, y)) return static_cast<int>(i) + 1;
    return 0;
}

void TypeChar(char c) {
    // A typed character first removes any message from the message line.
    ClearErrorPad();
    AppendScratchpad(c);
}

// CLR and Backspace: the message first, then the scratchpad's last character.
void ClearKey() {
    if (ErrorPadShown())
        ClearErrorPad();
    else
        DeleteLastScratchpadChar();
}

void DeleteKey() {
    // DEL replaces the whole scratchpad with the word DELETE.
    ClearErrorPad();
    SetScratchpad("DELETE");
}

void LetterKey(int key) {
    // key is 1-based into kLetterLabels. The labels 'b' and 'd' stand for DEL and CLR; every other
    // label is typed as it is.
    const char label = kLetterLabels[key - 1];
    if (label == 'b')
        DeleteKey();
    else if (label == 'd')
        ClearKey();
    else
        TypeChar(label);
}

void PrevNext(int step) {
    // step is -1 or +1; nothing happens when the current page is unknown or has no handler for it.
    const PageRecord* page = FindPage(Cdu().CurrentPage);
    if (page != nullptr && page->prevNext != nullptr) page->prevNext(step);
}
}  // namespace

void BuildKeyTables(int width, int height) {
    g_keys.width = width;
    g_keys.height = height;
    // Line select rows: entry 2r is the left key of row r and 2r + 1 the right one, the order
    // HitTest decodes.
    static constexpr double kLsRows[6] = {0.125, 0.18125, 0.2375, 0.29625, 0.3525, 0.41};
    for (int r = 0; r < 6; ++r) {
        g_keys.lineSelect[2 * r] = Rect(0.04545, kLsRows[r], 0.069091, 0.03);
        g_keys.lineSelect[2 * r + 1] = Rect(0.88182, kLsRows[r], 0.069091, 0.03);
    }
    static constexpr double kFnCols[5] = {0.14545, 0.26727, 0.38545, 0.50545, 0.62545};
    for (int c = 0; c < 5; ++c) {
        // Function keys 1 to 10 lie in two rows of five; entries 10 to 14 are placed one by one,
        // and entry 14 (key 15, EXEC) sits at the right of the second row.
        g_keys.function[c] = Rect(kFnCols[c], 0.5075, 0.10455, 0.036875);
        g_keys.function[5 + c] = Rect(kFnCols[c], 0.55875, 0.10455, 0.036875);
    }
    g_keys.function[10] = Rect(0.14545, 0.60625, 0.10455, 0.036875);
    g_keys.function[11] = Rect(0.26727, 0.60625, 0.10455, 0.036875);
    g_keys.function[12] = Rect(0.14545, 0.655, 0.10455, 0.036875);
    g_keys.function[13] = Rect(0.26727, 0.655, 0.10455, 0.036875);
    g_keys.function[14] = Rect(0.77273, 0.55875, 0.10455, 0.036875);
    static constexpr double kLetterRows[6] = {0.61625, 0.67625, 0.73625, 0.795, 0.855, 0.915};
    static constexpr double kLetterCols[5] = {0.43818, 0.52727, 0.61818, 0.70909, 0.79455};
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 5; ++c)
            g_keys.letters[5 * r + c] = Rect(kLetterCols[c], kLetterRows[r], 0.06, 0.04);
    static constexpr double kNumberRows[4] = {0.72875, 0.78375, 0.84875, 0.90375};
    static constexpr double kNumberCols[3] = {0.14909, 0.23636, 0.32727};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            g_keys.numbers[3 * r + c] = Rect(kNumberCols[c], kNumberRows[r], 0.059394, 0.04375);
}

const KeyTables& Keys() {
    return g_keys;
}

ClickHit HitTest(int x, int y) {
    // Regions are tested in this order and the first match wins; a point inside a region but
    // between keys comes back with key 0.
    if (Within(x, y, 0.43636, 0.85818, 0.6175, 0.95625))
        return {ClickRegion::Letters, KeyAt(g_keys.letters, x, y)};
    if (Within(x, y, 0.14909, 0.39091, 0.72625, 0.94625))
        return {ClickRegion::Numbers, KeyAt(g_keys.numbers, x, y)};
    if (Within(x, y, 0.14545, 0.87818, 0.50875, 0.60375) ||
        Within(x, y, 0.14545, 0.37273, 0.60625, 0.695))
        return {ClickRegion::Function, KeyAt(g_keys.function, x, y)};
    if (Within(x, y, 0.04545, 0.95455, 0.125, 0.44)) {
        // i of 2 (1R) gives 0 + 1 + 6 = 7, and i of 11 (6L) gives 5 + 1 + 0 = 6.
        const int i = KeyAt(g_keys.lineSelect, x, y);
        // Table order 1L, 1R, 2L, 2R, ...; key numbers 1..6 left, 7..12 right.
        return {ClickRegion::LineSelect, i == 0 ? 0 : (i - 1) / 2 + 1 + ((i - 1) % 2) * 6};
    }
    // Minimise is tested last, so it counts only where no key region claims the point.
    if (Within(x, y, 0.94182, 0.98909, 0.93625, 0.97)) return {ClickRegion::Minimise, 0};
    return {};
}

// Letters and space clear the message line before typing, but digits and the period are appended
// without clearing it. Escape ends the message loop, and any other key is ignored.
void CduTypedKey(int vk) {
    if (vk == plat::vk::Back) return ClearKey();
    if (vk == plat::vk::Escape) return plat::PostQuitMessage(0);
    if (vk == plat::vk::Space) return TypeChar(' ');
    if (vk == plat::vk::Delete) return DeleteKey();
    if (vk >= '0' && vk <= '9') {
        AppendScratchpad(static_cast<char>(vk));
        return;
    }
    if (vk >= 'A' && vk <= 'Z') return TypeChar(static_cast<char>(vk));
    if (vk == plat::vk::OemPeriod) AppendScratchpad('.');
}

void CduMouseClick(plat::WindowHandle window, int x, int y) {
    const ClickHit hit = HitTest(x, y);
    switch (hit.region) {
        case ClickRegion::Letters:
            if (hit.key > 0) LetterKey(hit.key);
            break;
        case ClickRegion::Numbers:
            // Unlike a letter click, a number click appends directly and leaves any message shown.
            if (hit.key > 0) AppendScratchpad(kNumberLabels[hit.key - 1]);
            break;
        case ClickRegion::Function:
            // Passed on even for key 0, which PageKeyHandler answers with INOP.
            PageKeyHandler(hit.key);
            break;
        case ClickRegion::LineSelect:
            LineSelectHandler(hit.key);
            break;
        case ClickRegion::Minimise:
            plat::MinimiseWindow(window);
            break;
        case ClickRegion::None:
            break;
    }
}

void PageKeyHandler(int key) {
    ClearErrorPad();
    // Any function key except PREV PAGE and NEXT PAGE resets a set preview point to -1.
    if (key != kPrevPageKey && key != kNextPageKey && rt::GetCRi(kPreviewPointVar) >= 0)
        rt::SetCRi(kPreviewPointVar, -1);
    if (key == kPrevPageKey) return PrevNext(-1);
    if (key == kNextPageKey) return PrevNext(+1);
    if (key == kExecKey) return ActivateFlightPlan();
    // A key outside 0 to 12 that is not 13 to 15 shows INOP; key 6, for example, opens FIX on the
    // 777 layout but MENU on the 737 one.
    const bool valid = key >= 0 && key < static_cast<int>(kFunctionKeyPages.size());
    const FunctionKeyPages pages = valid ? kFunctionKeyPages[key] : FunctionKeyPages{kInop, kInop};
    // Any CduType other than kCdu777 uses the 737 column.
    const int page = Cdu().CduType == kCdu777 ? pages.on777 : pages.on737;
    if (page == kInop)
        WriteErrorPad("INOP");
    else
        ShowPage(page);
}

void LineSelectHandler(int key) {
    // Key 0, from a click between line keys, returns before the message line is cleared.
    if (key < 1 || key > kLineKeys) return;
    ClearErrorPad();
    const PageRecord* page = FindPage(Cdu().CurrentPage);
    if (page != nullptr && page->lineSelect != nullptr) page->lineSelect(key);
}

}  // namespace cdu
