// The local side of the users, user groups and access rights, installed when the library loads
// (before any worker starts).

#include "store/dao/access_right_dao.h"
#include "store/dao/user_dao.h"
#include "store/dao/user_group_dao.h"
#include "store/dao_client/access_right_ldao.h"
#include "store/dao_client/server_table_locals.h"
#include "store/dao_client/user_group_ldao.h"
#include "store/dao_client/user_ldao.h"

namespace neska {
namespace {

[[maybe_unused]] const bool installedUsers = [] {
    UserDAO::descriptor().local = localOpsOf<User, UserLDAO>();
    UserGroupDAO::descriptor().local = localOpsOf<UserGroup, UserGroupLDAO>();
    AccessRightDAO::descriptor().local = localOpsOf<AccessRight, AccessRightLDAO>();
    return true;
}();

}  // namespace
}  // namespace neska
