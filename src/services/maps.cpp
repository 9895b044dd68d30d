#include "services/maps.h"

#include "services/session_service.h"
#include "services/settings_service.h"
#include "services/sqlite_service.h"
#include "services/translation_service.h"

namespace neska {

Maps::CodeLabels Maps::actionStatus() {
    return {
        {"", ""},
        {"TODO", TS::l("2722^To do")},
        {"WAIT", TS::l("2723^Waiting")},
        {"OK", TS::l("2724^Done")},
        {"KO", TS::l("2725^Aborted")},
    };
}

Maps::CodeLabels Maps::actionPriorities() {
    return {
        {"0", ""},
        {"1", TS::l("2729^Low")},
        {"2", TS::l("2730^Normal")},
        {"3", TS::l("2731^High")},
    };
}

Maps::CodeLabels Maps::actionBillingStatus() {
    return {
        {"0", ""},
        {"1", TS::l("2726^No billing")},
        {"2", TS::l("2727^To check")},
        {"3", TS::l("2728^To bill")},
    };
}

Maps::CodeLabels Maps::multiCriteriaDiscountTypes() {
    return {
        {"0", ""},
        {"1", TS::l("471^Purchase")},
        {"2", TS::l("472^Sale")},
    };
}

Maps::CodeLabels Maps::priceTypes() {
    return {
        {"0", ""},
        {"1", TS::l("2711^Sale price/discount per family")},
        {"2", TS::l("2712^Sale price/discount per item")},
        {"3", TS::l("2713^Purchase price/discount per family")},
        {"4", TS::l("2714^Purchase price/discount per item")},
        {"5", TS::l("2715^Tariff per family")},
        {"6", TS::l("2716^Tariff per item")},
        {"7", TS::l("484^Discounted price")},
    };
}

Maps::CodeLabels Maps::expensesMethods() {
    return {
        {"0", TS::l("2625^None")},
        {"1", TS::l("2732^Amount in folder currency")},
        {"2", TS::l("2733^Percentage")},
        {"3", TS::l("2734^Amount in supplier currency")},
    };
}

Maps::CodeLabels Maps::orderMethodsItem() {
    return {
        {"0", TS::l("2697^Defined in settings")},
        {"1", TS::l("2691^Ordered by customer")},
        {"4", TS::l("2692^Back order customer")},
        {"2", TS::l("2693^=> future stock = zero")},
        {"3", TS::l("2694^=> future stock = min")},
        {"5", TS::l("2695^=> future stock = max")},
        {"8", TS::l("2696^Do not order")},
    };
}

Maps::CodeLabels Maps::stockTypes() {
    return {
        {"0", TS::l("2667^Stock management undefined")},
        {"2", TS::l("2668^Not managed in stock")},
        {"1", TS::l("2669^Managed in stock")},
        {"3", TS::l("2670^Managed in stock with batch numbers")},
        {"4", TS::l("2671^Managed in stock with serial numbers")},
        {"5", TS::l("2672^Managed in stock with long series (not supported)")},
    };
}

Maps::CodeLabels Maps::compoundTypes() {
    return {
        {"0", ""},
        {"1", TS::l("2687^Not compound")},
        {"2", TS::l("2335^Production")},
        {"3", TS::l("2688^System (not implemented)")},
        {"4", TS::l("2689^Kit (linked items)")},
        {"5", TS::l("2690^Kit (commercial)")},
    };
}

Maps::CodeLabels Maps::barcodeSources() {
    return {
        {"0", ""},
        {"1", TS::l("2703^No barcode")},
        {"2", TS::l("2704^Created when printing labels")},
        {"3", TS::l("2705^Encoded manually")},
    };
}

Maps::CodeLabels Maps::lookupTableTypes() {
    return {
        {"0", ""},
        {"1", TS::l("2701^General")},
        {"2", TS::l("1190^Third party")},
        {"3", TS::l("1712^Contact")},
        {"4", TS::l("2174^Folder")},
        {"5", TS::l("2161^Action")},
        {"6", TS::l("285^Item")},
        {"7", TS::l("2702^Car")},
        {"9", TS::l("682^Settings")},
    };
}

Maps::CodeLabels Maps::entities() {
    return {
        {"A", TS::l("285^Item")},
        {"C", TS::l("1190^Third party")},
        {"D", TS::l("2708^Document")},
        {"L", TS::l("2709^Row of document")},
        {"H", TS::l("2161^Action")},
        {"F", TS::l("2710^File")},
    };
}

namespace {

// An option flag of the folder as the settings keep it ("USE_" and the key; off unless "true").
bool journalOptionOn(const std::string& key) {
    return SettingsService::getStringSync("USE_" + key, "false") == "true";
}

}  // namespace

Maps::CodeLabels Maps::journalTypes() {
    if (!SqliteService::isDbReady()) return {};
    if (SessionService::isDbLocalOnly() || SessionService::isDbDbf())
        return {
            {"CI", TS::l("2634^customer invoice")},
            {"CC", TS::l("2635^customer credit note")},
            {"SI", TS::l("2646^supplier invoice")},
            {"SC", TS::l("2647^supplier credit note")},
            {"SP", TS::l("2641^supplier price offer")},
        };
    struct Row {
        const char* code;
        const char* label;
        const char* option;  // empty: always present
    };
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
    for (const Row& r : kRows)
        if (*r.option == '\0' || journalOptionOn(r.option)) out.emplace_back(r.code, TS::l(r.label));
    return out;
}

Maps::CodeLabels Maps::warnNegativeStockSettings() {
    return {
        {"0", ""},
        {"1", TS::l("2717^Defined in the settings")},
        {"2", TS::l("2718^Defined in this journal")},
        {"3", TS::l("2719^No warning for this journal")},
    };
}

Maps::CodeLabels Maps::warnNegativeStockTypes() {
    return {
        {"0", ""},
        {"1", TS::l("2717^Defined in the settings")},
        {"2", TS::l("2720^All available warehouses")},
        {"3", TS::l("2721^Warehouse of the journal")},
    };
}

Maps::CodeLabels Maps::posOperations() {
    return {
        {"", TS::l("472^Sale")},
        {"AC", TS::l("2658^Cash deposit")},
        {"FC", TS::l("2659^Cashdraw opening")},
        {"CL", TS::l("2660^Cashdraw closing")},
        {"DD", TS::l("2661^Cash expense")},
        {"RD", TS::l("2662^Cash income")},
        {"TB", TS::l("2663^Cash transfer to bank")},
        {"FB", TS::l("2664^Cash transfer from bank")},
        {"PF", TS::l("2665^Cash payment to supplier")},
        {"PC", TS::l("2666^Cash payment from customer")},
    };
}

Maps::CodeLabels Maps::zaviviOutboundDocumentTechnicalStatus() {
    return {
        {"", TS::l("3098^The document has not been sent yet.")},
        {"unknown", TS::l("3099^The technical status of the document is unknown.")},
        {"created", TS::l("2763^The invoice was successfully received by the access point of Neska and will be processed.")},
        {"sending", TS::l("2764^The invoice is valid and will be sent to the customer.")},
        {"sent", TS::l("2765^The invoice is sent to the Access Point of the customer. In this case you will receive a transmissionId.")},
        {"acknowledged", TS::l("2766^The Access Point of the customer has acknowledged the invoice.")},
        {"accepted", TS::l("2767^The Access Point of the customer has accepted the invoice.")},
        {"rejected", TS::l("2768^The Access Point of the customer has rejected the invoice due to syntactic or semantic issues.")},
        {"invalid", TS::l("2769^The invoice is not valid.")},
        {"send-error", TS::l("2770^The invoice could not be sent to the customer.")},
        {"not-registered", TS::l("3100^The document was not sent to Peppol because the customer is not registered or not UBL3 compatible.")},
    };
}

Maps::CodeLabels Maps::zaviviOutboundDocumentBusinessStatus() {
    return {
        {"", TS::l("3101^The business status is not defined.")},
        {"unknown", TS::l("3102^The business status of the document is unknown.")},
        {"acknowledged", TS::l("3103^The document was successfully acknowledged by the recipient and will be further processed.")},
        {"in-process", TS::l("3104^The document is valid and will be sent to the customer.")},
        {"under-query", TS::l("3105^The recipient will not continue processing the document without receiving additional information from the supplier.")},
        {"conditionally-accepted", TS::l("3106^The recipient has conditionally accepted the document.")},
        {"rejected", TS::l("3107^The recipient has rejected the document.")},
        {"accepted", TS::l("3108^The recipient has accepted the document.")},
        {"paid", TS::l("3109^The recipient indicates that the document has been partially or fully paid.")},
    };
}

}  // namespace neska
