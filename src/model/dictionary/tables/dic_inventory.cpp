/*
 * Describes the fields of a stock position: the constructor gives the schema and the names to
 * DicTable and attaches buildFields, which adds four fields that place the stock and two that hold
 * its quantity.
 */
#include "model/dictionary/tables/dic_inventory.h"

#include "model/om_api/inventory.h"

namespace neska {

DicInventory::DicInventory()
    : DicTable(Inventory::recordSchema(), "the_stock position", "the_stock positions",
               pick("Inventories", "Stocks", "Voorraden"), TableGroup::stock) {
    attachFields(&DicInventory::buildFields);
}

void DicInventory::buildFields(DicFieldMap& m) {
    // Item, colour, warehouse and batch number together tell one position from another: the same
    // item and colour in two warehouses make two positions.
    m.add({.name = "itemId", .label = pick("Item", "Article", "Artikel"), .type = "C", .length = 20, .order = 1,
           .lookup = "Item"});
    m.add({.name = "colorId", .label = pick("Color", "Couleur", "Kleur"), .type = "C", .length = 5,
           .legacyFieldName = "COLOR", .order = 2});
    m.add({.name = "warehouseCode", .label = pick("Warehouse", "Dépôt", "Magazijn"), .type = "C", .length = 2,
           .order = 3, .lookup = "STOCK"});
    m.add({.name = "batchSerialNumber", .label = pick("Batch/serial number", "N° de lot/série", "Serie-/lotnr."),
           .type = "C", .length = 15, .legacyFieldName = "LOTSER", .order = 4});
    m.add({.name = "stockQty", .label = pick("Quantity", "Quantité", "Aantal"), .type = "F", .length = 10,
           .decimals = 3, .legacyFieldName = "QTY", .order = 5});
    // The split of stockQty by size: 2, 5 and 3 pieces in three sizes go with a stockQty of 10.
    m.add({.name = "stockQtys", .label = pick("Qty", "Qté", "Aantal"),
           .description = pick("Quantity size #", "Quantité taille #", "Aantal maat #"), .type = "F", .length = 10,
           .decimals = 3, .repeatCountKey = "SIZE", .legacyFieldName = "QTYI"});
}

}  // namespace neska
