#pragma once

#include <string>
#include <utility>
#include <vector>

namespace neska {

// Code-to-label maps behind the drop-downs of coded fields and settings, and the status texts
// of synchronisation, processes and Peppol sending. A map is a list of (code, label) in display
// order (the type is the same as DicValueMap); keys are texts even where they hold digits.
//
// The getters build a new list at every call, with their numbered labels translated at that
// call, so that a change of language shows at the next call. The few maps whose values are
// codes rather than labels (useLookupTables, countrySchemeID, peppolSchemeID) are built once
// and never change; they are immutable, so every thread may read them.
class Maps {
public:
    using CodeLabels = std::vector<std::pair<std::string, std::string>>;

    // --- Synchronisation settings ---

    // Period of the automatic synchronisation in seconds: "0" (once at start-up) to "3600".
    static CodeLabels frequencies();
    // "1" no automatic import, "9" update from the cloud.
    static CodeLabels automaticImports();
    // "1" no automatic export, "6" all but the documents, "9" everything.
    static CodeLabels automaticExports();

    // --- Items ---

    // How the barcode of an item is made: "0" none, "1" no barcode, "2" at label printing, "3" by hand.
    static CodeLabels barcodeSources();
    // Kind of barcode: "0" none, "1" free, "2" EAN13.
    static CodeLabels barcodeTypes();
    // Compound type of an item: "0" none, "1" not compound, "2" production, "3" system, "4" and "5" kits.
    static CodeLabels compoundTypes();
    // Stock management of an item; "2" (not managed) is listed before "1" (managed).
    static CodeLabels stockTypes();
    // How the expenses of an item are given: "0" none, "1" folder currency, "2" %, "3" supplier currency.
    static CodeLabels expensesMethods();
    // How the quantity to order of an item is computed; codes in display order 0, 1, 4, 2, 3, 5, 8.
    static CodeLabels orderMethodsItem();
    // The same without "8" (do not order): the recompute choice of the order-to-supplier screen.
    static CodeLabels orderMethodsOrder();
    // The same without "0" (defined in settings) and "8": the settings' own choices.
    static CodeLabels orderMethodsSettings();
    // Every stock valuation method; the four that need the stock history end with " (*)".
    static CodeLabels stockValueTypes();
    // stockValueTypes without "11" (the settings cannot refer to themselves), without "10" when
    // noProduction, and without the history-based "3", "14" and "7" when noInventory.
    static CodeLabels getStockValueTypes(bool noInventory, bool noProduction);
    // Where the cost price of production comes from: "0" none, "1" factory delivery, "2" item form, "3" none.
    static CodeLabels stockValueCostProductionTypes();

    // --- Prices, discounts, loyalty ---

    // Kind of a specific price: "0" none, "1".."6" sale, purchase or tariff per family or item, "7" discounted.
    static CodeLabels priceTypes();
    // Type of a multi-criteria discount: "0" none, "1" purchase, "2" sale.
    static CodeLabels multiCriteriaDiscountTypes();
    // Which amount goes on the new loyalty card: "0" none, "1" nothing, "2" the paid part, "3" the total.
    static CodeLabels loyaltyDiscountModes();

    // --- Journals, point of sale ---

    // Journal types of the open folder: none before a folder database has been opened; the five
    // of a local-only or bridged folder; otherwise those whose option is on.
    static CodeLabels journalTypes();
    // Point-of-sale operation of a document: "" (a sale), "AC", "FC", "CL", "DD", "RD", "TB", "FB", "PF", "PC".
    static CodeLabels posOperations();
    // Which warehouses the negative-stock warning looks at: "0" none, "1" as the settings say, "2" all, "3" the journal's.
    static CodeLabels warnNegativeStockTypes();
    // Whether a journal warns of negative stock: "0" none, "1" as the settings say, "2" as the journal says, "3" never.
    static CodeLabels warnNegativeStockSettings();

    // --- Analytics and follow-up ---

    // The kinds of record that analytic codes and statuses apply to: "A", "C", "D", "L", "H", "F".
    static CodeLabels entities();
    // Status of an action folder: "", "TODO", "WAIT", "OK", "KO".
    static CodeLabels actionStatus();
    // Billing status of an action: "0" none, "1" no billing, "2" to check, "3" to bill.
    static CodeLabels actionBillingStatus();
    // Priority of an action: "0" none, "1" low, "2" normal, "3" high.
    static CodeLabels actionPriorities();

    // --- Lookup tables ---

    // Type of a lookup table: "0" none, "1" general, ... "7" car, "9" settings (there is no "8").
    static CodeLabels lookupTableTypes();
    // Built-in lookup tables: name -> menu-group digit followed directly by the translated label
    // (1 general, 2 items, 3 third parties, 4 follow-up, 9 layouts, 0 plug-ins).
    static CodeLabels lookupTables();
    // Lookup table name -> the option that must be on for the table to be offered; a table not
    // named here is always offered. Built once.
    static const CodeLabels& useLookupTables();

    // --- Processes, synchronisation, logs, plug-ins ---

    // "0" process, "1" report, "2" tools.
    static CodeLabels processTypes();
    // Status of a synchronisation run or a process: "0" starting .. "5" nothing.
    static CodeLabels synchronizationStatus();
    // Direction of a synchronisation run: "0" import, "1" export.
    static CodeLabels synchronizationTypes();
    // Log-level choices: "0" all .. "7" none.
    static CodeLabels logLevels();
    // Source of an administration-log line: "" none, "C" local, "S" server.
    static CodeLabels logSources();
    // "1" a plug-in compiled into the program, "2" a plug-in run from its source.
    static CodeLabels neskaPluginTypes();

    // --- Peppol statuses ---

    // Technical status of a document sent through the Peppol access point. Documents keep the
    // position in this list, not the code: the order is stored data (0 not sent, 1 unknown).
    static CodeLabels zaviviOutboundDocumentTechnicalStatus();
    // Business status that the recipient gave a sent document; kept as the position, like the above.
    static CodeLabels zaviviOutboundDocumentBusinessStatus();
    // Status of a received document: "0" none, "1" imported, "2" warning, "3" error,
    // "4" acknowledged, "6" rejected, "5" accepted (in that order).
    static CodeLabels zaviviInboundDocumentBusinessStatus();

    // --- VAT and Peppol identifiers ---

    // The 28 prefixes of European Union VAT numbers ("EL" for Greece, "XI" last) -> country name.
    // A country code that is not a key is outside the Union for VAT.
    static CodeLabels countriesUE();
    // Peppol VAT category codes (UNCL5305) -> name.
    static CodeLabels peppolVatID();
    // Country code -> the four-digit Peppol address scheme of its companies' VAT or enterprise
    // number. Belgium is "0208" (enterprise number); keyed "UK" and "GR", not "GB" and "EL". Built once.
    static const CodeLabels& countrySchemeID();
    // Peppol address schemes offered to the user: the empty key ("GLN (GS1)") first, then the codes
    // in ascending order, each with its English name. Built once.
    static const CodeLabels& peppolSchemeID();

private:
    // The texts of the order methods, shared by the three order-method maps.
    static std::string _byDefault();
    static std::string _orderedByCustomer();
    static std::string _backOrderCustomer();
    static std::string _toPutFutureStockAtZero();
    static std::string _toPutFutureStockAtMinimum();
    static std::string _toPutFutureStockAtMaximum();
    static std::string _doNotOrder();
};

}  // namespace neska
