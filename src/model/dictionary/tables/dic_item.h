#pragma once

#include <string>

#include "model/dictionary/dic_table.h"

namespace neska {

// The items (articles) that the company buys, stocks, makes or sells (server table "art").
// Other parts find its fields by name (the labels of the item options) and by server name
// (discount criteria), so both are fixed.
class DicItem : public DicTable {
public:
    DicItem();

    // Form sections; the same text in every interface language.
    static const std::string& familyStatus();
    static const std::string& familySale();
    static const std::string& subFamilyBook();
    static const std::string& familySize();
    static const std::string& subFamilySalePrice();
    static const std::string& subFamilyTarif();
    static const std::string& subFamilyFinalPrice();
    static const std::string& subFamilyAccounting();  // the sale and the purchase accounting
    static const std::string& familyPurchase();
    static const std::string& subFamilySupplier();
    static const std::string& subFamilyPrice();
    static const std::string& subFamilyOrder();
    static const std::string& familyIntrastat();
    static const std::string& familyTax();
    static const std::string& familyStock();
    static const std::string& familyBatchAndSerial();
    static const std::string& familyCompoundItem();
    static const std::string& familyPointOfSale();
    static const std::string& subFamilyFidelity();
    static const std::string& familyPos();  // not the same section as "Point of sale"

private:
    static void buildFields(DicFieldMap& m);
};

}  // namespace neska
