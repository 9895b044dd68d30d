#include "store/dao_client/custom_field_ldao.h"

#include "base/tools/dyn_value.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/custom_field_idao.h"

namespace neska {

namespace {

struct CustomFieldOps : TableLDAO<CustomFieldOps, CustomField, CustomFieldSDAO, CustomFieldIDAO> {
    static constexpr const char* kClassName = "CustomFieldLDAO";

    static Result<std::optional<CustomField>> getLocalByKey(const CustomField& imported) {
        return CustomFieldLDAO::getByApiTableIdApiFieldNameSync(imported.apiTableId, imported.apiFieldName);
    }
    static std::vector<SqlSortProperty> fixedSort() {
        return {BaseLDAO::sqlSortAsc("tableName"), BaseLDAO::sqlSortAsc("fieldName")};
    }
};

// The field with those two server names, on either engine.
Result<std::optional<CustomField>> byApiNames(const CustomFieldSDAO& s, const std::string& apiTableId,
                                              const std::string& apiFieldName) {
    return s.getFirstLiveSync({{"apiTableId", DynValue(apiTableId)}, {"apiFieldName", DynValue(apiFieldName)}});
}
Result<std::optional<CustomField>> byApiNames(const CustomFieldIDAO& s, const std::string& apiTableId,
                                              const std::string& apiFieldName) {
    return s.getByApiTableIdApiFieldNameSync(apiTableId, apiFieldName);
}

// The fields of one server table ("" : of all), in the order they are stored.
Result<std::vector<CustomField>> fieldsOf(const CustomFieldSDAO& s, const std::string& apiTableId) {
    SqlFilterMap filters;
    if (!apiTableId.empty()) filters.set("apiTableId", apiTableId);
    filters.set("deleted", false);
    // Stated: the index by table and name would give them by name.
    return s.getListFilterSync({.filters = filters, .sortProperties = {BaseLDAO::sqlSortAsc("id")}});
}
Result<std::vector<CustomField>> fieldsOf(const CustomFieldIDAO& s, const std::string& apiTableId) {
    return s.getList(apiTableId);
}

}  // namespace

Result<std::optional<CustomField>> CustomFieldLDAO::getByExternalIdSync(int64_t externalIntId) {
    return CustomFieldOps::getByExternalIdSync(externalIntId);
}
Result<std::optional<CustomField>> CustomFieldLDAO::getLocalObject(const CustomField& imported) {
    return CustomFieldOps::getLocalObject(imported);
}
std::string CustomFieldLDAO::justSaveSync(CustomField& record) { return CustomFieldOps::justSaveSync(record); }
std::string CustomFieldLDAO::justSaveAllSync(std::vector<CustomField>& fields) {
    return CustomFieldOps::justSaveAllSync(fields);
}
Result<int64_t> CustomFieldLDAO::countAll() { return CustomFieldOps::countAll(); }
Result<int64_t> CustomFieldLDAO::countToSynchronize() { return CustomFieldOps::countToSynchronize(); }
Result<std::vector<CustomField>> CustomFieldLDAO::getToSynchronize() { return CustomFieldOps::getToSynchronize(); }
Result<int64_t> CustomFieldLDAO::getLastExternalIntId() { return CustomFieldOps::getLastExternalIntId(); }
Result<std::vector<int64_t>> CustomFieldLDAO::getExternalIds() { return CustomFieldOps::getExternalIds(); }
Result<std::vector<CustomField>> CustomFieldLDAO::getListFilter(int64_t count, const SqlFilterMap& filters,
                                                                int64_t offset) {
    return CustomFieldOps::getListFilter(count, filters, offset);
}
Result<int64_t> CustomFieldLDAO::getCountFilter(const SqlFilterMap& filters) {
    return CustomFieldOps::getCountFilter(filters);
}

Result<std::optional<CustomField>> CustomFieldLDAO::getByApiTableIdApiFieldNameSync(const std::string& apiTableId,
                                                                                    const std::string& apiFieldName) {
    return CustomFieldOps::read("getByApiTableIdApiFieldNameSync",
                                [&](const auto& s) { return byApiNames(s, apiTableId, apiFieldName); });
}

Result<std::vector<CustomField>> CustomFieldLDAO::getList(const std::string& apiTableId) {
    return CustomFieldOps::list("getList", [&](const auto& s) { return fieldsOf(s, apiTableId); });
}

}  // namespace neska
