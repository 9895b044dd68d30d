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
};

}  // namespace neska
