/*
 * Sends GET, POST and DELETE calls to the Peppol access point, all through _execute. The base
 * address is shared by the process and must be set before the first call, as an empty one ends the
 * call before anything is sent. The caller receives a response or nullopt; with nullopt,
 * errorMessage gives the reason, and statusCode is the server's code for a refusal or 0 when the
 * call failed otherwise.
 */
#include "invoice/ubl/zavivi_request_base.h"

#include <exception>
#include <mutex>
#include <nlohmann/json.hpp>

#include "services/base/log_service.h"
#include "services/base/translation_service.h"

namespace neska {

namespace {

std::mutex& addressMutex() {
    static std::mutex m;
    return m;
}

std::string& addressSlot() {
    static std::string address;
    return address;
}

const std::string kLine(80, '-');

// Bodies carry account numbers, customer data and tokens: a log line names only their sizes.
std::string printRequest(const std::string& verb, const std::string& address, const std::string& body) {
    std::string text = kLine + "\n" + verb + " " + HttpClient::urlForLog(address);
    if (!body.empty()) text += "\nBody: " + std::to_string(body.size()) + " bytes";
    return text + "\n" + kLine + "\n";
}

std::string printResponse(const HttpResponse& response) {
    return "Response statusCode=" + std::to_string(response.statusCode) + ", " + std::to_string(response.body.size()) +
           " bytes\n" + kLine + "\n";
}

// Only statuses that _execute does not accept arrive here. One without its own case, such as 422
// or even 206, gets the unknown-error text with its number.
std::string statusText(int status, const std::string& body) {
    switch (status) {
        case 400: return TS::l("2802^Error: Bad Request (400)");
        case 401: return TS::l("2803^Error: Wrong Peppol Credentials. Certificate invalid or not provided. (401)");
        case 403: return TS::l("2804^Error: Forbidden, wrong environment (403)}");
        case 409: return TS::l("2805^Error: The resource already exists (409)");
        case 500: return TS::l("2806^Error: Internal Server Error (500)");
        case 503: return TS::l("2801^Server in maintenance (503)\n") + body;
        default: return TS::lArgs("2807^Error: Unknown error statusCode ({0})", {status});
    }
}

}  // namespace

void ZaviviRequestBase::setBaseAddress(const std::string& address) {
    std::lock_guard lock(addressMutex());
    addressSlot() = address;
}

// Returns a copy, so changing the address does not disturb a request already being built.
std::string ZaviviRequestBase::baseAddress() {
    std::lock_guard lock(addressMutex());
    return addressSlot();
}

std::optional<HttpResponse> ZaviviRequestBase::iGet(const std::string& path) { return _execute("GET", path, ""); }

std::optional<HttpResponse> ZaviviRequestBase::iPost(const std::string& path, const std::string& body) {
    return _execute("POST", path, body);
}

std::optional<HttpResponse> ZaviviRequestBase::iDelete(const std::string& path) { return _execute("DELETE", path, ""); }

std::optional<HttpResponse> ZaviviRequestBase::_execute(const std::string& verb, const std::string& path,
                                                        const std::string& body) {
    // Cleared first so that a result of the previous call can't be taken for this one's.
    errorMessage.clear();
    statusCode = 0;
    LogService::info(verb + " " + path);
    std::string base = baseAddress();
    if (base.empty()) {
        errorMessage = "The address of the Peppol access point is not configured.";
        return std::nullopt;
    }
    // Accepts a base with or without a final slash: base B and path x/1 give B/einvoicing/x/1. The
    // path itself should not start with a slash, or the address gets two in a row.
    if (base.back() != '/') base += '/';
    const std::string address = base + "einvoicing/" + path;
    HttpRequest request;
    request.method = verb;
    request.url = address;
    request.body = body;
    // Both slashes count: x/inbound-documents/5 asks for XML, while inbound-documents/5 and
    // x/inbound-documents do not.
    const bool wantsXml = path.find("/inbound-documents/") != std::string::npos;
    request.headers = {{"Content-Type", "application/vnd.api+json"},
                       {"Accept", wantsXml ? "application/xml" : "application/vnd.api+json"}};
    try {
        HttpResponse response = HttpClient::send(request);
        statusCode = response.statusCode;
        switch (response.statusCode) {
            case 200:
            case 201:
            case 202:
            case 204:
            // Not found is handed back as a response, not an error, so callers must check the
            // status before using the body.
            case 404: return response;
            default: break;
        }
        const std::string text = statusText(response.statusCode, response.bodyText());
        // The 503 text already ends with the server's body, so it is neither logged nor given the
        // body a second time. For other statuses the log entry is written before the body is
        // added.
        if (response.statusCode != 503) {
            LogService::error(printRequest(verb, address, body) + "\n" + printResponse(response) + "\n" + text + "\n" +
                              kLine + "\n");
            // For the user, who may need the access point's own words; never logged.
            errorMessage = text + "\n" + response.bodyText();
        } else {
            errorMessage = text;
        }
        return std::nullopt;
    } catch (const std::exception& e) {
        // An exception can still come after the status was stored, so it is reset to keep 0 for
        // calls without a usable answer.
        statusCode = 0;
        errorMessage = printRequest(verb, path, body) + "\nException: " + e.what();
        LogService::error(errorMessage);
        return std::nullopt;
    }
}

std::string ZaviviRequestBase::readErrorForLog(const std::exception& e) {
    // The library's parse_error message can quote part of the input, which may hold customer data,
    // so only the byte position is reported. Other exceptions keep their own message.
    if (const auto* syntax = dynamic_cast<const nlohmann::json::parse_error*>(&e))
        return "the answer is not valid JSON (byte " + std::to_string(syntax->byte) + ")";
    return e.what();
}

}  // namespace neska
