#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/tools/string_tools.h"
#include "model/sheet/neska_sheet.h"
#include "support/must.h"

namespace neska {
namespace sheet_title_widths_test {

// 10 pixels a character of the longest line, 11 in bold, cut at maxWidth.
class TenPixels : public SheetTextMeasurer {
public:
    double measure(std::string_view text, const SheetTextStyle& style, double maxWidth) const override {
        return lineWidth(text, style, maxWidth);
    }
    static double lineWidth(std::string_view text, const SheetTextStyle& style, double maxWidth) {
        int64_t longest = 0;
        for (const std::string& line : StringTools::split(text, "\n"))
            longest = std::max(longest, StringTools::length(line));
        return std::min(maxWidth, static_cast<double>(longest) * (style.bold ? 11 : 10));
    }
};

// A column is never narrower than its title's lines with the padding either side, and 36 more in
// the first column (its menu button): the 95 % of the width would cut a long line.
TEST(SheetTitleWidthsTest, EveryTitleLineFitsWithItsPadding) {
    const std::string longLine(35, 'w');  // 385 pixels in bold
    struct Case {
        double padding;
        std::vector<std::string> titles;
    };
    const Case cases[] = {
        {12, {longLine, "ab\n" + longLine, "short"}},
        {28, {"a\n" + longLine, longLine, std::string(50, 'w')}},  // the last beyond 400: stops at 400
    };
    auto m = std::make_shared<TenPixels>();
    for (const Case& c : cases) {
        std::vector<SheetColumnType> types(c.titles.size(), SheetColumnType::String);
        NeskaSheet s = test::must(NeskaSheet::create(
            {.titles = c.titles, .types = types, .data = {SheetRow(c.titles.size(), SheetCell("x"))}}));
        s.horizontalPadding = c.padding;
        s.computeColumnsPixelWidths(m);
        ASSERT_EQ(s.columnsPixelWidths.size(), c.titles.size());
        for (size_t i = 0; i < c.titles.size(); ++i) {
            const double title = TenPixels::lineWidth(c.titles[i], s.titleTextStyle, NeskaSheet::kMeasureMaxWidth);
            EXPECT_GE(s.columnsPixelWidths[i], title + 2 * c.padding + (i == 0 ? 36 : 0)) << c.padding << " " << i;
            // Not wider than the 95 % needs for a short title.
            if (title < 200) EXPECT_NEAR(s.columnsPixelWidths[i], 0.95 * (title + 2 * c.padding + 18), 1e-9);
        }
    }
}

}  // namespace sheet_title_widths_test
}  // namespace neska
