/*
 * Builds the lists for journals and the point of sale. Most are fixed tables translated at the
 * call, but the journal types also depend on the session: its state is read first, then the folder
 * options decide row by row what is offered. The result therefore describes the folder open at
 * that moment and should be fetched again after another one is opened.
 */
#include "model/services/maps.h"

#include "base/services/folder_hooks.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "model/services/maps_entries.h"

// Value lists of Maps: Journals, point of sale.

namespace neska {

namespace {
using maps_detail::translated;
}  // namespace

Maps::CodeLabels Maps::journalTypes() {
    // Tested before the kind of folder and its options are looked at; the caller gets an empty
    // list, not an error.
    if (!SessionService::isDbReady()) return {};
    // These folders get a fixed list, and no option is consulted for them.
    if (SessionService::isDbLocalOnly() || SessionService::isDbDbf())
        return translated({
            {"CI", "2634^customer invoice"},
            {"CC", "2635^customer credit note"},
            {"SI", "2646^supplier invoice"},
            {"SC", "2647^supplier credit note"},
            {"SP", "2641^supplier price offer"},
        });
    // A row pairs a journal type with the folder option that it depends on.
    struct Row {
        const char* code;
        const char* label;
        const char* option;  // empty: always present
    };
    // The table holds untranslated label texts, so it can be a compile-time constant while the
    // translation waits until the call. Row order is display order.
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
    // An empty option short-circuits the test, so FolderHooks::use() is asked only about named
    // options. Of the 31 rows, 17 have none; with ORDER as the sole option on, CE, CO, SE and SO
    // join them, giving 21 entries.
    for (const Row& r : kRows)
        if (*r.option == '\0' || FolderHooks::use(r.option)) out.emplace_back(r.code, TS::l(r.label));
    return out;
}

// Here the empty code has a real label. translated() tests the label and not the code, so "" is
// still shown as a sale.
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

Maps::CodeLabels Maps::warnNegativeStockTypes() {
    return translated({
        {"0", ""},
        {"1", "2717^Defined in the settings"},
        {"2", "2720^All available warehouses"},
        {"3", "2721^Warehouse of the journal"},
    });
}

// Not interchangeable with the list above: "1" has the same label in both, but "2" means all
// available warehouses there and the journal's own definition here.
Maps::CodeLabels Maps::warnNegativeStockSettings() {
    return translated({
        {"0", ""},
        {"1", "2717^Defined in the settings"},
        {"2", "2718^Defined in this journal"},
        {"3", "2719^No warning for this journal"},
    });
}

}  // namespace neska
