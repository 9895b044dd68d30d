/*
 * Instantiates the size grid data access here and binds it to its dictionary.
 */
#include "store/objectdb_dao/size_grid_idao.h"

#include <memory>

#include "model/dictionary/tables/dic_size_grid.h"

namespace neska {

template class BaseIDAO<SizeGrid>;

SizeGridIDAO::SizeGridIDAO() : BaseIDAO(std::make_shared<DicSizeGrid>()) {}

}  // namespace neska
