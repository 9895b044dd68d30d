#pragma once

#include "model/om_api/access_right.h"
#include "store/objectdb_dao/base_idao.h"

namespace neska {

extern template class BaseIDAO<AccessRight>;

// The access rights of the user groups in the object database: the twin of AccessRightSDAO. The
// index accessRightId keeps them in code order, so the rights of one resource key come together.
class AccessRightIDAO : public BaseIDAO<AccessRight> {
public:
    AccessRightIDAO();
};

}  // namespace neska
