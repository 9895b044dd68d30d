/*
 * Describes the lookup tables, which themselves define the columns of the lookup codes. The
 * constructor attaches buildFields, which adds the identity fields first and then the column
 * definitions, grouped by kind of value. Each kind repeats on the same count key as the matching
 * value list in DicLookupCode, and that shared key and position tie a title to its value. The
 * section names come from small static functions that return references to strings created once.
 */
#include "model/dictionary/tables/dic_lookup_table.h"

#include "model/om_api/lookup_code.h"
#include "model/services/maps.h"

namespace neska {

DicLookupTable::DicLookupTable()
    : DicTable(LookupTable::recordSchema(), "the_lookup table", "the_lookup tables",
               pick("Tables for lookup codes", "Tables des codes", "Tabellen van de codes"), TableGroup::code) {
    attachFields(&DicLookupTable::buildFields);
}

// The string is created on the first call and lives until the program ends, so callers may keep
// the reference. The other section functions work the same way.
const std::string& DicLookupTable::familyIdentity() {
    static const std::string s = "Identity";
    return s;
}
const std::string& DicLookupTable::familyFields() {
    static const std::string s = "Fields";
    return s;
}
const std::string& DicLookupTable::subFamilyAlphanumeric() {
    static const std::string s = "Alphanumeric";
    return s;
}
const std::string& DicLookupTable::subFamilyNumeric() {
    static const std::string s = "Numeric";
    return s;
}
const std::string& DicLookupTable::subFamilyBoolean() {
    static const std::string s = "Boolean";
    return s;
}
const std::string& DicLookupTable::subFamilyMemo() {
    static const std::string s = "Memo";
    return s;
}

void DicLookupTable::buildFields(DicFieldMap& m) {
    // References are enough here, because the strings behind them are static. The texts from pick
    // below are held as local copies.
    const std::string& identity = familyIdentity();
    const std::string& columns = familyFields();
    // These three labels are shared by the kinds of column, so a label alone does not identify a
    // field. The description and the subsection tell them apart.
    const std::string title = pick("Title", "Titre", "Naam");
    const std::string length = pick("Length", "Longueur", "Lengte");
    const std::string picture = pick("Picture", "Format", "Formaat");

    // The key that the lookupTableId field of a lookup code refers to. Both are integers of length
    // 2 and have to stay alike.
    m.add({.name = "lookupTableId", .label = "ID", .type = "I", .length = 2, .isKey = true, .order = 1,
           .family = identity});
    m.add({.name = "name", .label = pick("Name", "Nom", "Naam"), .type = "C", .length = 20, .order = 2,
           .family = identity});
    m.add({.name = "names", .label = pick("Name", "Nom", "Naam"), .type = "C", .length = 40,
           .repeatCountKey = "USER_LANG", .family = identity});
    // The description is older than the map: it calls 5 "Activity" and does not know 9.
    m.add({.name = "type", .label = "Type",
           .description = "0=Undefined, 1=General, 2=Third party, 3=Contact, 4=Folder, 5=Activity, 6=Item, 7=Car",
           .type = "I", .length = 1, .map = Maps::lookupTableTypes(), .family = identity});
    // A flag of the table as a whole: it is not repeated per column and does not appear among the
    // column definitions.
    m.add({.name = "isTranslation", .label = pick("Translated", "Traduction", "Gebruikerstalen"),
           .description = pick("", "Utilisation des langues utilisateurs", ""), .type = "L", .length = 1,
           .family = identity});
    m.add({.name = "button", .label = pick("Button", "Bouton", "Omschrijving van de optieknop"), .type = "C",
           .length = 40, .family = identity});

    // Title, length and picture are parallel lists on CODE_ALPHA. If element 2 of the titles is
    // "City" and element 2 of the lengths is 30, they describe the second text value of every code
    // in that table.
    m.add({.name = "titleAlphas", .label = title,
           .description = pick("Title alphanumeric field #", "Nom du champ alphanumérique #", "Naam alfanumeriek veld #"),
           .type = "C", .length = 80, .repeatCountKey = "CODE_ALPHA", .family = columns,
           .subFamily = subFamilyAlphanumeric()});
    // This is the length of the described column and is data entered by the user. The .length of 2
    // in this definition concerns the field itself.
    m.add({.name = "lengthAlphas", .label = length,
           .description = pick("Length alphanumeric field #", "Longueur du champ alphanumérique #",
                               "Lengte alfanumeriek veld #"),
           .type = "I", .length = 2, .repeatCountKey = "CODE_ALPHA", .family = columns,
           .subFamily = subFamilyAlphanumeric()});
    m.add({.name = "pictureAlphas", .label = picture,
           .description = pick("Picture alphanumeric field #", "Picture du champ alphanumérique #",
                               "Formaat van het alfanumerieke veld #"),
           .type = "C", .length = 40, .repeatCountKey = "CODE_ALPHA", .family = columns,
           .subFamily = subFamilyAlphanumeric()});

    // The same three lists for the number values, counted by CODE_NUM. Positions start afresh for
    // each kind, so element 1 here has nothing to do with element 1 of the text titles.
    m.add({.name = "titleNumerics", .label = title,
           .description = pick("Title numeric field #", "Nom du champ numérique #", "Naam numeriek veld #"),
           .type = "C", .length = 80, .repeatCountKey = "CODE_NUM", .family = columns,
           .subFamily = subFamilyNumeric()});
    m.add({.name = "lengthNumerics", .label = length,
           .description = pick("Length numeric field #", "Longueur du champ numérique #", "Lengte numeriek veld #"),
           .type = "I", .length = 2, .repeatCountKey = "CODE_NUM", .family = columns, .subFamily = subFamilyNumeric()});
    m.add({.name = "pictureNumerics", .label = picture,
           .description = pick("Picture numeric field #", "Picture du champ numérique #",
                               "Formaat van het numerieke veld #"),
           .type = "C", .length = 40, .repeatCountKey = "CODE_NUM", .family = columns,
           .subFamily = subFamilyNumeric()});

    // Yes/no columns have a title only, so code that walks the kinds of column cannot expect a
    // length or picture list for this one.
    m.add({.name = "titleBooleans", .label = title,
           .description = pick("Title field boolean #", "Nom du champ logique #", "Naam logisch veld #"), .type = "C",
           .length = 80, .repeatCountKey = "CODE_LOG", .family = columns, .subFamily = subFamilyBoolean()});
    // One title for the memo column, not a list.
    m.add({.name = "titleComment", .label = title,
           .description = pick("Title field comment", "Nom du champ mémo", "Naam memoveld"), .type = "C", .length = 80,
           .family = columns, .subFamily = subFamilyMemo()});
}

}  // namespace neska
