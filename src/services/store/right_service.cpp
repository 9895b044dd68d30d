#include "services/store/right_service.h"

#include "om_api/base_om.h"
#include "services/base/log_service.h"
#include "services/base/translation_service.h"
#include "tools/record_id.h"

namespace neska {

namespace {

// New records carry ids below this until they are first stored.

std::string granted(const char* check, const BaseOM& record) {
    LogService::info(std::string("RightService.") + check + ": " + record.toString() + " => true");
    return "";
}

}  // namespace

std::string RightService::canSaveObj(const BaseOM& record) {
    if (record.sysUId.empty()) {
        const std::string text =
            TS::lArgs("2432^The unique identifier (sysUId) id not defined for the object {0}", {record.toString()});
        LogService::exception(text);
        return text;
    }
    if (isNewRecordId(record.id)) return canCreateObj(record);
    if (record.deleted) return canDeleteObj(record);
    return canUpdateObj(record);
}

std::string RightService::canCreateObj(const BaseOM& record) { return granted("canCreateObj", record); }
std::string RightService::canUpdateObj(const BaseOM& record) { return granted("canUpdateObj", record); }
std::string RightService::canDeleteObj(const BaseOM& record) { return granted("canDeleteObj", record); }

std::string RightService::canAdd(const std::string& key) {
    LogService::info("RightService.canAdd: " + key + " => true");
    return "";
}

std::string RightService::loadAccessRights(const std::vector<std::string>&) { return ""; }

void RightService::clearAccessRights() {}

}  // namespace neska
