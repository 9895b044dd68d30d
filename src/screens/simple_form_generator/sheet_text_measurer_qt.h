#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <tuple>

#include "model/sheet/sheet_text_measurer.h"

namespace neska {

// The sheet's text measure in the window's font (DejaVu Sans unless the style names another),
// installed at start-up. A line of Latin, Greek, Cyrillic, punctuation and currency signs that
// fits is the sum of its characters' advances, read once per style from QFontMetricsF, which is
// also its exact bound; any other text, and a line that must wrap, is laid out with QTextLayout.
// Without a QGuiApplication it answers SheetTextMeasurer::estimate()'s measure. Thread-safe.
class SheetTextMeasurerQt final : public SheetTextMeasurer {
public:
    SheetTextMeasurerQt();
    ~SheetTextMeasurerQt() override;

    double measure(std::string_view text, const SheetTextStyle& style, double maxWidth) const override;
    double upperBound(std::string_view text, const SheetTextStyle& style, double maxWidth) const override;

    struct Face;

private:
    // None without a QGuiApplication. Faces live as long as the measurer.
    const Face* face(const SheetTextStyle& style) const;

    const uint64_t id_;
    mutable std::mutex mutex_;
    mutable std::map<std::tuple<double, bool, bool, std::string>, std::shared_ptr<const Face>> faces_;
};

}  // namespace neska
