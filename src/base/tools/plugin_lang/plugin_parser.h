#pragma once

#include <string>
#include <string_view>

#include "base/tools/plugin_lang/plugin_tree.h"

namespace neska::plugin_lang {

// The parse of one compilation unit: the tree, or the first syntax error (offset and message).
struct ParsedUnit {
    NodePtr unit;  // null when the text does not parse
    int errorOffset = 0;
    std::string error;
    bool ok() const { return unit != nullptr; }
};

// Parses the plug-in language. Never throws: hostile input (too deep, too long chains, bad
// characters) gives an error like any other.
ParsedUnit parseUnit(std::string_view text);

// The words that never name a type, variable or function.
bool isReservedWord(std::string_view word);

}  // namespace neska::plugin_lang
