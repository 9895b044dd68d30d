#pragma once

#include "model/om_api/color_grid.h"
#include "store/objectdb_dao/base_idao.h"

namespace neska {

extern template class BaseIDAO<ColorGrid>;

// The colour grids in the object database: the twin of ColorGridSDAO. Its existence tests are the
// plain ones: the data access reads the folder's setting and logs a hit once.
class ColorGridIDAO : public BaseIDAO<ColorGrid> {
public:
    ColorGridIDAO();
};

}  // namespace neska
