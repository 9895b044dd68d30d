#pragma once

#include <string>

#include "model/dictionary/dic_table.h"

namespace neska {

// The people who log in to a company folder. The password field holds a hash, never the
// password; the group and agent lists hold one code per line.
class DicUser : public DicTable {
public:
    DicUser();

    // Form sections (also the user screen's headings), the same text in every UI language.
    static const std::string& familyAccessRights();
    static const std::string& familyPointOfSales();

private:
    static void buildFields(DicFieldMap& m);
};

}  // namespace neska
