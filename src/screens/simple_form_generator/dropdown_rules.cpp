/*
 * Turns a drop-down control's code-to-name items into the texts and order of its list, picks an
 * item by a typed character, and reads chosen values as whole numbers. The value goes through
 * codeOf first, so null and empty text both count as nothing chosen for addUnknownValue and
 * chosenText. textForItem writes the entries and the chosen text alike, and initialOf follows the
 * same display choice. Only TypeToSelect keeps state between calls: the last character that
 * matched and its time.
 */
#include "screens/simple_form_generator/dropdown_rules.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace neska::DropdownRules {

namespace {

char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// The first character of the written text, upper-cased; 0 when the text is empty or starts
// with a character outside ASCII (no typed character matches it then).
char initialOf(GenDropdownDisplay display, const std::string& code, const std::string& name) {
    // With code and name shown, the text begins with the code; an empty code leaves " - name",
    // hence the space below.
    const std::string& source = display == GenDropdownDisplay::name ? name : code;
    char c = 0;
    if (!source.empty()) c = source.front();
    else if (display == GenDropdownDisplay::codeAndName) c = ' ';
    if (static_cast<unsigned char>(c) >= 0x80) return 0;
    return upperAscii(c);
}

}  // namespace

std::string textForItem(GenDropdownDisplay display, const std::string& code, const std::string& name) {
    switch (display) {
        case GenDropdownDisplay::code: return code;
        case GenDropdownDisplay::codeAndName: return code + " - " + name;
        case GenDropdownDisplay::name: break;
    }
    return name;
}

std::optional<std::string> codeOf(const GenValue& value) {
    if (value.isNull()) return std::nullopt;
    std::string text = value.toText();
    // The empty text is what a list answers when nothing is chosen.
    if (text.empty()) return std::nullopt;
    return text;
}

// True only when an item was added: emplace leaves an existing code and its name alone. The order
// list is not touched, so orderedItems puts the new code behind the ordered ones.
bool addUnknownValue(GenControl& control) {
    const std::optional<std::string> code = codeOf(control.value);
    if (!code) return false;
    if (!control.dropdownItems) control.dropdownItems.emplace();
    return control.dropdownItems->emplace(*code, kUnknownName).second;
}

std::vector<std::pair<std::string, std::string>> orderedItems(const GenControl& control) {
    std::vector<std::pair<std::string, std::string>> out;
    if (!control.dropdownItems) return out;
    const std::map<std::string, std::string>& items = *control.dropdownItems;
    out.reserve(items.size());
    std::set<std::string> placed;
    for (const std::string& code : control.dropdownOrder) {
        auto it = items.find(code);
        // A code in the order list without an item is skipped, and a repeated one is placed once.
        // Items A, B, C with the order C, X, C come out as C, A, B.
        if (it != items.end() && placed.insert(code).second) out.emplace_back(*it);
    }
    for (const auto& item : items)
        if (!placed.count(item.first)) out.emplace_back(item);
    return out;
}

std::vector<DropdownEntry> entriesOf(const GenControl& control, GenDropdownDisplay display) {
    std::vector<DropdownEntry> out;
    for (const auto& [code, name] : orderedItems(control)) out.push_back({code, textForItem(display, code, name)});
    return out;
}

std::string chosenText(const GenControl& control) {
    const std::optional<std::string> code = codeOf(control.value);
    if (!code) return {};
    std::string name;
    if (control.dropdownItems) {
        auto it = control.dropdownItems->find(*code);
        if (it != control.dropdownItems->end()) name = it->second;
    }
    return textForItem(control.dropdownDisplayControl, *code, name);
}

// A steady clock never runs backwards, so setting the system time cannot stretch or cut the
// cycling window.
Clock steadyClock() {
    return [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
}

TypeToSelect::TypeToSelect(Clock clock) : clock_(std::move(clock)) {}

void TypeToSelect::forget() {
    lastCharacter_.reset();
    lastTime_.reset();
}

std::optional<std::string> TypeToSelect::select(const std::map<std::string, std::string>& items,
                                                GenDropdownDisplay display, char character,
                                                const std::optional<std::string>& selected) {
    if (items.empty()) return std::nullopt;
    const std::int64_t now = clock_();
    const char wanted = upperAscii(character);
    const auto matches = [&](const auto& it) { return initialOf(display, it->first, it->second) == wanted; };

    auto found = items.end();
    // Cycling needs the same letter in either case, less than kCycleMs after the last match, and a
    // selection that is still among the items. Otherwise the search starts at the first item.
    const bool cycling = lastCharacter_ && upperAscii(*lastCharacter_) == wanted && lastTime_ && now - *lastTime_ < kCycleMs &&
                         selected && items.count(*selected) != 0;
    if (cycling) {
        const auto from = items.find(*selected);
        for (auto it = std::next(from); it != items.end() && found == items.end(); ++it)
            if (matches(it)) found = it;
        // Wraps round from the start up to and including the selected item, so a lone match is
        // chosen again. With codes A1, A2, B1 and A1 selected, repeated "a" gives A2, then A1. The
        // loop needs no end test because from is a real item.
        for (auto it = items.begin(); found == items.end(); ++it) {
            if (matches(it)) found = it;
            if (it == from) break;
        }
    }
    if (found == items.end())
        for (auto it = items.begin(); it != items.end() && found == items.end(); ++it)
            if (matches(it)) found = it;
    if (found == items.end()) return std::nullopt;
    // Stored only on a match: a character that finds nothing neither breaks a running cycle nor
    // renews its time.
    lastCharacter_ = character;
    lastTime_ = now;
    return found->first;
}

bool isSearchCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

std::int64_t childValueOfText(const std::string& text) {
    std::int64_t n = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // Whole numbers are tried first because a double would round large ones. "12.0" stops at the
    // point and is read again below as 12; "12.5", " 12" and "abc" give 0.
    auto [p, ec] = std::from_chars(first, last, n);
    if (ec == std::errc() && p == last) return n;
    double d = 0;
    auto [q, ec2] = std::from_chars(first, last, d);
    // The bound lies just under the largest 64-bit integer, so the cast cannot overflow; digits
    // beyond it give 0.
    if (ec2 == std::errc() && q == last && std::isfinite(d) && d == std::floor(d) &&
        std::fabs(d) < 9.2e18)
        return static_cast<std::int64_t>(d);
    return 0;
}

std::int64_t childValueOf(const GenValue& value) {
    if (value.is<std::int64_t>()) return value.get<std::int64_t>();
    if (value.is<double>()) {
        const double d = value.get<double>();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18) return static_cast<std::int64_t>(d);
        return 0;
    }
    if (value.is<std::string>()) return childValueOfText(value.get<std::string>());
    // Null and every other type count as 0, the same answer as a text that is no whole number.
    return 0;
}

}  // namespace neska::DropdownRules
