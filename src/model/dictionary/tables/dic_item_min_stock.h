#pragma once

#include "model/dictionary/dic_table.h"

namespace neska {

// The minimum and maximum stock of one item in one warehouse and colour (server table "stkmin"),
// in total and per size.
class DicItemMinStock : public DicTable {
public:
    DicItemMinStock();

private:
    static void buildFields(DicFieldMap& m);
};

}  // namespace neska
