#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/tools/date_time.h"

namespace neska {

// A control shown in a grid cell: only its label goes out.
struct GridControlCell {
    std::string label;
    bool operator==(const GridControlCell&) const = default;
};

// One cell of a grid as shown: none, text, integer, decimal, boolean (a tick or nothing),
// date-time ("dd/MM/yy HH:mm") or a control.
using GridCell = std::variant<std::monostate, std::string, int64_t, double, bool, DateTime, GridControlCell>;

// The kinds of a sheet's columns; integer and decimal columns are the numeric ones.
enum class GridColumnType { text, integer, decimal, boolean, dateTime, control };

// A column of the grid as shown.
struct GridColumn {
    // The sheet column's index, "^" and the title: the index reaches the sheet's types and
    // formats, the title is the header text.
    std::string name;
    // Width on screen in logical pixels; only the proportions between the columns count.
    double width = 0;
};

// One cell of the block printed above the grid on the first page of a PDF.
struct GridHeaderCell {
    // Points.
    int fontSize = 8;
    // Points; none shares what the cells with a width leave of the row.
    std::optional<double> width;
    // "bold" or "italic" (any case); anything else is regular.
    std::string fontStyle;
    // "#rgb" or "#rrggbb"; anything else is black.
    std::string fontColor = "#000000";
    std::string backgroundColor = "#ffffff";
    double paddingTop = 0;
    double paddingRight = 0;
    double paddingBottom = 0;
    double paddingLeft = 0;
    // "center" or "bottom"; anything else is top.
    std::string verticalAlignment;
    // "center" or "right"; anything else is left.
    std::string textAlign;
    // Lines separated by "\n".
    std::string data;
};

// One line of cells of the header block, with its height already worked out.
struct GridHeaderRow {
    std::vector<GridHeaderCell> cells;
    double height = 0;
};

// The header block: its rows from the top, and the height the grid leaves free above itself.
struct GridHeaderBlock {
    std::vector<GridHeaderRow> rows;
    double height = 0;
};

// The grid in the state shown on screen, taken on the window thread and handed to a worker.
struct GridSnapshot {
    // In view order.
    std::vector<GridColumn> columns;
    // In display order (sorted and filtered as shown); cell i belongs to columns[i], a missing
    // cell is none.
    std::vector<std::vector<GridCell>> rows;
    // The sheet's lists, by sheet column index; both may be shorter than the columns.
    std::vector<GridColumnType> types;
    std::vector<std::string> formats;
    // Printed above the grid on the first page of a PDF; none leaves the grid at the top.
    std::optional<GridHeaderBlock> header;
};

// What an export did: the path written, or nothing written and why (no reason when cancelled).
struct GridExportResult {
    std::string path;
    std::string error;
    bool cancelled = false;

    bool written() const { return !path.empty(); }
};

// The file names to propose, and the save dialog's text.
inline constexpr const char* kGridPdfFileName = "NeskaSheet.pdf";
inline constexpr const char* kGridXlsxFileName = "NeskaSheet.xlsx";
inline constexpr const char* kGridSaveFileText = "2891^Please select an output file:";

// The grid as a PDF on A4 pages (portrait or landscape) at path. Blocking: run it on a worker.
// The file appears whole or not at all (an existing file stays as it was unless the export
// succeeds); cancel is looked at before every row. Needs the Qt GUI application for its fonts.
GridExportResult exportToPdf(const GridSnapshot& grid, const std::string& path, bool portrait,
                             const std::atomic<bool>* cancel = nullptr);

// The grid as a workbook of one worksheet at path: the titles in the first row, then the rows.
// Blocking, whole or not at all, and cancellable like exportToPdf; needs no GUI.
GridExportResult exportToExcel(const GridSnapshot& grid, const std::string& path,
                               const std::atomic<bool>* cancel = nullptr);

// A sheet number by its column's format text: "," or a blank as group separator, as many
// decimals as the format has characters after its first "." (an exact half away from zero),
// "." as decimal point; 0 under a format that begins with "#" is "". Not a finite number:
// "NaN", "Infinity", "-Infinity"; 1e21 and beyond in exponent form, unformatted.
std::string formatNumber(double value, const std::string& format);

// The sheet column index before the first "^" of a column name; none when it is no whole number.
std::optional<int> gridColumnIndex(const std::string& name);
// The header text of a column name: what lies between the first "^" and a further one; the
// whole name when it has no "^".
std::string gridColumnTitle(const std::string& name);

// The PDF widths of columns of these screen widths on a page of this client width (points):
// scaled to fill the client width less 1, none above 300; what the capped columns give up goes
// in equal parts to the columns below 300.
std::vector<double> gridPdfColumnWidths(const std::vector<double>& screenWidths, double clientWidth);

// The widths of a header row's cells across rowWidth: cells without a width share what the
// others leave.
std::vector<double> gridHeaderCellWidths(const GridHeaderRow& row, double rowWidth);

// A colour text of the header block as 0xFFRRGGBB: "#" removed, 3 digits doubled, 6 digits read
// as red, green and blue; anything else is black.
std::uint32_t gridHeaderColor(const std::string& text);

}  // namespace neska
