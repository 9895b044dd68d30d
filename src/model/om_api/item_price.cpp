/*
 * Maps a price list entry to its server keys and selects what a listing and a description show of
 * it. One table serves every price type, so an entry carries all the fields whatever its type is.
 * The selection keeps type beside itemIdFamilyCode, because the code can't be read as an item or a
 * family without it.
 */
#include "model/om_api/item_price.h"

namespace neska {

const RecordSchema& ItemPrice::recordSchema() {
    static const RecordSchema s = [] {
        // Several keys differ from what the member names suggest. qtyFrom and qtyTo travel as
        // "qtymin" and "qtymax", finalPrices as "finalpris", and the third party's own reference
        // and name as "custref" and "custlib". Two keys are close to each other: "coef" is
        // coefficient, while "pccoef" is marginPc.
        RecordSchema r("ItemPrice", "price",
                       {
                           field<&ItemPrice::itemPriceId>("itemPriceId", "priceid"),
                           field<&ItemPrice::type>("type", "type"),
                           field<&ItemPrice::itemIdFamilyCode>("itemIdFamilyCode", "id"),
                           field<&ItemPrice::thirdPartyId>("thirdPartyId", "custid"),
                           field<&ItemPrice::colorId>("colorId", "color"),
                           field<&ItemPrice::coefficient>("coefficient", "coef"),
                           field<&ItemPrice::discountPc>("discountPc", "discount"),
                           field<&ItemPrice::price>("price", "price"),
                           field<&ItemPrice::prices>("prices", "prices"),
                           field<&ItemPrice::finalPrice>("finalPrice", "finalprice"),
                           field<&ItemPrice::finalPrices>("finalPrices", "finalpris"),
                           field<&ItemPrice::qtyFrom>("qtyFrom", "qtymin"),
                           field<&ItemPrice::qtyTo>("qtyTo", "qtymax"),
                           field<&ItemPrice::dateFrom>("dateFrom", "datefrom"),
                           field<&ItemPrice::dateTo>("dateTo", "dateto"),
                           field<&ItemPrice::thirdPartyItemReference>("thirdPartyItemReference", "custref"),
                           field<&ItemPrice::currencyCode>("currencyCode", "currid"),
                           field<&ItemPrice::deliveryDelay>("deliveryDelay", "delay"),
                           field<&ItemPrice::thirdPartyItemName>("thirdPartyItemName", "custlib"),
                           field<&ItemPrice::tariffNumber>("tariffNumber", "tarif"),
                           field<&ItemPrice::journalId>("journalId", "jnl"),
                           field<&ItemPrice::number>("number", "number"),
                           field<&ItemPrice::docRowId>("docRowId", "docdetid"),
                           field<&ItemPrice::date>("date", "date"),
                           field<&ItemPrice::marginPc>("marginPc", "pccoef"),
                       });
        // "id" stands twice: over the item or family code here and over the local id in the tail.
        r.rowColumns = {{"priceid", 10, nullptr, "itemPriceId"},
                        {"type", 4, nullptr, "type"},
                        {"id", 20, nullptr, "itemIdFamilyCode"},
                        {"custid", 10, nullptr, "thirdPartyId"},
                        {"color", 5, nullptr, "colorId"},
                        {"discount", 8, nullptr, "discountPc"},
                        {"price", 12, nullptr, "price"}};
        // Quantity and date conditions are left out, so two entries that differ only in their
        // qtyFrom or dateFrom are told apart here by itemPriceId.
        r.toStringLabels = {"itemPriceId", "type", "itemIdFamilyCode", "thirdPartyId",
                            "colorId", "discountPc", "price"};
        return r;
    }();
    return s;
}

}  // namespace neska
