#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/om_api/base_om.h"

namespace neska {

// An article that the company buys, makes or sells (server table "art"; key itemId).
// Per-size lists follow the item's size grid and the tariff lists are parallel; the record
// never resizes them itself, the dictionary does.
struct Item : BaseOM {
    // general
    std::string itemId;
    std::vector<std::string> names;  // one per item language
    std::string familyCode;
    std::vector<std::string> analyticsIds;  // element i for analytic plan i + 1
    std::string unit;
    std::optional<std::string> comment;
    bool isHidden = false;
    bool isTemplate = false;
    bool isNoDiscount = false;
    bool isNoGlobalDiscount = false;
    std::string bookingCategory;
    std::string sizeGridId;
    std::string colorGridId;
    // "colorId-name-rgb" entries joined by CR LF
    std::optional<std::string> colorList;
    // sale
    double salePrice = 0;
    std::vector<double> salePrices;
    double saleDiscountPc = 0;
    std::vector<double> tariffQtys;
    std::vector<double> tariffCoefs;
    std::vector<double> tariffSalePrices;
    std::vector<double> tariffFinalPrices;
    double finalPriceCoef = 0;
    double finalPrice = 0;
    std::vector<double> finalPrices;
    std::string saleVatCodeNational;
    std::string saleVatCodeCommunity;
    std::string saleVatCodeInternational;
    std::string saleAccountNational;
    std::string saleAccountCommunity;
    std::string saleAccountInternational;
    double saleQty = 0;
    // purchase
    std::string supplierReference;
    std::string supplierThirdPartyId;
    int64_t purchaseDelayInDay = 0;
    double salePriceCoef = 0;
    double purchasePrice = 0;
    std::vector<double> purchasePrices;
    double purchaseDiscountPc = 0;
    double purchaseVatPc = 0;
    int64_t expensesMethod = 0;
    double expenses = 0;
    double salePriceMarginPc = 0;
    std::vector<double> tariffSalePriceMarginPcs;
    int64_t computeOrderMethod = 0;
    bool isOrderComputed = false;  // local only
    double purchaseQty = 0;
    std::string purchaseVatCodeNational;
    std::string purchaseVatCodeCommunity;
    std::string purchaseVatCodeInternational;
    std::string purchaseAccountNational;
    std::string purchaseAccountCommunity;
    std::string purchaseAccountInternational;
    // Intrastat and contributions
    std::string intrastatCode;
    std::string intrastatOriginCountryCode;
    double intrastatWeightKg = 0;
    std::string taxBebatCode;
    double taxBebatQty = 0;
    double taxBebatWeight = 0;
    std::string taxRecupelCode;
    std::string taxReprobelCode;
    std::string taxAuvibelCode;
    double taxAuvibelDuration = 0;
    std::string taxFostPlusCode;
    // stock
    double minStockQty = 0;
    double maxStockQty = 0;
    int64_t stockMethod = 0;
    int64_t rotationDays = 0;
    std::string warrantyDuration;  // e.g. "2Y", "6M", "30D"
    // production
    bool isComponent = false;
    bool isCompound = false;
    double productionCostPrice = 0;
    int64_t compoundType = 0;
    // loyalty and barcodes
    bool isNotOnLoyaltyCard = false;
    double loyaltyDiscountPc = 0;
    int64_t barcodeSource = 0;
    bool isNotInTotalQty = false;

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();
};

}  // namespace neska
