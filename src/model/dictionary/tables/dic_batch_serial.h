#pragma once

#include "model/dictionary/dic_table.h"

namespace neska {

// The batch and serial numbers of items (server table "lotser"). A number is known by its item,
// colour and number together, so no single field is the key.
class DicBatchSerial : public DicTable {
public:
    DicBatchSerial();

private:
    static void buildFields(DicFieldMap& m);
};

}  // namespace neska
