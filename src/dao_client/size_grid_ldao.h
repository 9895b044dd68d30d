#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "om_api/size_grid.h"
#include "tools/result.h"

namespace neska {

// The size grids. Only the readers that items, prices and stock need are here so far; the rest
// of the table's operations come with the size-grid screens.
class SizeGridLDAO {
public:
    // The not-deleted grid with that code; none for an empty code.
    static Result<std::optional<SizeGrid>> getBySizeGridIdSync(const std::string& sizeGridId);
    // The sizes of a grid: 0 while the option "SIZE" is off; else the position of its last
    // non-empty size name, at least 1 (also for an empty code or a grid not found).
    static Result<int64_t> countSizeSync(const std::string& sizeGridId);
    // The same count for a grid in hand (the option is not read).
    static int64_t countSizeOf(const SizeGrid& grid);
    // Whether items of the grid keep prices per size: its per-size purchase flag, else its
    // per-size sale flag; false for a code that no not-deleted grid has.
    static Result<bool> isPricePerSize(const std::string& sizeGridId);
};

}  // namespace neska
