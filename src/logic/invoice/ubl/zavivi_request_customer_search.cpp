/*
 * Asks the access point in one POST which formats a participant accepts, and finds them by
 * searching the raw answer text for format markers rather than decoding the JSON.
 */
#include "logic/invoice/ubl/zavivi_request_customer_search.h"

#include <nlohmann/json.hpp>

namespace neska {

std::optional<std::vector<std::string>> ZaviviRequestCustomerSearch::execute(const std::string& scheme,
                                                                             const std::string& endpointId) {
    nlohmann::ordered_json body;
    body["data"]["type"] = "peppolCustomerSearch";
    body["data"]["attributes"]["customerReference"] = scheme + ":" + endpointId;
    std::optional<HttpResponse> answer = iPost("peppol/customer-searches", body.dump());
    if (!answer || answer->statusCode != 200) return std::nullopt;
    const std::string text = answer->bodyText();
    std::vector<std::string> kinds;
    // The two markers are tested independently, so the list can hold both names, with BIS3 first,
    // or stay empty.
    if (text.find(":billing:3.") != std::string::npos) kinds.emplace_back("BIS3");
    if (text.find(":UBL.BE:1.") != std::string::npos) kinds.emplace_back("UBL.BE");
    return kinds;
}

}  // namespace neska
