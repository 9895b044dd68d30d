#include "dao_sqlite/lookup_table_sdao.h"

#include "dictionary/tables/dic_lookup_table.h"

namespace neska {

template class BaseSDAO<LookupTable>;

LookupTableSDAO::LookupTableSDAO() : BaseSDAO(std::make_shared<DicLookupTable>(), [] { return LookupTable(); }) {}

std::optional<LookupTable> LookupTableSDAO::getByNameSync(const std::string& name) const {
    auto list = getListFilterSync({.count = 1, .filters = {{"name", name}, {"deleted", false}}});
    if (list.empty()) return std::nullopt;
    return std::move(list.front());
}

std::optional<LookupTable> LookupTableSDAO::getByLookupTableIdSync(int64_t lookupTableId) const {
    auto list = getListFilterSync({.count = 1, .filters = {{"lookupTableId", lookupTableId}, {"deleted", false}}});
    if (list.empty()) return std::nullopt;
    return std::move(list.front());
}

std::optional<std::string> LookupTableSDAO::getNameByLookupTableIdSync(int64_t lookupTableId) const {
    if (auto table = getByLookupTableIdSync(lookupTableId)) return table->name;
    return std::nullopt;
}

int64_t LookupTableSDAO::getLastLookupTableIdSync() const {
    auto row = selectFirst("SELECT MAX(lookupTableId) as maxId FROM " + quotedTable(), {});
    const DynValue* max = row ? row->find("maxId") : nullptr;
    if (!max || max->isNull()) return 1;
    return row->integer("maxId");
}

std::vector<LookupTable> LookupTableSDAO::getListSync(int64_t count, const std::string& search, int64_t offset) const {
    return getListFilterSync({.count = count,
                              .listSearchProperties = {"name", "names"},
                              .offset = offset,
                              .search = search,
                              .sortProperties = {SqlSortProperty::asc("name")}});
}

}  // namespace neska
