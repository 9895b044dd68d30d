/*
 * Compiles the base store's code for users and builds their list as one filtered query of the
 * base.
 */
#include "store/objectdb_dao/user_idao.h"

#include <memory>

#include "model/dictionary/tables/dic_user.h"

namespace neska {

template class BaseIDAO<User>;

UserIDAO::UserIDAO() : BaseIDAO(std::make_shared<DicUser>()) {}

Result<std::vector<User>> UserIDAO::getList(int64_t count, const std::string& search, bool deleted,
                                           int64_t offset) const {
    // The flag is an equality filter, so a call lists either the deleted users or the others,
    // never both together.
    return getListFilterSync({.count = count,
                              .filters = {{"deleted", deleted}},
                              .listSearchProperties = {"userId", "name", "email"},
                              .offset = offset,
                              .search = search,
                              .sortProperties = {SqlSortProperty::asc("userId")}});
}

}  // namespace neska
