/*
 * Estimates text widths without a font and holds the measurer shared by the whole program.
 * installed() hands out the one set by install(), or the estimate when there is none. Both take
 * the same mutex around the shared pointer, while the estimate is a single stateless object that
 * needs no lock.
 */
#include "model/sheet/sheet_text_measurer.h"

#include <algorithm>
#include <mutex>

#include "base/tools/string_tools.h"

namespace neska {

namespace {

class EstimateMeasurer final : public SheetTextMeasurer {
public:
    double measure(std::string_view text, const SheetTextStyle& style, double maxWidth) const override {
        int64_t longest = 0;
        size_t start = 0;
        // The bound includes text.size(), so an empty text or one ending in a line break still
        // yields a last, empty line. After the last line start becomes size + 1 and the loop ends.
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            longest = std::max(longest, StringTools::length(text.substr(start, end - start)));
            start = end + 1;
        }
        const double perCharacter = style.fontSize * (style.bold ? 0.65 : 0.6);
        // For "ab" and "cde" on two lines, at size 16 in bold, the longest line has 3 characters:
        // 3 * 16 * 0.65 = 31.2, or maxWidth if that is smaller.
        return std::min(maxWidth, static_cast<double>(longest) * perCharacter);
    }
    double upperBound(std::string_view text, const SheetTextStyle& style, double maxWidth) const override {
        return measure(text, style, maxWidth);
    }
};

std::mutex& installedMutex() {
    static std::mutex m;
    return m;
}

// Use the returned reference only while holding installedMutex().
std::shared_ptr<const SheetTextMeasurer>& installedMeasurer() {
    static std::shared_ptr<const SheetTextMeasurer> measurer;
    return measurer;
}

}  // namespace

double SheetTextMeasurer::upperBound(std::string_view, const SheetTextStyle&, double maxWidth) const {
    return maxWidth;
}

std::shared_ptr<const SheetTextMeasurer> SheetTextMeasurer::estimate() {
    static const auto measurer = std::make_shared<const EstimateMeasurer>();
    return measurer;
}

std::shared_ptr<const SheetTextMeasurer> SheetTextMeasurer::installed() {
    std::lock_guard lock(installedMutex());
    // The caller gets its own shared_ptr, copied under the lock, so a later install() cannot
    // destroy a measurer still in use.
    if (installedMeasurer()) return installedMeasurer();
    return estimate();
}

void SheetTextMeasurer::install(std::shared_ptr<const SheetTextMeasurer> measurer) {
    std::lock_guard lock(installedMutex());
    installedMeasurer() = std::move(measurer);
}

}  // namespace neska
