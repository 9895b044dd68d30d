#pragma once

#include "model/om_api/action_type.h"
#include "store/objectdb_dao/base_idao.h"

namespace neska {

extern template class BaseIDAO<ActionType>;

// The action types of the folder in the object database: the twin of ActionTypeSDAO, found by
// actionTypeId through its index.
class ActionTypeIDAO : public BaseIDAO<ActionType> {
public:
    ActionTypeIDAO();
};

}  // namespace neska
