#pragma once

#include "model/dictionary/dic_table.h"

namespace neska {

// The status codes that items, third parties, documents, rows, actions and files can take, one
// per entity, journal type and code (the three together are the key).
class DicStatus : public DicTable {
public:
    DicStatus();

private:
    static void buildFields(DicFieldMap& m);
};

}  // namespace neska
