#pragma once

#include "model/dictionary/dic_table.h"

namespace neska {

// The rows of the result sheets of runs (records ProcessData), kept in the local database only.
class DicProcessData : public DicTable {
public:
    DicProcessData();

private:
    static void buildFields(DicFieldMap& m);
};

}  // namespace neska
