/*
 * Places the CDU's page text on the screen as fractions of the window size, and hands each frame's
 * drawing to the current page. Every helper shares the window set through SetPageWindow and takes
 * its heights from it. Without a window nothing is drawn, but DrawLine still keeps its texts in
 * the CDU state. DisplayPage draws the scratchpad line first, then calls the current page's
 * display routine, which uses the row and line helpers here.
 */
#include "cdu/pageframe.h"

#include "cdu/cdustate.h"
#include "cdu/pagetable.h"
#include "runtime/fixedtext.h"

namespace cdu {

namespace {
const d3d::DisplayWindow* g_window = nullptr;

constexpr double kTitleY = 0.92;
// Rows step down by this fraction of the height: for an 800-pixel window, data row 1 stands at
// (0.92 - 0.0575) * 800 = 690 and its label row at (0.943 - 0.0575) * 800 = 708.4, 18.4 pixels
// above.
constexpr double kRowStep = 0.0575;
constexpr double kLabelY = 0.943;
constexpr double kCounterX = 0.75272727;
constexpr double kPadX = 0.20181818, kPadY = 0.53375;

double TitleY() {
    return g_window != nullptr ? kTitleY * g_window->height : 0.0;
}
}  // namespace

void SetPageWindow(const d3d::DisplayWindow* window) {
    g_window = window;
}

const d3d::DisplayWindow* PageWindow() {
    return g_window;
}

int PageColour() {
    return Cdu().TextColour;
}

void DrawPageText(std::string_view text, Column column, double y, double size, int colour) {
    if (g_window == nullptr || text.empty()) return;
    d3d::DrawFontText(colour, static_cast<float>(column.x * g_window->width), static_cast<float>(y),
                      *g_window, text, size, column.align);
}

double RowY(int row, RowSize size) {
    const double h = g_window != nullptr ? g_window->height : 0;
    return ((size == RowSize::Large ? kTitleY : kLabelY) - kRowStep * row) * h;
}

void DrawRowText(int row, RowSize size, Column column, std::string_view text, int colour) {
    DrawPageText(text, column, RowY(row, size), size == RowSize::Large ? kTextSize : kLabelSize,
                 colour);
}

void DrawTitle(std::string_view title, int colour) {
    // The x moves left by 0.009 of the width per character: a 13-character title starts at 0.5 -
    // 0.117 = 0.383.
    DrawTitleAt(title, 0.5 - 0.009 * static_cast<double>(title.size()), colour);
}

void DrawTitleAt(std::string_view title, double xFraction, int colour) {
    DrawPageText(title, {xFraction, Align::Left}, TitleY(), kTextSize, colour);
}

void DrawPageCounter(int page, int pages, int colour) {
    CduState& cdu = Cdu();
    rt::CopyText(cdu.PageCounter, rt::Format("%d/%d", page, pages));
    DrawPageText(rt::TextOf(cdu.PageCounter), {kCounterX, Align::Left}, TitleY(), kTextSize,
                 colour);
}

void DrawLine(Side side, std::string_view text, RowSize size, int row, int colour) {
    // An empty text or a row outside 1..6 stores nothing, so the slot keeps whatever text it held
    // before; pages clear the texts themselves.
    if (text.empty() || row < 1 || row > 6) return;
    if (text.size() > static_cast<size_t>(kPadChars)) text = text.substr(0, kPadChars);
    const bool left = side == Side::Left;
    rt::CopyText(Cdu().LineText[left ? row : row + 6], text);
    const Column column = size == RowSize::Large ? (left ? kLeftColumn : kRightColumn)
                                                 : (left ? kLabelLeftColumn : kLabelRightColumn);
    DrawRowText(row, size, column, text, colour);
}

void DrawField(Side side, int row, std::string_view label, std::string_view value, int colour) {
    DrawLine(side, label, RowSize::Small, row, colour);
    DrawLine(side, value, RowSize::Large, row, colour);
}

void DrawSeparator(int row, int colour) {
    DrawRowText(row, RowSize::Small, kLeftColumn, kSeparator, colour);
}

void DisplayPage() {
    CduState& cdu = Cdu();
    if (g_window != nullptr) {
        const std::string_view pad = ErrorPadShown() ? rt::TextOf(cdu.ErrorPad) : ScratchpadText();
        DrawPageText(pad, {kPadX, Align::Left}, kPadY * g_window->height, kTextSize);
    }
    const PageRecord* page = FindPage(cdu.CurrentPage);
    if (page != nullptr && page->display != nullptr) page->display();
}

}  // namespace cdu
