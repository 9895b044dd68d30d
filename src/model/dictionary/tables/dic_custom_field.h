#pragma once

#include "model/dictionary/dic_table.h"

namespace neska {

// The user-defined fields of the server tables, known by their table and field names together.
// The field named `count` holds a count key; it is unrelated to DicField::count.
class DicCustomField : public DicTable {
public:
    DicCustomField();

private:
    static void buildFields(DicFieldMap& m);
};

}  // namespace neska
