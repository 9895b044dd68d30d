#include "store/objectdb_dao/access_right_idao.h"

#include <memory>

#include "model/dictionary/tables/dic_access_right.h"

namespace neska {

template class BaseIDAO<AccessRight>;

AccessRightIDAO::AccessRightIDAO() : BaseIDAO(std::make_shared<DicAccessRight>()) {}

}  // namespace neska
