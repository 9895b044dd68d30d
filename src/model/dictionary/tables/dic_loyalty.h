#pragma once

#include "model/dictionary/dic_table.h"

namespace neska {

// The lines of the customers' loyalty cards (records Loyalty, server table "fidel"), each
// named by the journal and number of the document it comes from.
class DicLoyalty : public DicTable {
public:
    DicLoyalty();

private:
    static void buildFields(DicFieldMap& m);
};

}  // namespace neska
