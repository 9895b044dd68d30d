#pragma once

#include <string>

namespace neska {

// One kind of cash-drawer operation: its code ("DD", "PF", "TB", "RD", "PC", "FB") and its
// translated label.
struct CashDrawerOperation {
    std::string code;
    std::string label;
};

}  // namespace neska
