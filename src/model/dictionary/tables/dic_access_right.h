#pragma once

#include "model/dictionary/dic_table.h"

namespace neska {

// Seven permissions of one user group on one resource, named by a right code whose first letter
// and point tell the kind of resource. Neither the code nor the group is a key alone.
class DicAccessRight : public DicTable {
public:
    DicAccessRight();

private:
    static void buildFields(DicFieldMap& m);
};

}  // namespace neska
