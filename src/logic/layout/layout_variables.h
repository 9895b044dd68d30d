#pragma once

#include <string>
#include <utility>
#include <vector>

namespace neska {

// The "define NAME = VALUE" macros of a layout text, in the order of their first definition, each
// with the text that a reference to it stands for.
using LayoutDefines = std::vector<std::pair<std::string, std::string>>;

// Replaces every "@NAME" of a defined name by its text. A reference is a whole name: "@pad5left"
// is never "@pad5" followed by "left", whatever the order of the definitions; longer names are
// tried first. The one resolver of both readings of a layout text (the document output's and the
// layout text's).
std::string resolveLayoutVariables(const std::string& text, const LayoutDefines& defines);

// Adds or replaces name's text, keeping the place of its first definition.
void defineLayoutVariable(LayoutDefines& defines, const std::string& name, std::string text);

}  // namespace neska
