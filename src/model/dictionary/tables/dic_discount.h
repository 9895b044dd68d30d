#pragma once

#include "model/dictionary/dic_table.h"

namespace neska {

// The multi-criteria discount rules (server table "discount"). The criteria themselves are item
// fields named by settings; this table only holds one value (and one maximum) per criterion.
class DicDiscount : public DicTable {
public:
    DicDiscount();

private:
    static void buildFields(DicFieldMap& m);
};

}  // namespace neska
