#pragma once

#include "model/om_api/user_group.h"
#include "store/objectdb_dao/base_idao.h"

namespace neska {

extern template class BaseIDAO<UserGroup>;

// The user groups in the object database: the twin of UserGroupSDAO, found by code through the
// index userGroupId (case-sensitive).
class UserGroupIDAO : public BaseIDAO<UserGroup> {
public:
    UserGroupIDAO();
};

}  // namespace neska
