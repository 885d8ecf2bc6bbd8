// The page framework: where titles, page counters, data rows, label rows and the
// scratchpad line stand on the screen, and the per-frame dispatch to the display
// routine of the current page.
#pragma once

#include <string_view>

#include "d3d/displaywindow.h"

namespace cdu {

enum class Side { Left, Right };
enum class RowSize { Large, Small };  // data row, label row

constexpr double kTextSize = 0.021;
constexpr double kLabelSize = 0.019;

// The window the pages draw into; without one the pages only keep their line texts.
void SetPageWindow(const d3d::DisplayWindow* window);
const d3d::DisplayWindow* PageWindow();

// A text at a fraction of the window width and a pixel height from the bottom.
void DrawPageText(int colour, double xFraction, double y, std::string_view text, double size,
                  bool leftAligned);
// Y of data row n (1..6), or of its label row.
double RowY(int row, RowSize size);

// The title centred by its length, or left-aligned at x (fraction of the width).
void DrawTitle(std::string_view title);
void DrawTitleAt(std::string_view title, double xFraction);
// "%d/%d" at the page counter's place; the text is kept in the CDU state.
void DrawPageCounter(int page, int pages);
// A line beside a line-select key: nothing for an empty text; cut to 29 characters;
// kept in LineText (row, or row + 6 on the right).
void DrawLine(Side side, std::string_view text, RowSize size, int row);

// Draws the scratchpad line, then the current page.
void DisplayPage();

}  // namespace cdu
