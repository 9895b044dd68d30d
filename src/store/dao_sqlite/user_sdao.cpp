#include "store/dao_sqlite/user_sdao.h"

#include "model/dictionary/tables/dic_user.h"

namespace neska {

template class BaseSDAO<User>;

UserSDAO::UserSDAO() : BaseSDAO(std::make_shared<DicUser>(), [] { return User(); }) {}

Result<std::vector<User>> UserSDAO::getList(int64_t count, const std::string& search, bool deleted,
                                           int64_t offset) const {
    return getListFilterSync({.count = count,
                              .filters = {{"deleted", deleted}},
                              .listSearchProperties = {"userId", "name", "email"},
                              .offset = offset,
                              .search = search,
                              .sortProperties = {SqlSortProperty::asc("userId")}});
}

}  // namespace neska
