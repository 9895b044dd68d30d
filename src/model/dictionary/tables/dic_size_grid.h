#pragma once

#include "model/dictionary/dic_table.h"

namespace neska {

// The size grids (server table "category"). Every per-size list of any table is repeated by the
// count "SIZE": element i belongs to element i of the grid's sizes.
class DicSizeGrid : public DicTable {
public:
    DicSizeGrid();

private:
    static void buildFields(DicFieldMap& m);
};

}  // namespace neska
