/*
 * Describes the built-in lookup tables in one constant array and derives two maps from it.
 * lookupTables() gives every name with its menu group and a label translated at the call, while
 * useLookupTables() gives the options that control whether a table is offered. Because both read
 * the same rows, a table added to the array appears in both as needed. The list of lookup table
 * types is separate and has its own codes.
 */
#include "model/services/maps.h"

#include <iterator>

#include "base/services/translation_service.h"
#include "model/services/maps_entries.h"

// Value lists of Maps: Lookup tables.

namespace neska {

namespace {
using maps_detail::translated;
}  // namespace

// These codes are not the menu-group digits used below: an item is "6" here, but item tables are
// in group '2'.
Maps::CodeLabels Maps::lookupTableTypes() {
    return translated({
        {"0", ""},
        {"1", "2701^General"},
        {"2", "1190^Third party"},
        {"3", "1712^Contact"},
        {"4", "2174^Folder"},
        {"5", "2161^Action"},
        {"6", "285^Item"},
        {"7", "2702^Car"},
        {"9", "682^Settings"},
    });
}

namespace {

// One row feeds both maps: group and label go to lookupTables(), option goes to useLookupTables().
struct LookupTableRow {
    const char* name;
    char group;
    const char* label;
    const char* option;  // empty: always offered
};

// Row order is the order of both maps. Names serve as keys, so each must stay unique.
constexpr LookupTableRow kLookupTables[] = {
    {"ACCOUNT", '1', "2571^General ledger account", "ACCOUNT"},
    {"AGENT", '1', "148^Agent", "AGENT"},
    {"CURRENCY", '1', "276^Currency", "CURRENCY"},
    {"FORECOLOR", '1', "2483^Display color", "DISPLAY_COLOR"},
    {"PAYMODE", '1', "1697^Payment mode", "PAY"},
    {"PARAM", '1', "682^Settings", ""},
    {"VAT", '1', "289^VAT code", ""},
    {"STOCK", '1', "353^Warehouse", "STOCK"},
    {"ACCOUNTSOC", '1', "734^Booking company", ""},
    {"INTRASTAT", '2', "2572^Intrastat commodity code", "INTRASTAT"},
    {"ARTACC", '2', "2226^Item booking category", "ACCOUNT_CATEGORY"},
    {"PARTTYPE", '2', "2573^Item component type", "ARTPART"},
    {"ARTFAMILY", '2', "2574^Item family", "ART_FAMILY"},
    {"T_AUVIBEL", '2', "2575^AUVIBEL tax code", "AUVIBEL"},
    {"T_BEBAT", '2', "2576^BEBAT tax code", "BEBAT"},
    {"T_FOSTPLUS", '2', "2577^FOSTPLUS tax code", "FOSTPLUS"},
    {"T_RECUPEL", '2', "2578^RECUPEL tax code", "RECUPEL"},
    {"T_REPROBEL", '2', "2579^REPROBEL tax code", "REPROBEL"},
    {"UNIT", '2', "2580^Unit of measure", ""},
    {"CIVILITY", '3', "316^Civility", ""},
    {"COUNTRY", '3', "318^Country", ""},
    {"DLVMODE", '3', "1913^Delivery mode", ""},
    {"LANGUAGE", '3', "314^Language", ""},
    {"CUSTACC", '3', "2581^Customer booking category", "ACCOUNT_CATEGORY"},
    {"CUSTTYPE", '3', "2582^Customer type", ""},
    {"VATCAT", '3', "2583^VAT regime", ""},
    {"ZIP", '3', "2584^ZIP code", ""},
    {"HISTSTATUS", '4', "2585^Action status", "CRM"},
    {"HISTTYPE", '4', "160^Action type", "CRM"},
    {"CRMOPPSTEP", '4', "2586^CRM opportunity step", "CRM_USE_OPPORTUNITY"},
    {"CRMOPPTYPE", '4', "2587^CRM opportunity type", "CRM_USE_OPPORTUNITY"},
    {"INVOICE_LAYOUT", '9', "2588^Document layout (offer, invoice, ...)", ""},
    {"LABEL_LAYOUT", '9', "2589^Label layout (POS)", ""},
    {"LABEL_SETTINGS", '9', "2590^Page layout for labels", ""},
    {"PLUGIN", '0', "40^Plugins", ""},
};

}  // namespace

Maps::CodeLabels Maps::lookupTables() {
    CodeLabels out;
    out.reserve(std::size(kLookupTables));
    // The group is a char, so adding it to the translated string puts one character in front. VAT,
    // with group '1' and a label reading "VAT code", gives "1VAT code"; a reader must split off
    // exactly the first character.
    for (const LookupTableRow& r : kLookupTables) out.emplace_back(r.name, r.group + TS::l(r.label));
    return out;
}

// Caching is possible because the values are option codes, which do not depend on the language.
// The static is initialised once, even with several threads calling, and the returned reference
// stays valid until program exit.
const Maps::CodeLabels& Maps::useLookupTables() {
    static const CodeLabels map = [] {
        CodeLabels out;
        // Rows without an option are left out, so a reader must take a missing key as "offered".
        // Of 35 tables, 20 get an entry: STOCK maps to "STOCK", while VAT is absent.
        for (const LookupTableRow& r : kLookupTables)
            if (*r.option != '\0') out.emplace_back(r.name, r.option);
        return out;
    }();
    return map;
}

}  // namespace neska
