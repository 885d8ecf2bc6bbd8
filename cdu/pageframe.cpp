#include "cdu/pageframe.h"

#include "cdu/cdustate.h"
#include "cdu/fixpage.h"
#include "cdu/rtepages.h"
#include "d3d/fonts.h"
#include "runtime/fixedtext.h"

namespace cdu {

namespace {
const d3d::DisplayWindow* g_window = nullptr;

constexpr double kTitleY = 0.92;
constexpr double kRowStep = 0.0575;
constexpr double kLabelY = 0.943;
constexpr double kLeftX = 0.18, kRightX = 0.82363635;
constexpr double kLabelLeftX = 0.20, kLabelRightX = 0.80363635;
constexpr double kCounterX = 0.75272727;
constexpr double kPadX = 0.20181818, kPadY = 0.53375;
}  // namespace

void SetPageWindow(const d3d::DisplayWindow* window) {
    g_window = window;
}

const d3d::DisplayWindow* PageWindow() {
    return g_window;
}

void DrawPageText(int colour, double xFraction, double y, std::string_view text, double size,
                  bool leftAligned) {
    if (g_window == nullptr || text.empty()) return;
    d3d::TextLeftAligned = leftAligned;
    d3d::DrawFontText(colour, static_cast<float>(xFraction * g_window->width),
                      static_cast<float>(y), *g_window, text, size);
    d3d::TextLeftAligned = false;
}

double RowY(int row, RowSize size) {
    const double h = g_window != nullptr ? g_window->height : 0;
    return ((size == RowSize::Large ? kTitleY : kLabelY) - kRowStep * row) * h;
}

void DrawTitle(std::string_view title) {
    DrawTitleAt(title, 0.5 - 0.009 * static_cast<double>(title.size()));
}

void DrawTitleAt(std::string_view title, double xFraction) {
    if (g_window == nullptr) return;
    DrawPageText(Cdu().TextColour, xFraction, kTitleY * g_window->height, title, kTextSize, true);
}

void DrawPageCounter(int page, int pages) {
    CduState& cdu = Cdu();
    rt::CopyText(cdu.PageCounter, rt::Format("%d/%d", page, pages));
    if (g_window == nullptr) return;
    DrawPageText(cdu.TextColour, kCounterX, kTitleY * g_window->height, rt::TextOf(cdu.PageCounter),
                 kTextSize, true);
}

void DrawLine(Side side, std::string_view text, RowSize size, int row) {
    if (text.empty() || row < 1 || row > 6) return;
    if (text.size() > static_cast<size_t>(kPadChars)) text = text.substr(0, kPadChars);
    rt::CopyText(Cdu().LineText[side == Side::Left ? row : row + 6], text);
    const bool left = side == Side::Left;
    const bool large = size == RowSize::Large;
    const double x = left ? (large ? kLeftX : kLabelLeftX) : (large ? kRightX : kLabelRightX);
    DrawPageText(Cdu().TextColour, x, RowY(row, size), text, large ? kTextSize : kLabelSize, left);
}

void DisplayPage() {
    CduState& cdu = Cdu();
    if (g_window != nullptr) {
        const std::string_view pad = ErrorPadShown() ? rt::TextOf(cdu.ErrorPad) : ScratchpadText();
        DrawPageText(cdu.TextColour, kPadX, kPadY * g_window->height, pad, kTextSize, true);
    }
    switch (cdu.CurrentPage) {
        case PAGE_RTE:
            DisplayRtePage();
            break;
        case PAGE_RTE_VIA:
            DisplayRteViaPage();
            break;
        case PAGE_SELECT_WAYPOINT:
            DisplaySelectWaypointPage();
            break;
        case PAGE_FIX:
            DisplayFixPage();
            break;
        default:
            // The pages of the other groups are drawn by their own modules as they come.
            break;
    }
}

}  // namespace cdu
