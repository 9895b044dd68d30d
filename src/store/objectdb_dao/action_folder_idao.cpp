#include "store/objectdb_dao/action_folder_idao.h"

#include <memory>

#include "model/dictionary/tables/dic_action_folder.h"

namespace neska {

template class BaseIDAO<ActionFolder>;

ActionFolderIDAO::ActionFolderIDAO() : BaseIDAO(std::make_shared<DicActionFolder>()) {}

}  // namespace neska
