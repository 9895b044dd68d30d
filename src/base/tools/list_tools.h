#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace neska {

// Resizing of lists whose length follows a count setting, e.g. the per-size values
// of item records. The operations are static; an instance (ListTools<T>{}) may be kept to carry
// the element type, as the dictionary does.
template <typename T>
class ListTools {
public:
    // Exactly `count` elements (none for a count below 1): the first `count` of `values` in
    // order, then copies of `filler` while shorter.
    static std::vector<T> resize(const std::vector<T>& values, int64_t count, const T& filler) {
        if (count <= 0) return {};
        const auto n = static_cast<size_t>(count);
        std::vector<T> out;
        out.reserve(n);
        const size_t kept = values.size() < n ? values.size() : n;
        out.insert(out.end(), values.begin(), values.begin() + static_cast<std::ptrdiff_t>(kept));
        out.resize(n, filler);
        return out;
    }

    // A new list with the same elements in the same order.
    static std::vector<T> resizable(const std::vector<T>& list) { return list; }
};

}  // namespace neska
