#include "store/objectdb_dao/action_idao.h"

#include <memory>

#include "model/dictionary/tables/dic_action.h"

namespace neska {

template class BaseIDAO<Action>;

ActionIDAO::ActionIDAO() : BaseIDAO(std::make_shared<DicAction>()) {}

}  // namespace neska
