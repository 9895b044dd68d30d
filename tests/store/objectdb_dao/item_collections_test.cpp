// The item and price collections of the object database: their property tables, kinds and
// indexes as their stores rely on them.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "store/objectdb_dao/collection_descriptor.h"

namespace neska {
namespace {

std::shared_ptr<const CollectionDescriptor> collectionOf(const std::string& name) {
    for (const auto& d : companyCollections())
        if (d->name == name) return d;
    return nullptr;
}

// "name:kind" pairs, the kinds in the record's own width: integers of any width as Int,
// decimals (the per-size and per-tariff lists too) as Double.
std::vector<std::pair<std::string, StoredKind>> table(const std::string& pairs) {
    std::vector<std::pair<std::string, StoredKind>> out;
    std::istringstream in(pairs);
    for (std::string entry; in >> entry;) {
        const size_t colon = entry.find(':');
        const std::string kind = entry.substr(colon + 1);
        const StoredKind k = kind == "text"     ? StoredKind::Text
                             : kind == "opt"    ? StoredKind::OptText
                             : kind == "int"    ? StoredKind::Int
                             : kind == "dec"    ? StoredKind::Double
                             : kind == "bool"   ? StoredKind::Bool
                             : kind == "date"   ? StoredKind::DateTime
                             : kind == "texts"  ? StoredKind::ListText
                                                : StoredKind::ListDouble;
        out.emplace_back(entry.substr(0, colon), k);
    }
    return out;
}

struct IndexOf {
    std::string name;
    std::vector<bool> hashed;
    bool operator==(const IndexOf&) const = default;
};

void PrintTo(const IndexOf& i, std::ostream* os) { *os << i.name << "/" << i.hashed.size(); }

TEST(ItemCollectionsTest, PropertiesAreNumberedByNameWithTheirKindsAndTheStoresIndexes) {
    const struct {
        const char* collection;
        std::string properties;
        std::vector<IndexOf> indexes;
    } cases[] = {
        {"Item",
         "analyticsIds:texts barcodeSource:int bookingCategory:text colorGridId:text colorList:opt comment:opt "
         "compoundType:int computeOrderMethod:int customs:text deleted:bool expenses:dec expensesMethod:int "
         "externalIntId:int familyCode:text finalPrice:dec finalPriceCoef:dec finalPrices:decs intrastatCode:text "
         "intrastatOriginCountryCode:text intrastatWeightKg:dec isComponent:bool isCompound:bool isHidden:bool "
         "isNoDiscount:bool isNoGlobalDiscount:bool isNotInTotalQty:bool isNotOnLoyaltyCard:bool "
         "isOrderComputed:bool isTemplate:bool isToSynchronize:bool itemId:text loyaltyDiscountPc:dec "
         "maxStockQty:dec minStockQty:dec names:texts options:text productionCostPrice:dec "
         "purchaseAccountCommunity:text purchaseAccountInternational:text purchaseAccountNational:text "
         "purchaseDelayInDay:int purchaseDiscountPc:dec purchasePrice:dec purchasePrices:decs purchaseQty:dec "
         "purchaseVatCodeCommunity:text purchaseVatCodeInternational:text purchaseVatCodeNational:text "
         "purchaseVatPc:dec rotationDays:int saleAccountCommunity:text saleAccountInternational:text "
         "saleAccountNational:text saleDiscountPc:dec salePrice:dec salePriceCoef:dec salePriceMarginPc:dec "
         "salePrices:decs saleQty:dec saleVatCodeCommunity:text saleVatCodeInternational:text "
         "saleVatCodeNational:text sizeGridId:text stockMethod:int supplierReference:text "
         "supplierThirdPartyId:text synchronizeError:text sysCreationDateTime:date sysCreationUserId:text "
         "sysModificationDateTime:date sysModificationUserId:text sysUId:text tariffCoefs:decs "
         "tariffFinalPrices:decs tariffQtys:decs tariffSalePriceMarginPcs:decs tariffSalePrices:decs "
         "taxAuvibelCode:text taxAuvibelDuration:dec taxBebatCode:text taxBebatQty:dec taxBebatWeight:dec "
         "taxFostPlusCode:text taxRecupelCode:text taxReprobelCode:text unit:text warrantyDuration:text",
         {{"externalIntId", {false}},
          {"isToSynchronize", {false}},
          {"sysUId", {true}},
          {"itemId", {false}},
          {"supplierThirdPartyId", {false}}}},
        {"ItemPrice",
         "coefficient:dec colorId:text currencyCode:text customs:text date:date dateFrom:date dateTo:date "
         "deleted:bool deliveryDelay:int discountPc:dec docRowId:text externalIntId:int finalPrice:dec "
         "finalPrices:decs isToSynchronize:bool itemIdFamilyCode:text itemPriceId:text journalId:text "
         "marginPc:dec number:int options:text price:dec prices:decs qtyFrom:dec qtyTo:dec synchronizeError:text "
         "sysCreationDateTime:date sysCreationUserId:text sysModificationDateTime:date "
         "sysModificationUserId:text sysUId:text tariffNumber:int thirdPartyId:text thirdPartyItemName:text "
         "thirdPartyItemReference:text type:int",
         {{"externalIntId", {false}},
          {"isToSynchronize", {false}},
          {"sysUId", {true}},
          {"itemPriceId", {true}},
          {"type_itemIdFamilyCode", {false, false}},
          {"thirdPartyId", {true}}}},
    };
    for (const auto& c : cases) {
        const auto d = collectionOf(c.collection);
        ASSERT_TRUE(d) << c.collection;
        const auto expected = table(c.properties);
        ASSERT_EQ(d->properties.size(), expected.size()) << c.collection;
        for (size_t n = 0; n < expected.size(); ++n) {
            EXPECT_EQ(d->properties[n].name, expected[n].first) << c.collection << " " << n;
            EXPECT_EQ(storedKindName(d->properties[n].kind), std::string(storedKindName(expected[n].second)))
                << c.collection << " " << expected[n].first;
            EXPECT_EQ(d->number(expected[n].first), static_cast<int>(n));
        }
        EXPECT_EQ(d->number("id"), -1);
        std::vector<IndexOf> indexes;
        for (const IndexDescriptor& i : d->indexes) {
            IndexOf of{i.name, {}};
            for (const IndexComponent& comp : i.components) of.hashed.push_back(comp.hashed);
            indexes.push_back(of);
        }
        EXPECT_EQ(indexes, c.indexes) << c.collection;
    }
}

}  // namespace
}  // namespace neska
