#pragma once

#include <string>

#include "model/dictionary/dic_table.h"

namespace neska {

// The third parties: customers, suppliers, factories and warehouses (server table "cust").
class DicThirdParty : public DicTable {
public:
    DicThirdParty();

    // Form sections; the same text in every interface language.
    static const std::string& familyIdentity();
    static const std::string& familyMain();
    static const std::string& subFamilyFinalCust();
    static const std::string& familyAddress();
    static const std::string& familyStatus();
    static const std::string& familyBank();
    static const std::string& familyCommunication();
    static const std::string& familyConditions();
    static const std::string& subFamilyPaydisc();
    static const std::string& familyAccounting();
    static const std::string& familyIntrastat();
    static const std::string& familyLoyaltyCard();
    static const std::string& subFamilyFreedelity();
    static const std::string& familyInvoicing();
    static const std::string& subFamilyBatch();
    static const std::string& familyPointOfSale();

private:
    static void buildFields(DicFieldMap& m);
};

}  // namespace neska
