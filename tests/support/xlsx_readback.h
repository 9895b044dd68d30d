#pragma once

#include <map>
#include <string>
#include <vector>

namespace neska::test {

// A written workbook read back from its first worksheet and its styles (unzip -p).
struct XlsxCell {
    std::string type;  // the "t" attribute: "inlineStr" for texts, "" for numbers
    std::string value;
    int style = 0;
};

struct XlsxStyle {
    std::string numberFormat;  // the format code, or "#<id>" for a built-in one without
    std::string align;
};

struct Workbook {
    std::map<std::string, XlsxCell> cells;  // by reference, "B2"
    std::vector<XlsxStyle> styles;           // cellXfs, by index
    std::string columns;                      // the <cols> element's widths, "1:120;2:60"
    std::string xmlError;
};

// The cells, styles and column widths of the workbook at xlsx; a broken XML part is told in
// xmlError, a missing part fails the running test.
Workbook readWorkbook(const std::string& xlsx);

}  // namespace neska::test
