#include "model/dictionary/tables/dic_item_min_stock.h"

#include "model/om_api/item_min_stock.h"

namespace neska {

DicItemMinStock::DicItemMinStock()
    : DicTable(ItemMinStock::recordSchema(), "the_minimum stock", "the_minimum stocks",
               pick("Minimum/maximum quantities to keep in the inventory", "Stocks minimum", "Min.voorraden"),
               TableGroup::item) {
    attachFields(&DicItemMinStock::buildFields);
}

void DicItemMinStock::buildFields(DicFieldMap& m) {
    // Only the French help texts repeat the labels.
    m.add({.name = "itemId", .label = pick("Item", "Article", "Artikel"), .description = pick("", "Article", ""),
           .type = "C", .length = 20, .isKey = true, .order = 1, .lookup = "Item"});
    m.add({.name = "warehouseCode", .label = pick("Warehouse", "Dépôt", "Magazijn"),
           .description = pick("", "Dépôt", ""), .type = "C", .length = 2, .isKey = true, .order = 2,
           .lookup = "STOCK"});
    m.add({.name = "colorId", .label = pick("Color", "Couleur", "Kleur"), .description = pick("", "Couleur", ""),
           .type = "C", .length = 5, .legacyFieldName = "COLOR", .isKey = true, .order = 3});
    m.add({.name = "minQty", .label = pick("Minimum stock", "Stock minimum", "Minimumvoorraad"), .type = "F",
           .length = 10, .decimals = 3, .legacyFieldName = "QTY", .order = 4});
    m.add({.name = "minQtys", .label = pick("Minimum stock", "Stock minimum", "Minimumvoorraad"),
           .description = pick("", "Stock minimum taille #", "Minimumvoorraad maat #"), .type = "F", .length = 10,
           .decimals = 3, .repeatCountKey = "SIZE", .legacyFieldName = "QTYI"});
    m.add({.name = "maxQty", .label = pick("Maximum stock", "Stock maximum", "Maximumvoorraad"), .type = "F",
           .length = 10, .decimals = 3, .legacyFieldName = "QTY"});
    m.add({.name = "maxQtys", .label = pick("Maximum stock", "Stock maximum", "Maximumvoorraad"),
           .description = pick("", "Stock maximum taille #", "Maximumvoorraad maat #"), .type = "F", .length = 10,
           .decimals = 3, .repeatCountKey = "SIZE", .legacyFieldName = "QTYI"});
}

}  // namespace neska
