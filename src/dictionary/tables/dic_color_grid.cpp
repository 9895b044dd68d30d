/*
 * Describes the server table colrange, a short code table with one key and a repeated name, by
 * passing buildFields to attachFields.
 */
#include "dictionary/tables/dic_color_grid.h"

#include "om_api/color_grid.h"

namespace neska {

DicColorGrid::DicColorGrid()
    : DicTable("ColorGrid", "colrange", "the_color grid", "the_color grids",
               pick("Color grids", "Palettes de couleurs", "Kleurenpalletten"), TableGroup::code) {
    attachFields(ColorGrid::recordSchema(), &DicColorGrid::buildFields);
}

void DicColorGrid::buildFields(DicFieldMap& m) {
    m.add({.name = "colorGridId", .apiName = "colrange", .label = pick("Code", "Palette de couleur", "Kleurpalet"),
           .type = "C", .length = 10, .isKey = true, .order = 1});
    // A repeated field: the 40 characters apply to one name, and the number of names is left to
    // the USER_LANG count.
    m.add({.name = "names", .apiName = "libs", .label = pick("Name", "Nom", "Naam"), .type = "C", .length = 40,
           .repeatCountKey = "USER_LANG"});
}

}  // namespace neska
