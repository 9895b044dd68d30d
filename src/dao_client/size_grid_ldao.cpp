/*
 * Reads size grids by code and derives from them the number of sizes and whether prices are kept
 * per size. Both answers go through getBySizeGridIdSync, where an empty code and an unknown grid
 * look alike, while a failed read is passed on as a failure.
 */
#include "dao_client/size_grid_ldao.h"

#include "dao_client/table_ldao.h"
#include "dao_sqlite/table_sdaos.h"
#include "services/base/folder_hooks.h"

namespace neska {

namespace {

struct SizeGridOps : TableLDAO<SizeGridOps, SizeGrid, SizeGridSDAO> {
    static constexpr const char* kClassName = "SizeGridLDAO";
    static constexpr const char* kCollection = "sizeGrids";
};

}  // namespace

Result<std::optional<SizeGrid>> SizeGridLDAO::getBySizeGridIdSync(const std::string& sizeGridId) {
    if (sizeGridId.empty()) return std::optional<SizeGrid>{};
    return SizeGridOps::read("getBySizeGridIdSync", [&](const SizeGridSDAO& s) { return s.getByKeySync(sizeGridId); });
}

int64_t SizeGridLDAO::countSizeOf(const SizeGrid& grid) {
    // Searches from the end, so gaps inside the grid count: the names S, empty, L, empty give 3.
    for (size_t i = grid.sizes.size(); i > 0; --i)
        if (!grid.sizes[i - 1].empty()) return static_cast<int64_t>(i);
    return 1;
}

Result<int64_t> SizeGridLDAO::countSizeSync(const std::string& sizeGridId) {
    // Tested first, so with the option off no grid is read and even an empty code gives 0.
    if (!FolderHooks::use("SIZE")) return int64_t{0};
    if (sizeGridId.empty()) return int64_t{1};
    Result<std::optional<SizeGrid>> grid = getBySizeGridIdSync(sizeGridId);
    if (!grid.ok()) return failure(grid.error());
    if (!grid.value()) return int64_t{1};
    return countSizeOf(*grid.value());
}

Result<bool> SizeGridLDAO::isPricePerSize(const std::string& sizeGridId) {
    Result<std::optional<SizeGrid>> grid = getBySizeGridIdSync(sizeGridId);
    if (!grid.ok()) return failure(grid.error());
    if (!grid.value()) return false;
    return grid.value()->isPurchasePricePerSize || grid.value()->isSalePricePerSize;
}

}  // namespace neska
