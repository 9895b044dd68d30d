/*
 * Describes the server table incodes, which holds the codes of many lookup tables in one common
 * shape. A row has its own key, the id of the lookup table it belongs to, and general-purpose
 * text, numeric and boolean values plus a memo. What a given value means is not fixed here.
 */
#include "dictionary/tables/dic_lookup_code.h"

#include "om_api/lookup_code.h"

namespace neska {

DicLookupCode::DicLookupCode()
    : DicTable("LookupCode", "incodes", "the_lookup code", "the_lookup codes",
               pick("Lookup codes (item families, currencies, vat codes, ...)",
                    "Codes (familles d'article, devises, codes TVA, ...)", "Codes (artikelfamilies, valuta, BTW-codes, ...)"),
               TableGroup::code) {
    attachFields(LookupCode::recordSchema(), &DicLookupCode::buildFields);
}

void DicLookupCode::buildFields(DicFieldMap& m) {
    m.add({.name = "lookupCodeId", .apiName = "incodesid", .label = "ID", .type = "C", .length = 10, .isKey = true,
           .order = 1});
    // Holds a lookup table's id but names no lookup target.
    m.add({.name = "lookupTableId", .apiName = "tableid", .label = pick("Lookup table", "Table", "Tabel"),
           .type = "I", .length = 2, .order = 2});
    // The text, numeric and boolean values have separate counts (CODE_ALPHA, CODE_NUM, CODE_LOG),
    // so one list can be longer than another. With a CODE_ALPHA count of 3, this field has three
    // texts of up to 40 characters, and code below is the first of them; keep both lengths equal.
    m.add({.name = "valueAlphas", .apiName = "valas",
           .label = pick("Alpha values", "Valeurs alpha", "Alfanumerieke waarde"),
           .description = "Alphanumeric value #", .type = "C", .length = 40, .repeatCountKey = "CODE_ALPHA"});
    // Declared after the text values: on the server it is their first element again.
    m.add({.name = "code", .apiName = "vala1", .label = "Code", .description = "As to be after VALA#", .type = "C",
           .length = 40, .order = 4});
    m.add({.name = "valueNumerics", .apiName = "valns",
           .label = pick("Numerical values", "Valeurs numériques", "Numerieke waarde"),
           .description = "Numeric value #", .type = "F", .length = 18, .decimals = 9, .repeatCountKey = "CODE_NUM"});
    m.add({.name = "valueComment", .apiName = "memo", .label = pick("Note", "Note", "Waarde memo"),
           .description = "Memo value", .type = "M", .length = 4});
    m.add({.name = "valueBooleans", .apiName = "valls",
           .label = pick("Bolean values", "Valeurs booléennes", "Logisch waarde"), .description = "Boolean value #",
           .type = "L", .length = 1, .repeatCountKey = "CODE_LOG"});
}

}  // namespace neska
