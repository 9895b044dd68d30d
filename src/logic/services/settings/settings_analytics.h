#pragma once

#include <string>

namespace neska {

// The language keys of analytic codes; this group describes no setting of its own.
class SettingsAnalytics {
public:
    // The prefix of the company language keys, whose values name the languages of analytic names.
    static std::string prefixKeyLanguage() { return "COMPANY_LANG"; }
};

}  // namespace neska
