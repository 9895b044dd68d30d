#pragma once

#include <string>

namespace neska {

// The calling thread's stack as text, one frame per line (symbol names where the program
// exports them), without this function's own frame.
std::string currentStackTrace();

}  // namespace neska
