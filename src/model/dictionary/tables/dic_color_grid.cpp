#include "model/dictionary/tables/dic_color_grid.h"

#include "model/om_api/color_grid.h"

namespace neska {

DicColorGrid::DicColorGrid()
    : DicTable(ColorGrid::recordSchema(), "the_color grid", "the_color grids",
               pick("Color grids", "Palettes de couleurs", "Kleurenpalletten"), TableGroup::code) {
    attachFields(&DicColorGrid::buildFields);
}

void DicColorGrid::buildFields(DicFieldMap& m) {
    m.add({.name = "colorGridId", .label = pick("Code", "Palette de couleur", "Kleurpalet"), .type = "C", .length = 10,
           .isKey = true, .order = 1});
    m.add({.name = "names", .label = pick("Name", "Nom", "Naam"), .type = "C", .length = 40,
           .repeatCountKey = "USER_LANG"});
}

}  // namespace neska
