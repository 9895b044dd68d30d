#pragma once

#include "model/om_api/size_grid.h"
#include "store/objectdb_dao/base_idao.h"

namespace neska {

extern template class BaseIDAO<SizeGrid>;

// The size grids in the object database: the twin of SizeGridSDAO. The index sizeGridId keeps the
// codes in order, so that a page by code walks it (ties by local id), as on SQLite; the per-size
// lists keep every element at its full width.
class SizeGridIDAO : public BaseIDAO<SizeGrid> {
public:
    SizeGridIDAO();
};

}  // namespace neska
