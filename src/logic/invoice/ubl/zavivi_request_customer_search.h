#pragma once

#include <optional>
#include <string>
#include <vector>

#include "logic/invoice/ubl/zavivi_request_base.h"

namespace neska {

// Whether a customer can receive Peppol documents, and in which formats.
class ZaviviRequestCustomerSearch : public ZaviviRequestBase {
public:
    // The formats the receiver "scheme:endpointId" accepts: "BIS3" (billing 3.0) and/or "UBL.BE"
    // (possibly none). Nothing when there was no answer or its status was not 200: statusCode
    // 404 means the customer is not on the network, anything else is errorMessage.
    std::optional<std::vector<std::string>> execute(const std::string& scheme, const std::string& endpointId);
};

}  // namespace neska
