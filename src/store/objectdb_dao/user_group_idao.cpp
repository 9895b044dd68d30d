/*
 * Compiles the base store's code for user groups and gives it their dictionary.
 */
#include "store/objectdb_dao/user_group_idao.h"

#include <memory>

#include "model/dictionary/tables/dic_user_group.h"

namespace neska {

template class BaseIDAO<UserGroup>;

UserGroupIDAO::UserGroupIDAO() : BaseIDAO(std::make_shared<DicUserGroup>()) {}

}  // namespace neska
