/*
 * Reads values out of lists of controls and lays out tables of texts as padded text or as a sheet
 * viewer. The value readers find their control through getControl and share it with the caller's
 * list, so a value written back shows there too. The table builders first need isShown to hold,
 * which makes rows.front() valid, and then read through cellOf and flagOf, which answer for short
 * rows and missing flags. arrayToNeskaSheet leaves tables of several rows to sheetOf and adds the
 * icon and chevron itself.
 */
#include "screens/ui_gen/ui_tools.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>

#include "base/services/log_service.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/string_tools.h"
#include "model/sheet/neska_sheet.h"
#include "screens/simple_form_generator/gen_control_sheet_cell.h"
#include "screens/simple_form_generator/gen_list_form.h"

namespace neska {

namespace {

constexpr ArgbColor kToolsBlack = 0xFF000000;
constexpr ArgbColor kChevronGrey = 0xFF898989;

// The number of columns of a table: its longest row.
size_t columnCount(const UiTools::Rows& rows) {
    size_t n = 0;
    for (const auto& row : rows) n = std::max(n, row.size());
    return n;
}

// Returns a reference, so the empty text has to be static; a local one would dangle. The row must
// outlive the result.
const std::string& cellOf(const std::vector<std::string>& row, size_t column) {
    static const std::string empty;
    return column < row.size() ? row[column] : empty;
}

// With flags {false}, column 0 is right-aligned and column 1, past the end, left-aligned.
bool flagOf(const std::vector<bool>& flags, size_t column) { return column >= flags.size() || flags[column]; }

// The first row decides alone: {{}, {"a"}} is not shown, {{"a"}, {}} is.
bool isShown(const UiTools::Rows& rows) { return !rows.empty() && !rows.front().empty(); }

// Call it only when isShown(rows) holds, because the first row is read unchecked.
GenControlPtr sheetOf(const UiTools::Rows& rows, const UiTools::SheetArgs& args) {
    const size_t columns = columnCount(rows);
    // countTitle also picks the kind of cell: at 0 the cells are bare strings, and neither the
    // text style nor the alignment flags are applied.
    const bool asControls = args.countTitle > 0;
    std::vector<std::string> titles;
    // Titles are padded to the full column count so that they match the types in number: {{"A"},
    // {"1", "2"}} gives "A" and "".
    for (size_t c = 0; c < columns; ++c) titles.push_back(cellOf(rows.front(), c));
    Result<NeskaSheet> made = NeskaSheet::create(
        {.titles = std::move(titles),
         .types = std::vector<SheetColumnType>(columns, asControls ? SheetColumnType::Control : SheetColumnType::String),
         .keyColumnCount = 0,
         .rowHeight = 33,
         .isHeaderVisible = false,
         .isHoverEnabled = false});
    if (!made.ok()) return UiTools::genFormError(made.error()).front();
    auto sheet = std::make_shared<NeskaSheet>(std::move(made).value());
    // The viewer grows to every row: the table is part of the panel, not a scroll area.
    sheet->isScrollable = false;
    // Starts at row 0 although that row already gave the titles: the header is hidden, so the
    // first row is seen only as data.
    for (size_t r = 0; r < rows.size(); ++r) {
        SheetRow cells;
        for (size_t c = 0; c < columns; ++c) {
            if (!asControls) {
                cells.emplace_back(cellOf(rows[r], c));
                continue;
            }
            TextStyle style{.color = kToolsBlack, .fontSize = 13};
            // countTitle is above 0 in this branch, so the cast cannot wrap a negative number.
            if (r < static_cast<size_t>(args.countTitle)) style.fontWeight = 700;
            cells.push_back(sheetCellOf(GenControl::text(
                cellOf(rows[r], c),
                {.fieldName = "field_" + std::to_string(r) + "_" + std::to_string(c),
                 .textAlign = flagOf(args.isLeftAligned, c) ? GenTextAlign::left : GenTextAlign::right,
                 .textStyle = style,
                 .widthPercentage = 100})));
        }
        // A sheet without key columns takes every row; a refusal would be a fault of the sheet.
        if (std::string e = sheet->addData(std::move(cells)); !e.empty())
            LogService::error("UiTools.arrayToNeskaSheet: row " + std::to_string(r) + ": " + e);
    }
    sheet->computeColumnsPixelWidths();
    return GenControl::neskaSheetViewer(std::move(sheet), "");
}

}  // namespace

// Null entries are passed over. The result is the listed control itself, not a copy.
GenControlPtr UiTools::getControl(const GenControls& controls, const std::string& fieldName) {
    for (const GenControlPtr& c : controls)
        if (c && c->fieldName == fieldName) return c;
    return nullptr;
}

GenValue UiTools::getControlValue(const GenControls& controls, const std::string& fieldName) {
    const GenControlPtr c = getControl(controls, fieldName);
    return c ? c->value : GenValue(std::string());
}

double UiTools::getControlValueDouble(const GenControls& controls, const std::string& fieldName) {
    const GenControlPtr c = getControl(controls, fieldName);
    if (!c || c->value.isNull()) return 0;
    if (c->value.is<double>()) return c->value.get<double>();
    // This test must come before the read as a string below, which expects that type.
    if (!c->value.is<std::string>()) {
        LogService::error("UiTools.getControlValueDouble(" + fieldName + "): the value " + c->value.toText() +
                          " is neither a text nor a decimal");
        return 0;
    }
    const std::string text = c->value.get<std::string>();
    if (text.empty() || text == "null") return 0;
    std::string normalised = NumericTools::formatToDouble(text);
    // Written back before parsing, so the control keeps the normalised text even when it yields no
    // number and 0 is returned.
    c->value = normalised;
    return NumericTools::parseDouble(normalised).value_or(0);
}

// The screens' own error texts and cards.
GenCardPtr UiTools::genCardError(const std::string& message) { return GenListForm::getErrorCard(message); }

GenCards UiTools::genListCardError(const std::string& message) { return GenListForm::getErrorCards(message); }

GenControls UiTools::genFormError(const std::string& message) { return GenListForm::getErrorControls(message); }

GenControlPtr UiTools::textSmall(const std::string& text) {
    auto c = GenControl::text(text, {.textStyle = TextStyle{.color = kToolsBlack, .fontSize = 16}});
    c->isSmall = true;
    return c;
}

// {{"ab", "c"}, {"d", "efg", "h"}} gives {2, 3, 1}; a short row simply adds nothing to the columns
// it lacks.
std::vector<int> UiTools::getColumnWidths(const Rows& rows) {
    if (!isShown(rows)) return {};
    std::vector<int> widths(columnCount(rows), 0);
    for (const auto& row : rows)
        for (size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], static_cast<int>(StringTools::length(row[c])));
    return widths;
}

// {{"ab", "c"}, {"d", "efg"}} with flags {true, false} has widths 2 and 3 and gives the lines "ab
// c" and "d  efg".
GenControls UiTools::arrayOneString(const Rows& rows, const std::vector<bool>& isLeftAligned) {
    const std::vector<int> widths = getColumnWidths(rows);
    if (widths.empty()) return {};
    std::string text;
    for (size_t r = 0; r < rows.size(); ++r) {
        if (r > 0) text += "\n";
        for (size_t c = 0; c < widths.size(); ++c) {
            if (c > 0) text += " ";
            // The widths are the longest cells, so a cell is only ever padded.
            const std::string& cell = cellOf(rows[r], c);
            // Must measure with the same function as getColumnWidths: a cell longer than its width
            // would make the difference negative and the cast a huge count.
            const std::string blanks(static_cast<size_t>(widths[c] - StringTools::length(cell)), ' ');
            text += flagOf(isLeftAligned, c) ? cell + blanks : blanks + cell;
        }
    }
    return {textSmall(text)};
}

GenControls UiTools::arrayToNeskaSheet(const Rows& rows, const SheetArgs& args) {
    if (!isShown(rows)) return {};
    // A single row ignores countTitle and isLeftAligned.
    GenControlPtr main = rows.size() == 1
                             ? GenControl::text(StringTools::join(rows.front(), " "),
                                                {.textStyle = TextStyle{.color = kToolsBlack, .fontSize = 13}})
                             : sheetOf(rows, args);
    GenControls out;
    if (args.icon) {
        out.push_back(GenControl::row());
        out.push_back(GenControl::iconControl(GenIcon{*args.icon, args.color}));
        if (main->controlType != GenControlType::neskaSheetViewer) out.push_back(GenControl::horizontalSpace());
        main->widthPercentage = 80;
    }
    // The move leaves main empty, so its type test and width change have to come earlier.
    out.push_back(std::move(main));
    if (args.validate) out.push_back(GenControl::iconFunction(GenIcon{"chevron_right", kChevronGrey}, args.validate));
    // Closes the row opened before the icon; it follows the chevron to keep that on the same row.
    if (args.icon) out.push_back(GenControl::row());
    return out;
}

// Positions count null and already named entries too: in {null, "a", unnamed} the last becomes
// "fn_2".
void UiTools::addMissingFieldNames(const GenControls& controls) {
    for (size_t i = 0; i < controls.size(); ++i)
        if (controls[i] && controls[i]->fieldName.empty()) controls[i]->fieldName = "fn_" + std::to_string(i);
}

}  // namespace neska
