#pragma once

#include "model/dictionary/dic_table.h"

namespace neska {

// The colours of the colour grids (server table "color"). A colour is known by its grid and its
// code together, so no single field is the key.
class DicColor : public DicTable {
public:
    DicColor();

private:
    static void buildFields(DicFieldMap& m);
};

}  // namespace neska
