#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "base/services/http_client.h"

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

    // The CA file that verifies the access point's certificate; "" (the default): the system's.
    static void setCaFile(const std::string& path);
    // The connect limit and the limit of the whole request, of every access-point and credentials
    // request (0 or less: the defaults, 15 s and 120 s).
    static void setTimeouts(int64_t connectMs, int64_t totalMs);
    // The clock of the token's age, in milliseconds; null: the steady clock.
    static void setClockForTest(std::function<int64_t()> nowMs);
    static int64_t nowMs();

    // The answer for 200, 201, 202, 204 and 404; none (errorMessage set) for anything else.
    std::optional<HttpResponse> iGet(const std::string& path);
    std::optional<HttpResponse> iPost(const std::string& path, const std::string& body);
    std::optional<HttpResponse> iPatch(const std::string& path, const std::string& body);
    std::optional<HttpResponse> iDelete(const std::string& path);

    // An answer's body as the error texts carry it (callers may log those): members whose name
    // holds token, secret, password or key shown as "...", cut to a few kilobytes.
    static std::string maskedBody(const std::string& body);

    // Ids that go into a request's path (supplier and document ids): letters, digits, "-" and "_"
    // only, so that a stored or received id cannot name another resource.
    static bool isPathSegment(const std::string& id);
    // A JSON answer's text: UTF-8 unless the answer names another charset (JSON is UTF-8 by
    // definition, and the access point names none).
    static std::string jsonText(const HttpResponse& response);

    // The failure to read an answer, fit for the log: a JSON syntax error says where it failed,
    // not what it read there.
    static std::string readErrorForLog(const std::exception& e);

protected:
    // Its log lines name the request, the status and the sizes of the bodies, never a body nor a
    // header (they carry the bearer token and the client secret).
    std::optional<HttpResponse> _execute(const std::string& verb, const std::string& path, const std::string& body);
};

// Asks the access point for a bearer token with the client id and secret, and keeps it.
class ZaviviRequestGetToken : public ZaviviRequestBase {
public:
    void execute();
};

}  // namespace neska
