#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace neska {

// What the references of one layout text may paste in all: a define pasted over and over would
// otherwise grow a text of a few MB into gigabytes.
inline constexpr size_t kMaxLayoutExpansion = size_t{8} << 20;

// The refusal of a text whose references paste more than kMaxLayoutExpansion.
class LayoutTooLarge : public std::length_error {
public:
    LayoutTooLarge();
};

// The "define NAME = VALUE" macros of a layout text, in the order of their first definition, each
// with the text that a reference to it stands for.
using LayoutDefines = std::vector<std::pair<std::string, std::string>>;

// Replaces every "@NAME" of a defined name by its text. A reference is a whole name: "@pad5left"
// is never "@pad5" followed by "left", whatever the order of the definitions; longer names are
// tried first. The one resolver of both readings of a layout text (the document output's and the
// layout text's). Throws LayoutTooLarge once the pasted texts pass kMaxLayoutExpansion.
std::string resolveLayoutVariables(const std::string& text, const LayoutDefines& defines);

// Adds or replaces name's text, keeping the place of its first definition.
void defineLayoutVariable(LayoutDefines& defines, const std::string& name, std::string text);

}  // namespace neska
