#include "store/objectdb_dao/action_type_idao.h"

#include <memory>

#include "model/dictionary/tables/dic_action_type.h"

namespace neska {

template class BaseIDAO<ActionType>;

ActionTypeIDAO::ActionTypeIDAO() : BaseIDAO(std::make_shared<DicActionType>()) {}

}  // namespace neska
