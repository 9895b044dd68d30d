#include "model/dictionary/tables/dic_custom_table.h"

#include "model/om_api/custom_table.h"

namespace neska {

DicCustomTable::DicCustomTable()
    : DicTable(CustomTable::recordSchema(), "the_custom table", "the_custom tables",
               pick("Custom tables", "Tables personnalisées", "Aangepaste tabellen"), TableGroup::dictionary) {
    attachFields(&DicCustomTable::buildFields);
}

void DicCustomTable::buildFields(DicFieldMap& m) {
    // Local only: never sent, never read.
    m.add({.name = "tableName", .label = pick("Table name", "Table", "Tabel"),
           .description = "Table name in the local database", .type = "C", .length = 20, .isLocal = true});
    m.add({.name = "apiTableId", .label = pick("API table name", "Nom API", "Naam API"), .type = "C", .length = 20,
           .isKey = true, .order = 1});
    m.add({.name = "name", .label = pick("Description", "Description", "Omshcrijving"), .type = "C", .length = 40,
           .order = 2});
    m.add({.name = "comment", .label = pick("Comment", "Note", "Notitie"), .type = "M", .length = 4});
}

}  // namespace neska
