// The dashboard's statistics: the steps of a computation, run inside its worker.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/date_time.h"
#include "base/tools/dyn_value.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/result.h"
#include "logic/business_logic/base_bl.h"
#include "logic/business_logic/menu_process/order_to_supplier_lock.h"
#include "logic/services/settings_service.h"
#include "model/om_client/process_order_to_supplier_parameters.h"
#include "logic/services/isolate_tools.h"
#include "logic/services/use.h"
#include "model/om_api/journal.h"
#include "screens/ui_gen/dashboard/stat_dash_board.h"
#include "screens/ui_gen/dashboard/ui_gen_dashboard.h"
#include "store/dao_client/doc_list_ldao.h"
#include "store/dao_client/item_order_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_sqlite/doc_list_sdao.h"
#include "store/dao_sqlite/sql_filter.h"

namespace neska {

namespace {

void saveStep(const StatDashBoard& record) {
    if (std::string e = UiGenDashboard::saveStat(record); !e.empty()) LogService::error("Error in saveStat:\n" + e);
}

// A read that failed stops the computation: its group would show made-up zeros.
template <typename T>
T orThrow(Result<T> r) {
    if (!r.ok()) throw std::runtime_error(r.error());
    return std::move(r).value();
}

size_t yearCount(const StatDashBoard& record) {
    return static_cast<size_t>(std::max<int64_t>(1, record.yearTo - record.yearFrom + 1));
}

void fillTitles(StatDashBoard& record) {
    record.titleCols = {TS::l("432^Jan"), TS::l("433^Feb"), TS::l("434^Mar"), TS::l("435^Apr"),
                        TS::l("436^May"), TS::l("437^Jun"), TS::l("438^Jul"), TS::l("439^Aug"),
                        TS::l("440^Sep"), TS::l("441^Oct"), TS::l("442^Nov"), TS::l("443^Dec")};
    record.titleRows.clear();
    for (int64_t year = record.yearFrom; year <= record.yearTo; ++year) record.titleRows.push_back(std::to_string(year));
}

// The dashboard recomputes the orders at most every kStockComputeMinutes, per folder: the
// dashboard itself recomputes at every document change.
constexpr int64_t kStockComputeMinutes = 5;
constexpr const char* kStockComputedKey = "no_cache_dashboard_order_computed";

bool stockComputeDue() {
    // Milliseconds since the epoch; the store may hand a number back as a decimal.
    const DynValue last = SettingsService::getSettingIsolateSync(kStockComputedKey, DynValue(0.0));
    const double at = last.isInt() ? static_cast<double>(last.asInt()) : last.isDouble() ? last.asDouble() : 0.0;
    if (at <= 0) return true;
    const double elapsed = static_cast<double>(DateTime::nowUtc().millisecondsSinceEpoch()) - at;
    return elapsed < 0 || elapsed >= static_cast<double>(kStockComputeMinutes * 60 * 1000);
}

void stockComputed() {
    if (std::string e = SettingsService::saveSettingIsolateSync(
            kStockComputedKey, DynValue(static_cast<double>(DateTime::nowUtc().millisecondsSinceEpoch())));
        !e.empty())
        LogService::error("Error in _computeStock:\n" + e);
}

}  // namespace

bool UiGenDashboard::turnoverOnDeliveries() {
    const auto started = std::chrono::steady_clock::now();
    bool onDeliveries = false;
    if (!SessionService::isDbLocalOnly() && !SessionService::isDbDbf() && Use::get("PAY")) {
        // A failed read is logged by the data access; the turnover then stays on invoices.
        const Result<bool> withVat = JournalLDAO::isSaleJournalWithVatSync();
        onDeliveries = withVat.ok() && withVat.value();
    }
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
    LogService::info(std::string("Turnover on deliveries: ") + (onDeliveries ? "true" : "false") + ", computed in " +
                     std::to_string(micros) + " micro-seconds");
    return onDeliveries;
}

void UiGenDashboard::_computeTitles(StatDashBoard& record) {
    fillTitles(record);
    saveStep(record);
}

void UiGenDashboard::_computeTurnover(StatDashBoard& record, const DateTime& today) {
    const size_t years = yearCount(record);
    auto clear = [&] {
        record.listTO.assign(years, 0.0);
        record.listYTD.assign(years, 0.0);
        record.array.assign(years, std::vector<double>(12, 0.0));
    };
    clear();
    fillTitles(record);

    // Year 0: the folder has no documents.
    if (record.yearFrom > 0) {
        SqlFilterMap filters = {{"date>=", DynValue(DateTime::local(static_cast<int>(record.yearFrom), 1, 1))},
                                {"date<=", DynValue(DateTime::local(static_cast<int>(record.yearTo), 12, 31, 23, 59, 59))},
                                {"deleted", false}};
        if (turnoverOnDeliveries()) filters.set("journalType", "CD");
        else filters.set("journalType", SqlFilterValue(std::vector<std::string>{"CI", "CC"}));
        // Sales only once terminated: a ticket held at the till is still being edited. A
        // terminated ticket of a cloud folder has no number until the server gives it one at the
        // export, so the number does not tell.
        filters.set("isEditing", false);

        const DateTime cutOff = today.isUtc() ? today.toLocal() : today;
        const int cutMonth = cutOff.month();
        const int cutDay = cutOff.day();
        orThrow(DocListLDAO::forEachBaseSumFilter(filters, clear, [&](const DocBaseSum& doc) {
            if (!doc.date) return;
            const int64_t y = doc.date->year() - record.yearFrom;
            if (y < 0 || y >= static_cast<int64_t>(years)) return;
            const auto at = static_cast<size_t>(y);
            const int month = doc.date->month();
            const double amount = doc.journalType == "CC" ? -doc.bases : doc.bases;
            record.listTO[at] += amount;
            record.array[at][static_cast<size_t>(month - 1)] += amount;
            if (month < cutMonth || (month == cutMonth && doc.date->day() <= cutDay)) record.listYTD[at] += amount;
        }));
    }

    // Each month holds the turnover from January to its end, rounded to the cent as it goes.
    for (std::vector<double>& months : record.array) {
        months[0] = NumericTools::round2(months[0]);
        for (size_t m = 1; m < months.size(); ++m) months[m] = NumericTools::round2(months[m] + months[m - 1]);
    }
    saveStep(record);
}

void UiGenDashboard::_computeOrders(StatDashBoard& record) {
    if (!Use::get("ORDER")) return;
    record.countToDeliver = 0;
    record.amountToDeliver = 0.0;
    auto restart = [&] {
        record.countToDeliver = 0;
        record.amountToDeliver = 0.0;
    };
    orThrow(DocListLDAO::forEachOpenOrderBaseSum(restart, [&](const DocBaseSum& doc) {
        ++record.countToDeliver;
        record.amountToDeliver += doc.bases;
    }));
    saveStep(record);
}

void UiGenDashboard::_computeDeliveries(StatDashBoard& record) {
    if (orThrow(JournalLDAO::getJournalsOfTypesSync({"CD"})).empty()) return;
    record.countToInvoice = 0;
    record.amountToInvoice = 0.0;
    auto restart = [&] {
        record.countToInvoice = 0;
        record.amountToInvoice = 0.0;
    };
    orThrow(DocListLDAO::forEachOpenDeliveryBaseSum(restart, [&](const DocBaseSum& doc) {
        ++record.countToInvoice;
        record.amountToInvoice += doc.bases;
    }));
    saveStep(record);
}

void UiGenDashboard::_computeToSendToPeppol(StatDashBoard& record) {
    record.countToSendToPeppol = orThrow(DocListLDAO::countDocToSendOrRejectedByPeppol(false));
    record.countRejectedByPeppol = orThrow(DocListLDAO::countDocToSendOrRejectedByPeppol(true));
    record.countToCheckPeppol = orThrow(DocListLDAO::countDocToCheckPeppol());
    saveStep(record);
}

void UiGenDashboard::_computeStock(StatDashBoard& record, const std::optional<BaseBL>& orderToSupplier) {
    if (!Use::get("STOCK")) return;
    if (orderToSupplier && stockComputeDue()) {
        // Skipped while another order-to-supplier run goes on: the counts read what it has
        // written so far, and the next computation tries again.
        if (std::optional<OrderToSupplierLock> lock = OrderToSupplierLock::tryAcquire()) {
            // In place, on this worker's thread, incrementally: only the items whose stock, minimum
            // or back orders changed are recomputed, so the review's edits of the others stay.
            IsolateArgs args;
            ProcessOrderToSupplierParameters parameters;
            parameters.recomputeAll = false;
            parameters.recomputeOnlyFiltered = false;
            parameters.showNeskaSheet = false;
            args["parameters"] = parameters;
            orderToSupplier->run(args, false);
            stockComputed();
        }
    }
    const ItemOrderStockCounts counts = orThrow(ItemOrderLDAO::getStockCountsSync());
    record.stockLowerMin = counts.stockLowerMin;
    record.futureStockLowerZero = counts.futureStockLowerZero;
    record.futureStockLowerMin = counts.futureStockLowerMin;
    saveStep(record);
}

}  // namespace neska
