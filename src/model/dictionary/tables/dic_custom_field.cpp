#include "model/dictionary/tables/dic_custom_field.h"

#include "model/om_api/custom_field.h"

namespace neska {

DicCustomField::DicCustomField()
    : DicTable(CustomField::recordSchema(), "the_custom field", "the_custom fields",
               pick("Custom fields", "Champs personnalisés", "Aangepaste velden"), TableGroup::dictionary) {
    attachFields(&DicCustomField::buildFields);
}

void DicCustomField::buildFields(DicFieldMap& m) {
    // Local only: never sent, never read.
    m.add({.name = "tableName", .label = "Table name", .type = "C", .length = 20, .isLocal = true});
    m.add({.name = "fieldName", .label = "Field name", .type = "C", .length = 30, .isLocal = true});
    m.add({.name = "apiTableId", .label = pick("API table name", "Table (API)", "Tabel API"), .type = "C", .length = 20,
           .isKey = true, .order = 1, .lookup = "CustomTable"});
    m.add({.name = "apiFieldName", .label = pick("API field name", "Champs (API)", "Velden API"), .type = "C",
           .length = 10, .isKey = true, .order = 2});
    m.add({.name = "apiFieldType", .label = pick("API field type", "Type (API)", "Type API"),
           .description = "C=char, N=Numeric, D=Date, T=Time, L=Logical, M=Memo", .type = "C", .length = 1,
           .order = 3});
    m.add({.name = "apiFieldLength", .label = pick("API field length", "Longueur (API)", "Aantal karakters API"),
           .type = "I", .length = 3, .order = 4});
    m.add({.name = "apiFieldDecimals", .label = pick("API field decimals", "Décimales (API)", "Aantal decimalen API"),
           .type = "I", .length = 3, .order = 5});
    m.add({.name = "count", .label = pick("Count", "Occurence", "Aantal gevallen"),
           .description = pick("Number of occurrences (see parameter COUNT_)", "Nombre d'occurences",
                               "Number of occurrences (see parameter COUNT_)"),
           .type = "C", .length = 10});
    m.add({.name = "size", .label = pick("Size", "Code longueur personnalisable", "Code breedte parametreerbaar"),
           .description = "Configurable length (see parameter `SIZE_<size>_LEN` and _DEC) code", .type = "C",
           .length = 10});
    m.add({.name = "isPrimaryKey", .label = pick("Primary key", "Clé primaire", "Primaire sleutel"), .type = "L",
           .length = 1});
    m.add({.name = "searchOrder", .label = pick("Key order", "Ordre clé primaire", "Volgorde in de zoekvelden"),
           .type = "I", .length = 2});
    m.add({.name = "defaultViewOrder",
           .label = pick("Default view order", "Ordre dans la vue par défaut", "Volgorde in de defaultview"),
           .type = "I", .length = 2});
    m.add({.name = "lookupTable", .label = pick("Lookup table", "Table Lookup", "Zoektabel"),
           .description = "In lower case = a table (OM), in upper case = a LookupTable", .type = "C", .length = 20});
    m.add({.name = "labels", .label = pick("Label", "Intitulé", "Omschrijving"), .type = "C", .length = 50,
           .repeatCountKey = "USER_LANG"});
    m.add({.name = "properties", .label = pick("Properties", "Propriétés", "Kenmerken"), .type = "M", .length = 4});
}

}  // namespace neska
