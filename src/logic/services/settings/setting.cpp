/*
 * Builds setting descriptions and decides from the session's cloud access whether one is
 * read-only.
 */
#include "logic/services/settings/setting.h"

#include "base/services/session_service.h"

namespace neska {

Setting Setting::of(DynValue defaultValue, std::string label, int64_t length) {
    Setting s;
    s.defaultValue = std::move(defaultValue);
    s.label = std::move(label);
    s.length = length;
    return s;
}

bool Setting::isReadOnly() const {
    if (!isLogisticsReadOnly) return false;
    // Without cloud access the setting stays editable, even when it is flagged.
    const auto& access = SessionService::apiParam().cloudDbAccess;
    return access && access->dbType == "logistics";
}

std::string Setting::shownLabel() const { return isReadOnly() ? label + " (1)" : label; }

}  // namespace neska
