#pragma once

#include "model/dictionary/dic_table.h"

namespace neska {

// The stock positions: the quantity of one item in one colour, warehouse and batch or serial
// number (server table "stk"), in total and per size.
class DicInventory : public DicTable {
public:
    DicInventory();

private:
    static void buildFields(DicFieldMap& m);
};

}  // namespace neska
