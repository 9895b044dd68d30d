#pragma once

#include <optional>
#include <string>
#include <vector>

#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"

namespace neska {

// The named arguments of UiTools::arrayToNeskaSheet, each with its default.
namespace UiToolsArgs {

struct Sheet {
    // The icon's colour.
    ArgbColor color = 0xFF1967D2;
    // The leading rows shown in bold; 0 puts the cells in as plain texts.
    int countTitle = 1;
    // An icon name; none: no icon and no row around the table.
    std::optional<std::string> icon;
    // One flag per column, true = left-aligned; missing flags count as true.
    std::vector<bool> isLeftAligned;
    // Run by a chevron after the table; none: no chevron.
    GenValidate validate;
};

}  // namespace UiToolsArgs

// Helpers the screens share: reading the controls a page hands back, error cards and controls,
// and small tables of texts shown as one text or as a sheet.
//
// A table is a list of rows of texts. Its columns are those of its longest row: a shorter row
// (the first one included) reads as padded with empty cells, and a missing alignment flag as
// true, so that no cell or flag is ever read past its list.
class UiTools {
public:
    using Rows = std::vector<std::vector<std::string>>;

    // --- Control values ---

    // The first control of that fieldName; null when there is none.
    static GenControlPtr getControl(const GenControls& controls, const std::string& fieldName);
    // That control's value; "" when there is no such control.
    static GenValue getControlValue(const GenControls& controls, const std::string& fieldName);
    // 0 for a missing control, an empty text, "null" or a text that is no number; a decimal as it
    // is; any other text is normalised (NumericTools::formatToDouble), written back as the value
    // and read. An integer or any other kind of value is not converted: 0, logged.
    static double getControlValueDouble(const GenControls& controls, const std::string& fieldName);

    // --- Errors ---

    // A card of id 0 with one 100 % column holding genFormError's control.
    static GenCardPtr genCardError(const std::string& message);
    static GenCards genListCardError(const std::string& message);
    // One text control with the message in red (0xFFFF0000).
    static GenControls genFormError(const std::string& message);
    // A small black text of size 16.
    static GenControlPtr textSmall(const std::string& text);

    // --- Tables of texts ---

    // The longest text (in characters) of each column; empty without rows or with an empty
    // first row.
    static std::vector<int> getColumnWidths(const Rows& rows);
    // One textSmall of the rows as a fixed-width table: every cell cut or padded with blanks to
    // its column's width (padded on the right where the column's flag is true, else on the
    // left), cells joined by one blank, rows by a line feed. Empty without rows or with an empty
    // first row.
    static GenControls arrayOneString(const Rows& rows, const std::vector<bool>& isLeftAligned);
    // One row: a text of its cells joined by a blank (black, 13). More rows: a sheet viewer of a
    // sheet without header, hover or scrolling, rows 33 high, whose titles are the first row.
    // With an icon: a row marker, the icon in the colour, a horizontal space (not before a
    // sheet), the table at 80 %, and a closing row marker. With validate: a grey chevron after
    // the table that runs it. Empty without rows or with an empty first row.
    using SheetArgs = UiToolsArgs::Sheet;
    static GenControls arrayToNeskaSheet(const Rows& rows, const SheetArgs& args);
    static GenControls arrayToNeskaSheet(const Rows& rows) { return arrayToNeskaSheet(rows, SheetArgs{}); }

    // Every control without a fieldName gets "fn_" and its position in the whole list.
    static void addMissingFieldNames(const GenControls& controls);
};

}  // namespace neska
