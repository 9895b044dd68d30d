#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "logic/business_logic/base_bl.h"
#include "logic/services/settings/settings_order.h"
#include "model/dictionary/filter_grammar.h"
#include "model/om_api/item.h"
#include "model/om_client/item_order.h"
#include "model/om_client/process_order_to_supplier_parameters.h"

namespace neska {

// The warning codes of the ordering records: a base for the source (100 the item's own
// minimum, 200 the minimum by warehouse, 300 customer back orders, 400 supplier back orders,
// 500 stock) plus a kind (1 no warehouse, 2 a warehouse where none is kept, 3 sizes without
// quantities per size, 4 colours without a colour).
class OrderError {
public:
    static std::string message(int64_t code);
};

// The order-to-supplier computation: per stock-managed item, colour and warehouse, the stock,
// the open back orders, the minimum and maximum, the future stock and the quantity to order, kept
// as ordering records. Incremental: an item is recomputed when its flag isOrderComputed is off,
// which every change of its stock, minimum stock or open back orders clears.
class ProcessOrderToSupplier {
public:
    static constexpr const char* kTaskCode = "process.OrderToSupplier";
    static constexpr const char* kTaskCodeBrowse = "process.OrderToSupplierBrowse";
    // Items recomputed per transaction: the progress is stored between two of them.
    static constexpr size_t kItemsPerTransaction = 500;
    // A shortfall at or below this orders nothing (floating-point leftovers of the sums).
    static constexpr double kShortfallTolerance = 0.0001;

    // The records only, or (showNeskaSheet) the records then the result sheet. Argument
    // "parameters": a ProcessOrderToSupplierParameters (absent: the defaults).
    static BaseBL definition(bool showNeskaSheet = false);

    // The worker entry.
    static void _isolate(IsolateArgs& args);
    // The run; never throws: a failure ends the process with status 3. Waits for any other
    // order-to-supplier run of the program to end first.
    static void computeOrderToSupplier(ProcessBL& process, const ProcessOrderToSupplierParameters& parameters);

    // The item's ordering records as the sources stand now (the item's size grid already read
    // into sizeCount); nothing stored.
    static Result<std::vector<ItemOrder>> computeItem(const Item& item, int64_t sizeCount,
                                                      const ProcessOrderToSupplierParameters& parameters,
                                                      const SettingsOrders& settings);
    // The item's records replaced by what computeItem gives and its flag set, when it is due
    // (flag off, or recomputeAll). A hidden or deleted item, or one whose stock is not managed,
    // keeps no records. "" or the error.
    [[nodiscard]] static std::string recomputeItem(const Item& item, const ProcessOrderToSupplierParameters& parameters,
                                                   const SettingsOrders& settings);

    // The item filter of a run restricted to the filters of the parameters.
    static SqlFilterMap getFiltersFromParameters(const ProcessOrderToSupplierParameters& parameters);
    // Whether the item's analytics hold every non-empty code of the filter, at its level.
    static bool matchesAnalytics(const Item& item, const std::vector<std::string>& analyticsIds);

    // Called between two transactions of a run with the number of items done (tests).
    static void setBatchHookForTest(std::function<void(int64_t done)> hook);
};

}  // namespace neska
