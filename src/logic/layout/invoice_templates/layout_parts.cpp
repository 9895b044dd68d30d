/*
 * Builds the pieces of a layout text as Json values and finally writes them out as text. Small
 * makers for styles, borders and cells feed the larger grids, and rowsGrid and footer turn a style
 * struct plus a list of columns or lines into one grid. No piece reads a document: the {{...}}
 * placeholders go out as they stand, to be filled later. Elements and defines meet only by name,
 * so a name under variable or variables has to be among the defines written for that layout. The
 * full-width pieces count on a page width of 510.
 */
#include "logic/layout/invoice_templates/layout_parts.h"

#include <utility>

namespace neska::layout_parts {

namespace {

Json greyBorders() { return borders(kLightGrey, kLightGrey, kLightGrey, kLightGrey); }

// Names the bottom side alone; borders() would give the other three sides a colour too.
Json bottomBorder(const std::string& color) { return {{"bottom", {{"color", color}, {"width", 1}}}}; }

// A cell of a summary grid: a text with its style and borders.
Json cell(const std::string& value, Json style, Json cellBorders) {
    // No size is passed, since the grid around the cell carries the widths and heights.
    Json c = text(value, std::move(style));
    c["borders"] = std::move(cellBorders);
    return c;
}

// A row with fixed cells, marked plain where rowsGrid marks its data row R. The vatLine key is
// written only when set; both VAT grids set it on the row whose cells use the #vat totals.
Json plainRow(Json columns, bool vatLine = false) {
    Json r = {{"data", "plain"}};
    if (vatLine) r["vatLine"] = true;
    r["columns"] = std::move(columns);
    return r;
}

std::string define(const std::string& name, const Json& value) {
    // dump() without an indent keeps the value on one line and escapes line breaks inside strings,
    // so each define stays a single line of the text.
    return "define " + name + " = " + value.dump() + "\n";
}

}  // namespace

Json textStyle(int size, bool bold, const std::string& color, const std::string& align, const std::string& vAlign,
               int lineSpacing) {
    Json s = {{"font", "helvetica"}, {"size", size},       {"bold", bold},
              {"color", color},      {"textAlign", align}, {"verticalAlign", vAlign}};
    // Without a positive spacing the key is left out, not written as 0.
    if (lineSpacing > 0) s["lineSpacing"] = lineSpacing;
    return s;
}

// The order is left, right, top, bottom. For instance, borders(kWhite, kWhite, kWhite, kBlack)
// gives a black line under a cell and white on its other sides.
Json borders(const std::string& left, const std::string& right, const std::string& top, const std::string& bottom) {
    return {{"left", {{"color", left}, {"width", 1}}},
            {"right", {{"color", right}, {"width", 1}}},
            {"top", {{"color", top}, {"width", 1}}},
            {"bottom", {{"color", bottom}, {"width", 1}}}};
}

Json whiteBorders() { return borders(kWhite, kWhite, kWhite, kWhite); }

Json text(const std::string& value, Json style, int width, int height) {
    Json t = {{"type", "text"}, {"text", value}};
    // A width or height of 0 or less leaves its key out, which suits a cell that takes its size
    // from the grid.
    if (width > 0) t["width"] = width;
    if (height > 0) t["height"] = height;
    t["textStyle"] = std::move(style);
    return t;
}

Json emptySpace(int width, int height) { return {{"type", "emptySpace"}, {"width", width}, {"height", height}}; }

std::string styleDefines(const DefineStyle& s) {
    const Json w = whiteBorders();
    const Json bottomBlack = borders(kWhite, kWhite, kWhite, kBlack);
    std::string out;
    out += define("label", {{"textStyle", textStyle(s.size, s.labelsBold, kBlack, "left", "center")}});
    out += define("value", {{"textStyle", textStyle(s.size, false, kBlack, "left", "center")}});
    out += define("rightValue", {{"textStyle", textStyle(s.size, false, kBlack, "right", "center")}});
    out += define("headerTitle", {{"textStyle", textStyle(s.titleSize, s.titleBold, kBlack, s.titleAlign, "center")}});
    // itemHead and itemText are the bare style, while the other text defines wrap theirs in a
    // textStyle key, next to which borders can stand.
    out += define("itemHead", textStyle(s.size, s.labelsBold, kBlack, "left", "bottom"));
    out += define("itemText", textStyle(s.size, false, kBlack, "left", "top"));
    out += define("borderWhite", {{"borders", w}});
    out += define("borderTopBlack", {{"borders", borders(kWhite, kWhite, kBlack, kWhite)}});
    // The short set ends here, after eight defines. vLabelLeft belongs to the six that follow, so
    // a layout with the short set cannot use the labels of classicHeaderBlock unchanged.
    if (!s.full) return out;
    out += define("borderBottomBlack", {{"borders", bottomBlack}});
    out += define("borderTopBottomBlack", {{"borders", borders(kWhite, kWhite, kBlack, kBlack)}});
    out += define("vLabelLeft", {{"textStyle", textStyle(s.size, true, kBlack, "left", "center")}, {"borders", w}});
    out += define("vRightValue", {{"textStyle", textStyle(s.size, false, kBlack, "right", "center")}, {"borders", w}});
    out += define("vLabelLeftBorderBottom",
                  {{"textStyle", textStyle(s.size, true, kBlack, "left", "center")}, {"borders", bottomBlack}});
    out += define("vRightValueBorderBottom",
                  {{"textStyle", textStyle(s.size, false, kBlack, "right", "center")}, {"borders", bottomBlack}});
    return out;
}

// The first two sizes are the box, the last two the picture in its top left corner: blueHeader
// puts a picture of 100 x 40 in a box of 110 x 72.
Json logo(int width, int height, int pictureWidth, int pictureHeight) {
    return {{"type", "image"},
            {"isLogo", true},
            {"width", width},
            {"height", height},
            {"horizontalAlign", "left"},
            {"verticalAlign", "top"},
            {"child",
             {{"path", "images/png/color/logo_invoice.png"},
              {"width", pictureWidth},
              {"height", pictureHeight},
              {"horizontalAlign", "left"},
              {"verticalAlign", "top"}}}};
}

Json customerAddress(int width, int height, Json style) {
    // One text of three lines. A long name that wraps pushes the street and the city down, so the
    // height given has to allow for the extra lines: five in all when the name takes three.
    return text("{{T.name}}\n{{T.addrStreet}}\n{{T.addrZip}} {{T.addrCity}}", std::move(style), width, height);
}

// Makes six rows of a label and a value. rowHeights goes by position and does not follow the
// pairs, so it needs six entries, with the tall one where the customer's name lands.
Json headerBlock(const HeaderBlockStyle& s) {
    std::vector<std::pair<std::string, std::string>> pairs = {
        {"{{L.number}}", "{{D.number}}"},
        {"{{L.date}}", "{{D.date}}"},
        {"{{L.dueDate}}", "{{D.dueDate}}"},
        {"{{L.customer}}", "{{T.name}}"},
        {"{{L.vatNr}}", "{{T.vatCountryCode}} {{T.vatNumber}}"},
        {"{{L.reference}}", "{{D.yourReference}}"},
    };
    // The new order is number, customer, VAT number, date, due date, reference. The braces copy
    // the pairs before the assignment replaces them, so reading from the same vector is fine.
    if (s.customerFirst) pairs = {pairs[0], pairs[3], pairs[4], pairs[1], pairs[2], pairs[5]};
    Json rows = Json::array();
    for (const auto& [label, value] : pairs) {
        Json l = cell(label, s.labelStyle, whiteBorders());
        // One name goes under variable, a list of names under variables: "vLabelLeft" takes the
        // first key, {"label", "borderWhite"} the second.
        l[s.labelVariables.is_string() ? "variable" : "variables"] = s.labelVariables;
        Json v = cell(s.valuePrefix + value, s.valueStyle, whiteBorders());
        // Both names are in the short set of defines too, so the value cells suit each layout.
        v["variables"] = {"value", "borderWhite"};
        rows.push_back(plainRow({std::move(l), std::move(v)}));
    }
    return {{"type", "datagrid"}, {"columnWidths", s.columnWidths}, {"rowHeights", s.rowHeights}, {"rows", rows}};
}

RowsColumn descriptionColumn() { return {.head = "{{L.description}}", .data = "{{R.description}}"}; }
RowsColumn quantityColumn() { return {.head = "{{L.quantity}}", .align = "right", .data = "{{R.qtyUnit}}"}; }
RowsColumn unitPriceColumn() { return {.head = "{{L.unitPrice}}", .align = "right", .data = "{{R.unitPrice}}"}; }
// The heading is empty but still present, so heads and data cells keep the same count.
RowsColumn discountColumn() { return {.head = "", .align = "right", .data = "{{R.discount%#o=-%}}"}; }
// The currency stands in the heading and not in the data cell.
RowsColumn amountColumn() { return {.head = "{{L.amount}} {{D.€}}", .align = "right", .data = "{{R.amount}}"}; }

// Makes a grid of two rows: the headings, and one pattern row marked R with the {{R...}}
// placeholders. columnWidths is matched to columns by position and the counts are not compared
// here, so the caller must pass as many widths as columns, such as {410, 100} for a description
// and an amount.
Json rowsGrid(const std::vector<int>& columnWidths, const RowsGridStyle& s, const std::vector<RowsColumn>& columns) {
    Json heads = Json::array();
    Json cells = Json::array();
    for (const RowsColumn& c : columns) {
        // A heading follows the alignment of its data unless headAlign says otherwise, so a
        // right-aligned amount gets a right-aligned heading.
        Json head = text(
            c.head, textStyle(s.size, s.headBold, kBlack, c.headAlign.empty() ? c.align : c.headAlign, s.headVAlign));
        if (!s.cellBorders.is_null()) head["borders"] = s.cellBorders;
        // pictureColumn turns this off: with the blue grid's 2 left and 2 right, its heading would
        // have 52 of the 56 units.
        if (c.headPadding && !s.headPadding.is_null()) head["padding"] = s.headPadding;
        head["variable"] = "itemHead";
        heads.push_back(std::move(head));
        // A ready-made cell goes in untouched, without the grid's cell borders, data padding or
        // itemText, so it has to bring its own. The heading is already added at this point, which
        // keeps both lists equally long.
        if (!c.dataCell.is_null()) {
            cells.push_back(c.dataCell);
            continue;
        }
        Json data = text(c.data, textStyle(s.size, false, kBlack, c.align, "top"));
        if (!s.cellBorders.is_null()) data["borders"] = s.cellBorders;
        if (!s.dataPadding.is_null()) data["padding"] = s.dataPadding;
        data["variable"] = "itemText";
        cells.push_back(std::move(data));
    }
    Json header = {{"header", true}};
    // update throws on a Json that is not an object, so the style's key sets must be objects even
    // when empty. Keys assigned after it win: a style can add a colour or borders but cannot
    // replace data or columns.
    header.update(s.headerRowKeys);
    header["data"] = "plain";
    header["columns"] = std::move(heads);
    Json data = s.dataRowKeys;
    data["data"] = "R";
    data["columns"] = std::move(cells);
    Json grid = {{"type", "datagrid"}, {"columnWidths", columnWidths}, {"autoHeights", true}};
    grid.update(s.gridKeys);
    // Set after gridKeys, so no style key can displace the rows.
    grid["rows"] = {std::move(header), std::move(data)};
    return grid;
}

// Five columns of 120 + 90 + 100 + 100 + 100 = 510, the first one blank, which moves the figures
// to the right. Each row therefore needs five cells, empty ones included.
Json classicVatAndTotals() {
    const Json w = whiteBorders();
    const Json underline = borders(kWhite, kWhite, kWhite, kBlack);
    const Json rule = borders(kWhite, kWhite, kBlack, kWhite);
    const Json blank = cell("", textStyle(10, false, kBlack, "left", "center"), w);
    auto right = [](int size, bool bold) { return textStyle(size, bold, kBlack, "right", "center"); };
    Json rows = Json::array();
    rows.push_back(plainRow(
        {blank, cell("{{L.vat}} %", right(10, true), underline), cell("{{L.base}}", right(10, true), underline),
         cell("{{L.vatAmount}}", right(10, true), underline), cell("{{L.vatIncl}}", right(10, true), underline)}));
    // The amount with VAT is not a field but an expression over the two totals beside it, worked
    // out when the text is filled.
    rows.push_back(
        plainRow({blank, cell("{{D.totalVatPcs#vat}}", right(10, false), w),
                  cell("{{D.totalBaseAmounts#vat}}", right(10, false), w),
                  cell("{{D.totalVatAmounts#vat}}", right(10, false), w),
                  cell("@{{ {{D.totalBaseAmounts#vat}} + {{D.totalVatAmounts#vat}} }}", right(10, false), w)},
                 true));
    rows.push_back(plainRow({blank, cell("{{L.total}}", right(10, true), rule),
                             cell("{{D.totalBaseAmount}}", right(10, false), rule),
                             cell("{{D.totalVatAmount}}", right(10, false), rule), cell("", right(10, false), rule)}));
    // The empty cells carry the rule as well, so the line above the amount to pay runs unbroken
    // from the second column to the last.
    rows.push_back(plainRow({blank, cell("{{L.toPay}}", right(12, true), rule), cell("", right(12, false), rule),
                             cell("", right(12, false), rule), cell("{{D.amountToPay}}", right(12, true), rule)}));
    return {{"type", "datagrid"}, {"columnWidths", {120, 90, 100, 100, 100}}, {"autoHeights", true}, {"rows", rows}};
}

// The blue counterpart, part of the page footer. Its three rows of 12 and the bottom padding of 20
// make up the height: 3 x 12 + 20 = 56, so another row means raising rowHeights and height
// together. The six columns add up to 60 + 90 + 90 + 90 + 80 + 100 = 510.
Json blueVatAndTotals() {
    const Json w = whiteBorders();
    auto style = [](bool bold, const std::string& color, const std::string& align) {
        return textStyle(8, bold, color, align, "center");
    };
    const Json blank = cell("", style(false, kBlack, "right"), w);
    // The leading space keeps the currency off the figure it is appended to.
    const std::string currency = " {{D.€}}";
    Json head =
        plainRow({cell("%", style(true, kBlack, "left"), w), cell("{{L.base}}", style(true, kBlack, "right"), w),
                  cell("{{L.vatAmount}}", style(true, kBlack, "right"), w),
                  cell("{{L.vatIncl}}", style(true, kBlack, "right"), w), blank, blank});
    Json header = {{"header", true}};
    // Adds the cells of the plain row to the header mark, since plainRow has no argument for that
    // mark.
    header.update(head);
    Json rows = Json::array();
    rows.push_back(std::move(header));
    rows.push_back(plainRow({cell("{{D.totalVatPcs#vat}}", style(false, kBlack, "left"), w),
                             cell("{{D.totalBaseAmounts#vat}}" + currency, style(false, kBlack, "right"), w),
                             cell("{{D.totalVatAmounts#vat}}" + currency, style(false, kBlack, "right"), w),
                             cell("@{{ {{D.totalBaseAmounts#vat}} + {{D.totalVatAmounts#vat}} }}" + currency,
                                  style(false, kBlack, "right"), w),
                             blank, blank},
                            true));
    rows.push_back(plainRow({cell("{{L.total}}", style(true, kBlack, "left"), w),
                             cell("{{D.totalBaseAmount}}" + currency, style(true, kBlue, "right"), w),
                             cell("{{D.totalVatAmount}}" + currency, style(true, kBlue, "right"), w),
                             cell("{{D.amountToPay}}" + currency, style(false, kBlack, "right"), w),
                             cell("{{L.total}} {{L.amount}}" + currency, style(false, kBlack, "right"), w),
                             cell("{{D.amountToPay}}", style(true, kBlue, "right"), w)}));
    return {{"type", "datagrid"},
            {"columnWidths", {60, 90, 90, 90, 80, 100}},
            {"rowHeights", {12, 12, 12}},
            {"pageFooter", true},
            {"height", 56},
            {"padding", {{"bottom", 20}}},
            {"rows", rows}};
}

// One row for the company name and one for each line, so rowHeights needs one entry more than
// lines: four for the three lines of both footers.
Json footer(const FooterStyle& s) {
    Json rows = Json::array();
    // Json::array is spelled out because braces around a single Json can be taken as that value
    // itself, and columns has to be a list.
    rows.push_back(plainRow(
        Json::array({text("{{SET.COMPANY_NAME}}", textStyle(9, s.nameBold, s.nameColor, "center", "center"))})));
    for (const std::string& line : s.lines)
        rows.push_back(plainRow(Json::array({text(line, textStyle(8, false, s.lineColor, "center", "center"))})));
    Json grid = {{"type", "datagrid"},
                 {"columnWidths", {510}},
                 {"rowHeights", s.rowHeights},
                 {"pageFooter", true},
                 {"height", s.height}};
    grid.update(s.gridKeys);
    grid["rows"] = std::move(rows);
    return grid;
}

// The row heights come from the layout but the height is fixed at 60, so they should not add up to
// more: the classic layouts pass sums of 50, 58 and 60.
FooterStyle classicFooter(std::vector<int> rowHeights, bool nameBold) {
    return {
        .rowHeights = std::move(rowHeights),
        .height = 60,
        .nameBold = nameBold,
        .gridKeys = {{"borders", borders(kWhite, kWhite, kBlack, kWhite)}},
        .lines = {"{{SET.COMPANY_ADDRESS}} - {{SET.COMPANY_ZIP}} {{SET.COMPANY_CITY}} - {{L.phone}} {{SET.COMPANY_TEL}} - "
                  "{{L.email}}: {{SET.COMPANY_EMAIL}}",
                  "{{L.vat}}: {{SET.COMPANY_VAT}} - {{L.bank}} {{SET.COMPANY_BANK}}: {{SET.COMPANY_IBAN}}",
                  "{{SET.COMPANY_WEB}}"}};
}

// The white text relies on the blue colour in gridKeys; without it the footer would be white on
// white paper. The blue layouts pass row heights of 50 and 54 in all, within the 65.
FooterStyle blueFooter(std::vector<int> rowHeights) {
    return {.rowHeights = std::move(rowHeights),
            .height = 65,
            .nameBold = true,
            .nameColor = kWhite,
            .lineColor = kWhite,
            .gridKeys = {{"color", kBlue}},
            .lines = {"{{SET.COMPANY_ADDRESS}} - {{SET.COMPANY_ZIP}} {{SET.COMPANY_CITY}} - {{L.phone}} {{SET.COMPANY_TEL}} - "
                      "{{L.fax}} {{SET.COMPANY_FAX}}",
                      "{{L.vat}}: {{SET.COMPANY_VAT}} - {{L.email}}: {{SET.COMPANY_EMAIL}}", "{{SET.COMPANY_WEB}}"}};
}

// The widths add up to 335, the column two of the classic layouts put it in. The heights make 5 x
// 13 + 25 = 90, with the 25 on the customer's name; change them together with
// kClassicHeaderBlockHeight, by which those layouts size the row.
HeaderBlockStyle classicHeaderBlock() {
    return {.columnWidths = {100, 235},
            .rowHeights = {13, 13, 13, 25, 13, 13},
            .labelStyle = textStyle(10, true, kBlack, "left", "center"),
            .valueStyle = textStyle(10, false, kBlack, "left", "center"),
            .labelVariables = "vLabelLeft",
            .valuePrefix = ": "};
}

// rowRule colours the line under the data rows: white makes it vanish on white paper, light grey
// shows it. The line under the headings stays black.
RowsGridStyle classicRowsGrid(const std::string& rowRule) {
    return {.dataPadding = {{"top", 4}},
            .headerRowKeys = {{"borders", bottomBorder(kBlack)}},
            .dataRowKeys = {{"borders", bottomBorder(rowRule)}}};
}

Json footerSpace() {
    Json space = emptySpace(510, 30);
    // Marked like the footer it precedes, so the gap of 30 goes with the page footer and not with
    // the rows above.
    space["pageFooter"] = true;
    return space;
}

// Prints the label L.invoice, where the classic layouts print the journal's name.
Json blueTitle() {
    Json title = text("{{L.invoice}}", textStyle(20, true, kBlue, "left", "center"), 510, 30);
    title["variable"] = "headerTitle";
    return title;
}

// Logo, address and labels stand side by side: 110 + 200 + 200 = 510.
Json blueHeader() {
    // As high as the header block with a name of 60 characters on three lines in its value column.
    constexpr int kBand = 90;
    Json address = customerAddress(200, kBand, textStyle(8, true, kWhite, "left", "top", 2));
    // Kept off the labels beside it on the right.
    address["padding"] = {{"left", 5}, {"top", 5}, {"right", 5}};
    address["variable"] = "label";
    // The heights add up to the band, 20 + 10 + 10 + 30 + 10 + 10 = 90, and the 30 falls on the
    // customer, fourth in the usual order.
    const Json labels = headerBlock({.columnWidths = {80, 120},
                                     .rowHeights = {20, 10, 10, 30, 10, 10},
                                     .labelStyle = textStyle(8, true, kWhite, "left", "center"),
                                     .valueStyle = textStyle(8, false, kWhite, "left", "center"),
                                     .labelVariables = "vLabelLeft"});
    return {{"type", "row"},
            {"width", 510},
            {"height", kBand},
            {"children",
             {logo(110, 72, 100, 40),
              {{"type", "column"}, {"width", 200}, {"height", kBand}, {"color", kBlue}, {"children", {address}}},
              {{"type", "column"}, {"width", 200}, {"height", kBand}, {"color", kBlue}, {"children", {labels}}}}}};
}

RowsGridStyle blueRowsGrid() {
    return {.size = 8,
            .headVAlign = "center",
            .headPadding = {{"left", 2}, {"right", 2}},
            .dataPadding = {{"left", 2}, {"right", 2}, {"top", 2}},
            .cellBorders = greyBorders(),
            .gridKeys = {{"borders", greyBorders()}},
            .headerRowKeys = {{"color", "#e6e6e6"}, {"borders", greyBorders()}},
            .dataRowKeys = {{"borders", greyBorders()}}};
}

// The cell repeats the grey borders because rowsGrid does not add any to a ready-made cell. Its
// width of 56 has to match the column's entry in columnWidths.
RowsColumn pictureColumn() {
    return {.head = "{{L.image}}",
            .align = "center",
            .dataCell = {{"type", "image"},
                         {"width", 56},
                         {"height", 30},
                         {"borders", greyBorders()},
                         {"horizontalAlign", "center"},
                         {"verticalAlign", "center"},
                         {"child",
                          {{"path", "{{R.image}}"},
                           {"width", 30},
                           {"height", 30},
                           {"horizontalAlign", "center"},
                           {"verticalAlign", "center"}}}},
            .headPadding = false};
}

std::string layoutText(const std::string& defines, const Json& elements) {
    // The defines already end in a line break, so the extra one leaves an empty line before the
    // JSON list.
    return defines + "\n" + elements.dump(2) + "\n";
}

}  // namespace neska::layout_parts
