#pragma once

#include "model/dictionary/dic_table.h"

namespace neska {

// The colour grids (server table "colrange"): a code and its names.
class DicColorGrid : public DicTable {
public:
    DicColorGrid();

private:
    static void buildFields(DicFieldMap& m);
};

}  // namespace neska
