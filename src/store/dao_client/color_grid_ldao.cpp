#include "store/dao_client/color_grid_ldao.h"

#include "model/dictionary/tables/dic_color_grid.h"
#include "store/dao/color_grid_dao.h"
#include "store/dao_client/color_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/color_grid_idao.h"

namespace neska {

namespace {

struct ColorGridOps : TableLDAO<ColorGridOps, ColorGrid, ColorGridSDAO, ColorGridIDAO> {
    static constexpr const char* kClassName = "ColorGridLDAO";
    static constexpr const char* kCollection = "colorGrids";

    static Result<std::optional<ColorGrid>> getLocalByKey(const ColorGrid& imported) {
        return read("getLocalObject", [&](const auto& s) { return s.getByKeySync(imported.colorGridId); });
    }
    static std::vector<SqlSortProperty> fixedSort() { return {BaseLDAO::sqlSortAsc("colorGridId")}; }
    static std::string canSave(const ColorGrid& grid) {
        if (std::string m = RightService::canSaveObj(grid); !m.empty()) return m;
        if (grid.colorGridId.empty()) return DicColorGrid().required("colorGridId");
        return "";
    }
    // The items first, then the colours; a count that cannot be made refuses with its error.
    static std::string tableRefusals(const ColorGrid& grid) {
        Result<int64_t> items = ItemLDAO::getCountFilter({{"colorGridId", grid.colorGridId}, {"deleted", false}});
        if (!items.ok()) return items.error();
        if (items.value() > 0)
            return TS::lArgs("1330^There are {0} items using the color grid '{1}'",
                             {std::to_string(items.value()), grid.colorGridId});
        Result<int64_t> colors = ColorLDAO::countColorsOfColorGridId(grid.colorGridId);
        if (!colors.ok()) return colors.error();
        if (colors.value() > 0)
            return TS::lArgs("1331^The color grid contains {0} colors and then cannot be deleted",
                             {std::to_string(colors.value())});
        return "";
    }
    static std::string sameKeyMessage(const ColorGrid& grid) {
        return TS::lArgs("1333^Another colorGrid with the same key '{0}' already exists", {grid.colorGridId});
    }
    static std::optional<std::vector<ColorGrid>> serverGetList(const std::string& where) {
        return ColorGridDAO::getList(SessionService::apiParam(), where);
    }
    static std::string sameKeyLines(const std::string& text, const ColorGrid& local, const ColorGrid& server) {
        return AttachmentLDAO::_add(text, local.colorGridId, server.colorGridId, "colorGridId/colrange");
    }
    static std::string serverName(const ColorGrid& server) { return server.names.empty() ? "" : server.names.front(); }
    static std::string sameKeyOnServerMessage(const std::string& inner) {
        return TS::lArgs("1332^Another colorGrid with the same key already exists on the server.\n{0}", {inner});
    }
    static void serverDeleteOne(const ColorGrid& grid) { ColorGridDAO::deleteOne(grid); }
};

}  // namespace

Result<ColorGrid> ColorGridLDAO::create() {
    Result<ColorGrid> made = ColorGridOps::createBase();
    if (!made.ok()) return made;
    ColorGrid grid = std::move(made).value();
    if (std::string e = resize(grid); !e.empty()) return failure(e);
    return grid;
}

std::string ColorGridLDAO::resize(ColorGrid& grid) { return DicColorGrid().resize(grid, {}); }

Result<std::optional<ColorGrid>> ColorGridLDAO::get(int64_t id) { return ColorGridOps::getSync(id); }

Result<std::optional<ColorGrid>> ColorGridLDAO::getByColorGridIdSync(const std::string& colorGridId) {
    return ColorGridOps::read("getByColorGridIdSync",
                              [&](const auto& s) { return s.getByKeySync(colorGridId); });
}

Result<bool> ColorGridLDAO::sysUIdExists(const std::string& sysUId) {
    if (!BaseLDAO::checkDoubleUId()) return false;
    Result<bool> found =
        ColorGridOps::guarded<bool>("sysUIdExists", [&](const auto& s) { return s.sysUIdExists(sysUId); });
    if (found.ok() && found.value()) BaseLDAO::doubleUIdExists(sysUId, ColorGridOps::kCollection);
    return found;
}

Result<int64_t> ColorGridLDAO::get_idFromColorGridId(const std::string& colorGridId) {
    return ColorGridOps::number("get_idFromColorGridId",
                                [&](const auto& s) { return s.get_idFromKeySync(colorGridId); });
}

Result<std::string> ColorGridLDAO::getColorGridIdFrom_idSync(int64_t id) {
    if (id == 0) return std::string();
    return ColorGridOps::guarded<std::string>("getColorGridIdFrom_idSync",
                                              [&](const auto& s) { return s.getKeyFrom_idSync(id); });
}

Result<std::optional<ColorGrid>> ColorGridLDAO::getByExternalIdSync(int64_t externalIntId) {
    return ColorGridOps::getByExternalIdSync(externalIntId);
}
Result<std::optional<ColorGrid>> ColorGridLDAO::getLocalObject(const ColorGrid& imported) {
    return ColorGridOps::getLocalObject(imported);
}

std::string ColorGridLDAO::justSaveSync(ColorGrid& grid) { return ColorGridOps::justSaveSync(grid); }
std::string ColorGridLDAO::justSaveAllSync(std::vector<ColorGrid>& grids) {
    return ColorGridOps::justSaveAllSync(grids);
}
std::string ColorGridLDAO::canSave(const ColorGrid& grid) { return ColorGridOps::canSave(grid); }
std::string ColorGridLDAO::save(ColorGrid& grid, bool callCanSave, bool isToSynchronize) {
    return ColorGridOps::save(grid, callCanSave, isToSynchronize);
}

Result<std::optional<ColorGrid>> ColorGridLDAO::getSameKeyObject(const ColorGrid& grid) {
    return ColorGridOps::getSameKeyObject(grid);
}
std::string ColorGridLDAO::delete_(ColorGrid& grid) { return ColorGridOps::delete_(grid); }
std::string ColorGridLDAO::cloudDelete(const ColorGrid& grid) { return ColorGridOps::cloudDelete(grid); }
std::string ColorGridLDAO::undelete(ColorGrid& grid) { return ColorGridOps::undelete(grid); }
std::string ColorGridLDAO::canRecreateOnCloud(const ColorGrid& grid) { return ColorGridOps::canRecreateOnCloud(grid); }

Result<int64_t> ColorGridLDAO::countAll() { return ColorGridOps::countAll(); }
Result<int64_t> ColorGridLDAO::countToSynchronize() { return ColorGridOps::countToSynchronize(); }
Result<std::vector<ColorGrid>> ColorGridLDAO::getToSynchronize() { return ColorGridOps::getToSynchronize(); }
Result<int64_t> ColorGridLDAO::getLastExternalIntId() { return ColorGridOps::getLastExternalIntId(); }
Result<std::vector<int64_t>> ColorGridLDAO::getExternalIds() { return ColorGridOps::getExternalIds(); }

Result<std::vector<ColorGrid>> ColorGridLDAO::getListFilter(int64_t count, const SqlFilterMap& filters,
                                                            int64_t offset) {
    return ColorGridOps::getListFilter(count, filters, offset);
}
Result<int64_t> ColorGridLDAO::getCountFilter(const SqlFilterMap& filters) {
    return ColorGridOps::getCountFilter(filters);
}

Result<std::vector<ColorGrid>> ColorGridLDAO::getList(const ListOptions& o) {
    return ColorGridOps::list("getList", [&](const auto& s) {
        return s.getListFilterSync({.count = o.count,
                                    .filters = {{"deleted", o.isDeleted}},
                                    .listSearchProperties = {"colorGridId", "names"},
                                    .offset = o.offset,
                                    .search = o.filter,
                                    // By code, then local id: a page stays the same between reads.
                                    .sortProperties = {BaseLDAO::sqlSortAsc("colorGridId"), BaseLDAO::sqlSortAsc("id")}});
    });
}

}  // namespace neska
