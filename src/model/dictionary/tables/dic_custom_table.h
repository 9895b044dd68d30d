#pragma once

#include "model/dictionary/dic_table.h"

namespace neska {

// The user-defined tables that the server keeps beside its own, known by their server name.
class DicCustomTable : public DicTable {
public:
    DicCustomTable();

private:
    static void buildFields(DicFieldMap& m);
};

}  // namespace neska
