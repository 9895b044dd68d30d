/*
 * Finds which access rights and which users still carry a group's code, each through a filtered,
 * sorted list read of that record type's own data access object.
 */
#include "store/objectdb_dao/reference_idao.h"

#include "store/objectdb_dao/access_right_idao.h"
#include "store/objectdb_dao/user_idao.h"

namespace neska {

namespace {

constexpr int64_t kReferenceIdaoRightsRead = 21;

}  // namespace

Result<std::vector<AccessRight>> ReferenceIDAO::userGroupByAccessRight(const UserGroup& userGroup) {
    return AccessRightIDAO().getListFilterSync({.count = kReferenceIdaoRightsRead,
                                                .filters = {{"userGroupId", userGroup.userGroupId}, {"deleted", false}},
                                                .sortProperties = {SqlSortProperty::asc("accessRightId")}});
}

Result<std::vector<User>> ReferenceIDAO::userGroupByUser(const UserGroup& userGroup) {
    // The contains test also matches part of a longer code: for group "A1", a user listing just
    // "A10" is returned too.
    return UserIDAO().getListFilterSync(
        {.filters = {{"deleted", false}}, .sortProperties = {SqlSortProperty::asc("userId")}},
        {ObjectDbFilter::where({"userGroupList", ObjectDbOp::contains, DynValue(userGroup.userGroupId), true})});
}

}  // namespace neska
