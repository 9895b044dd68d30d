#pragma once

#include <string>
#include <utility>
#include <vector>

namespace neska {

// Code-to-label maps behind the drop-downs of coded fields. Each getter builds a new list at
// every call, in display order, with its numbered labels translated at that call, so that a
// change of language shows at the next call. The type is the same as DicValueMap.
class Maps {
public:
    using CodeLabels = std::vector<std::pair<std::string, std::string>>;

    // Status of an action folder: "", "TODO", "WAIT", "OK", "KO".
    static CodeLabels actionStatus();
    // Priority of an action: "0" none, "1" low, "2" normal, "3" high.
    static CodeLabels actionPriorities();
    // Billing status of an action: "0" none, "1" no billing, "2" to check, "3" to bill.
    static CodeLabels actionBillingStatus();
    // Type of a multi-criteria discount: "0" none, "1" purchase, "2" sale.
    static CodeLabels multiCriteriaDiscountTypes();
    // Kind of a specific price: "0" none, "1".."6" sale, purchase or tariff per family or item, "7" discounted.
    static CodeLabels priceTypes();
    // How the expenses of an item are given: "0" none, "1" folder currency, "2" %, "3" supplier currency.
    static CodeLabels expensesMethods();
    // How the quantity to order of an item is computed; codes in display order 0, 1, 4, 2, 3, 5, 8.
    static CodeLabels orderMethodsItem();
    // Stock management of an item; "2" (not managed) is listed before "1" (managed).
    static CodeLabels stockTypes();
    // Compound type of an item: "0" none, "1" not compound, "2" production, "3" system, "4" and "5" kits.
    static CodeLabels compoundTypes();
    // How the barcode of an item is made: "0" none, "1" no barcode, "2" at label printing, "3" by hand.
    static CodeLabels barcodeSources();
    // Type of a lookup table: "0" none, "1" general, ... "7" car, "9" settings (there is no "8").
    static CodeLabels lookupTableTypes();
    // The kinds of record that analytic codes and statuses apply to: "A", "C", "D", "L", "H", "F".
    static CodeLabels entities();
    // Journal types of the open folder: none before a folder database has been opened; the five
    // of a local-only or bridged folder; otherwise those whose option is on.
    static CodeLabels journalTypes();
    // Whether a journal warns of negative stock: "0" none, "1" as the settings say, "2" as the journal says, "3" never.
    static CodeLabels warnNegativeStockSettings();
    // Which warehouses the negative-stock warning looks at: "0" none, "1" as the settings say, "2" all, "3" the journal's.
    static CodeLabels warnNegativeStockTypes();
    // Point-of-sale operation of a document: "" (a sale), "AC", "FC", "CL", "DD", "RD", "TB", "FB", "PF", "PC".
    static CodeLabels posOperations();
    // Technical status of a document sent through the Peppol access point. Documents keep the
    // position in this list, not the code: the order is stored data (0 not sent, 1 unknown).
    static CodeLabels zaviviOutboundDocumentTechnicalStatus();
    // Business status that the recipient gave a sent document; kept as the position, like the above.
    static CodeLabels zaviviOutboundDocumentBusinessStatus();
};

}  // namespace neska
