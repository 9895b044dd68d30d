#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/color_grid.h"
#include "store/dao_sqlite/sql_filter.h"

namespace neska {

// The colour grids. A grid that items still name, or that still has colours, cannot be deleted.
//
// Reads answer a Result (a read that cannot run is its error, never "no grid"); saves and
// deletes answer "" or the message, the store's error included.
class ColorGridLDAO {
public:
    // A new unsaved grid with a fresh sysUId and its names sized; no code is drawn.
    static Result<ColorGrid> create();
    // Sizes the names to the user languages; "" or the error.
    [[nodiscard]] static std::string resize(ColorGrid& grid);

    // The grid as stored (not sized).
    static Result<std::optional<ColorGrid>> get(int64_t id);
    // The not-deleted grid with that code.
    static Result<std::optional<ColorGrid>> getByColorGridIdSync(const std::string& colorGridId);
    // Whether a colour grid, deleted ones too, holds the uid: asked only while the folder checks
    // uids ("CHECK_DOUBLE_UID", false otherwise); a hit is logged once, here (the stores log nothing).
    static Result<bool> sysUIdExists(const std::string& sysUId);
    // The local id of the grid with that code (deleted ones too), 0 when none.
    static Result<int64_t> get_idFromColorGridId(const std::string& colorGridId);
    // The code of the grid with that local id, "" when none.
    static Result<std::string> getColorGridIdFrom_idSync(int64_t id);
    static Result<std::string> getColorGridIdFrom_id(int64_t id) { return getColorGridIdFrom_idSync(id); }
    static Result<std::optional<ColorGrid>> getByExternalIdSync(int64_t externalIntId);
    // The local grid that an imported one must overwrite: by server id, then by code.
    static Result<std::optional<ColorGrid>> getLocalObject(const ColorGrid& imported);

    [[nodiscard]] static std::string justSaveSync(ColorGrid& grid);
    [[nodiscard]] static std::string justSaveAllSync(std::vector<ColorGrid>& grids);
    // The rights check, then the code.
    [[nodiscard]] static std::string canSave(const ColorGrid& grid);
    // Checked, stamped, stored, and in a cloud folder marked and exported ("colrange").
    [[nodiscard]] static std::string save(ColorGrid& grid, bool callCanSave = true, bool isToSynchronize = true);

    // Another not-deleted grid with the same code.
    static Result<std::optional<ColorGrid>> getSameKeyObject(const ColorGrid& grid);
    // Soft delete after the rights, the items that name the grid and then its colours, first on
    // the server when it has the grid; a deleted grid is undeleted.
    // Network: may call the server; run it as a background job.
    [[nodiscard]] static std::string delete_(ColorGrid& grid);
    [[nodiscard]] static std::string cloudDelete(const ColorGrid& grid);
    [[nodiscard]] static std::string undelete(ColorGrid& grid);
    [[nodiscard]] static std::string canRecreateOnCloud(const ColorGrid& grid);

    static Result<int64_t> countAll();
    static Result<int64_t> countToSynchronize();
    static Result<std::vector<ColorGrid>> getToSynchronize();
    static Result<int64_t> getLastExternalIntId();
    static Result<std::vector<int64_t>> getExternalIds();
    // By code (count 0: all).
    static Result<std::vector<ColorGrid>> getListFilter(int64_t count, const SqlFilterMap& filters,
                                                        int64_t offset = 0);
    static Result<int64_t> getCountFilter(const SqlFilterMap& filters);

    struct ListOptions {
        int64_t count = 0;     // 0: all (the offset then counts for nothing)
        std::string filter{};  // looked for in the code and the names
        bool isDeleted = false;
        int64_t offset = 0;
    };
    // A page of the grids whose deleted flag is isDeleted, by code.
    static Result<std::vector<ColorGrid>> getList(const ListOptions& options);
    static Result<std::vector<ColorGrid>> getList() { return getList(ListOptions{}); }
};

}  // namespace neska
