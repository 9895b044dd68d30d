/*
 * Describes a document row once, as a table that pairs each listed member with its name and its
 * server key. The table is put together inside a lambda on the first call of recordSchema, then
 * stays constant, and schema() on a row hands out the same object. Scalar values and their lists
 * are separate fields with separate keys, such as qty and qtys, and nothing here derives one from
 * the other. A row carries its document's journalId and number next to the local doc_id.
 */
#include "model/om_api/doc_row.h"

namespace neska {

const RecordSchema& DocRow::recordSchema() {
    static const RecordSchema s = [] {
        // The compiler checks the member pointer in each entry but not the two strings, so a
        // mistyped name or key still builds. Keys can't be derived from the member names:
        // unitPrices travels as "unitprics", vatCode as "vatid" and comment as "artdesc". The
        // NoRead flag stands on updateType and warehouseCodeTo, so a row read from a server answer
        // says nothing about these two.
        RecordSchema r("DocRow", "docdet",
                       {
                           field<&DocRow::docRowId>("docRowId", "docdetid"),
                           field<&DocRow::doc_id>("doc_id", ""),
                           field<&DocRow::journalId>("journalId", "jnl"),
                           field<&DocRow::number>("number", "number"),
                           field<&DocRow::rowOrder>("rowOrder", "lineorder"),
                           field<&DocRow::thirdPartyId>("thirdPartyId", "thirdid"),
                           field<&DocRow::date>("date", ""),
                           field<&DocRow::journalType>("journalType", ""),
                           field<&DocRow::barcode>("barcode", "barcode"),
                           field<&DocRow::batchSerialNumber>("batchSerialNumber", "lotserid"),
                           field<&DocRow::itemId>("itemId", "artid"),
                           field<&DocRow::colorId>("colorId", "color"),
                           field<&DocRow::size>("size", "size"),
                           field<&DocRow::indexOfSize>("indexOfSize", "indexsize"),
                           field<&DocRow::name>("name", "artname"),
                           field<&DocRow::comment>("comment", "artdesc"),
                           field<&DocRow::printStyle>("printStyle", "style"),
                           field<&DocRow::purchaseVoucherId>("purchaseVoucherId", "purvouchid"),
                           field<&DocRow::unitPrice>("unitPrice", "unitprice"),
                           field<&DocRow::unitPrices>("unitPrices", "unitprics"),
                           field<&DocRow::discountPc>("discountPc", "discount"),
                           field<&DocRow::discountPcs>("discountPcs", "discounts"),
                           field<&DocRow::vatCode>("vatCode", "vatid"),
                           field<&DocRow::vatPc>("vatPc", "vatpc"),
                           field<&DocRow::amount>("amount", "amount"),
                           field<&DocRow::amountVatIncluded>("amountVatIncluded", "amtvatinc"),
                           field<&DocRow::costAmount>("costAmount", "costamount"),
                           field<&DocRow::qty>("qty", "qty"),
                           field<&DocRow::qtys>("qtys", "qtys"),
                           field<&DocRow::dlv>("dlv", "dlv"),
                           field<&DocRow::dlvs>("dlvs", "dlvs"),
                           field<&DocRow::qtyPack>("qtyPack", "qtypack"),
                           field<&DocRow::unit>("unit", "unit"),
                           field<&DocRow::analyticsIds>("analyticsIds", "anas"),
                           field<&DocRow::deliveryDate>("deliveryDate", "dlvdate"),
                           field<&DocRow::updateType>("updateType", "updatetype", FieldFlag::NoRead),
                           field<&DocRow::docRowId2>("docRowId2", "docdetid2"),
                           field<&DocRow::docRowId3>("docRowId3", "docdetid3"),
                           field<&DocRow::status>("status", "status"),
                           field<&DocRow::warehouseCode>("warehouseCode", "stkid"),
                           field<&DocRow::archivedWarehouseCode>("archivedWarehouseCode", "stkidinv"),
                           field<&DocRow::warehouseCodeTo>("warehouseCodeTo", "stkidto", FieldFlag::NoRead),
                           field<&DocRow::parentDocRowId>("parentDocRowId", "parentid"),
                           field<&DocRow::compositionLevel>("compositionLevel", "level"),
                           field<&DocRow::isStockApplied>("isStockApplied", ""),
                           field<&DocRow::isDeletedWithDoc>("isDeletedWithDoc", ""),
                       });
        // Each entry starts with a server key and ends with the member name that the field list
        // pairs with it, for instance "artid" with itemId. Changing either string above means
        // changing it here too.
        r.rowColumns = {{"docdetid", 10, nullptr, "docRowId"}, {"jnl", 8, nullptr, "journalId"},
                        {"number", 8, nullptr, "number"},      {"lineorder", 9, nullptr, "rowOrder"},
                        {"artid", 20, nullptr, "itemId"},      {"color", 5, nullptr, "colorId"},
                        {"size", 10, nullptr, "size"},         {"qty", 10, nullptr, "qty"}};
        // These are member names, not server keys, and they cover the same eight members in the
        // same order as the row columns.
        r.toStringLabels = {"docRowId", "journalId", "number", "rowOrder", "itemId", "colorId", "size", "qty"};
        return r;
    }();
    // The reference points to a static object, so callers may keep it while the program runs.
    return s;
}

}  // namespace neska
