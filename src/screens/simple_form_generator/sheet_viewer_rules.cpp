/*
 * Works out row counts, heights, column widths and cell contents from a sheet, in functions that
 * keep nothing between calls. cellValue is the shared step: cell draws from its result and
 * gridSnapshot exports it, while googleSheetInput goes past it to the raw values. Columns go by
 * the names that columnName builds, so the width map and the exported grid use the same keys. Only
 * generateColumnMap writes to the sheet; the other functions read it.
 */
#include "screens/simple_form_generator/sheet_viewer_rules.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "base/tools/numeric_tools.h"

namespace neska {

namespace {

// cellValue writes this mark and cell compares against it to align ticks right, so both must keep
// using the one constant.
constexpr const char* kSheetViewerCheckMark = "\xE2\x9C\x93";  // ✓

// The text of a value as a cell's alignment reads it: numbers in their shortest form.
std::string sheetViewerValueText(const SheetCell& value) {
    if (value.isInt()) return std::to_string(value.asInt());
    if (value.isDouble()) return NumericTools::formatShortest(value.asDouble());
    return NeskaSheet::plainText(value);
}

bool sheetViewerReadsAsNumber(const std::string& text) { return NumericTools::parseDouble(text).has_value(); }

GridCell sheetViewerGridCell(const SheetCell& value) {
    struct Visit {
        GridCell operator()(std::monostate) const { return std::monostate{}; }
        GridCell operator()(bool b) const { return b; }
        GridCell operator()(int64_t i) const { return i; }
        GridCell operator()(double d) const { return d; }
        GridCell operator()(const std::string& s) const { return s; }
        GridCell operator()(const DateTime& d) const { return d; }
        // A control goes into the grid as its label alone; a null one gives an empty label.
        GridCell operator()(const SheetCell::Control& c) const {
            return GridControlCell{c ? c->label() : std::string()};
        }
    };
    return std::visit(Visit{}, value.variant());
}

GridColumnType sheetViewerGridType(SheetColumnType type) {
    switch (type) {
        case SheetColumnType::Int: return GridColumnType::integer;
        case SheetColumnType::Double: return GridColumnType::decimal;
        case SheetColumnType::Bool: return GridColumnType::boolean;
        case SheetColumnType::DateTime: return GridColumnType::dateTime;
        case SheetColumnType::Control: return GridColumnType::control;
        case SheetColumnType::String: break;
    }
    return GridColumnType::text;
}

GridHeaderCell sheetViewerHeaderCell(const HeaderColumn& c) {
    GridHeaderCell g;
    g.fontSize = c.fontSize;
    g.width = c.width;
    g.fontStyle = c.fontStyle;
    g.fontColor = c.fontColor;
    g.backgroundColor = c.backgroundColor;
    g.paddingTop = c.padding.top;
    g.paddingRight = c.padding.right;
    g.paddingBottom = c.padding.bottom;
    g.paddingLeft = c.padding.left;
    g.verticalAlignment = c.verticalAlignment;
    g.textAlign = c.textAlign;
    g.data = c.data;
    return g;
}

GridHeaderBlock sheetViewerHeader(const HeaderLayout& layout) {
    GridHeaderBlock block;
    for (const HeaderItem& item : layout.items) {
        GridHeaderRow row;
        if (const auto* r = std::get_if<HeaderRow>(&item)) {
            for (const HeaderColumn& c : r->columns) row.cells.push_back(sheetViewerHeaderCell(c));
            // The fixed height is read only when autoHeight is off and a height is set; the test
            // order keeps an empty optional from being dereferenced.
            row.height = (r->autoHeight || !r->height) ? r->calculateAutoHeight() : *r->height;
        } else {
            // A column standing directly in the layout becomes a row of one cell.
            const auto& c = std::get<HeaderColumn>(item);
            row.cells.push_back(sheetViewerHeaderCell(c));
            row.height = c.height();
        }
        block.rows.push_back(std::move(row));
    }
    // Taken from the layout itself, not added up from the row heights above.
    block.height = layout.getEffectiveHeight() + NeskaSheet::headerLayoutSpacing;
    return block;
}

}  // namespace

int SheetViewerRules::rowCount(const NeskaSheet& sheet, std::optional<int> maxLines) {
    const auto rows = static_cast<int64_t>(sheet.rowCount());
    // Capped before the cast, since a count above INT32_MAX would not fit the int returned.
    if (!sheet.isScrollable) return static_cast<int>(std::min<int64_t>(rows, INT32_MAX));
    // A maxLines of 0 is a set value and shows no rows; only an absent one gives the default.
    const int64_t limit = maxLines ? std::max(0, *maxLines) : kDefaultVisibleRows;
    return static_cast<int>(std::min(rows, limit));
}

std::optional<double> SheetViewerRules::boxHeight(const NeskaSheet& sheet, std::optional<int> maxLines) {
    if (!sheet.isScrollable) return std::nullopt;
    const double title = sheet.isHeaderVisible ? sheet.titleHeight : 0;
    // With a title of 30, rows of 20 and 3 rows shown, the box is 30 + 60 + 10 = 100.
    return title + sheet.rowHeight * rowCount(sheet, maxLines) + kBoxBottomSpace;
}

double SheetViewerRules::titleRowHeight(const NeskaSheet& sheet) {
    return sheet.isHeaderVisible ? sheet.titleHeight : kHiddenTitleRowHeight;
}

double SheetViewerRules::fullHeight(const NeskaSheet& sheet) {
    // Counts every row, without the limit of rowCount, and a hidden title still takes 1: 3 rows of
    // 20 then need 1 + 60 + 8 = 69.
    return titleRowHeight(sheet) + sheet.rowHeight * static_cast<double>(sheet.rowCount()) + kGridPadding;
}

std::string SheetViewerRules::columnName(size_t index, const std::string& title) {
    // The index keeps columns with equal titles apart: two titled "Qty" at 0 and 1 become "0^Qty"
    // and "1^Qty".
    return std::to_string(index) + "^" + title;
}

std::vector<std::string> SheetViewerRules::columnNames(const NeskaSheet& sheet) {
    std::vector<std::string> names;
    names.reserve(sheet.titles().size());
    for (size_t i = 0; i < sheet.titles().size(); ++i) names.push_back(columnName(i, sheet.titles()[i]));
    return names;
}

std::map<std::string, double> SheetViewerRules::generateColumnMap(NeskaSheet& sheet,
                                                                  const std::map<std::string, double>& userWidths) {
    std::map<std::string, double> map;
    std::vector<double> widths;
    // Stops at the shorter list, so neither is read past its end; a title without a pixel width
    // gets no entry, and columnWidth then answers 10 for it.
    const size_t n = std::min(sheet.columnsPixelWidths.size(), sheet.titles().size());
    for (size_t i = 0; i < n; ++i) {
        const std::string name = columnName(i, sheet.titles()[i]);
        // Looked up by index and title together, so a user's width no longer applies once its
        // column moves or is renamed.
        const auto user = userWidths.find(name);
        const double w = user != userWidths.end() ? user->second : sheet.columnsPixelWidths[i];
        map[name] = w;
        widths.push_back(w);
    }
    // The user's widths are now the sheet's own: a later call with no userWidths starts from them,
    // not from the widths generated before. Widths beyond the titles are gone for good.
    sheet.columnsPixelWidths = std::move(widths);
    return map;
}

double SheetViewerRules::columnWidth(const std::map<std::string, double>& widths, const std::string& name) {
    const auto it = widths.find(name);
    return it == widths.end() ? kMissingColumnWidth : it->second;
}

SheetCell SheetViewerRules::cellValue(const SheetCell& value, SheetColumnType type) {
    switch (type) {
        case SheetColumnType::Int:
            // Only texts are parsed. Any other value, null included, is returned as it is, so cell
            // has to handle nulls and controls in numeric columns itself.
            if (value.isString()) return NumericTools::parseInt(value.asString()).value_or(0);
            return value;
        case SheetColumnType::Double:
            if (value.isString()) return NumericTools::parseDouble(value.asString()).value_or(0.0);
            return value;
        case SheetColumnType::DateTime: {
            std::optional<DateTime> at;
            if (value.isDateTime()) at = value.asDateTime();
            else if (value.isString() && value.asString() != "null") at = DateTime::parseIso8601(value.asString());
            return at ? SheetCell(at->format("dd/MM/yy HH:mm")) : SheetCell(std::string());
        }
        case SheetColumnType::Bool: {
            // Only a true boolean or exactly "true" gives a tick; "True", "1" and the integer 1
            // give an empty text.
            const bool yes = (value.isBool() && value.asBool()) || (value.isString() && value.asString() == "true");
            return SheetCell(std::string(yes ? kSheetViewerCheckMark : ""));
        }
        case SheetColumnType::Control:
            // Anything but a control leaves the switch and is treated as in a text column.
            if (value.isControl()) return value;
            break;
        case SheetColumnType::String: break;
    }
    // Reached by text columns and by control columns without a control. The integer 7 stays an
    // integer, while the decimal 2.5 becomes a text.
    if (value.isInt()) return value;
    return SheetCell(NeskaSheet::plainText(value));
}

SheetViewerCell SheetViewerRules::cell(const NeskaSheet& sheet, size_t column, const SheetCell& value) {
    const SheetColumnType type = sheet.columnType(column);
    const SheetCell shown = cellValue(value, type);
    // Tested before the column type, because cellValue lets a control through in numeric columns
    // as well.
    if (shown.isControl()) return {shown.asControl().label(), false, true};
    SheetViewerCell c;
    const std::string text = sheetViewerValueText(shown);
    if (type == SheetColumnType::Int || type == SheetColumnType::Double) {
        if (shown.isNull()) return {"", true, false};
        // Integers, decimals and other values all reach the formatter by one path, through their
        // text: 7 becomes "7", is read back as 7.0 and then formatted.
        const auto number = NumericTools::parseDouble(text);
        // Both branches yield a string by value, so the reference holds a temporary that lives to
        // the end of this block.
        const std::string& format = column < sheet.formats.size() ? sheet.formats[column] : std::string("#.##");
        if (number) c.text = formatNumber(*number, format);
        else if (shown.isDouble()) c.text = formatNumber(shown.asDouble(), format);  // not finite
        else c.text = text;
    } else {
        c.text = text;
    }
    // Judged on the text before formatting, so signs added by the format do not change the side. A
    // text column holding "12" is aligned right too.
    c.alignRight = sheetViewerReadsAsNumber(text) || type == SheetColumnType::DateTime || c.text == kSheetViewerCheckMark;
    return c;
}

GridSnapshot SheetViewerRules::gridSnapshot(const NeskaSheet& sheet, const std::vector<size_t>& order,
                                            const std::vector<double>& widths, bool withHeader) {
    GridSnapshot grid;
    std::vector<size_t> columns = order;
    if (columns.empty())
        for (size_t i = 0; i < sheet.titles().size(); ++i) columns.push_back(i);
    for (size_t k = 0; k < columns.size(); ++k) {
        const size_t i = columns[k];
        if (i >= sheet.titles().size()) continue;
        // Widths go by view position, not by sheet index: with order {2, 0} and widths {80, 40},
        // sheet column 2 gets 80.
        grid.columns.push_back({columnName(i, sheet.titles()[i]), k < widths.size() ? widths[k] : kMissingColumnWidth});
    }
    grid.rows.reserve(sheet.rowCount());
    // A row shorter than the columns asked for is filled up with default cells.
    for (const SheetRow& row : sheet.data()) {
        std::vector<GridCell> cells;
        cells.reserve(columns.size());
        // What the grid holds, not the sheet's raw value: a tick, a date as the grid writes it.
        for (size_t i : columns)
            cells.push_back(i < row.size() ? sheetViewerGridCell(cellValue(row[i], sheet.columnType(i))) : GridCell{});
        grid.rows.push_back(std::move(cells));
    }
    for (SheetColumnType t : sheet.types()) grid.types.push_back(sheetViewerGridType(t));
    grid.formats = sheet.formats;
    if (withHeader) grid.header = sheetViewerHeader(sheet.headerLayout);
    return grid;
}

GoogleSheetInput SheetViewerRules::googleSheetInput(const NeskaSheet& sheet) {
    GoogleSheetInput input;
    input.titles = sheet.titles();
    input.rows.reserve(sheet.rowCount());
    for (const SheetRow& row : sheet.data()) {
        std::vector<DynValue> cells;
        cells.reserve(row.size());
        // Raw values, so a date or boolean is not turned into the viewer's text here, and a row
        // keeps its own length.
        for (const SheetCell& c : row) cells.push_back(c.toDynValue());
        input.rows.push_back(std::move(cells));
    }
    return input;
}

}  // namespace neska
