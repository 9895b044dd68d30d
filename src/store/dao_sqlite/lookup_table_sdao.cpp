/*
 * Finds lookup-table definitions by name or by number, and lists them by page. The single reads
 * ask the base's filter list for one row and pass it through a shared helper that turns an empty
 * list into an empty optional; the read of a name builds on the read by number. The highest number
 * comes from a statement of its own, which leaves out no row.
 */
#include "store/dao_sqlite/lookup_table_sdao.h"

#include "model/dictionary/tables/dic_lookup_table.h"

namespace neska {

template class BaseSDAO<LookupTable>;

LookupTableSDAO::LookupTableSDAO() : BaseSDAO(std::make_shared<DicLookupTable>(), [] { return LookupTable(); }) {}

namespace {

// Takes the list by value so that its first record can be moved out. A failed read stays an error,
// so the caller can tell it from a record that does not exist.
Result<std::optional<LookupTable>> firstOf(Result<std::vector<LookupTable>> list) {
    if (!list.ok()) return failure(list.error());
    if (list->empty()) return std::nullopt;
    return std::move(list->front());
}

}  // namespace

Result<std::optional<LookupTable>> LookupTableSDAO::getByNameSync(const std::string& name) const {
    return firstOf(getListFilterSync({.count = 1, .filters = {{"name", name}, {"deleted", false}}}));
}

Result<std::optional<LookupTable>> LookupTableSDAO::getByLookupTableIdSync(int64_t lookupTableId) const {
    return firstOf(getListFilterSync({.count = 1, .filters = {{"lookupTableId", lookupTableId}, {"deleted", false}}}));
}

Result<std::optional<std::string>> LookupTableSDAO::getNameByLookupTableIdSync(int64_t lookupTableId) const {
    auto table = getByLookupTableIdSync(lookupTableId);
    if (!table.ok()) return failure(table.error());
    if (!table.value()) return std::nullopt;
    return table.value()->name;
}

Result<int64_t> LookupTableSDAO::getLastLookupTableIdSync() const {
    auto row = selectFirst("SELECT MAX(lookupTableId) as maxId FROM " + quotedTable(), {});
    if (!row.ok()) return failure(row.error());
    // MAX over an empty table still gives one row, with NULL in it; the null test is what detects
    // a table without rows.
    const DynValue* max = row.value() ? row.value()->find("maxId") : nullptr;
    if (!max || max->isNull()) return int64_t{1};  // none yet: the next one is 2
    // SQLite orders text above numbers, so a single text value in the column would become the
    // maximum and end here as an error.
    if (!max->isInt()) return failure("LookupTable: the highest lookupTableId is not a number");
    return max->asInt();
}

Result<std::vector<LookupTable>> LookupTableSDAO::getListSync(int64_t count, const std::string& search,
                                                              int64_t offset, std::optional<bool> deleted) const {
    SqlFilterMap filters;
    // With no flag given there is no condition at all, which is not the same as false.
    if (deleted) filters.set("deleted", *deleted);
    return getListFilterSync({.count = count,
                              .filters = std::move(filters),
                              .listSearchProperties = {"name", "names"},
                              .offset = offset,
                              .search = search,
                              .sortProperties = {SqlSortProperty::asc("name")}});
}

}  // namespace neska
