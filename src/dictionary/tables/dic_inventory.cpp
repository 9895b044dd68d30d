/*
 * Describes the server table stk, in which a stock position is given by item, color, warehouse and
 * batch or serial number, in that order, followed by its quantities.
 */
#include "dictionary/tables/dic_inventory.h"

#include "om_api/inventory.h"

namespace neska {

DicInventory::DicInventory()
    : DicTable("Inventory", "stk", "the_stock position", "the_stock positions",
               pick("Inventories", "Stocks", "Voorraden"), TableGroup::stock) {
    attachFields(Inventory::recordSchema(), &DicInventory::buildFields);
}

void DicInventory::buildFields(DicFieldMap& m) {
    m.add({.name = "itemId", .apiName = "artid", .label = pick("Item", "Article", "Artikel"), .type = "C",
           .length = 20, .order = 1, .lookup = "Item"});
    m.add({.name = "colorId", .apiName = "color", .label = pick("Color", "Couleur", "Kleur"), .type = "C",
           .length = 5, .legacyFieldName = "COLOR", .order = 2});
    // STOCK is not a name in kRegistry, unlike Item above; in upper case it stands for a
    // LookupTable, the convention CustomField describes for its lookupTable.
    m.add({.name = "warehouseCode", .apiName = "stkid", .label = pick("Warehouse", "Dépôt", "Magazijn"), .type = "C",
           .length = 2, .order = 3, .lookup = "STOCK"});
    m.add({.name = "batchSerialNumber", .apiName = "lotserid",
           .label = pick("Batch/serial number", "N° de lot/série", "Serie-/lotnr."), .type = "C", .length = 15,
           .legacyFieldName = "LOTSER", .order = 4});
    m.add({.name = "stockQty", .apiName = "stock", .label = pick("Quantity", "Quantité", "Aantal"), .type = "F",
           .length = 10, .decimals = 3, .legacyFieldName = "QTY", .order = 5});
    // Repeated once per size, as counted by SIZE, beside the single stockQty. The server and
    // legacy names of the two differ by one letter (stock and stocks, QTY and QTYI), so they are
    // easily swapped.
    m.add({.name = "stockQtys", .apiName = "stocks", .label = pick("Qty", "Qté", "Aantal"),
           .description = pick("Quantity size #", "Quantité taille #", "Aantal maat #"), .type = "F", .length = 10,
           .decimals = 3, .repeatCountKey = "SIZE", .legacyFieldName = "QTYI"});
}

}  // namespace neska
