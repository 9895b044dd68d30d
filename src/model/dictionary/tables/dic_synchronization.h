#pragma once

#include "model/dictionary/dic_table.h"

namespace neska {

// The synchronisation runs (records Synchronization), kept in the local database only.
class DicSynchronization : public DicTable {
public:
    DicSynchronization();

private:
    static void buildFields(DicFieldMap& m);
};

}  // namespace neska
