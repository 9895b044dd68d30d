#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace neska {

// The page header that the PDF export prints above a sheet's grid: lines of text cells.

// Inner spacing of a header cell.
struct HeaderPadding {
    double top = 0;
    double right = 0;
    double bottom = 0;
    double left = 0;

    static HeaderPadding all(double v) { return {v, v, v, v}; }
    bool operator==(const HeaderPadding&) const = default;
};

// One cell of text.
struct HeaderColumn {
    int fontSize = 8;
    // None shares what the cells with a width leave of the line.
    std::optional<double> width;
    std::string fontStyle = "normal";        // "normal" or "bold"
    std::string fontColor = "#000000";       // "#" and six hexadecimal digits
    std::string backgroundColor = "#ffffff";
    HeaderPadding padding;
    std::string verticalAlignment = "top";
    std::string textAlign = "left";          // "left", "center" or "right"
    // "\n" separates lines.
    std::string data;

    // fontSize x 1.2 a line (an empty text is one line), plus the top and bottom padding.
    double height() const;
    bool operator==(const HeaderColumn&) const = default;
};

// One line of cells side by side.
struct HeaderRow {
    std::vector<HeaderColumn> columns;
    std::optional<double> height;
    bool autoHeight = true;

    // The tallest cell; 0 without cells.
    double calculateAutoHeight() const;
    bool operator==(const HeaderRow&) const = default;
};

using HeaderItem = std::variant<HeaderRow, HeaderColumn>;

// The header's lines from top to bottom.
struct HeaderLayout {
    using Row = HeaderRow;
    using Column = HeaderColumn;
    using Padding = HeaderPadding;

    std::vector<HeaderItem> items;
    std::optional<double> height;
    bool autoHeight = true;

    // The sum over the items: a cell adds its height; a line its computed height when its
    // autoHeight is true or it has no height, else its height.
    double calculateAutoHeight() const;
    // height when autoHeight is false and a height is set; else calculateAutoHeight().
    double getEffectiveHeight() const;

    // Two lines: the open folder's company name on the left and now as "dd/MM/yy HH:mm" on the
    // right; then one empty centred cell. Every cell 8 bold black on #d0ecf4, padding 4: 35.2 high.
    static HeaderLayout defaultLayout();

    bool operator==(const HeaderLayout&) const = default;
};

}  // namespace neska
