#include "services/sync_service_export.h"

#include "services/base/log_service.h"
#include "services/base/session_service.h"
#include "tools/string_tools.h"

namespace neska {

namespace {
thread_local int64_t tRequestCount = 0;
thread_local std::string tLastStartApiName;
}  // namespace

std::optional<Synchronization> SyncServiceExport::exportAll(const ExportAllOptions& options) {
    if (!SessionService::isDbCloud()) return std::nullopt;
    LogService::info(std::string("exportAll(isForce: ") + (options.isForce ? "true" : "false") +
                     ", startApiName: " + options.startApiName + ", only: [" + StringTools::join(options.only, ", ") +
                     "], fromIsolate: false)");
    ++tRequestCount;
    tLastStartApiName = options.startApiName;
    return std::nullopt;
}

std::optional<Synchronization> SyncServiceExport::exportAll(const std::string& startApiName) {
    ExportAllOptions options;
    options.startApiName = startApiName;
    return exportAll(options);
}

int64_t SyncServiceExport::requestCount() { return tRequestCount; }
std::string SyncServiceExport::lastStartApiName() { return tLastStartApiName; }

}  // namespace neska
