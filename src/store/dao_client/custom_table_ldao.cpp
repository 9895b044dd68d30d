#include "store/dao_client/custom_table_ldao.h"

#include "store/dao_client/table_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/custom_table_idao.h"

namespace neska {

namespace {

struct CustomTableOps : TableLDAO<CustomTableOps, CustomTable, CustomTableSDAO, CustomTableIDAO> {
    static constexpr const char* kClassName = "CustomTableLDAO";

    static Result<std::optional<CustomTable>> getLocalByKey(const CustomTable& imported) {
        return CustomTableLDAO::getByApiTableIdSync(imported.apiTableId);
    }
    static std::vector<SqlSortProperty> fixedSort() { return {BaseLDAO::sqlSortAsc("tableName")}; }
};

// The table with that server name, on either engine.
Result<std::optional<CustomTable>> byApiTableId(const CustomTableSDAO& s, const std::string& apiTableId) {
    Result<std::vector<CustomTable>> found =
        s.getListFilterSync({.filters = {{"apiTableId", apiTableId}, {"deleted", false}}});
    if (!found.ok()) return failure(found.error());
    if (found->empty()) return std::nullopt;
    return std::move(found->front());
}
Result<std::optional<CustomTable>> byApiTableId(const CustomTableIDAO& s, const std::string& apiTableId) {
    return s.getByApiTableIdSync(apiTableId);
}

}  // namespace

Result<std::optional<CustomTable>> CustomTableLDAO::getByExternalIdSync(int64_t externalIntId) {
    return CustomTableOps::getByExternalIdSync(externalIntId);
}
Result<std::optional<CustomTable>> CustomTableLDAO::getLocalObject(const CustomTable& imported) {
    return CustomTableOps::getLocalObject(imported);
}
std::string CustomTableLDAO::justSaveSync(CustomTable& record) { return CustomTableOps::justSaveSync(record); }
std::string CustomTableLDAO::justSaveAllSync(std::vector<CustomTable>& tables) {
    return CustomTableOps::justSaveAllSync(tables);
}
Result<int64_t> CustomTableLDAO::countAll() { return CustomTableOps::countAll(); }
Result<int64_t> CustomTableLDAO::countToSynchronize() { return CustomTableOps::countToSynchronize(); }
Result<std::vector<CustomTable>> CustomTableLDAO::getToSynchronize() { return CustomTableOps::getToSynchronize(); }
Result<int64_t> CustomTableLDAO::getLastExternalIntId() { return CustomTableOps::getLastExternalIntId(); }
Result<std::vector<CustomTable>> CustomTableLDAO::getListFilter(int64_t count, const SqlFilterMap& filters,
                                                                int64_t offset) {
    return CustomTableOps::getListFilter(count, filters, offset);
}
Result<int64_t> CustomTableLDAO::getCountFilter(const SqlFilterMap& filters) {
    return CustomTableOps::getCountFilter(filters);
}

Result<std::optional<CustomTable>> CustomTableLDAO::getByApiTableIdSync(const std::string& apiTableId) {
    return CustomTableOps::read("getByApiTableIdSync", [&](const auto& s) { return byApiTableId(s, apiTableId); });
}

}  // namespace neska
