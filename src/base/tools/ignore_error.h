#pragma once

#include <string>

namespace neska {

// Drops an error text on purpose. Every caller says in a comment beside the call why nothing
// more is to be done with it; everywhere else the text of a save, delete or check is looked at.
inline void ignoreError(const std::string& /*error*/) {}

}  // namespace neska
