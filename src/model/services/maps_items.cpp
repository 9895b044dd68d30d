/*
 * Builds the drop-down lists of item settings. Plain lists pass a literal table through
 * translated(); the order-method lists are put together from shared text helpers, so one method
 * reads the same in all three. The stock valuation list is the full set, and getStockValueTypes()
 * cuts it down for a caller that has no inventory or no production. Entries stand in display
 * order, which often differs from the numeric order of the codes.
 */
#include "model/services/maps.h"

#include "base/services/translation_service.h"
#include "model/services/maps_entries.h"

// Value lists of Maps: Items.

namespace neska {

namespace {
using maps_detail::translated;
}  // namespace

// Code "0" has an empty label, which translated() passes through without a lookup, so the list
// opens with a blank choice that still has a key.
Maps::CodeLabels Maps::barcodeSources() {
    return translated({
        {"0", ""},
        {"1", "2703^No barcode"},
        {"2", "2704^Created when printing labels"},
        {"3", "2705^Encoded manually"},
    });
}

Maps::CodeLabels Maps::barcodeTypes() {
    return translated({
        {"0", ""},
        {"1", "2706^Free (like code 39)"},
        {"2", "2707^EAN13"},
    });
}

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

// Find an entry by its code, not by its position: index 1 holds "2" and index 2 holds "1".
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

Maps::CodeLabels Maps::expensesMethods() {
    return translated({
        {"0", "2625^None"},
        {"1", "2732^Amount in folder currency"},
        {"2", "2733^Percentage"},
        {"3", "2734^Amount in supplier currency"},
    });
}

// These helpers are functions rather than constants because the lookup has to run at each call; a
// stored string would keep the language in which it was first built.
std::string Maps::_byDefault() { return TS::l("2697^Defined in settings"); }
std::string Maps::_orderedByCustomer() { return TS::l("2691^Ordered by customer"); }
std::string Maps::_backOrderCustomer() { return TS::l("2692^Back order customer"); }
std::string Maps::_toPutFutureStockAtZero() { return TS::l("2693^=> future stock = zero"); }
std::string Maps::_toPutFutureStockAtMinimum() { return TS::l("2694^=> future stock = min"); }
std::string Maps::_toPutFutureStockAtMaximum() { return TS::l("2695^=> future stock = max"); }
std::string Maps::_doNotOrder() { return TS::l("2696^Do not order"); }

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

// Codes must keep the same meaning in all three order-method lists, so that a value chosen from
// one can be looked up in another. Only the set of entries offered differs.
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

Maps::CodeLabels Maps::orderMethodsSettings() {
    return {
        {"1", _orderedByCustomer()},
        {"4", _backOrderCustomer()},
        {"2", _toPutFutureStockAtZero()},
        {"3", _toPutFutureStockAtMinimum()},
        {"5", _toPutFutureStockAtMaximum()},
    };
}

// The mark is appended after the translation, so it stays outside the text being looked up and is
// the same in every language.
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

// Filters a fresh copy of the full list, so order and labels stay those of stockValueTypes(). With
// both flags set, 15 entries become 10: "11", "10", "3", "14" and "7" go, leaving "0", "1", "8",
// "6", "9", "4", "2", "5", "12" and "13".
Maps::CodeLabels Maps::getStockValueTypes(bool noInventory, bool noProduction) {
    CodeLabels out;
    for (auto& entry : stockValueTypes()) {
        const std::string& code = entry.first;
        if (code == "11") continue;
        if (noProduction && code == "10") continue;
        if (noInventory && (code == "3" || code == "14" || code == "7")) continue;
        // Moving is fine because the list is a temporary owned by this loop. It must stay the last
        // step, since code refers to the string inside entry.
        out.push_back(std::move(entry));
    }
    return out;
}

// The blank "0" and the labelled "3" are separate entries, so a choice not made can be told from
// an explicit "None".
Maps::CodeLabels Maps::stockValueCostProductionTypes() {
    return translated({
        {"0", ""},
        {"1", "2685^Factory delivery"},
        {"2", "2686^Item form"},
        {"3", "2625^None"},
    });
}

}  // namespace neska
