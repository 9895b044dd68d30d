/*
 * Heights are summed bottom-up, from cells to lines to the whole layout, and nothing is cached, so
 * a changed field counts at the next call.
 */
#include "model/sheet/header_layout.h"

#include <algorithm>

#include "base/services/date_tools.h"
#include "base/services/session_service.h"

namespace neska {

double HeaderColumn::height() const {
    // Only "\n" makes a line, and a trailing one counts: "a\n" at size 10 without padding is 2
    // lines, 24 high.
    const double lines = static_cast<double>(std::count(data.begin(), data.end(), '\n') + 1);
    return fontSize * 1.2 * lines + padding.top + padding.bottom;
}

double HeaderRow::calculateAutoHeight() const {
    double tallest = 0;
    for (const HeaderColumn& c : columns) tallest = std::max(tallest, c.height());
    return tallest;
}

double HeaderLayout::calculateAutoHeight() const {
    double sum = 0;
    for (const HeaderItem& item : items) {
        if (const auto* column = std::get_if<HeaderColumn>(&item)) {
            sum += column->height();
            continue;
        }
        const HeaderRow& row = std::get<HeaderRow>(item);
        // Tests whether a height is set, not its value: a fixed height of 0 stays 0.
        sum += row.autoHeight || !row.height ? row.calculateAutoHeight() : *row.height;
    }
    return sum;
}

double HeaderLayout::getEffectiveHeight() const {
    // Setting height alone changes nothing while autoHeight is true.
    if (!autoHeight && height) return *height;
    return calculateAutoHeight();
}

HeaderLayout HeaderLayout::defaultLayout() {
    auto cell = [](std::string text, const char* align) {
        HeaderColumn c;
        c.fontSize = 8;
        c.fontStyle = "bold";
        c.fontColor = "#000000";
        c.backgroundColor = "#d0ecf4";
        c.padding = HeaderPadding::all(4);
        c.verticalAlignment = "top";
        c.textAlign = align;
        c.data = std::move(text);
        return c;
    };
    HeaderLayout layout;
    HeaderRow first;
    // Both texts are fixed here: the layout keeps the time it was built.
    first.columns = {cell(SessionService::companyName(), "left"), cell(DateTools::ddMMyyHHmm(DateTime::now()), "right")};
    HeaderRow second;
    // Still one line high: 8 x 1.2 + 4 + 4 = 17.6.
    second.columns = {cell("", "center")};
    layout.items = {std::move(first), std::move(second)};
    return layout;
}

}  // namespace neska
