#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace neska {

// The delivered quantities of one order row, one per size index.
struct DocRowIdQtys {
    std::string docRowId;
    std::vector<double> qtys;

    // Sets the quantity of one size index, filling the missing indexes before it with 0.
    void setQty(size_t index, double qty) {
        if (qtys.size() <= index) qtys.resize(index + 1, 0.0);
        qtys[index] = qty;
    }
};

}  // namespace neska
