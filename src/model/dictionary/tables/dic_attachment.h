#pragma once

#include "model/dictionary/dic_table.h"

namespace neska {

// Files attached to a record of another table (server table "attach"); the upload and
// download marks stay on the device.
class DicAttachment : public DicTable {
public:
    DicAttachment();

private:
    static void buildFields(DicFieldMap& m);
};

}  // namespace neska
