/*
 * Finds lookup tables by name or number, lists them, and gives the highest number in use. The
 * single reads and the listing go through the base class, and getNameByLookupTableIdSync builds on
 * getByLookupTableIdSync. Deleted tables are left out of the single reads, count for the highest
 * number, and are chosen by argument in the listing.
 */
#include "store/objectdb_dao/lookup_table_idao.h"

#include <memory>

#include "model/dictionary/tables/dic_lookup_table.h"

namespace neska {

template class BaseIDAO<LookupTable>;

LookupTableIDAO::LookupTableIDAO() : BaseIDAO(std::make_shared<DicLookupTable>()) {}

Result<std::optional<LookupTable>> LookupTableIDAO::getByNameSync(const std::string& name) const {
    return firstOf("getByNameSync", {.count = 1, .filters = {{"name", name}, {"deleted", false}}});
}

Result<std::optional<LookupTable>> LookupTableIDAO::getByLookupTableIdSync(int64_t lookupTableId) const {
    return firstOf("getByLookupTableIdSync",
                   {.count = 1, .filters = {{"lookupTableId", lookupTableId}, {"deleted", false}}});
}

Result<std::optional<std::string>> LookupTableIDAO::getNameByLookupTableIdSync(int64_t lookupTableId) const {
    auto table = getByLookupTableIdSync(lookupTableId);
    // A failed read stays an error, while a missing or deleted table gives nullopt, so the caller
    // can tell the two apart.
    if (!table.ok()) return failure(table.error());
    if (!table.value()) return std::nullopt;
    return table.value()->name;
}

Result<int64_t> LookupTableIDAO::getLastLookupTableIdSync() const {
    return attempt<int64_t>("getLastLookupTableIdSync", [&] {
        // The top of the index, deleted tables included.
        ObjectDbQuery q = ObjectDbQuery::walk(IndexRange::equalTo("lookupTableId").withValue().downwards());
        // Read from the top, one value is enough. With tables 2, 5 and a deleted 9 the answer is
        // 9, so a caller that adds one does not meet the number of the deleted table.
        q.limit = 1;
        const std::vector<FieldValue> top = db().values(collection(), q, "lookupTableId");
        const int64_t* max = top.empty() ? nullptr : std::get_if<int64_t>(&top.front());
        return max ? *max : int64_t{1};  // none yet: the next one is 2
    });
}

Result<std::vector<LookupTable>> LookupTableIDAO::getListSync(int64_t count, const std::string& search, int64_t offset,
                                                              std::optional<bool> deleted) const {
    SqlFilterMap filters;
    // Without a value no condition is set, and live and deleted tables are listed together.
    if (deleted) filters.set("deleted", *deleted);
    return getListFilterSync({.count = count,
                              .filters = std::move(filters),
                              .listSearchProperties = {"name", "names"},
                              .offset = offset,
                              .search = search,
                              .sortProperties = {SqlSortProperty::asc("name")}});
}

}  // namespace neska
