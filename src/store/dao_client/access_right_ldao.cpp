/*
 * Serves the local access rights through the shared TableLDAO code. Two bindings of that template
 * divide the work: one only finds the local right that an imported one replaces, the other does
 * the remaining reads and the import's writes.
 */
#include "store/dao_client/access_right_ldao.h"

#include "store/dao_client/table_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/access_right_idao.h"

namespace neska {

namespace {

// The import's match keeps the name its error line has always had.
struct AccessRightLocalMatch : TableLDAO<AccessRightLocalMatch, AccessRight, AccessRightSDAO, AccessRightIDAO> {
    static constexpr const char* kClassName = "AccessRightsLDAO";

    // The code is shared by the groups' rights: only the cross-device id tells one from another.
    static Result<std::optional<AccessRight>> getLocalByKey(const AccessRight& imported) {
        return getBySysUIdSync(imported.sysUId);
    }
};

struct AccessRightOps : TableLDAO<AccessRightOps, AccessRight, AccessRightSDAO, AccessRightIDAO> {
    static constexpr const char* kClassName = "AccessRightLDAO";

    // Sorting by accessRightId gives a list by code; rights of different groups that share a code
    // have no further order among themselves.
    static std::vector<SqlSortProperty> fixedSort() { return {BaseLDAO::sqlSortAsc("accessRightId")}; }
};

}  // namespace

Result<std::optional<AccessRight>> AccessRightLDAO::getByExternalIdSync(int64_t externalIntId) {
    return AccessRightOps::getByExternalIdSync(externalIntId);
}
Result<std::optional<AccessRight>> AccessRightLDAO::getLocalObject(const AccessRight& imported) {
    // This one call goes to AccessRightLocalMatch; through AccessRightOps the sysUId match above
    // would not take part.
    return AccessRightLocalMatch::getLocalObject(imported);
}
std::string AccessRightLDAO::justSaveSync(AccessRight& right) { return AccessRightOps::justSaveSync(right); }
std::string AccessRightLDAO::justSaveAllSync(std::vector<AccessRight>& rights) {
    return AccessRightOps::justSaveAllSync(rights);
}

Result<int64_t> AccessRightLDAO::countAll() { return AccessRightOps::countAll(); }
Result<int64_t> AccessRightLDAO::countToSynchronize() { return AccessRightOps::countToSynchronize(); }
Result<int64_t> AccessRightLDAO::getLastExternalIntId() { return AccessRightOps::getLastExternalIntId(); }
Result<std::vector<int64_t>> AccessRightLDAO::getExternalIds() { return AccessRightOps::getExternalIds(); }

Result<std::vector<AccessRight>> AccessRightLDAO::getListFilter(int64_t count, const SqlFilterMap& filters,
                                                                int64_t offset) {
    return AccessRightOps::getListFilter(count, filters, offset);
}
Result<int64_t> AccessRightLDAO::getCountFilter(const SqlFilterMap& filters) {
    return AccessRightOps::getCountFilter(filters);
}

Result<std::vector<AccessRight>> AccessRightLDAO::getListStartsWith(const std::string& prefix) {
    // The lambda takes its store as auto because it has to compile for either kind of store, SDAO
    // or IDAO.
    return AccessRightOps::list("getListStartsWith",
                                [&](const auto& s) { return s.getListKeyStartsWith({prefix}); });
}

}  // namespace neska
