#include "model/dictionary/tables/dic_barcode.h"

#include "model/om_api/barcode.h"

namespace neska {

DicBarcode::DicBarcode()
    : DicTable(Barcode::recordSchema(), "the_barcode", "the_barcodes", pick("Barcodes", "Codes à barres", "Barcodes"),
               TableGroup::item) {
    attachFields(&DicBarcode::buildFields);
}

void DicBarcode::buildFields(DicFieldMap& m) {
    m.add({.name = "barcodeId", .label = "ID", .type = "C", .length = 10, .isKey = true, .order = 1});
    m.add({.name = "number", .label = pick("Barcode number", "Code à barres numérique", "Numerische barcode"),
           .description = "This is for the generated numeric barcode", .type = "I", .length = 18, .isLocal = true});
    m.add({.name = "barcode", .label = pick("Barcode", "Code à barres", "Barcode"), .type = "C", .length = 20,
           .legacyFieldName = "BARCODE", .order = 2});
    m.add({.name = "itemId", .label = pick("Item", "Article", "Artikel"), .type = "C", .length = 20, .order = 3,
           .lookup = "Item"});
    m.add({.name = "colorId", .label = pick("Color", "Couleur", "Kleur"), .type = "C", .length = 5,
           .legacyFieldName = "COLOR", .order = 4, .lookup = "Color"});
    m.add({.name = "size", .label = pick("Size", "Taille", "Maatcode"), .type = "C", .length = 10,
           .legacyFieldName = "SIZE", .order = 5});
    // Counted from 1 in the item's size grid; 0 for no particular size.
    m.add({.name = "indexOfSize", .label = pick("Size index", "Index taille", "Index in de matentabel"), .type = "I",
           .length = 4});
    m.add({.name = "qty", .label = pick("Quantity", "Quantité", "Hoeveelheid"), .type = "F", .length = 10,
           .decimals = 3, .legacyFieldName = "QTY"});
}

}  // namespace neska
