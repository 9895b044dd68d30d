#pragma once

#include "model/dictionary/dic_table.h"

namespace neska {

// The user groups of a folder. Users list their groups, and access rights are given per group;
// the group's own rights text is stored and shown but never interpreted.
class DicUserGroup : public DicTable {
public:
    DicUserGroup();

private:
    static void buildFields(DicFieldMap& m);
};

}  // namespace neska
