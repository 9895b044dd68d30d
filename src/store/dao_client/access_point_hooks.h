#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/om_api/zavivi_outbound_document.h"

namespace neska {

struct Doc;

// What the local data access asks of the Peppol access point and its settings. The access-point
// client lives in a higher layer and installs these at start-up; before that each call answers
// a failure (the error text of kNotInstalled).
class AccessPointHooks {
public:
    static constexpr const char* kNotInstalled = "The Peppol access point is not available.";

    struct CustomerSearchAnswer {
        // The document kinds the receiver accepts ("BIS3", "UBL.BE"); none when there was no
        // answer or its status was not 200.
        std::optional<std::vector<std::string>> kinds;
        int statusCode = 0;
        std::string errorMessage;
    };
    struct OutboundDocumentAnswer {
        std::optional<ZaviviOutboundDocument> document;  // none: errorMessage tells why
        int statusCode = 0;
        std::string errorMessage;
    };

    struct Functions {
        // ZaviviRequestCustomerSearch.execute(scheme, endpointId)
        std::function<CustomerSearchAnswer(const std::string& scheme, const std::string& endpointId)> customerSearch;
        // ZaviviRequestOutboundDocument.get(supplierId, kind, id)
        std::function<OutboundDocumentAnswer(const std::string& supplierId, const std::string& kind,
                                             const std::string& id)>
            outboundDocument;
        // ZaviviTools.isTechnicalStatusToCheck / isTechnicalStatusRejected
        std::function<bool(const std::string& status)> isTechnicalStatusToCheck;
        std::function<bool(const std::string& status)> isTechnicalStatusRejected;
        // Peppol.pleaseRegister(bookingCompany)
        std::function<std::string(const std::string& bookingCompany)> pleaseRegister;
        // Peppol.send(doc, batch)
        std::function<std::string(Doc& doc, bool batch)> sendDoc;
    };

    // Set once at start-up, before any worker starts.
    static void install(Functions functions);
    static bool installed();

    static CustomerSearchAnswer customerSearch(const std::string& scheme, const std::string& endpointId);
    static OutboundDocumentAnswer outboundDocument(const std::string& supplierId, const std::string& kind,
                                                   const std::string& id);
    static bool isTechnicalStatusToCheck(const std::string& status);
    static bool isTechnicalStatusRejected(const std::string& status);
    static std::string pleaseRegister(const std::string& bookingCompany);
    static std::string sendDoc(Doc& doc, bool batch);
};

}  // namespace neska
