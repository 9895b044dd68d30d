/*
 * Describes a table whose rows describe fields in their turn: one row defines one custom field of
 * a server table. Two levels therefore meet in buildFields. The settings inside an add call shape
 * a column of this table, while the contents of that column (type, length, key flag, lookup) shape
 * the custom field.
 */
#include "dictionary/tables/dic_custom_field.h"

#include "om_api/custom_field.h"

namespace neska {

DicCustomField::DicCustomField()
    : DicTable("CustomField", "field", "the_custom field", "the_custom fields",
               pick("Custom fields", "Champs personnalisés", "Aangepaste velden"), TableGroup::dictionary) {
    attachFields(CustomField::recordSchema(), &DicCustomField::buildFields);
}

void DicCustomField::buildFields(DicFieldMap& m) {
    // Local only: never sent, never read.
    m.add({.name = "tableName", .apiName = "", .label = "Table name", .type = "C", .length = 20, .isLocal = true});
    // Local like tableName, hence the empty apiName; the server's own names are in apiTableId and
    // apiFieldName.
    m.add({.name = "fieldName", .apiName = "", .label = "Field name", .type = "C", .length = 30, .isLocal = true});
    m.add({.name = "apiTableId", .apiName = "tableid", .label = pick("API table name", "Table (API)", "Tabel API"),
           .type = "C", .length = 20, .isKey = true, .order = 1, .lookup = "CustomTable"});
    // Second half of the key: a field name identifies a row only together with apiTableId, so two
    // tables can each have a field of the same name.
    m.add({.name = "apiFieldName", .apiName = "field_name",
           .label = pick("API field name", "Champs (API)", "Velden API"), .type = "C", .length = 10, .isKey = true,
           .order = 2});
    // The stored letters are those of the description, not those used for .type here: "I", the
    // type of apiFieldLength below, is not among them.
    m.add({.name = "apiFieldType", .apiName = "field_type", .label = pick("API field type", "Type (API)", "Type API"),
           .description = "C=char, N=Numeric, D=Date, T=Time, L=Logical, M=Memo", .type = "C", .length = 1,
           .order = 3});
    m.add({.name = "apiFieldLength", .apiName = "field_len",
           .label = pick("API field length", "Longueur (API)", "Aantal karakters API"), .type = "I", .length = 3,
           .order = 4});
    m.add({.name = "apiFieldDecimals", .apiName = "field_dec",
           .label = pick("API field decimals", "Décimales (API)", "Aantal decimalen API"), .type = "I", .length = 3,
           .order = 5});
    // A text code despite its name, so it can't be used as a number directly.
    m.add({.name = "count", .apiName = "count", .label = pick("Count", "Occurence", "Aantal gevallen"),
           .description = pick("Number of occurrences (see parameter COUNT_)", "Nombre d'occurences",
                               "Number of occurrences (see parameter COUNT_)"),
           .type = "C", .length = 10});
    // Also a code, not a length: a size of ABC refers to the parameters SIZE_ABC_LEN and
    // SIZE_ABC_DEC.
    m.add({.name = "size", .apiName = "size",
           .label = pick("Size", "Code longueur personnalisable", "Code breedte parametreerbaar"),
           .description = "Configurable length (see parameter `SIZE_<size>_LEN` and _DEC) code", .type = "C",
           .length = 10});
    m.add({.name = "isPrimaryKey", .apiName = "primarykey",
           .label = pick("Primary key", "Clé primaire", "Primaire sleutel"), .type = "L", .length = 1});
    m.add({.name = "searchOrder", .apiName = "search",
           .label = pick("Key order", "Ordre clé primaire", "Volgorde in de zoekvelden"), .type = "I", .length = 2});
    m.add({.name = "defaultViewOrder", .apiName = "defview",
           .label = pick("Default view order", "Ordre dans la vue par défaut", "Volgorde in de defaultview"),
           .type = "I", .length = 2});
    // Letter case carries meaning, so the value must not be normalised: "art" would be the server
    // table of items, "STOCK" a LookupTable.
    m.add({.name = "lookupTable", .apiName = "looktable", .label = pick("Lookup table", "Table Lookup", "Zoektabel"),
           .description = "In lower case = a table (OM), in upper case = a LookupTable", .type = "C", .length = 20});
    m.add({.name = "labels", .apiName = "libs", .label = pick("Label", "Intitulé", "Omschrijving"), .type = "C",
           .length = 50, .repeatCountKey = "USER_LANG"});
    m.add({.name = "properties", .apiName = "properties", .label = pick("Properties", "Propriétés", "Kenmerken"),
           .type = "M", .length = 4});
}

}  // namespace neska
