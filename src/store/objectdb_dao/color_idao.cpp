/*
 * Holds the instantiation for Color that the header declares as extern.
 */
#include "store/objectdb_dao/color_idao.h"

#include <memory>

#include "model/dictionary/tables/dic_color.h"

namespace neska {

template class BaseIDAO<Color>;

ColorIDAO::ColorIDAO() : BaseIDAO(std::make_shared<DicColor>()) {}

}  // namespace neska
