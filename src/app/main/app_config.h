#pragma once

#include <string>

namespace neska {

// Addresses of the deployment. Each can be set through the environment; an empty update feed or
// crash-report address turns that facility off.
struct AppConfig {
    static std::string restBaseUrl();       // NESKA_BASE_URL
    static std::string updateFeedUrl();     // NESKA_UPDATE_FEED_URL
    static std::string crashReportUrl();    // NESKA_CRASH_REPORT_URL
    static std::string peppolAccessPointUrl();  // NESKA_PEPPOL_URL; empty: Peppol requests fail clearly
    // The user guides of the dashboard's welcome pages; empty: the link says it is not set.
    static std::string guideLocalFrenchUrl();  // NESKA_GUIDE_LOCAL_FR_URL
    static std::string guideLocalDutchUrl();   // NESKA_GUIDE_LOCAL_NL_URL
    static std::string guideDbfFrenchUrl();    // NESKA_GUIDE_DBF_FR_URL
    static std::string guideDbfDutchUrl();     // NESKA_GUIDE_DBF_NL_URL
};

}  // namespace neska
