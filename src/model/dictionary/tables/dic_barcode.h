#pragma once

#include "model/dictionary/dic_table.h"

namespace neska {

// The barcodes of items, each for an item and optionally a colour and a size (server table
// "barcode"). The numeric form of a generated barcode stays in the local database.
class DicBarcode : public DicTable {
public:
    DicBarcode();

private:
    static void buildFields(DicFieldMap& m);
};

}  // namespace neska
