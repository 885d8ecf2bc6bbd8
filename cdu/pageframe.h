// The page framework: where titles, page counters, data rows, label rows and the
// scratchpad line stand on the screen, the drawing helpers of the pages, and the
// per-frame dispatch to the display routine of the current page.
//
// Every helper takes its colour per call; left out, it is the page's text colour
// (CduState::TextColour, normally -1, bold white), read at the call.
#pragma once

#include <string_view>

#include "d3d/displaywindow.h"
#include "d3d/fonts.h"

namespace cdu {

enum class Side { Left, Right };
enum class RowSize { Large, Small };  // data row, label row
using Align = d3d::TextAlign;

constexpr double kTextSize = 0.021;
constexpr double kLabelSize = 0.019;

// Where a text stands across the screen: x as a fraction of the window width, and
// whether the text starts there or ends there.
struct Column {
    double x = 0.0;
    Align align = Align::Left;
};
// The standard places beside the line-select keys, on data rows and on label rows.
constexpr Column kLeftColumn{0.18, Align::Left};
constexpr Column kRightColumn{0.82363635, Align::Right};
constexpr Column kLabelLeftColumn{0.20, Align::Left};
constexpr Column kLabelRightColumn{0.80363635, Align::Right};

// The separator some pages draw above line 6: a row of the dash mark, wider than a line.
constexpr std::string_view kSeparator = "eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee";

// The window the pages draw into; without one the pages only keep their line texts.
void SetPageWindow(const d3d::DisplayWindow* window);
const d3d::DisplayWindow* PageWindow();

// The page's text colour.
int PageColour();

// A text at a column and a pixel height from the bottom.
void DrawPageText(std::string_view text, Column column, double y, double size,
                  int colour = PageColour());
// Y of data row n (1..6), or of its label row.
double RowY(int row, RowSize size);
// A text on data row n (1..6) or its label row, at a column of the page's choosing; it is
// not kept in LineText and not cut.
void DrawRowText(int row, RowSize size, Column column, std::string_view text,
                 int colour = PageColour());

// The title centred by its length, or left-aligned at x (fraction of the width).
void DrawTitle(std::string_view title, int colour = PageColour());
void DrawTitleAt(std::string_view title, double xFraction, int colour = PageColour());
// "%d/%d" at the page counter's place; the text is kept in the CDU state.
void DrawPageCounter(int page, int pages, int colour = PageColour());
// A line beside a line-select key: nothing for an empty text; cut to 29 characters;
// kept in LineText (row, or row + 6 on the right).
void DrawLine(Side side, std::string_view text, RowSize size, int row, int colour = PageColour());
// A field: its label on the label row of a line, its value on the data row, on one side.
void DrawField(Side side, int row, std::string_view label, std::string_view value,
               int colour = PageColour());
// The separator on the label row of a line (6 on the pages that have one), drawn whole
// from the left column in label size.
void DrawSeparator(int row = 6, int colour = PageColour());

// Draws the scratchpad line, then the current page through its record in the page table.
void DisplayPage();

}  // namespace cdu
