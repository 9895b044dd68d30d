#include "store/dao_client/color_ldao.h"

#include "model/dictionary/tables/dic_color.h"
#include "store/dao/color_dao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/color_idao.h"

namespace neska {

namespace {

struct ColorOps : TableLDAO<ColorOps, Color, ColorSDAO, ColorIDAO> {
    static constexpr const char* kClassName = "ColorLDAO";
    static constexpr const char* kCollection = "colors";

    // The first record of a filter map, or none.
    static Result<std::optional<Color>> firstOf(const char* operation, const SqlFilterMap& filters) {
        return read(operation, [&](const auto& s) -> Result<std::optional<Color>> {
            Result<std::vector<Color>> found = s.getListFilterSync({.count = 1, .filters = filters});
            if (!found.ok()) return failure(found.error());
            if (found->empty()) return std::nullopt;
            return std::move(found->front());
        });
    }

    static Result<std::optional<Color>> getLocalByKey(const Color& imported) {
        return ColorLDAO::getByColorGridIdAndColorIdSync(imported.colorGridId, imported.colorId);
    }
    static std::vector<SqlSortProperty> fixedSort() {
        return {BaseLDAO::sqlSortAsc("colorGridId"), BaseLDAO::sqlSortAsc("colorId")};
    }
    static std::string canSave(const Color& color) {
        if (std::string m = RightService::canSaveObj(color); !m.empty()) return m;
        if (color.colorGridId.empty()) return "colorGridId is required";
        if (color.colorId.empty()) return DicColor().required("colorId");
        return "";
    }
    // The colour table has no single key: the pair is asked as a filter map.
    static Result<std::optional<Color>> getSameKeyObject(const Color& color) {
        return firstOf("getSameKeyObject", {{"colorGridId", color.colorGridId},
                                            {"colorId", color.colorId},
                                            {"deleted", false},
                                            {"id!=", color.id}});
    }
    static std::string sameKeyMessage(const Color& color) {
        return TS::lArgs("1161^Another color with the same key '{0}' already exists", {ColorLDAO::keyText(color)});
    }
    static std::optional<std::vector<Color>> serverGetList(const std::string& where) {
        return ColorDAO::getList(SessionService::apiParam(), where);
    }
    static std::string sameKeyLines(const std::string& text, const Color& local, const Color& server) {
        return AttachmentLDAO::_add(text, ColorLDAO::keyText(local), ColorLDAO::keyText(server),
                                    "colorGridId-colorId/colrange-color");
    }
    static std::string serverName(const Color& server) { return server.names.empty() ? "" : server.names.front(); }
    static std::string sameKeyOnServerMessage(const std::string& inner) {
        return TS::lArgs("1160^Another color with the same key already exists on the server.\n{0}", {inner});
    }
    static void serverDeleteOne(const Color& color) { ColorDAO::deleteOne(color); }
};

}  // namespace

Result<Color> ColorLDAO::create() {
    Result<Color> made = ColorOps::createBase();
    if (!made.ok()) return made;
    Color color = std::move(made).value();
    if (std::string e = resize(color); !e.empty()) return failure(e);
    return color;
}

std::string ColorLDAO::resize(Color& color) { return DicColor().resize(color, {}); }

Result<std::optional<Color>> ColorLDAO::get(int64_t id) {
    Result<std::optional<Color>> found = ColorOps::getSync(id);
    if (!found.ok() || !found.value()) return found;
    if (std::string e = resize(*found.value()); !e.empty()) return failure(e);
    return found;
}

Result<std::optional<Color>> ColorLDAO::getByColorGridIdAndColorIdSync(const std::string& colorGridId,
                                                                       const std::string& colorId) {
    return ColorOps::firstOf("getByColorGridIdAndColorIdSync",
                             {{"colorGridId", colorGridId}, {"colorId", colorId}, {"deleted", false}});
}

Result<std::optional<Color>> ColorLDAO::getByExternalIdSync(int64_t externalIntId) {
    return ColorOps::getByExternalIdSync(externalIntId);
}
Result<std::optional<Color>> ColorLDAO::getLocalObject(const Color& imported) {
    return ColorOps::getLocalObject(imported);
}

std::string ColorLDAO::justSaveSync(Color& color) { return ColorOps::justSaveSync(color); }
std::string ColorLDAO::justSaveAllSync(std::vector<Color>& colors) { return ColorOps::justSaveAllSync(colors); }
std::string ColorLDAO::canSave(const Color& color) { return ColorOps::canSave(color); }
std::string ColorLDAO::save(Color& color, bool callCanSave, bool isToSynchronize) {
    return ColorOps::save(color, callCanSave, isToSynchronize);
}

Result<std::optional<Color>> ColorLDAO::getSameKeyObject(const Color& color) { return ColorOps::getSameKeyObject(color); }
std::string ColorLDAO::delete_(Color& color) { return ColorOps::delete_(color); }
std::string ColorLDAO::cloudDelete(const Color& color) { return ColorOps::cloudDelete(color); }
std::string ColorLDAO::undelete(Color& color) { return ColorOps::undelete(color); }
std::string ColorLDAO::canRecreateOnCloud(const Color& color) { return ColorOps::canRecreateOnCloud(color); }

Result<int64_t> ColorLDAO::countAll() { return ColorOps::countAll(); }
Result<int64_t> ColorLDAO::countToSynchronize() { return ColorOps::countToSynchronize(); }
Result<std::vector<Color>> ColorLDAO::getToSynchronize() { return ColorOps::getToSynchronize(); }
Result<int64_t> ColorLDAO::getLastExternalIntId() { return ColorOps::getLastExternalIntId(); }
Result<std::vector<int64_t>> ColorLDAO::getExternalIds() { return ColorOps::getExternalIds(); }

Result<std::vector<Color>> ColorLDAO::getListFilter(int64_t count, const SqlFilterMap& filters, int64_t offset) {
    return ColorOps::getListFilter(count, filters, offset);
}
Result<int64_t> ColorLDAO::getCountFilter(const SqlFilterMap& filters) { return ColorOps::getCountFilter(filters); }

Result<std::vector<Color>> ColorLDAO::getList(const std::string& colorGridId, const ListOptions& o) {
    SqlFilterMap filters{{"colorGridId", colorGridId}};
    // Listing the deleted ones shows every colour of the grid, unless asked as listed.
    if (o.asListed) {
        filters.set("deleted", o.isDeleted);
        filters.set("colorId>", std::string());
    } else if (!o.isDeleted) {
        filters.set("deleted", false);
    }
    return ColorOps::list("getList", [&](const auto& s) {
        return s.getListFilterSync({.count = o.count,
                                    .filters = filters,
                                    .listSearchProperties = {"colorId", "names"},
                                    .offset = o.offset,
                                    .search = o.filter,
                                    .sortProperties = {BaseLDAO::sqlSortAsc("colorId"), BaseLDAO::sqlSortAsc("id")}});
    });
}

Result<int64_t> ColorLDAO::countColorsOfColorGridId(const std::string& colorGridId) {
    return ColorOps::getCountFilter({{"colorGridId", colorGridId}, {"colorId>", ""}, {"deleted", false}});
}

std::string ColorLDAO::keyText(const Color& color) { return color.colorGridId + "-" + color.colorId; }

}  // namespace neska
