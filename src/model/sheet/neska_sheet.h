#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/tools/result.h"
#include "model/sheet/header_layout.h"
#include "model/sheet/sheet_cell.h"
#include "model/sheet/sheet_rows.h"
#include "model/sheet/sheet_text_measurer.h"

namespace neska {

// The kinds of a sheet's columns, kept by name with a run ("String", "int", "double", "bool",
// "DateTime"). A control column ("GenControl") lives in memory only: a stored sheet keeps its
// cells as texts.
enum class SheetColumnType { String, Int, Double, Bool, DateTime, Control };

const char* sheetColumnTypeName(SheetColumnType type);
std::optional<SheetColumnType> sheetColumnTypeFromName(std::string_view name);

// What NeskaSheet::create takes; every part has its default. In this order for designated
// initialisers.
struct NeskaSheetArgs {
    std::vector<std::string> titles;
    std::vector<SheetColumnType> types;  // one per title
    int keyColumnCount = 0;
    // Added as addData adds them: a keyed sheet sorts and merges them.
    std::vector<SheetRow> data;
    std::vector<std::string> formats;
    SheetTextStyle titleTextStyle;
    double horizontalPadding = 12;
    double titleHeight = 40;
    double rowHeight = 30;
    bool isHeaderVisible = true;
    bool isHoverEnabled = true;
    // None: HeaderLayout::defaultLayout().
    std::optional<HeaderLayout> headerLayout;
    // "": a new random UUID (version 4).
    std::string uniqueId;
};

// The program's in-memory table: titles, a type per column, number formats and rows of cells.
// With key columns (the leading keyColumnCount cells of a row) the rows stay in ascending key
// order, and a row whose keys equal another's adds its numbers into it. Shown by the sheet
// viewer, exported to PDF and spreadsheets, filled by processes and reports (ProcessBL::addRow).
//
// Not for two threads at once; a sheet is filled on one thread and then read on another.
class NeskaSheet {
public:
    static constexpr double kMeasureMaxWidth = 400;
    // Gap between the header layout and the grid in the PDF export.
    static constexpr double headerLayoutSpacing = 2;

    // No columns, no rows, the default header layout.
    NeskaSheet();
    // "titles and types must have the same length", "keyColumnCount must not be negative", or the
    // refusal of one of the given rows.
    static Result<NeskaSheet> create(NeskaSheetArgs args);

    // --- what a viewer and an export read (and set) freely ---
    std::vector<std::string> formats;  // number format per column (missing: "#.##")
    SheetTextStyle titleTextStyle;     // of the titles, and of every measured text
    double horizontalPadding = 12;     // inner left and right padding of a column, in pixels
    double titleHeight = 40;
    double rowHeight = 30;
    bool isHeaderVisible = true;
    bool isHoverEnabled = true;
    bool isScrollable = true;             // false: the viewer grows to show every row
    bool autoColumnsPixelWidths = true;   // false: computeColumnsPixelWidths keeps a full set
    std::vector<double> columnsPixelWidths;  // per column, in logical pixels
    HeaderLayout headerLayout;

    const std::string& uniqueId() const { return uniqueId_; }
    const std::vector<std::string>& titles() const { return titles_; }
    const std::vector<SheetColumnType>& types() const { return types_; }
    // The type of column i; a text beyond the types.
    SheetColumnType columnType(size_t i) const;
    std::vector<std::string> typeNames() const;
    int keyColumnCount() const { return keyColumnCount_; }
    // The rows, in key order when keyed.
    const SheetRows& data() const { return data_; }
    size_t rowCount() const { return data_.size(); }
    // Width of each column in characters: the longest text met (titles, rows, merged totals).
    // Only grows.
    const std::vector<int>& columnsWidths() const { return columnsWidths_; }

    // New titles and types, of the same length ("titles and types must have the same length",
    // nothing changed). Character widths still only grow.
    [[nodiscard]] std::string setColumns(std::vector<std::string> titles, std::vector<SheetColumnType> types);

    // Adds one row; "" when added or merged, else why not, and then nothing at all changed.
    // Without key columns the row goes at the end. With them, its keys (missing key cells count
    // as nothing) are compared with compareDynamic: a row of equal keys adds each number of the
    // new row (after the keys) into the cell of the same column, an integer staying an integer
    // while both are; the row goes before the first row of greater keys, else at the end.
    // Refused: keys that do not compare with those they meet ("can't compare ..."), a number
    // meeting anything but a number ("can't add ..."), a whole-number total beyond 64 bits.
    // The place is found by binary search, and is the one a walk from the first row finds.
    [[nodiscard]] std::string addData(SheetRow row);
    // Replaces every row: as many addData from no row; the first refusal answers and leaves the
    // sheet as it was.
    [[nodiscard]] std::string setData(std::vector<SheetRow> rows);

    // Order of two cells, -1, 0 or 1: texts by UTF-16 code units, numbers (integers and decimals
    // mixed) by value with -0.0 before 0.0 and NaN after every other number, false before true,
    // date-times in time and nothing before a date-time. Any other pair:
    // "can't compare <a> <type of a> with <b> <type of b>".
    static Result<int> compareDynamic(const SheetCell& a, const SheetCell& b);

    // Fills columnsPixelWidths: one entry per column, as many as the larger of the titles and the
    // first row's cells (later cells beyond them count for nothing); empty without titles, rows,
    // or with an empty first row. Kept as they are when autoColumnsPixelWidths is false and there
    // are as many as columns. Entry i is 0.95 x the largest of the title's and the cells' widths,
    // each the measure of its text in titleTextStyle (lines wrapping at kMeasureMaxWidth) +
    // 2 x horizontalPadding + 18, + 36 in the first column; a cell is measured as plainText, a
    // control as its label + "1234", and a control's width counts at 70 %. Measured with that
    // measurer, else the installed one. Computed again only when the rows, titles, padding,
    // style or measurer changed since the last time; a text is measured once, and a cell whose
    // upperBound cannot widen its column not at all. A column is never narrower than its title's
    // measure (rounded up) + 2 x horizontalPadding, + 36 in the first column.
    void computeColumnsPixelWidths(std::shared_ptr<const SheetTextMeasurer> measurer = nullptr);
    // columnsPixelWidths: one per title, widths[i] or the last width beyond them; nothing without
    // a width. autoColumnsPixelWidths is left as it is.
    void fixColumnsPixelWidths(const std::vector<int>& widths);

    // The plain-text dump: titles, dashes, one line per row, each column padded to its character
    // width plus one (numbers to the right), every line ended by "\n".
    std::string toString() const;

    // The longest text per column of those rows (as addData counts them); empty without a row or
    // with an empty first row.
    static std::vector<int> _getColumnsWidths(const std::vector<SheetRow>& rows);

    // Texts of a cell. cellText is the one that sizes columnsWidths and that the dump and exports
    // write: a decimal with 2 decimals ("NaN", exponent form from 1e21), a date-time
    // "dd/MM/yyyy HH:mm", a control its label, nothing "null".
    static std::string cellText(const SheetCell& value);
    // The plain form that is measured in pixels: numbers in their shortest form ("3.0", "0.1",
    // "1e+21"), a date-time "yyyy-MM-dd HH:mm:ss.SSS", a control its label, nothing "null".
    static std::string plainText(const SheetCell& value);

private:
    struct WidthsCache {
        bool valid = false;
        uint64_t revision = 0;
        double horizontalPadding = 0;
        SheetTextStyle style;
        std::shared_ptr<const SheetTextMeasurer> measurer;
        std::vector<double> widths;
    };

    void widen(size_t column, const SheetCell& value);
    std::string addKeyed(SheetRow& row);
    void changed() { ++revision_; }

    std::string uniqueId_;
    std::vector<std::string> titles_;
    std::vector<SheetColumnType> types_;
    int keyColumnCount_ = 0;
    SheetRows data_;
    std::vector<int> columnsWidths_;
    uint64_t revision_ = 0;
    WidthsCache widthsCache_;
};

}  // namespace neska
