#pragma once

#include <string>

#include "model/dictionary/dic_table.h"

namespace neska {

// The specific prices and discounts (server table "price"): one entry per price type, item or
// family, third party and colour, with its quantity and date range. The type decides whether
// itemIdFamilyCode holds an item code or a family code.
class DicItemPrice : public DicTable {
public:
    DicItemPrice();

    // Form sections; the same text in every interface language.
    static const std::string& familyId();
    static const std::string& familyDiscount();
    static const std::string& familyPrices();
    static const std::string& familyConditions();
    static const std::string& familyThirdParty();
    static const std::string& familySource();
    static const std::string& familyMiscellaneous();

private:
    static void buildFields(DicFieldMap& m);
};

}  // namespace neska
