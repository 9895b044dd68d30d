/*
 * Formats values in two steps: a method first makes the bare text from its own keys of the format,
 * then passes it to string, which cuts or pads it to the width. All keys are read through key,
 * directly or by way of intKey. The numeric methods and quantity first complete the format with a
 * right alignment. The list methods check the index before they touch the element and return a
 * marker text when it is bad.
 */
#include "model/dictionary/string_from.h"

#include <algorithm>
#include <charconv>

#include "base/services/folder_hooks.h"
#include "base/services/translation_service.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/string_tools.h"

namespace neska {

namespace {

constexpr int kMaxDecimals = 20;

// "+5" and "-5" read as integers too; anything else than an optional sign and digits does not.
std::optional<int> parseInt(std::string_view text) {
    // std::from_chars accepts a minus sign but no plus, so the plus is removed here. The second
    // sign test keeps "+-5" from being read as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) return std::nullopt;
    }
    int value = 0;
    // Parsing stops at the first character that is no digit, so the end must be compared too:
    // "12x" yields 12 but stops at "x" and is refused. Empty text and a number beyond the range of
    // int are reported in ec.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::string StringFrom::key(std::string_view format, std::string_view shortKey, std::string_view longKey) {
    size_t pos = 0;
    // The last item sets blank to the size, so pos becomes size + 1 and ends the loop. A pos equal
    // to the size, from an empty format or a trailing blank, is still valid for substr and gives
    // an empty item, which is skipped.
    while (pos <= format.size()) {
        size_t blank = format.find(' ', pos);
        if (blank == std::string_view::npos) blank = format.size();
        std::string_view item = format.substr(pos, blank - pos);
        pos = blank + 1;
        size_t eq = item.find('=');
        if (eq == std::string_view::npos || item.find('=', eq + 1) != std::string_view::npos) continue;
        // The first match decides even when its value is empty: "l= length=9" gives "", and intKey
        // then returns its default instead of 9.
        std::string_view k = item.substr(0, eq);
        // An empty long form (an untranslated word) must not match an item like "=x".
        if (k == shortKey || (!longKey.empty() && k == longKey)) return std::string(item.substr(eq + 1));
    }
    return {};
}

int StringFrom::intKey(std::string_view format, std::string_view shortKey, std::string_view longKey,
                       int defaultValue) {
    return parseInt(key(format, shortKey, longKey)).value_or(defaultValue);
}

std::string StringFrom::string(std::string_view text, std::string_view format) {
    const int width = intKey(format, "l", "length", 0);
    if (width <= 0) return std::string(text);
    // The length is measured by StringTools and not by text.size(), which counts bytes and would
    // misalign accented letters.
    const int64_t length = StringTools::length(text);
    if (length >= width) return StringTools::left(text, width);
    const std::string align = key(format, "a", "align");
    // The width is greater than the length here, since the other case has returned; a negative
    // difference would become a huge size_t. With "l=5 a=r", "abc" gets two blanks in front.
    const std::string padding(static_cast<size_t>(width - length), ' ');
    if (!align.empty() && align != "l" && align != "left") return padding + std::string(text);
    return std::string(text) + padding;
}

namespace {

// Numbers align right unless the format says anything with an "a" in it.
std::string numericFormat(std::string_view format) {
    std::string f(format);
    // The added item starts with a blank to separate it from the last one: "l=8" becomes "l=8
    // a=r".
    if (f.find('a') == std::string::npos) f += " a=r";
    return f;
}

int decimalsOf(std::string_view format, int defaultValue) {
    // Out-of-range requests are brought to the nearest limit: "d=-3" gives 0 and "d=50" gives 20.
    return std::clamp(StringFrom::intKey(format, "d", "decimals", defaultValue), 0, kMaxDecimals);
}

}  // namespace

std::string StringFrom::numeric(double value, std::string_view format) {
    const std::string f = numericFormat(format);
    return string(NumericTools::formatFixed(value, decimalsOf(f, 2)), f);
}

std::string StringFrom::quantity(double value, std::string_view format) {
    const std::string f = numericFormat(format);
    return string(NumericTools::formatQty(value, decimalsOf(f, 2)), f);
}

std::string StringFrom::numeric(int64_t value, std::string_view format) {
    const std::string f = numericFormat(format);
    // The decimals of an integer are only zeros appended to its digits: 5 under "l=7 d=2" becomes
    // "5.00", then three blanks and "5.00".
    const int decimals = decimalsOf(f, 0);
    // Written from the integer itself: going through a double would lose digits beyond 2^53.
    std::string text = std::to_string(value);
    if (decimals > 0) text += "." + std::string(static_cast<size_t>(decimals), '0');
    return string(text, f);
}

// With "t=Yes f=No", true gives "Yes", and both false and an absent value give "No". The format
// goes to string as it is, so these texts align left by default, unlike numbers.
std::string StringFrom::boolean(std::optional<bool> value, std::string_view format) {
    const std::string text = value.value_or(false) ? key(format, "t", TS::l("2305^true"))
                                                   : key(format, "f", TS::l("2306^false"));
    return string(text, format);
}

std::string StringFrom::date(const std::optional<DateTime>& value, std::string_view format) {
    if (!value) return string("", format);
    // A pattern given in the format cannot contain a blank, because key ends the item there; one
    // from the setting can.
    std::string pattern = key(format, "f", "format");
    if (pattern.empty()) {
        const DynValue stored = FolderHooks::setting("FORMAT_DATE");
        // A setting of another kind leaves the pattern empty, and the default below then applies.
        if (stored.isString()) pattern = stored.asString();
    }
    // A setting stored empty would show every date as nothing.
    if (pattern.empty()) pattern = TS::kFormatDateDefault;
    return string(value->format(pattern), format);
}

std::string StringFrom::nullIndexText() { return " index null "; }

std::string StringFrom::outOfRangeText(int64_t index, int64_t length) {
    // The upper bound is the last valid index: 5 in a list of 3 gives "index 5 out of range
    // [0..2]", and an empty list shows "[0..-1]".
    return " index " + std::to_string(index) + " out of range [0.." + std::to_string(length - 1) + "] ";
}

namespace {

// The marker text for an index that does not reach an element of a list of `size`; "" when it does.
std::optional<std::string> badIndex(std::optional<int64_t> index, size_t size) {
    if (!index) return StringFrom::nullIndexText();
    // The size is cast to a signed type so that both sides compare as signed numbers. A result of
    // std::nullopt tells the callers that they may read the element.
    if (*index < 0 || *index >= static_cast<int64_t>(size))
        return StringFrom::outOfRangeText(*index, static_cast<int64_t>(size));
    return std::nullopt;
}

}  // namespace

std::string StringFrom::listString(const std::vector<std::string>& list, std::optional<int64_t> index) {
    if (auto marker = badIndex(index, list.size())) return *marker;
    return list[static_cast<size_t>(*index)];
}

std::string StringFrom::listString(const std::vector<std::optional<std::string>>& list,
                                   std::optional<int64_t> index) {
    if (auto marker = badIndex(index, list.size())) return *marker;
    return list[static_cast<size_t>(*index)].value_or("");
}

std::string StringFrom::listBool(const std::vector<bool>& list, std::optional<int64_t> index,
                                 std::string_view format) {
    if (auto marker = badIndex(index, list.size())) return *marker;
    return boolean(static_cast<bool>(list[static_cast<size_t>(*index)]), format);
}

std::string StringFrom::listBool(const std::vector<std::optional<bool>>& list, std::optional<int64_t> index,
                                 std::string_view format) {
    if (auto marker = badIndex(index, list.size())) return *marker;
    // An absent element shows the text for false, whereas listString shows an absent element as
    // empty.
    return boolean(list[static_cast<size_t>(*index)], format);
}

}  // namespace neska
