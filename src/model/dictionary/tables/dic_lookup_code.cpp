/*
 * Describes the lookup codes to the data dictionary: the constructor passes the record schema and
 * the titles to DicTable and attaches buildFields, which adds the fields to the map. Values are
 * kept in lists by kind, each with its own count key, next to a single memo. Their meaning differs
 * from one lookup table to another, so the labels here stay general.
 */
#include "model/dictionary/tables/dic_lookup_code.h"

#include "model/om_api/lookup_code.h"

namespace neska {

DicLookupCode::DicLookupCode()
    : DicTable(LookupCode::recordSchema(), "the_lookup code", "the_lookup codes",
               pick("Lookup codes (item families, currencies, vat codes, ...)",
                    "Codes (familles d'article, devises, codes TVA, ...)",
                    "Codes (artikelfamilies, valuta, BTW-codes, ...)"),
               TableGroup::code) {
    attachFields(&DicLookupCode::buildFields);
}

void DicLookupCode::buildFields(DicFieldMap& m) {
    m.add({.name = "lookupCodeId", .label = "ID", .type = "C", .length = 10, .isKey = true, .order = 1});
    // Holds a lookup table's id but names no lookup target.
    m.add({.name = "lookupTableId", .label = pick("Lookup table", "Table", "Tabel"), .type = "I", .length = 2,
           .order = 2});
    // CODE_ALPHA is also the count key of the text column titles, lengths and pictures in
    // DicLookupTable, so element 3 here is described by element 3 there.
    m.add({.name = "valueAlphas", .label = pick("Alpha values", "Valeurs alpha", "Alfanumerieke waarde"),
           .description = "Alphanumeric value #", .type = "C", .length = 40, .repeatCountKey = "CODE_ALPHA"});
    // Declared after the text values: on the server it is their first element again.
    m.add({.name = "code", .label = "Code", .description = "As to be after VALA#", .type = "C", .length = 40,
           .order = 4});
    m.add({.name = "valueNumerics", .label = pick("Numerical values", "Valeurs numériques", "Numerieke waarde"),
           .description = "Numeric value #", .type = "F", .length = 18, .decimals = 9, .repeatCountKey = "CODE_NUM"});
    m.add({.name = "valueComment", .label = pick("Note", "Note", "Waarde memo"), .description = "Memo value",
           .type = "M", .length = 4});
    // Counted by CODE_LOG, independently of the text and number lists.
    m.add({.name = "valueBooleans", .label = pick("Bolean values", "Valeurs booléennes", "Logisch waarde"),
           .description = "Boolean value #", .type = "L", .length = 1, .repeatCountKey = "CODE_LOG"});
}

}  // namespace neska
