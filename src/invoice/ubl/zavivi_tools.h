#pragma once

#include <string>

namespace neska {

// The company's lists of Peppol technical statuses.
class ZaviviTools {
public:
    // Whether the status (its part before the first "/") is listed in the company setting of the
    // statuses still to check, respectively of the rejected ones.
    static bool isTechnicalStatusToCheck(const std::string& status);
    static bool isTechnicalStatusRejected(const std::string& status);

    // The display of an action's statuses (translated text, and its colour name).
    static std::string getTechnicalStatusText(const std::string& subject);
    static std::string getTechnicalStatusColor(const std::string& subject);
    static std::string getBusinessStatusText(const std::string& name);
    static std::string getBusinessStatusColor(const std::string& name);
};

// Messages of the Peppol sending.
class Peppol {
public:
    // What to do before the first sending: register the company (the booking company when given).
    static std::string pleaseRegister(const std::string& bookingCompany);
};

}  // namespace neska
