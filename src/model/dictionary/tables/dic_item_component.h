#pragma once

#include "model/dictionary/dic_table.h"

namespace neska {

// The component lines of compound items (server table "artpart"): a compound item in one
// colour holds a quantity of a component item in one colour, in total and per size.
class DicItemComponent : public DicTable {
public:
    DicItemComponent();

private:
    static void buildFields(DicFieldMap& m);
};

}  // namespace neska
