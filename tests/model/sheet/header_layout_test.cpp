#include <gtest/gtest.h>

#include "model/sheet/header_layout.h"

namespace neska {
namespace header_layout_test {

HeaderColumn cell(int fontSize, std::string text, double padding) {
    HeaderColumn c;
    c.fontSize = fontSize;
    c.data = std::move(text);
    c.padding = HeaderPadding::all(padding);
    return c;
}

TEST(HeaderLayoutTest, HeightsOfCellsLinesAndLayouts) {
    // fontSize x 1.2 a line, an empty text being one line, plus the top and bottom padding.
    EXPECT_NEAR(cell(8, "", 4).height(), 17.6, 1e-9);
    EXPECT_NEAR(cell(10, "a\nb\nc", 0).height(), 36, 1e-9);
    HeaderColumn uneven = cell(10, "a", 0);
    uneven.padding = {.top = 1, .right = 50, .bottom = 2, .left = 50};
    EXPECT_NEAR(uneven.height(), 15, 1e-9);

    EXPECT_EQ(HeaderRow().calculateAutoHeight(), 0);
    HeaderRow row;
    row.columns = {cell(8, "", 4), cell(10, "a\nb", 0)};
    EXPECT_NEAR(row.calculateAutoHeight(), 24, 1e-9);

    HeaderLayout layout;
    EXPECT_EQ(layout.getEffectiveHeight(), 0);
    layout.items = {row, cell(10, "x", 5)};
    EXPECT_NEAR(layout.calculateAutoHeight(), 24 + 22, 1e-9);

    // A fixed height counts only with autoHeight false; a line without one is measured.
    layout.height = 50;
    EXPECT_NEAR(layout.getEffectiveHeight(), 46, 1e-9);
    layout.autoHeight = false;
    EXPECT_EQ(layout.getEffectiveHeight(), 50);
    layout.height.reset();
    EXPECT_NEAR(layout.getEffectiveHeight(), 46, 1e-9);

    HeaderRow fixed = row;
    fixed.autoHeight = false;
    fixed.height = 5;
    HeaderRow unset = row;
    unset.autoHeight = false;  // and no height
    HeaderRow ignored = row;
    ignored.height = 99;  // autoHeight true
    HeaderLayout lines;
    lines.items = {fixed, unset, ignored};
    EXPECT_NEAR(lines.calculateAutoHeight(), 5 + 24 + 24, 1e-9);
}

TEST(HeaderLayoutTest, TheDefaultLayoutIs35Point2High) {
    const HeaderLayout layout = HeaderLayout::defaultLayout();
    EXPECT_NEAR(layout.getEffectiveHeight(), 2 * (8 * 1.2 + 4 + 4), 1e-9);
    EXPECT_NEAR(layout.getEffectiveHeight(), 35.2, 1e-9);
}

}  // namespace header_layout_test
}  // namespace neska
