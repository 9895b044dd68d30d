#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_value.h"

namespace neska::DropdownRules {

// The name given to a chosen code that is not among the choices.
inline constexpr const char* kUnknownName = "???";

// The text a choice is written with: its code, its name, or "code - name".
std::string textForItem(GenDropdownDisplay display, const std::string& code, const std::string& name);

// The chosen code of a drop-down; none when the control has no value or the empty text.
std::optional<std::string> codeOf(const GenValue& value);

// Adds the chosen code to the control's choices, named "???", when it is not one of them.
// A control without a value adds nothing. Answers whether it added a choice.
bool addUnknownValue(GenControl& control);

// One entry of the list: the code it stands for and the text it is written with.
struct DropdownEntry {
    std::string code;
    std::string text;
    bool operator==(const DropdownEntry&) const = default;
};
// The choices (code, name) in the order they are offered: the control's dropdownOrder first,
// then the codes it leaves out, sorted.
std::vector<std::pair<std::string, std::string>> orderedItems(const GenControl& control);
// The entries of a control's list, in the order of orderedItems.
std::vector<DropdownEntry> entriesOf(const GenControl& control, GenDropdownDisplay display);
// The text of the chosen code by the display (its name from the choices, empty when missing); "" for none.
std::string chosenText(const GenControl& control);

// Milliseconds of a steady clock; tests hand in their own.
using Clock = std::function<std::int64_t()>;
Clock steadyClock();

// Type-to-select: a typed letter or digit picks the first choice whose written text starts with
// it (case does not count); the same character typed again within a second moves on to the next
// such choice, wrapping after the last.
class TypeToSelect {
public:
    explicit TypeToSelect(Clock clock = steadyClock());

    // The code to choose for the character; none when no choice matches (the memory then stays).
    // selected is the choice cycling starts from.
    std::optional<std::string> select(const std::map<std::string, std::string>& items, GenDropdownDisplay display,
                                      char character, const std::optional<std::string>& selected);
    void forget();

    static constexpr std::int64_t kCycleMs = 1000;

private:
    Clock clock_;
    std::optional<char> lastCharacter_;
    std::optional<std::int64_t> lastTime_;
};

// Whether a key's text is one of the characters that search the choices (a-z, A-Z, 0-9).
bool isSearchCharacter(char c);

// The record id of a child-table drop-down, read leniently: an integer, a whole double or a text
// of an integer; anything else is 0.
std::int64_t childValueOf(const GenValue& value);
std::int64_t childValueOfText(const std::string& text);

}  // namespace neska::DropdownRules
