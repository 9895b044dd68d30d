#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/size_grid.h"
#include "store/dao_sqlite/sql_filter.h"

namespace neska {

// The size grids. A grid fixes how many entries the per-size lists of its items hold (prices,
// stock, document rows, ordering data), and whether its items are priced per size. A grid that
// items still use cannot be deleted.
//
// Reads answer a Result (a read that cannot run is its error, never "no grid"); saves and
// deletes answer "" or the message, the store's error included.
class SizeGridLDAO {
public:
    // A new unsaved grid with a fresh sysUId and its lists sized; no code is drawn.
    static Result<SizeGrid> create();
    // Sizes the names to the user languages and the per-size lists to the configured sizes
    // (not to the sizes in use); "" or the error.
    [[nodiscard]] static std::string resize(SizeGrid& grid);

    // A found grid comes sized.
    static Result<std::optional<SizeGrid>> get(int64_t id);
    // The grid as stored, its lists as long as they were saved: what a save must keep beyond
    // the configured counts.
    static Result<std::optional<SizeGrid>> getAsStored(int64_t id);
    // The not-deleted grid with that code; none for an empty code.
    static Result<std::optional<SizeGrid>> getBySizeGridIdSync(const std::string& sizeGridId);
    static Result<std::optional<SizeGrid>> getBySizeGridId(const std::string& sizeGridId) {
        return getBySizeGridIdSync(sizeGridId);
    }
    // The local id of the grid with that code (deleted ones too; the empty code is looked up
    // like any other), 0 when none.
    static Result<int64_t> get_idFromSizeGridId(const std::string& sizeGridId);
    // The code of the grid with that local id, "" when none.
    static Result<std::string> getSizeGridIdFrom_idSync(int64_t id);
    static Result<std::optional<SizeGrid>> getByExternalIdSync(int64_t externalIntId);
    // The local grid that an imported one must overwrite: by server id, then by code.
    static Result<std::optional<SizeGrid>> getLocalObject(const SizeGrid& imported);

    [[nodiscard]] static std::string justSaveSync(SizeGrid& grid);
    [[nodiscard]] static std::string justSaveAllSync(std::vector<SizeGrid>& grids);
    // The rights check, then the code.
    [[nodiscard]] static std::string canSave(const SizeGrid& grid);
    // Checked, stamped, stored, and in a cloud folder marked and exported ("category").
    [[nodiscard]] static std::string save(SizeGrid& grid, bool callCanSave = true, bool isToSynchronize = true);

    // Another not-deleted grid with the same code.
    static Result<std::optional<SizeGrid>> getSameKeyObject(const SizeGrid& grid);
    // Soft delete after the rights and the items of the grid, first on the server when it has
    // the grid; a deleted grid is undeleted.
    // Network: may call the server; run it as a background job.
    [[nodiscard]] static std::string delete_(SizeGrid& grid);
    [[nodiscard]] static std::string cloudDelete(const SizeGrid& grid);
    [[nodiscard]] static std::string undelete(SizeGrid& grid);
    [[nodiscard]] static std::string canRecreateOnCloud(const SizeGrid& grid);

    static Result<int64_t> countAll();
    static Result<int64_t> countToSynchronize();
    static Result<std::vector<SizeGrid>> getToSynchronize();
    static Result<int64_t> getLastExternalIntId();
    static Result<std::vector<int64_t>> getExternalIds();
    // By code (count 0: all).
    static Result<std::vector<SizeGrid>> getListFilter(int64_t count, const SqlFilterMap& filters, int64_t offset = 0);
    static Result<int64_t> getCountFilter(const SqlFilterMap& filters);
    // A page of the not-deleted grids by code; the search is looked for in the code and the
    // names (count 0: all).
    static Result<std::vector<SizeGrid>> getList(int64_t count = 0, const std::string& search = "", int64_t offset = 0);

    // The sizes of a grid: 0 while the option "SIZE" is off; else the position of its last
    // non-empty size name, at least 1 (also for an empty code or a grid not found).
    static Result<int64_t> countSizeSync(const std::string& sizeGridId);
    static Result<int64_t> countSize(const std::string& sizeGridId) { return countSizeSync(sizeGridId); }
    // The same count for a grid in hand (the option is not read).
    static int64_t countSizeOf(const SizeGrid& grid);
    // Whether items of the grid keep prices per size: its per-size purchase flag, else its
    // per-size sale flag; false for a code that no not-deleted grid has.
    static Result<bool> isPricePerSize(const std::string& sizeGridId);
    // Whether a not-deleted grid keeps purchase prices per size or, failing that, one keeps
    // sale prices per size.
    static Result<bool> isSizeGridWithPricePerSize();
};

}  // namespace neska
