#pragma once

#include "model/om_api/color.h"
#include "store/objectdb_dao/base_idao.h"

namespace neska {

extern template class BaseIDAO<Color>;

// The colours of the colour grids in the object database: the twin of ColorSDAO. The colours of
// one grid walk the index colorGridId (value order: ties by local id).
class ColorIDAO : public BaseIDAO<Color> {
public:
    ColorIDAO();
};

}  // namespace neska
