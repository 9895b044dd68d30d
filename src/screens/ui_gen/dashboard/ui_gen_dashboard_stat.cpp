// The dashboard's statistics: the stored record and the year range.

#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "base/services/log_service.h"
#include "base/tools/date_time.h"
#include "base/tools/dyn_value.h"
#include "base/tools/result.h"
#include "logic/services/settings_service.h"
#include "screens/ui_gen/dashboard/stat_dash_board.h"
#include "screens/ui_gen/dashboard/ui_gen_dashboard.h"
#include "store/dao_client/doc_ldao.h"

namespace neska {

namespace {

// A bad text stays stored until the next save and is read at every tick: say it once per text.
bool firstTimeSeen(const std::string& text) {
    static std::mutex mutex;
    static std::set<std::string> seen;
    std::lock_guard<std::mutex> lock(mutex);
    return seen.insert(text).second;
}

}  // namespace

StatDashBoard UiGenDashboard::getStat(int64_t yearFrom, int64_t yearTo) {
    const DynValue stored = SettingsService::getSettingIsolateSync(kSettingDashboard, std::string());
    const std::string text = stored.isString() ? stored.asString() : std::string();
    if (text.empty()) return StatDashBoard(yearFrom, yearTo);
    Result<StatDashBoard> read = StatDashBoard::fromJson(text);
    if (read.ok()) return std::move(read).value();
    if (firstTimeSeen(text)) LogService::exception("Error in getStat:\n" + text + "\n" + read.error());
    return StatDashBoard(yearFrom, yearTo);
}

std::string UiGenDashboard::saveStat(const StatDashBoard& record) {
    return SettingsService::saveSettingIsolateSync(kSettingDashboard, record.toJson());
}

std::pair<int64_t, int64_t> UiGenDashboard::computeYearFromTo() {
    Result<std::optional<DateTime>> first = DocLDAO::getFirstDateOfDocuments();
    if (!first.ok() || !first.value()) return {0, 0};
    const int64_t firstYear = first.value()->year();
    Result<std::optional<DateTime>> last = DocLDAO::getLastDateOfDocuments();
    if (!last.ok() || !last.value()) return {firstYear, firstYear};
    const int64_t yearTo = last.value()->year();
    return {yearTo - firstYear < 3 ? firstYear : yearTo - 2, yearTo};
}

void UiGenDashboard::_computeAll(bool /*force*/) {}

}  // namespace neska
