#pragma once

#include <exception>
#include <optional>
#include <string>

#include "services/base/http_client.h"

namespace neska {

// Base of the requests to the Peppol access point: builds the JSON:API headers, sends, and turns
// the answer's status into the caller's error text. Callers make one request object per call
// and read errorMessage and statusCode afterwards.
class ZaviviRequestBase {
public:
    std::string errorMessage;  // "" when the last request succeeded
    int statusCode = 0;        // of the last answer; 0 before one and after an exception

    // The access point's address (requests go to it followed by "einvoicing/" and the path),
    // fixed at start-up; until it is set every request fails with a clear text.
    static void setBaseAddress(const std::string& address);
    static std::string baseAddress();

    // The answer for 200, 201, 202, 204 and 404; none (errorMessage set) for anything else.
    std::optional<HttpResponse> iGet(const std::string& path);
    std::optional<HttpResponse> iPost(const std::string& path, const std::string& body);
    std::optional<HttpResponse> iDelete(const std::string& path);

protected:
    // Its log lines name the request, the status and the sizes of the bodies, never a body.
    std::optional<HttpResponse> _execute(const std::string& verb, const std::string& path, const std::string& body);
    // The failure to read an answer, fit for the log: a JSON syntax error says where it failed,
    // not what it read there.
    static std::string readErrorForLog(const std::exception& e);
};

}  // namespace neska
