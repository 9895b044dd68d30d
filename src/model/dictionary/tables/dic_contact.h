#pragma once

#include <string>

#include "model/dictionary/dic_table.h"

namespace neska {

// The contact persons of third parties (server table "pers").
class DicContact : public DicTable {
public:
    DicContact();

    // Form sections; the same text in every interface language.
    static const std::string& familyIdentity();
    static const std::string& familyCommunication();
    static const std::string& familyAddress();
    static const std::string& subFamilyAddressUsage();
    static const std::string& familyCompany();
    static const std::string& familyMiscellaneous();

private:
    static void buildFields(DicFieldMap& m);
};

}  // namespace neska
