#pragma once

#include <string>

#include "base/tools/plugin_lang/plugin_tree.h"

namespace neska::plugin_lang {

// Prints a node back as source text in one layout of our own (two blanks a level, one statement a
// line, strings in single quotes), so that printing a parse of the printout gives the same text.
// Comments are not kept; annotations are.
std::string printNode(const Node& node);

}  // namespace neska::plugin_lang
