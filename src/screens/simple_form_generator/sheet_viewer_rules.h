#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/sheet/google_sheets_writer.h"
#include "model/sheet/neska_sheet.h"
#include "screens/simple_form_generator/grid_export.h"

namespace neska {

// A data cell as the sheet viewer draws it: a text and its side, or a control drawn in its place.
struct SheetViewerCell {
    std::string text;
    bool alignRight = false;
    bool isControl = false;
    bool operator==(const SheetViewerCell&) const = default;
};

// The rules of the sheet viewer that need no window: how many rows it shows, how high its box is,
// its column names and widths, and what each cell shows.
namespace SheetViewerRules {

// Rows a scrollable sheet shows before scrolling when its control sets no maxLines.
inline constexpr int kDefaultVisibleRows = 50;
// Width of a column that has none in the map.
inline constexpr double kMissingColumnWidth = 10;
// Below the rows of a scrollable box.
inline constexpr double kBoxBottomSpace = 10;
// Padding of the grid inside its box: left, right and below.
inline constexpr double kGridPadding = 8;
// Height of the title row when the titles are hidden.
inline constexpr double kHiddenTitleRowHeight = 1;

// All rows when the sheet does not scroll; else the smaller of the rows and maxLines (50 without).
// A negative maxLines counts as 0.
int rowCount(const NeskaSheet& sheet, std::optional<int> maxLines);

// The fixed height of a scrollable sheet's box: (titleHeight when the titles show, else 0)
// + rowHeight x rowCount + 10. None when the sheet does not scroll (the grid takes all its rows).
std::optional<double> boxHeight(const NeskaSheet& sheet, std::optional<int> maxLines);

// The title row: titleHeight when the titles show, else 1 pixel.
double titleRowHeight(const NeskaSheet& sheet);

// The height a sheet that does not scroll needs to show every row: its title row, all its rows
// and the padding below the grid.
double fullHeight(const NeskaSheet& sheet);

// The name of column i: its index in decimal digits, "^" and its title.
std::string columnName(size_t index, const std::string& title);
std::vector<std::string> columnNames(const NeskaSheet& sheet);

// generateColumnMap: each of the sheet's pixel widths under the name of its title (widths beyond
// the titles have no name and are dropped), a width set by the user (by name) in place of the
// generated one; the sheet's pixel widths become these values in column order.
std::map<std::string, double> generateColumnMap(NeskaSheet& sheet, const std::map<std::string, double>& userWidths);

// The width mapped to the name; 10 when there is none.
double columnWidth(const std::map<std::string, double>& widths, const std::string& name);

// The value of a cell in a column of that type: integers and decimals read from texts (0 when a
// text is not one), date-times as "dd/MM/yy HH:mm" ("" for "null" or what is none), booleans as
// "✓" or "", other columns keep integers and give any other value its text ("null" for none).
// A control stays a control in a control column.
SheetCell cellValue(const SheetCell& value, SheetColumnType type);

// What the cell of column `column` shows for that value: numeric columns formatted with the
// column's format ("#.##" when the sheet has none for it), aligned right when the value's text
// reads as a number, in a date-time column or for "✓". An empty cell of a numeric column shows
// "" on the right.
SheetViewerCell cell(const NeskaSheet& sheet, size_t column, const SheetCell& value);

// The grid as the exports take it: the sheet's columns in view order (`order` holds sheet column
// indexes; empty: the sheet's order) with their widths, every row in the sheet's order, the
// types and formats, and the sheet's header layout for the PDF (none when withHeader is false).
GridSnapshot gridSnapshot(const NeskaSheet& sheet, const std::vector<size_t>& order,
                          const std::vector<double>& widths, bool withHeader);

// The sheet as the Google Sheets writer takes it: titles and rows, controls as their labels.
GoogleSheetInput googleSheetInput(const NeskaSheet& sheet);

}  // namespace SheetViewerRules

}  // namespace neska
