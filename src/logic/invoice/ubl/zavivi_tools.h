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

struct Doc;

// Sending one customer invoice or credit note over Peppol.
class Peppol {
public:
    // Checks the document and its customer, writes its UBL (kept in the folder's "UBL" folder),
    // posts it as the company's supplier and records the sending as a PEPPOL action. "" when
    // posted and recorded or, in batch mode, when the customer is not on Peppol and the attempt
    // was recorded; else the reason.
    // Network: calls the access point; run it as a background job.
    static std::string send(Doc& doc, bool batch = false);

    // The same sending, telling apart a customer not on Peppol: then notOnPeppol is set and the
    // attempt recorded (error "" in batch mode, the warning otherwise); error as send answers.
    struct SendOutcome {
        std::string error;
        bool notOnPeppol = false;
    };
    static SendOutcome sendWithOutcome(Doc& doc, bool batch = false);

    // What to do before the first sending: register the company (the booking company when given).
    static std::string pleaseRegister(const std::string& bookingCompany);
};

}  // namespace neska
