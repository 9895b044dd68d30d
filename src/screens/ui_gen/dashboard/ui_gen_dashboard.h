#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "base/tools/date_time.h"
#include "logic/business_logic/base_bl.h"
#include "logic/services/isolate_tools.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/dashboard/stat_dash_board.h"

namespace neska {

// The first form of a back-office session: turnover per year, open orders and deliveries, Peppol
// counts and stock warnings. A background worker computes the figures into the setting
// "no_cache_dashboard"; the screen reads that setting back once a second.
class UiGenDashboard : public GenListForm {
public:
    UiGenDashboard();

    // ---- The screen.
    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;

    // The figures shown.
    StatDashBoard stat{0, 0};

    // ---- The statistics.
    static constexpr const char* kSettingDashboard = "no_cache_dashboard";

    // The stored record when one reads (its own years win), else a new one with these years. A
    // stored text that does not read is logged once per distinct text.
    static StatDashBoard getStat(int64_t yearFrom, int64_t yearTo);
    // "" or the error of the write.
    [[nodiscard]] static std::string saveStat(const StatDashBoard& record);
    // The years of the folder's documents: (0, 0) for none; at most three years, ending with the
    // year of the newest document.
    static std::pair<int64_t, int64_t> computeYearFromTo();
    // Starts a computation when documents changed (or force) and this program's worker is not
    // running; never waits for it. Replaces `stat`.
    void _computeAll(bool force = false);

    // Whether this program's statistics worker is running. Only this flag, held by the running
    // worker and dropped at its end whatever happens, keeps a second one from starting: the
    // computing flags of a stored record may be left by a worker that failed, died or ran in an
    // earlier run of the program.
    static bool isComputing();

    // The worker: restores the environment of the map, takes the record under "stat" (and the
    // order-to-supplier task under "orderToSupplier", when registered), runs the steps in order
    // and always ends with the flags cleared, dateLastCompute set and the record saved.
    static void _computeIsolate(const IsolateArgs& args);
    // Whether customer deliveries make the turnover; else invoices and credit notes do.
    static bool turnoverOnDeliveries();
    // The steps, each saving the record when it changed it; a failed read throws. `today` is
    // the year-to-date cut-off (its month and day, for every year).
    static void _computeTitles(StatDashBoard& record);
    static void _computeTurnover(StatDashBoard& record, const DateTime& today);
    static void _computeOrders(StatDashBoard& record);
    static void _computeDeliveries(StatDashBoard& record);
    static void _computeToSendToPeppol(StatDashBoard& record);
    // Runs the order-to-supplier task in place when given, then counts the ordering records.
    static void _computeStock(StatDashBoard& record, const std::optional<BaseBL>& orderToSupplier = std::nullopt);

    // Called first in the worker with its map, before anything else; none by default.
    static void setWorkerStartHookForTest(std::function<void(IsolateArgs&)> hook);
};

}  // namespace neska
