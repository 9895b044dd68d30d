#include "screens/simple_form_generator/plugin_json/icon_codepoints.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace neska {
namespace {

struct IconRow {
    std::string_view name;
    std::uint32_t codePoint;
};

// Made at configure time from the icon font package's list (src/CMakeLists.txt).
constexpr IconRow kIconRows[] = {
#include "icon_codepoints.inc"
    {"", 0},  // keeps the table valid when the list was missing
};

struct IconTables {
    std::vector<IconRow> byName;
    std::vector<IconRow> byCodePoint;
};

const IconTables& tables() {
    static const IconTables t = [] {
        IconTables out;
        for (const IconRow& r : kIconRows)
            if (!r.name.empty()) out.byName.push_back(r);
        out.byCodePoint = out.byName;
        std::stable_sort(out.byName.begin(), out.byName.end(),
                         [](const IconRow& a, const IconRow& b) { return a.name < b.name; });
        // Stable: of several names of one code point the list's first one answers.
        std::stable_sort(out.byCodePoint.begin(), out.byCodePoint.end(),
                         [](const IconRow& a, const IconRow& b) { return a.codePoint < b.codePoint; });
        return out;
    }();
    return t;
}

}  // namespace

std::optional<std::uint32_t> iconCodePoint(const std::string& name) {
    const auto& rows = tables().byName;
    auto it = std::lower_bound(rows.begin(), rows.end(), std::string_view(name),
                               [](const IconRow& r, std::string_view n) { return r.name < n; });
    if (it == rows.end() || it->name != name) return std::nullopt;
    return it->codePoint;
}

std::optional<std::string> iconNameOf(std::uint32_t codePoint) {
    const auto& rows = tables().byCodePoint;
    auto it = std::lower_bound(rows.begin(), rows.end(), codePoint,
                               [](const IconRow& r, std::uint32_t c) { return r.codePoint < c; });
    if (it == rows.end() || it->codePoint != codePoint) return std::nullopt;
    return std::string(it->name);
}

std::size_t iconCodePointCount() { return tables().byName.size(); }

}  // namespace neska
