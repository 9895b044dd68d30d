#pragma once

// The parts that the built-in invoice layouts share: style definitions, the header block of
// labels and values, the grid of document rows, the VAT lines, the totals and the footer. Each
// layout puts its text together from these, so that a mend of a part lands in every layout.
// Included only by the layouts' own sources.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace neska::layout_parts {

using Json = nlohmann::ordered_json;

inline constexpr const char* kBlack = "#000000";
inline constexpr const char* kWhite = "#ffffff";
inline constexpr const char* kBlue = "#015B99";
inline constexpr const char* kLightGrey = "#cecece";

// A text style: Helvetica of that size; lineSpacing only when above 0.
Json textStyle(int size, bool bold, const std::string& color, const std::string& align, const std::string& vAlign,
               int lineSpacing = 0);
// Borders of width 1 on the four sides, in that order: left, right, top, bottom.
Json borders(const std::string& left, const std::string& right, const std::string& top, const std::string& bottom);
Json whiteBorders();
// A text element; width and height only when above 0.
Json text(const std::string& value, Json style, int width = 0, int height = 0);
Json emptySpace(int width, int height);

// The "define" lines of the style variables that the layout designer names in "variable" and
// "variables" keys. `full` adds the bottom borders and the bordered text styles after
// borderTopBlack.
struct DefineStyle {
    int size = 10;
    int titleSize = 22;
    bool titleBold = true;
    std::string titleAlign = "right";
    bool labelsBold = true;
    bool full = true;
};
std::string styleDefines(const DefineStyle& style);

// The company logo, in a box of width by height, its picture of pictureWidth by pictureHeight.
Json logo(int width, int height, int pictureWidth, int pictureHeight);
// The customer's name and address on three lines. Each layout gives it a box that holds them
// with a name of 60 characters, in capitals too.
Json customerAddress(int width, int height, Json style);

// The header block: the document's number, date, due date, customer, VAT number and reference,
// each beside its label, in a grid of two columns. The customer's row is as high as a name of 60
// characters needs in its value column.
struct HeaderBlockStyle {
    std::vector<int> columnWidths;
    std::vector<int> rowHeights;
    Json labelStyle;
    Json valueStyle;
    Json labelVariables;         // a text (the "variable" key) or a list (the "variables" key)
    std::string valuePrefix;     // before each value, such as ": "
    bool customerFirst = false;  // number, customer, VAT number, date, due date, reference
};
Json headerBlock(const HeaderBlockStyle& style);

// One column of the grid of document rows: its heading and the cell of each row.
struct RowsColumn {
    std::string head;
    std::string align = "left";
    std::string data;            // the cell's text
    Json dataCell = Json();      // or a whole cell of its own
    std::string headAlign = "";  // the heading's alignment when not `align`
    bool headPadding = true;     // the style's heading padding
};
RowsColumn descriptionColumn();
RowsColumn quantityColumn();  // every decimal the quantity holds, and its unit
RowsColumn unitPriceColumn();
RowsColumn discountColumn();
RowsColumn amountColumn();  // headed with the company's currency

struct RowsGridStyle {
    int size = 10;
    bool headBold = true;
    std::string headVAlign = "bottom";
    Json headPadding = Json();  // none when null
    Json dataPadding = Json();
    Json cellBorders = Json();            // on every cell, when not null
    Json gridKeys = Json::object();       // keys of the grid after "autoHeights"
    Json headerRowKeys = Json::object();  // keys of the header row before "data"
    Json dataRowKeys = Json::object();    // keys of the data row before "data"
};
// The one grid that repeats for each row of the document ("data": "R").
Json rowsGrid(const std::vector<int>& columnWidths, const RowsGridStyle& style, const std::vector<RowsColumn>& columns);

// The classic layouts' summary: a heading, one line per VAT rate of the document (the row marked
// "vatLine"), the totals and the amount to pay.
Json classicVatAndTotals();
// The blue layouts' summary in the page footer: a heading, the VAT lines and the totals, each
// amount followed by the company's currency.
Json blueVatAndTotals();

// The company's name and three lines of its details, centred, one per row.
struct FooterStyle {
    std::vector<int> rowHeights;
    int height = 60;
    bool nameBold = true;
    std::string nameColor = kBlack;
    std::string lineColor = "#505050";
    Json gridKeys = Json::object();  // keys after "height" (borders, colour)
    std::vector<std::string> lines;
};
Json footer(const FooterStyle& style);
// The classic footer: a black rule above the name, address, bank and web lines.
FooterStyle classicFooter(std::vector<int> rowHeights, bool nameBold);
// The blue footer: white lines on the blue band.
FooterStyle blueFooter(std::vector<int> rowHeights);

// The classic layouts' pieces: the header block in bold labels with ": " before each value (in
// columns of 100 and 235, a name of 60 characters on two lines: a customer row of 25 among rows of
// 13, 90 in all), the grid of rows with a rule of that colour under each row, and the space above
// the footer.
inline constexpr int kClassicHeaderBlockHeight = 90;
HeaderBlockStyle classicHeaderBlock();
RowsGridStyle classicRowsGrid(const std::string& rowRule);
Json footerSpace();

// The blue layouts' pieces: the definitions in size 8, the title, the band with the address and
// the header block in white, the grey grid of rows and its picture column.
inline const DefineStyle kBlueDefines = {.size = 8, .titleSize = 20};
Json blueTitle();
Json blueHeader();
RowsGridStyle blueRowsGrid();
RowsColumn pictureColumn();

// A layout's text: its definitions, a blank line, then the JSON list of its elements.
std::string layoutText(const std::string& defines, const Json& elements);

}  // namespace neska::layout_parts
