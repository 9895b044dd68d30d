/*
 * Instantiates the shared DAO template for ColorGrid once and gives it its dictionary.
 */
#include "store/objectdb_dao/color_grid_idao.h"

#include <memory>

#include "model/dictionary/tables/dic_color_grid.h"

namespace neska {

template class BaseIDAO<ColorGrid>;

ColorGridIDAO::ColorGridIDAO() : BaseIDAO(std::make_shared<DicColorGrid>()) {}

}  // namespace neska
