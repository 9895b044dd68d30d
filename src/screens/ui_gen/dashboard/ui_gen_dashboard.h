#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "base/tools/date_time.h"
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
};

}  // namespace neska
