#pragma once

#include "model/dictionary/dic_table.h"

namespace neska {

// The rows of the order-to-supplier proposal: one item, colour and warehouse each. The table
// lives in the local-only database, so it has no server table and no server names.
class DicItemOrder : public DicTable {
public:
    DicItemOrder();

private:
    static void buildFields(DicFieldMap& fields);
};

}  // namespace neska
