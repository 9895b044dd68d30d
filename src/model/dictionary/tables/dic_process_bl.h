#pragma once

#include "model/dictionary/dic_table.h"

namespace neska {

// The runs of background processes, reports and tools (records ProcessBL), kept in the local
// database only.
class DicProcessBL : public DicTable {
public:
    DicProcessBL();

private:
    static void buildFields(DicFieldMap& m);
};

}  // namespace neska
