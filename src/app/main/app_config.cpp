#include "app/main/app_config.h"

#include <cstdlib>
#include <string>

namespace neska {

namespace {
std::string envOr(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string(fallback);
}
}  // namespace

std::string AppConfig::restBaseUrl() {
    std::string url = envOr("NESKA_BASE_URL", "https://api.neska.invalid/");
    if (!url.empty() && url.back() != '/') url += '/';
    return url;
}

std::string AppConfig::updateFeedUrl() { return envOr("NESKA_UPDATE_FEED_URL", ""); }

std::string AppConfig::peppolAccessPointUrl() { return envOr("NESKA_PEPPOL_URL", ""); }

std::string AppConfig::guideLocalFrenchUrl() { return envOr("NESKA_GUIDE_LOCAL_FR_URL", ""); }
std::string AppConfig::guideLocalDutchUrl() { return envOr("NESKA_GUIDE_LOCAL_NL_URL", ""); }
std::string AppConfig::guideDbfFrenchUrl() { return envOr("NESKA_GUIDE_DBF_FR_URL", ""); }
std::string AppConfig::guideDbfDutchUrl() { return envOr("NESKA_GUIDE_DBF_NL_URL", ""); }

std::string AppConfig::crashReportUrl() { return envOr("NESKA_CRASH_REPORT_URL", ""); }

}  // namespace neska
