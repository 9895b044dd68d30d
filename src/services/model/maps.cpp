/*
 * Builds the code-to-label lists offered for coded fields. Most getters pass a literal table to
 * one helper, which translates the labels into a fresh vector; a few assemble the vector
 * themselves because they filter rows, add text to a label or share wording with a sibling list.
 * The journal list also depends on the state of the open folder and its options, so it must be
 * asked for again after another folder is opened. Three getters hold no translated text and hand
 * out a reference to one list built at the first call. Lists are vectors of pairs: display order
 * is the order written here, and finding a code means a scan from the front.
 */
#include "services/model/maps.h"

#include <initializer_list>
#include <iterator>

#include "services/base/folder_hooks.h"
#include "services/base/session_service.h"
#include "services/base/translation_service.h"

namespace neska {

namespace {

// One row of a literal table. It holds pointers to string literals only, so a table costs nothing
// to write inline and the language is not involved until the row is turned into a pair.
struct Entry {
    const char* code;
    const char* label;  // a numbered text, or "" for the empty label
};

// The map with its labels in the language of the moment; the empty label stays empty.
Maps::CodeLabels translated(std::initializer_list<Entry> entries) {
    Maps::CodeLabels out;
    // Every entry yields exactly one pair, blank ones included, so the final size is known up
    // front.
    out.reserve(entries.size());
    // A blank label skips the translation call altogether. Code and label are copied into strings,
    // so the result does not depend on the temporary table that the caller wrote between the
    // braces.
    for (const Entry& e : entries) out.emplace_back(e.code, *e.label == '\0' ? std::string() : TS::l(e.label));
    return out;
}

}  // namespace

// --- Synchronisation settings ---

Maps::CodeLabels Maps::frequencies() {
    // Apart from "0", the code is the interval in seconds: "120" reads every 2 minutes and "3600"
    // every hour. A new interval should keep to that, so that code and label agree. "0" stands for
    // a single run at the start, not for a very short interval.
    return translated({
        {"0", "2560^Never (one time at the start of the app)"},
        {"30", "2561^Every 30 seconds"},
        {"60", "2562^Every minute"},
        {"120", "2563^Every 2 minutes (recommended)"},
        {"300", "2564^Every 5 minutes"},
        {"900", "2565^Every 15 minutes"},
        {"1800", "2566^Every 30 minutes"},
        {"3600", "2567^Every hour"},
    });
}

// Shares its end codes with automaticExports: "1" is no automatic transfer and "9" the full one.
// The partial level "6" exists for exports only.
Maps::CodeLabels Maps::automaticImports() {
    return translated({
        {"1", "2558^No automatic import (not recommended)"},
        {"9", "2559^Update automatically from the cloud"},
    });
}

// The codes leave gaps on purpose of meaning, not of position: "6" sits between nothing ("1") and
// everything ("9"), so a code must not be taken as an index into the list.
Maps::CodeLabels Maps::automaticExports() {
    return translated({
        {"1", "2555^No automatic export (not recommended)"},
        {"6", "2556^All data except the documents"},
        {"9", "2557^All data"},
    });
}

// --- Items ---

Maps::CodeLabels Maps::barcodeSources() {
    return translated({
        {"0", ""},
        {"1", "2703^No barcode"},
        {"2", "2704^Created when printing labels"},
        {"3", "2705^Encoded manually"},
    });
}

// Says which symbology the barcode has, while barcodeSources says where it comes from. The two
// lists use the same digits for different things: "2" is EAN13 here and creation at label printing
// there.
Maps::CodeLabels Maps::barcodeTypes() {
    return translated({
        {"0", ""},
        {"1", "2706^Free (like code 39)"},
        {"2", "2707^EAN13"},
    });
}

// "2" shows the same numbered text as code "10" of stockValueTypes, so a change to the wording of
// text 2335 shows in both lists.
Maps::CodeLabels Maps::compoundTypes() {
    return translated({
        {"0", ""},
        {"1", "2687^Not compound"},
        {"2", "2335^Production"},
        {"3", "2688^System (not implemented)"},
        {"4", "2689^Kit (linked items)"},
        {"5", "2690^Kit (commercial)"},
    });
}

// Position and code differ here: "2" is at index 1 and "1" at index 2. Look an entry up by its
// code, never by its place. "0" has a visible label of its own instead of a blank one.
Maps::CodeLabels Maps::stockTypes() {
    return translated({
        {"0", "2667^Stock management undefined"},
        {"2", "2668^Not managed in stock"},
        {"1", "2669^Managed in stock"},
        {"3", "2670^Managed in stock with batch numbers"},
        {"4", "2671^Managed in stock with serial numbers"},
        {"5", "2672^Managed in stock with long series (not supported)"},
    });
}

// Here "0" shows the word for none, where many of the other lists leave "0" blank; a caller cannot
// take an empty label as the sign that nothing was chosen.
Maps::CodeLabels Maps::expensesMethods() {
    return translated({
        {"0", "2625^None"},
        {"1", "2732^Amount in folder currency"},
        {"2", "2733^Percentage"},
        {"3", "2734^Amount in supplier currency"},
    });
}

// This and the six functions after it supply the wording for the three order-method lists, so that
// a given code reads the same in all of them. They translate at each call; keeping their results
// in a static would freeze the language of the first call.
std::string Maps::_byDefault() { return TS::l("2697^Defined in settings"); }
std::string Maps::_orderedByCustomer() { return TS::l("2691^Ordered by customer"); }
std::string Maps::_backOrderCustomer() { return TS::l("2692^Back order customer"); }
std::string Maps::_toPutFutureStockAtZero() { return TS::l("2693^=> future stock = zero"); }
std::string Maps::_toPutFutureStockAtMinimum() { return TS::l("2694^=> future stock = min"); }
std::string Maps::_toPutFutureStockAtMaximum() { return TS::l("2695^=> future stock = max"); }
std::string Maps::_doNotOrder() { return TS::l("2696^Do not order"); }

// The widest of the three order-method lists. "8", do not order, is offered for an item only, and
// "0" leaves the choice to the settings.
Maps::CodeLabels Maps::orderMethodsItem() {
    return {
        {"0", _byDefault()},
        {"1", _orderedByCustomer()},
        {"4", _backOrderCustomer()},
        {"2", _toPutFutureStockAtZero()},
        {"3", _toPutFutureStockAtMinimum()},
        {"5", _toPutFutureStockAtMaximum()},
        {"8", _doNotOrder()},
    };
}

// Same codes and order as orderMethodsItem but without "8". An item may therefore hold a code that
// has no label in this list.
Maps::CodeLabels Maps::orderMethodsOrder() {
    return {
        {"0", _byDefault()},
        {"1", _orderedByCustomer()},
        {"4", _backOrderCustomer()},
        {"2", _toPutFutureStockAtZero()},
        {"3", _toPutFutureStockAtMinimum()},
        {"5", _toPutFutureStockAtMaximum()},
    };
}

// Has neither "8" nor "0": the label of "0" is "Defined in settings", which would point back to
// the very place this list is for. A code valid here is valid in the two longer lists too.
Maps::CodeLabels Maps::orderMethodsSettings() {
    return {
        {"1", _orderedByCustomer()},
        {"4", _backOrderCustomer()},
        {"2", _toPutFutureStockAtZero()},
        {"3", _toPutFutureStockAtMinimum()},
        {"5", _toPutFutureStockAtMaximum()},
    };
}

// The list is written out directly, since the star is added after translation: translators never
// see it, and it is the same in every language. It marks codes "3", "14", "7" and "5". Codes are
// not in numeric order, as the display order groups purchase prices, computed values and sale
// prices.
Maps::CodeLabels Maps::stockValueTypes() {
    // The methods marked " (*)" are computed from the stock history.
    return {
        {"0", ""},
        {"11", TS::l("2673^Default method (defined in settings)")},
        {"1", TS::l("2674^Current purchase price")},
        {"8", TS::l("2675^Current purchase price - discount")},
        {"6", TS::l("2676^Current purchase price + cost (cost price)")},
        {"9", TS::l("2677^Current accounting value")},
        {"4", TS::l("2678^Specific purchase price")},
        {"3", TS::l("2679^FIFO value (on all IN, transfers included)") + " (*)"},
        {"14", TS::l("2680^FIFO value (on supplier deliv. & inventories)") + " (*)"},
        {"7", TS::l("2681^Weighted average purchase price") + " (*)"},
        {"2", TS::l("2682^Current sale price")},
        {"5", TS::l("2683^Average sale price") + " (*)"},
        {"10", TS::l("2335^Production")},
        {"12", TS::l("2684^Custom method")},
        {"13", TS::l("2625^None")},
    };
}

// Narrows stockValueTypes to the methods that make sense for the caller, keeping their order. Of
// the 15 entries, "11" goes in every case, which leaves 14. With noInventory set, "3", "14" and
// "7" go as well and 11 remain; with noProduction set too, "10" goes and 10 remain.
Maps::CodeLabels Maps::getStockValueTypes(bool noInventory, bool noProduction) {
    CodeLabels out;
    // The loop variable is a non-const reference to an entry of the temporary list, which lives
    // until the loop ends. That is what lets the kept entries be moved out instead of copied.
    for (auto& entry : stockValueTypes()) {
        const std::string& code = entry.first;
        // The entry that refers to the default in the settings is dropped whatever the flags say,
        // so a caller gets concrete methods, the blank entry "0" and the entry for none.
        if (code == "11") continue;
        if (noProduction && code == "10") continue;
        if (noInventory && (code == "3" || code == "14" || code == "7")) continue;
        // This must stay the last use of the entry: after the move, the reference named code looks
        // at a string whose content is no longer defined.
        out.push_back(std::move(entry));
    }
    return out;
}

// Both "0" and "3" are present and differ: "0" is the blank entry, "3" the explicit choice of
// none.
Maps::CodeLabels Maps::stockValueCostProductionTypes() {
    return translated({
        {"0", ""},
        {"1", "2685^Factory delivery"},
        {"2", "2686^Item form"},
        {"3", "2625^None"},
    });
}

// --- Prices, discounts, loyalty ---

Maps::CodeLabels Maps::priceTypes() {
    // Codes "1" to "6" come in pairs, the odd one per family and the even one per item: "3" is a
    // purchase price per family, "4" a purchase price per item. "7" stands outside that scheme.
    return translated({
        {"0", ""},
        {"1", "2711^Sale price/discount per family"},
        {"2", "2712^Sale price/discount per item"},
        {"3", "2713^Purchase price/discount per family"},
        {"4", "2714^Purchase price/discount per item"},
        {"5", "2715^Tariff per family"},
        {"6", "2716^Tariff per item"},
        {"7", "484^Discounted price"},
    });
}

// Purchase is "1" and sale "2", the reverse of the order in priceTypes, where the sale kinds come
// first. The codes of the two lists cannot be exchanged.
Maps::CodeLabels Maps::multiCriteriaDiscountTypes() {
    return translated({
        {"0", ""},
        {"1", "471^Purchase"},
        {"2", "472^Sale"},
    });
}

Maps::CodeLabels Maps::loyaltyDiscountModes() {
    return translated({
        {"0", ""},
        {"1", "2698^Nothing goes on the new loyalty card"},
        {"2", "2699^The payed part goes on the new loyalty card"},
        {"3", "2700^The total amount as usual goes on the new loyalty card"},
    });
}

// --- Journals, point of sale ---

Maps::CodeLabels Maps::journalTypes() {
    // Comes before the other questions about the folder, because the folder kind and its options
    // mean something only once a database is open. The caller gets an empty list, not an error,
    // and should ask again later instead of keeping it.
    if (!SessionService::isDbReady()) return {};
    // Such folders get a fixed list, and the options are not consulted. The codes and text numbers
    // repeat rows of the larger table below, so a change to one of these five has to be made in
    // both places. The order differs slightly: "SP" is last here but precedes "SI" and "SC" below.
    if (SessionService::isDbLocalOnly() || SessionService::isDbDbf())
        return translated({
            {"CI", "2634^customer invoice"},
            {"CC", "2635^customer credit note"},
            {"SI", "2646^supplier invoice"},
            {"SC", "2647^supplier credit note"},
            {"SP", "2641^supplier price offer"},
        });
    // A row of the full journal table. The option is the name handed to FolderHooks::use, so its
    // spelling has to match what that function knows.
    struct Row {
        const char* code;
        const char* label;
        const char* option;  // empty: always present
    };
    // Only literals are kept for the life of the program; the labels are translated at each call.
    // Of the 31 rows, 17 have no option, 4 need ORDER, 6 need STOCK and 4 need PROD.
    static constexpr Row kRows[] = {
        {"CA", "2627^customer price request", ""},
        {"CP", "2628^customer price offer", ""},
        {"CE", "2629^customer pre-order", "ORDER"},
        {"CO", "2630^customer order", "ORDER"},
        {"CD", "2631^customer delivery", ""},
        {"CT", "2632^customer reservation", ""},
        {"CB", "2633^customer return", ""},
        {"CI", "2634^customer invoice", ""},
        {"CC", "2635^customer credit note", ""},
        {"CS", "2636^customer consignment", "STOCK"},
        {"CR", "2637^customer return consignment", "STOCK"},
        {"CM", "2638^customer repair", ""},
        {"CG", "2639^customer return repair", ""},
        {"SA", "2640^supplier price request", ""},
        {"SP", "2641^supplier price offer", ""},
        {"SE", "2642^supplier pre-order", "ORDER"},
        {"SO", "2643^supplier order", "ORDER"},
        {"SD", "2644^supplier delivery", ""},
        {"SB", "2645^supplier return", ""},
        {"SI", "2646^supplier invoice", ""},
        {"SC", "2647^supplier credit note", ""},
        {"SM", "2648^supplier repair", ""},
        {"SG", "2649^supplier return repair", ""},
        {"KI", "2650^stock inventory", "STOCK"},
        {"KT", "2651^stock transfer", "STOCK"},
        {"KM", "2652^stock adjustment", "STOCK"},
        {"KR", "2653^stock transfer reverse", "STOCK"},
        {"FE", "2654^factory pre-order", "PROD"},
        {"FO", "2655^factory order", "PROD"},
        {"FF", "2656^factory fabrication", "PROD"},
        {"FD", "2657^factory delivery", "PROD"},
    };
    CodeLabels out;
    // The empty option is tested first, so FolderHooks::use is never asked about an empty name.
    // With ORDER as the only option on, the result has 17 + 4 = 21 journals; with all options off
    // it has 17. Skipping rows keeps the others in table order.
    for (const Row& r : kRows)
        if (*r.option == '\0' || FolderHooks::use(r.option)) out.emplace_back(r.code, TS::l(r.label));
    return out;
}

// The empty code is a real value here, the plain sale, and has a label. Code that treats an empty
// string as "nothing chosen" would lose it.
Maps::CodeLabels Maps::posOperations() {
    return translated({
        {"", "472^Sale"},
        {"AC", "2658^Cash deposit"},
        {"FC", "2659^Cashdraw opening"},
        {"CL", "2660^Cashdraw closing"},
        {"DD", "2661^Cash expense"},
        {"RD", "2662^Cash income"},
        {"TB", "2663^Cash transfer to bank"},
        {"FB", "2664^Cash transfer from bank"},
        {"PF", "2665^Cash payment to supplier"},
        {"PC", "2666^Cash payment from customer"},
    });
}

// "1" shows the same text as in warnNegativeStockSettings, but "2" and "3" differ: here they name
// warehouses, there they say whether and how to warn. The two fields need their own lists.
Maps::CodeLabels Maps::warnNegativeStockTypes() {
    return translated({
        {"0", ""},
        {"1", "2717^Defined in the settings"},
        {"2", "2720^All available warehouses"},
        {"3", "2721^Warehouse of the journal"},
    });
}

Maps::CodeLabels Maps::warnNegativeStockSettings() {
    return translated({
        {"0", ""},
        {"1", "2717^Defined in the settings"},
        {"2", "2718^Defined in this journal"},
        {"3", "2719^No warning for this journal"},
    });
}

// --- Analytics and follow-up ---

Maps::CodeLabels Maps::entities() {
    return translated({
        {"A", "285^Item"},
        {"C", "1190^Third party"},
        {"D", "2708^Document"},
        {"L", "2709^Row of document"},
        {"H", "2161^Action"},
        {"F", "2710^File"},
    });
}

// The unset status is an empty code, not "0" as in the two other action lists, so a test for an
// unset value cannot be shared between them.
Maps::CodeLabels Maps::actionStatus() {
    return translated({
        {"", ""},
        {"TODO", "2722^To do"},
        {"WAIT", "2723^Waiting"},
        {"OK", "2724^Done"},
        {"KO", "2725^Aborted"},
    });
}

// "0" and "1" are distinct: the first is a blank, undecided entry, the second an explicit decision
// not to bill.
Maps::CodeLabels Maps::actionBillingStatus() {
    return translated({
        {"0", ""},
        {"1", "2726^No billing"},
        {"2", "2727^To check"},
        {"3", "2728^To bill"},
    });
}

Maps::CodeLabels Maps::actionPriorities() {
    return translated({
        {"0", ""},
        {"1", "2729^Low"},
        {"2", "2730^Normal"},
        {"3", "2731^High"},
    });
}

// --- Lookup tables ---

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

// One row feeds both lookupTables and useLookupTables, so a table's name, label and option are
// edited in a single place. The group is a single character, as it is put in front of the label.
struct LookupTableRow {
    const char* name;
    char group;
    const char* label;
    const char* option;  // empty: always offered
};

// Row order is the display order of lookupTables, and rows of one group are kept together. PLUGIN,
// in group '0', comes last, so sorting the finished labels as text would move it to the front.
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

// Returns every table, including those whose option may be off; nothing is filtered here. A caller
// that wants just the usable ones has to combine this list with useLookupTables.
Maps::CodeLabels Maps::lookupTables() {
    CodeLabels out;
    out.reserve(std::size(kLookupTables));
    // The label begins with the group character: CURRENCY gets '1' followed by its translated
    // text, COUNTRY gets '3'. Whoever needs the bare text must drop that first character. The sum
    // joins a char to a std::string, so the translation has to stay a string object for it to mean
    // joining.
    for (const LookupTableRow& r : kLookupTables) out.emplace_back(r.name, r.group + TS::l(r.label));
    return out;
}

// Pairs a table name with the option it needs, not with a label, although the type is the same.
// Tables without an option are left out, so a name that is not found, such as ZIP, means that no
// option is required. Several names can share an option: HISTSTATUS and HISTTYPE both give CRM.
const Maps::CodeLabels& Maps::useLookupTables() {
    // Built once, at the first call, which the language guarantees to be thread-safe. Keeping it
    // is right only because nothing in it is translated; adding a label would tie it to the
    // language of that first call.
    static const CodeLabels map = [] {
        CodeLabels out;
        for (const LookupTableRow& r : kLookupTables)
            if (*r.option != '\0') out.emplace_back(r.name, r.option);
        return out;
    }();
    return map;
}

// --- Processes, synchronisation, logs, plug-ins ---

Maps::CodeLabels Maps::processTypes() {
    return translated({
        {"0", "2568^process"},
        {"1", "2569^report"},
        {"2", "2570^tools"},
    });
}

// "5", nothing, is an outcome of its own, apart from success ("2") and failure ("3"), so a test
// for "2" alone does not cover every run that ended without error.
Maps::CodeLabels Maps::synchronizationStatus() {
    return translated({
        {"0", "1450^starting"},
        {"1", "1451^running"},
        {"2", "1452^succeeded"},
        {"3", "1453^failed"},
        {"4", "1454^aborted"},
        {"5", "1455^nothing"},
    });
}

Maps::CodeLabels Maps::synchronizationTypes() {
    return translated({
        {"0", "1457^import"},
        {"1", "1458^export"},
    });
}

// The codes climb from All at "0" to None at "7", with the levels in between in rising order of
// gravity; Synchronization sits at "3", between Info and Warning. Inserting a level would shift
// the codes after it.
Maps::CodeLabels Maps::logLevels() {
    return translated({
        {"0", "2619^All"},
        {"1", "2620^Trace"},
        {"2", "2621^Info"},
        {"3", "361^Synchronization"},
        {"4", "2622^Warning"},
        {"5", "2623^Error"},
        {"6", "2624^Exception"},
        {"7", "2625^None"},
    });
}

Maps::CodeLabels Maps::logSources() {
    return translated({
        {"", ""},
        {"C", "1882^Local"},
        {"S", "2626^Server"},
    });
}

// There is no blank entry and no "0": a value outside "1" and "2" has no label in this list.
Maps::CodeLabels Maps::neskaPluginTypes() {
    return translated({
        {"1", "2774^Neska plugin (compiled into the program)"},
        {"2", "2775^Plugin run from its source by the embedded interpreter"},
    });
}

// --- Peppol statuses ---

Maps::CodeLabels Maps::zaviviOutboundDocumentTechnicalStatus() {
    return translated({
        {"", "3098^The document has not been sent yet."},
        {"unknown", "3099^The technical status of the document is unknown."},
        {"created", "2763^The invoice was successfully received by the access point of Neska and will be processed."},
        {"sending", "2764^The invoice is valid and will be sent to the customer."},
        {"sent", "2765^The invoice is sent to the Access Point of the customer. In this case you will receive a transmissionId."},
        {"acknowledged", "2766^The Access Point of the customer has acknowledged the invoice."},
        {"accepted", "2767^The Access Point of the customer has accepted the invoice."},
        {"rejected", "2768^The Access Point of the customer has rejected the invoice due to syntactic or semantic issues."},
        {"invalid", "2769^The invoice is not valid."},
        {"send-error", "2770^The invoice could not be sent to the customer."},
        {"not-registered", "3100^The document was not sent to Peppol because the customer is not registered or not UBL3 compatible."},
    });
}

// Several codes also occur in the technical list but at other positions: "accepted" is 7 here and
// 6 there, "rejected" 6 here and 7 there. A stored position must be read with the list it was
// taken from. As above, add new codes at the end only.
Maps::CodeLabels Maps::zaviviOutboundDocumentBusinessStatus() {
    return translated({
        {"", "3101^The business status is not defined."},
        {"unknown", "3102^The business status of the document is unknown."},
        {"acknowledged", "3103^The document was successfully acknowledged by the recipient and will be further processed."},
        {"in-process", "3104^The document is valid and will be sent to the customer."},
        {"under-query", "3105^The recipient will not continue processing the document without receiving additional information from the supplier."},
        {"conditionally-accepted", "3106^The recipient has conditionally accepted the document."},
        {"rejected", "3107^The recipient has rejected the document."},
        {"accepted", "3108^The recipient has accepted the document."},
        {"paid", "3109^The recipient indicates that the document has been partially or fully paid."},
    });
}

// Codes are digits here, unlike the words of the two outbound lists, and the labels carry no text
// number, though they go through the same translation call. "6" is listed before "5", so position
// 5 holds code "6" and position and code cannot be swapped.
Maps::CodeLabels Maps::zaviviInboundDocumentBusinessStatus() {
    return translated({
        {"0", ""},
        {"1", "imported"},
        {"2", "warning"},
        {"3", "error"},
        {"4", "acknowledged"},
        {"6", "rejected"},
        {"5", "accepted"},
    });
}

// --- VAT and Peppol identifiers ---

Maps::CodeLabels Maps::countriesUE() {
    return translated({
        {"AT", "2591^Austria"},
        {"BE", "2592^Belgium"},
        {"BG", "2593^Bulgaria"},
        {"CY", "2594^Cyprus"},
        {"CZ", "2595^Czech Republic"},
        {"DE", "2596^Germany"},
        {"DK", "2597^Denmark"},
        {"EE", "2598^Estonia"},
        {"EL", "2599^Greece"},
        {"ES", "2600^Spain"},
        {"FI", "2601^Finland"},
        {"FR", "2602^France"},
        {"HR", "2603^Croatia"},
        {"HU", "2604^Hungary"},
        {"IE", "2605^Ireland"},
        {"IT", "2606^Italy"},
        {"LT", "2607^Lithuania"},
        {"LU", "2608^Luxembourg"},
        {"LV", "2609^Latvia"},
        {"MT", "2610^Malta"},
        {"NL", "2611^Netherlands"},
        {"PL", "2612^Poland"},
        {"PT", "2613^Portugal"},
        {"RO", "2614^Romania"},
        {"SE", "2615^Sweden"},
        {"SI", "2616^Slovenia"},
        {"SK", "2617^Slovakia"},
        {"XI", "2618^United Kingdom"},
    });
}

// The keys are VAT category codes of the UNCL5305 list used in electronic invoices, so they are
// fixed from outside and cannot be renumbered. There is no blank entry.
Maps::CodeLabels Maps::peppolVatID() {
    return translated({
        {"AE", "2737^Vat Reverse Charge"},
        {"E", "2738^Exempt from Tax"},
        {"S", "2739^Standard rate"},
        {"Z", "2740^Zero rate goods"},
        {"G", "2741^Free export item, VAT not charged"},
        {"O", "2742^Services outside scope of tax"},
        {"K", "2743^VAT exempt for EEA intra-community supply of goods and services"},
        {"L", "2744^Canary Islands general indirect tax"},
        {"M", "2745^Tax for production, services and importation in Ceuta and Melilla"},
        {"B", "2746^Transferred (VAT), In Italy"},
    });
}

// Holds no translated text, so one static list serves every call. Not every key is a plain country
// code: "DE:CBE" is a separate entry beside "DE". Countries without an entry, such as Austria, are
// simply absent, and a reader must handle the miss. Going the other way, "9925", the Belgian VAT
// number, has a name in peppolSchemeID but leads to no country here.
const Maps::CodeLabels& Maps::countrySchemeID() {
    // The United Kingdom and Greece keep the keys "UK" and "GR"; Belgian companies are addressed
    // by their enterprise number. Readers turning a scheme back into a country take the first
    // key with that value, so the order matters.
    static const CodeLabels map = {
        {"AD", "9922"}, {"AL", "9923"}, {"BA", "9924"}, {"BE", "0208"}, {"BG", "9926"},
        {"CH", "9927"}, {"CY", "9928"}, {"CZ", "9929"}, {"DE", "9930"}, {"EE", "9931"},
        {"UK", "9932"}, {"GR", "9933"}, {"HR", "9934"}, {"IE", "9935"}, {"LI", "9936"},
        {"LT", "9937"}, {"LU", "9938"}, {"LV", "9939"}, {"MC", "9940"}, {"ME", "9941"},
        {"MK", "9942"}, {"MT", "9943"}, {"NL", "9944"}, {"PL", "9945"}, {"PT", "9946"},
        {"RO", "9947"}, {"RS", "9948"}, {"SI", "9949"}, {"SK", "9950"}, {"SM", "9951"},
        {"TR", "9952"}, {"VA", "9953"}, {"SE", "9955"}, {"FR", "9957"}, {"DE:CBE", "9958"},
    };
    return map;
}

// The names stay as they are in every language, which is why the list can be static. GLN appears
// twice, under the empty key and under "0209". Accented letters are written as UTF-8 bytes in hex
// escapes, independent of the encoding of the source. Such an escape swallows every hex digit
// after it, so when a digit or a letter from a to f follows, the literal must be split there.
const Maps::CodeLabels& Maps::peppolSchemeID() {
    // Names as the Peppol address-scheme code list gives them. A GLN typed without a scheme is
    // sent under "0209", hence the empty key first.
    static const CodeLabels map = {
        {"", "GLN (GS1)"},
        {"0002", "System Information et Repertoire des Entreprise et des Etablissements: SIRENE"},
        {"0007", "Organisationsnummer"},
        {"0009", "SIRET-CODE"},
        {"0037", "LY-tunnus"},
        {"0060", "Data Universal Numbering System (D-U-N-S Number)"},
        {"0088", "EAN Location Code"},
        {"0096", "DANISH CHAMBER OF COMMERCE Scheme (EDIRA compliant)"},
        {"0097", "FTI - Ediforum Italia, (EDIRA compliant)"},
        {"0106", "Vereniging van Kamers van Koophandel en Fabrieken in Nederland (Association of Chambers of "
                 "Commerce and Industry in the Netherlands), Scheme (EDIRA compliant)"},
        {"0130", "Directorates of the European Commission"},
        {"0135", "SIA Object Identifiers"},
        {"0142", "SECETI Object Identifiers"},
        {"0147", "Standard Company Code"},
        {"0151", "Australian Business Number (ABN) Scheme"},
        {"0154", "Identification number of economic subjects: (ICO)"},
        {"0158", "Identification number of economic subject (ICO) Act on State Statistics of 29 November 2001, \xC2\xA7 27"},
        {"0170", "Teikoku Company Code"},
        {"0177", "Odette International Limited"},
        {"0183", "Num\xC3\xA9ro d'identification suisse des enterprises (IDE), Swiss Unique Business Identification "
                 "Number (UIDB)"},
        {"0184", "DIGSTORG"},
        {"0188", "Corporate Number of The Social Security and Tax Number System"},
        {"0190", "Dutch Originator's Identification Number"},
        {"0191", "Centre of Registers and Information Systems of the Ministry of Justice"},
        {"0192", "Enhetsregisteret ved Bronnoysundregisterne"},
        {"0193", "UBL.BE party identifier"},
        {"0194", "KOIOS Open Technical Dictionary"},
        {"0195", "Singapore UEN identifier"},
        {"0196", "Kennitala - Iceland legal id for individuals and legal entities"},
        {"0198", "ERSTORG"},
        {"0199", "Global legal entity identifier (GLEIF)"},
        {"0200", "Legal entity code (Lithuania)"},
        {"0201", "Codice Univoco Unit\xC3\xA0 Organizzativa iPA"},
        {"0202", "Indirizzo di Posta Elettronica Certificata"},
        {"0203", "eDelivery Network Participant identifier"},
        {"0204", "Leitweg-ID"},
        {"0205", "CODDEST"},
        {"0208", "Numero d'entreprise / ondernemingsnummer / Unternehmensnummer"},
        {"0209", "GS1 identification keys (GLN)"},
        {"0210", "CODICE FISCALE"},
        {"0211", "PARTITA IVA"},
        {"0212", "Finnish Organization Identifier"},
        {"0213", "Finnish Organization Value Add Tax Identifier"},
        {"0215", "Net service ID"},
        {"0216", "OVTcode"},
        {"0217", "The Netherlands Chamber of Commerce and Industry establishment number"},
        {"0218", "Unified registration number (Latvia)"},
        {"0221", "The registered number of the qualified invoice issuer (Japan)"},
        {"0225", "FRCTC ELECTRONIC ADDRESS"},
        {"0230", "National e-Invoicing Framework (Malaysia)"},
        {"0235", "UAE Tax Identification Number (TIN)"},
        {"0240", "Register of legal persons (in French : R\xC3\xA9pertoire des personnes morales)"},
        {"9910", "Hungary VAT number"},
        {"9913", "Business Registers Network"},
        {"9914", "\xC3\x96sterreichische Umsatzsteuer-Identifikationsnummer"},
        {"9915", "\xC3\x96sterreichisches Verwaltungs bzw. Organisationskennzeichen"},
        {"9918", "SOCIETY FOR WORLDWIDE INTERBANK FINANCIAL, TELECOMMUNICATION S.W.I.F.T"},
        {"9919", "Kennziffer des Unternehmensregisters"},
        {"9920", "Agencia Espa\xC3\xB1ola de Administraci\xC3\xB3n Tributaria"},
        {"9922", "Andorra VAT number"},
        {"9923", "Albania VAT number"},
        {"9924", "Bosnia and Herzegovina VAT number"},
        {"9925", "Belgium VAT number"},
        {"9926", "Bulgaria VAT number"},
        {"9927", "Switzerland VAT number"},
        {"9928", "Cyprus VAT number"},
        {"9929", "Czech Republic VAT number"},
        {"9930", "Germany VAT number"},
        {"9931", "Estonia VAT number"},
        {"9932", "United Kingdom VAT number"},
        {"9933", "Greece VAT number"},
        {"9934", "Croatia VAT number"},
        {"9935", "Ireland VAT number"},
        {"9936", "Liechtenstein VAT number"},
        {"9937", "Lithuania VAT number"},
        {"9938", "Luxemburg VAT number"},
        {"9939", "Latvia VAT number"},
        {"9940", "Monaco VAT number"},
        {"9941", "Montenegro VAT number"},
        {"9942", "Macedonia, the former Yugoslav Republic of VAT number"},
        {"9943", "Malta VAT number"},
        {"9944", "Netherlands VAT number"},
        {"9945", "Poland VAT number"},
        {"9946", "Portugal VAT number"},
        {"9947", "Romania VAT number"},
        {"9948", "Serbia VAT number"},
        {"9949", "Slovenia VAT number"},
        {"9950", "Slovakia VAT number"},
        {"9951", "San Marino VAT number"},
        {"9952", "Turkey VAT number"},
        {"9953", "Holy See (Vatican City State) VAT number"},
        {"9957", "French VAT number"},
        {"9959", "Employer Identification Number (EIN, USA)"},
    };
    // The reference stays valid until the program ends; callers share this one list and cannot
    // change it.
    return map;
}

}  // namespace neska
