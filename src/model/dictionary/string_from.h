#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/tools/date_time.h"

namespace neska {

// Turns one field value into display text under a short format text of blank-separated
// "key=value" items, such as "l=10 a=r d=2". Every field's toText goes through here, so
// layouts, receipts, labels and list cards all show values the same way.
// Nothing here fails: a bad key value falls back to its default, a bad list index gives a
// marker text in place of the element.
class StringFrom {
public:
    // Value of a format key given in its short or long form: the first well-formed item
    // (exactly one "=") whose key equals either form; "" when no item gives it.
    static std::string key(std::string_view format, std::string_view shortKey, std::string_view longKey);
    // The same read as an integer; `defaultValue` when it is empty or not an integer.
    static int intKey(std::string_view format, std::string_view shortKey, std::string_view longKey,
                      int defaultValue);

    // Cut or padded with blanks to the width of key l/length (counted in UTF-16 code units);
    // padded on the left when key a/align is present and neither "l" nor "left".
    // No width, 0 or a negative width: the text unchanged.
    static std::string string(std::string_view text, std::string_view format);

    // Fixed-point with the decimals of key d/decimals (default 0 for an integer, 2 for a
    // decimal; kept within 0..20), right-aligned unless the format holds a letter "a" anywhere.
    static std::string numeric(double value, std::string_view format);
    static std::string numeric(int64_t value, std::string_view format);
    // A quantity: as numeric, but never fewer decimals than the value holds (key d/decimals,
    // default 2, is the least shown): 1.125 gives "1.125", 2.5 gives "2.50".
    static std::string quantity(double value, std::string_view format);
    template <std::integral I>
        requires(!std::same_as<I, bool> && !std::same_as<I, int64_t>)
    static std::string numeric(I value, std::string_view format) {
        return numeric(static_cast<int64_t>(value), format);
    }

    // The text of key t (true) or f (false), also given under the UI-language words for true
    // and false; "" without them. An absent value counts as false.
    static std::string boolean(std::optional<bool> value, std::string_view format);

    // The date in the pattern of key f/format, else of the setting FORMAT_DATE. An absent date
    // gives the empty text padded to the width.
    static std::string date(const std::optional<DateTime>& value, std::string_view format);

    // Marker texts shown in place of an element for a bad index.
    static std::string nullIndexText();
    static std::string outOfRangeText(int64_t index, int64_t length);

    // The element itself, neither cut nor padded; an absent element gives "".
    static std::string listString(const std::vector<std::string>& list, std::optional<int64_t> index);
    static std::string listString(const std::vector<std::optional<std::string>>& list,
                                  std::optional<int64_t> index);

    // numeric of the element (integers or decimals).
    template <typename T>
        requires(std::is_arithmetic_v<T> && !std::same_as<T, bool>)
    static std::string listNum(const std::vector<T>& list, std::optional<int64_t> index, std::string_view format) {
        if (!index) return nullIndexText();
        const auto size = static_cast<int64_t>(list.size());
        if (*index < 0 || *index >= size) return outOfRangeText(*index, size);
        if constexpr (std::is_floating_point_v<T>)
            return numeric(static_cast<double>(list[static_cast<size_t>(*index)]), format);
        else
            return numeric(static_cast<int64_t>(list[static_cast<size_t>(*index)]), format);
    }

    // boolean of the element.
    static std::string listBool(const std::vector<bool>& list, std::optional<int64_t> index, std::string_view format);
    static std::string listBool(const std::vector<std::optional<bool>>& list, std::optional<int64_t> index,
                                std::string_view format);
};

}  // namespace neska
