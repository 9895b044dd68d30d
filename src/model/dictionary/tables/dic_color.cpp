#include "model/dictionary/tables/dic_color.h"

#include "model/om_api/color.h"

namespace neska {

DicColor::DicColor()
    : DicTable(Color::recordSchema(), "the_color", "the_colors", pick("Colors", "Couleurs", "Kleuren"),
               TableGroup::item) {
    attachFields(&DicColor::buildFields);
}

void DicColor::buildFields(DicFieldMap& m) {
    m.add({.name = "colorGridId", .label = pick("Color grid", "Palette de couleurs", "Kleurpalet"), .type = "C",
           .length = 10, .order = 1, .lookup = "ColorGrid"});
    m.add({.name = "colorId", .label = pick("Code", "Code", "Kleur"), .type = "C", .length = 5,
           .legacyFieldName = "COLOR", .order = 2});
    // Named in the item languages, unlike the grids.
    m.add({.name = "names", .label = pick("Name", "Nom", "Naam"), .type = "C", .length = 20,
           .repeatCountKey = "ART_LANG"});
    m.add({.name = "rgb", .label = "RGB", .description = pick("", "Equivalence RGB", ""), .type = "I", .length = 10});
}

}  // namespace neska
