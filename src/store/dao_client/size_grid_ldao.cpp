/*
 * Serves the size grids from the local store: reads by id, code or server id, saves, deletes and
 * lists, plus the questions about a grid's sizes and per-size prices. SizeGridOps gives the shared
 * TableLDAO base what is particular to this table, and most public methods only forward to it.
 * Creating a grid and reading it by id also size its lists, while reads by code hand it over as
 * stored. Writes through SizeGridOps end by clearing the price cache, so a new way of writing
 * grids has to do the same.
 */
#include "store/dao_client/size_grid_ldao.h"

#include "base/services/folder_hooks.h"
#include "model/dictionary/tables/dic_size_grid.h"
#include "store/dao/size_grid_dao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/item_price_ldao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/size_grid_idao.h"

namespace neska {

namespace {

// The struct passes itself to the base, which lets the base pick up the static functions below at
// compile time. Static functions cannot be virtual, so no override check guards their names and
// signatures: a renamed hook may simply stop being used without an error.
struct SizeGridOps : TableLDAO<SizeGridOps, SizeGrid, SizeGridSDAO, SizeGridIDAO> {
    static constexpr const char* kClassName = "SizeGridLDAO";
    static constexpr const char* kCollection = "sizeGrids";

    static Result<std::optional<SizeGrid>> getLocalByKey(const SizeGrid& imported) {
        // The generic lambda is compiled for the SQLite access and for the object store access
        // alike, so both must offer getByKeySync.
        return read("getLocalObject", [&](const auto& s) { return s.getByKeySync(imported.sizeGridId); });
    }
    static std::vector<SqlSortProperty> fixedSort() { return {BaseLDAO::sqlSortAsc("sizeGridId")}; }
    // Pricing keeps the grids' per-size flags: every written grid makes it read them again.
    static std::string justSaveSync(SizeGrid& grid) {
        // The base name must be written out: an unqualified justSaveSync would call this very
        // function again without end. The cache is cleared even when the save reports an error,
        // and that error is returned unchanged.
        std::string e = TableLDAO::justSaveSync(grid);
        ItemPriceLDAO::clearCache();
        return e;
    }
    static std::string justSaveAllSync(std::vector<SizeGrid>& grids) {
        std::string e = TableLDAO::justSaveAllSync(grids);
        // Cleared once after the whole list rather than after each grid, and again whatever the
        // save answered.
        ItemPriceLDAO::clearCache();
        return e;
    }
    static std::string canSave(const SizeGrid& grid) {
        // A refused right is reported before a missing code, so a user without the right never
        // gets the message about the code.
        if (std::string m = RightService::canSaveObj(grid); !m.empty()) return m;
        if (grid.sizeGridId.empty()) return DicSizeGrid().required("sizeGridId");
        return "";
    }
    // Items that cannot be counted are no proof that none uses the grid.
    static std::string tableRefusals(const SizeGrid& grid) {
        Result<int64_t> items = ItemLDAO::countItemsWithSizeGridId(grid.sizeGridId);
        if (!items.ok()) return items.error();
        // The count fills {0} and the code {1}: 3 items on grid 'EU' give "There are 3 items using
        // the sizeGrid 'EU'". With 0 items the answer is empty and the table has no objection to
        // the delete.
        if (items.value() > 0)
            return TS::lArgs("1300^There are {0} items using the sizeGrid '{1}'",
                             {std::to_string(items.value()), grid.sizeGridId});
        return "";
    }
    static std::string sameKeyMessage(const SizeGrid& grid) {
        return TS::lArgs("1301^Another sizeGrid with the same key '{0}' already exists", {grid.sizeGridId});
    }
    static std::optional<std::vector<SizeGrid>> serverGetList(const std::string& where) {
        return SizeGridDAO::getList(SessionService::apiParam(), where);
    }
    static std::string sameKeyLines(const std::string& text, const SizeGrid& local, const SizeGrid& server) {
        return AttachmentLDAO::_add(text, local.sizeGridId, server.sizeGridId, "sizeGridId/category");
    }
    // A grid is known by its code rather than its name.
    static std::string serverName(const SizeGrid& server) { return server.sizeGridId; }
    static std::string sameKeyOnServerMessage(const std::string& inner) {
        return TS::lArgs("1120^Another size grid with the same key already exists on the server.\n{0}", {inner});
    }
    static void serverDeleteOne(const SizeGrid& grid) { SizeGridDAO::deleteOne(grid); }
};

}  // namespace

// A failure of the base or of the sizing is returned as the error, so a caller never receives a
// grid whose lists were not sized.
Result<SizeGrid> SizeGridLDAO::create() {
    Result<SizeGrid> made = SizeGridOps::createBase();
    if (!made.ok()) return made;
    SizeGrid grid = std::move(made).value();
    if (std::string e = resize(grid); !e.empty()) return failure(e);
    return grid;
}

std::string SizeGridLDAO::resize(SizeGrid& grid) { return DicSizeGrid().resize(grid, {}); }

Result<std::optional<SizeGrid>> SizeGridLDAO::get(int64_t id) {
    Result<std::optional<SizeGrid>> found = SizeGridOps::getSync(id);
    // An error and a grid not found both leave here, before the dereference below.
    if (!found.ok() || !found.value()) return found;
    // The sizing works on the grid held inside found, so returning found returns the sized lists.
    // If it fails, the grid is dropped and only the error goes out.
    if (std::string e = resize(*found.value()); !e.empty()) return failure(e);
    return found;
}

Result<std::optional<SizeGrid>> SizeGridLDAO::getAsStored(int64_t id) { return SizeGridOps::getSync(id); }

Result<std::optional<SizeGrid>> SizeGridLDAO::getBySizeGridIdSync(const std::string& sizeGridId) {
    // Answered without touching the store, as a successful read that found nothing. isPricePerSize
    // relies on this to answer false for an empty code.
    if (sizeGridId.empty()) return std::optional<SizeGrid>{};
    return SizeGridOps::read("getBySizeGridIdSync", [&](const auto& s) { return s.getByKeySync(sizeGridId); });
}

Result<int64_t> SizeGridLDAO::get_idFromSizeGridId(const std::string& sizeGridId) {
    return SizeGridOps::number("get_idFromSizeGridId",
                               [&](const auto& s) { return s.get_idFromKeySync(sizeGridId); });
}

Result<std::string> SizeGridLDAO::getSizeGridIdFrom_idSync(int64_t id) {
    return SizeGridOps::guarded<std::string>("getSizeGridIdFrom_idSync",
                                             [&](const auto& s) { return s.getKeyFrom_idSync(id); });
}

Result<std::optional<SizeGrid>> SizeGridLDAO::getByExternalIdSync(int64_t externalIntId) {
    return SizeGridOps::getByExternalIdSync(externalIntId);
}
Result<std::optional<SizeGrid>> SizeGridLDAO::getLocalObject(const SizeGrid& imported) {
    return SizeGridOps::getLocalObject(imported);
}

std::string SizeGridLDAO::justSaveSync(SizeGrid& grid) { return SizeGridOps::justSaveSync(grid); }
std::string SizeGridLDAO::justSaveAllSync(std::vector<SizeGrid>& grids) { return SizeGridOps::justSaveAllSync(grids); }
std::string SizeGridLDAO::canSave(const SizeGrid& grid) { return SizeGridOps::canSave(grid); }
std::string SizeGridLDAO::save(SizeGrid& grid, bool callCanSave, bool isToSynchronize) {
    return SizeGridOps::save(grid, callCanSave, isToSynchronize);
}

Result<std::optional<SizeGrid>> SizeGridLDAO::getSameKeyObject(const SizeGrid& grid) {
    return SizeGridOps::getSameKeyObject(grid);
}
std::string SizeGridLDAO::delete_(SizeGrid& grid) { return SizeGridOps::delete_(grid); }
std::string SizeGridLDAO::cloudDelete(const SizeGrid& grid) { return SizeGridOps::cloudDelete(grid); }
std::string SizeGridLDAO::undelete(SizeGrid& grid) { return SizeGridOps::undelete(grid); }
std::string SizeGridLDAO::canRecreateOnCloud(const SizeGrid& grid) { return SizeGridOps::canRecreateOnCloud(grid); }

Result<int64_t> SizeGridLDAO::countAll() { return SizeGridOps::countAll(); }
Result<int64_t> SizeGridLDAO::countToSynchronize() { return SizeGridOps::countToSynchronize(); }
Result<std::vector<SizeGrid>> SizeGridLDAO::getToSynchronize() { return SizeGridOps::getToSynchronize(); }
Result<int64_t> SizeGridLDAO::getLastExternalIntId() { return SizeGridOps::getLastExternalIntId(); }
Result<std::vector<int64_t>> SizeGridLDAO::getExternalIds() { return SizeGridOps::getExternalIds(); }

Result<std::vector<SizeGrid>> SizeGridLDAO::getListFilter(int64_t count, const SqlFilterMap& filters, int64_t offset) {
    return SizeGridOps::getListFilter(count, filters, offset);
}
Result<int64_t> SizeGridLDAO::getCountFilter(const SqlFilterMap& filters) { return SizeGridOps::getCountFilter(filters); }

Result<std::vector<SizeGrid>> SizeGridLDAO::getList(int64_t count, const std::string& search, int64_t offset) {
    return SizeGridOps::list("getList", [&](const auto& s) {
        return s.getListFilterSync({.count = count,
                                    .filters = {{"deleted", false}},
                                    .listSearchProperties = {"sizeGridId", "names"},
                                    .offset = offset,
                                    .search = search,
                                    // By code, then local id: a page stays the same between reads.
                                    .sortProperties = {BaseLDAO::sqlSortAsc("sizeGridId"), BaseLDAO::sqlSortAsc("id")}});
    });
}

// Walks back from the end to the last non-empty name, so gaps before it count as sizes: {"S", "M",
// "", "XL", ""} skips the fifth entry, stops at "XL" and gives 4. The index runs one above the
// element because size_t is unsigned: i > 0 ends the loop cleanly, also for an empty list, and
// both an empty list and one with only blank names give 1.
int64_t SizeGridLDAO::countSizeOf(const SizeGrid& grid) {
    for (size_t i = grid.sizes.size(); i > 0; --i)
        if (!grid.sizes[i - 1].empty()) return static_cast<int64_t>(i);
    return 1;
}

Result<int64_t> SizeGridLDAO::countSizeSync(const std::string& sizeGridId) {
    // Asked first, so with the option off even an unknown or empty code gives 0 and nothing is
    // read. The 0 differs from the 1 below: it means no sizes at all, not a single size.
    if (!FolderHooks::use("SIZE")) return int64_t{0};
    if (sizeGridId.empty()) return int64_t{1};
    Result<std::optional<SizeGrid>> grid = getBySizeGridIdSync(sizeGridId);
    // A failed read stays an error. Falling through to 1 would make a sized item look like one
    // without sizes.
    if (!grid.ok()) return failure(grid.error());
    if (!grid.value()) return int64_t{1};
    return countSizeOf(*grid.value());
}

Result<bool> SizeGridLDAO::isPricePerSize(const std::string& sizeGridId) {
    Result<std::optional<SizeGrid>> grid = getBySizeGridIdSync(sizeGridId);
    if (!grid.ok()) return failure(grid.error());
    // A grid that is not found is no error here: its items are simply not priced per size.
    if (!grid.value()) return false;
    return grid.value()->isPurchasePricePerSize || grid.value()->isSalePricePerSize;
}

Result<bool> SizeGridLDAO::isSizeGridWithPricePerSize() {
    // The sale flag is counted only when no grid keeps purchase prices per size.
    for (const char* flag : {"isPurchasePricePerSize", "isSalePricePerSize"}) {
        // Deleted grids are filtered out, so a flag left on a deleted grid does not switch
        // per-size prices on. One grid with the flag is enough, and the second count is then
        // skipped.
        Result<int64_t> grids = SizeGridOps::getCountFilter({{flag, true}, {"deleted", false}});
        if (!grids.ok()) return failure(grids.error());
        if (grids.value() > 0) return true;
    }
    return false;
}

}  // namespace neska
