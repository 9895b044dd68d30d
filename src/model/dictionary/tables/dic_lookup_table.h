#pragma once

#include <string>

#include "model/dictionary/dic_table.h"

namespace neska {

// The definitions of the lookup tables: a name per user language, a type, and the titles,
// lengths and pictures of the value columns that every code of the table carries. Element i of
// a description list describes element i of the matching value list of each code.
class DicLookupTable : public DicTable {
public:
    DicLookupTable();

    // Form sections, the same text in every UI language.
    static const std::string& familyIdentity();
    static const std::string& familyFields();
    static const std::string& subFamilyAlphanumeric();
    static const std::string& subFamilyNumeric();
    static const std::string& subFamilyBoolean();
    static const std::string& subFamilyMemo();

private:
    static void buildFields(DicFieldMap& fields);
};

}  // namespace neska
