/*
 * Describes the size grids to the data dictionary. The constructor sets up the base class and
 * attaches the static buildFields. A grid has a code, names, three flags for amounts kept per
 * size, and lists that run in parallel over its sizes.
 */
#include "model/dictionary/tables/dic_size_grid.h"

#include "model/om_api/size_grid.h"

namespace neska {

DicSizeGrid::DicSizeGrid()
    : DicTable(SizeGrid::recordSchema(), "the_size grid", "the_size grids",
               pick("Size grids", "Grilles de tailles", "Matentabellen"), TableGroup::item) {
    attachFields(&DicSizeGrid::buildFields);
}

void DicSizeGrid::buildFields(DicFieldMap& m) {
    // DicThirdParty refers to this key with the same type and length 10, so the two lengths have
    // to change together.
    m.add({.name = "sizeGridId", .label = "Code", .type = "C", .length = 10, .isKey = true, .order = 1});
    // Repeated by the count of user languages and not by the count of sizes, so its positions have
    // nothing to do with those of the lists below.
    m.add({.name = "names", .label = pick("Name", "Nom", "Naam"), .type = "C", .length = 40,
           .repeatCountKey = "USER_LANG", .order = 2});
    m.add({.name = "isPurchasePricePerSize",
           .label = pick("Purchase price / size", "Prix d'achat / taille", "Aankoopprijs / maat"), .type = "L",
           .length = 1});
    m.add({.name = "isSalePricePerSize",
           .label = pick("Sale price / size", "Prix vente / taille", "Verkoopprijs / maat"), .type = "L", .length = 1});
    m.add({.name = "isProductionCostPerSize",
           .label = pick("Production cost / size", "Production / taille", "Productie / maat"), .type = "L",
           .length = 1});

    // The four per-size lists, parallel element by element.
    m.add({.name = "sizes", .label = pick("Size", "Taille", "Maat"), .description = "Code of size #", .type = "C",
           .length = 10, .repeatCountKey = "SIZE", .legacyFieldName = "SIZE"});
    // The value is itself an index of a size, and length 2 leaves room for indexes up to 99.
    m.add({.name = "copyPriceToIndexs",
           .label = pick("Copy price to index", "Copie prix jusqu'à l'index", "Kopie prijzen tot index"), .type = "I",
           .length = 2, .repeatCountKey = "SIZE"});
    // Kept apart from the price index, so one size can copy its price and its quantity over
    // different ranges.
    m.add({.name = "copyQtyToIndexs",
           .label = pick("Copy quantity to index", "Copie qté jusqu'à l'index", "Kopie aantallen tot index"),
           .type = "I", .length = 2, .repeatCountKey = "SIZE"});
    m.add({.name = "isHiddens", .label = pick("Hide size", "Taille masquée", "Zichtbaar"), .description = "Hide size #",
           .type = "L", .length = 1, .repeatCountKey = "SIZE"});
}

}  // namespace neska
