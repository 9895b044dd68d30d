/*
 * Sends the requests to the access point and turns each outcome into either an answer or an error
 * text. The four verb methods all end in _execute(), which obtains a token if the thread's own is
 * missing or nearly expired, makes sure the credentials are loaded, builds the headers and sends.
 * The token request runs through the same _execute(), told apart by its path. Address, CA file,
 * time limits and clock are shared by all threads behind one mutex, while credentials and token
 * belong to the calling thread.
 */
#include "logic/invoice/ubl/zavivi_request_base.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <exception>
#include <mutex>
#include <nlohmann/json.hpp>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/json_depth.h"
#include "base/tools/string_tools.h"
#include "logic/invoice/ubl/zavivi_credentials.h"

namespace neska {

namespace {

// Guards both the address and the configuration. Like them it is a function-local static, created
// at first use, so a setter called during start-up does not depend on the order in which globals
// are initialised.
std::mutex& addressMutex() {
    static std::mutex m;
    return m;
}

std::string& addressSlot() {
    static std::string address;
    return address;
}

struct Config {
    std::string caFile;
    int64_t connectMs = 0;
    int64_t totalMs = 0;
    std::function<int64_t()> clock;
};

Config& config() {
    static Config c;
    return c;
}

// Callers work on a copy, so the lock is never held during a network call or while the clock runs.
Config configCopy() {
    std::lock_guard lock(addressMutex());
    return config();
}

constexpr int64_t kConnectTimeoutMs = 15'000;
constexpr int64_t kTotalTimeoutMs = 120'000;
constexpr size_t kMaxLoggedBody = 4096;
const char* const kTokenPath = "oauth2/token";

const std::string kLine(80, '-');

// Matches part of a name in any case: "accessToken" becomes "accesstoken" and contains "token".
// Harmless names such as "keyId" are masked as well.
bool isSecretName(std::string name) {
    // The unsigned char matters: std::tolower is undefined for a negative char, which a non-ASCII
    // byte can be.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* word : {"token", "secret", "password", "key"})
        if (name.find(word) != std::string::npos) return true;
    return false;
}

// Changes the document in place. A member with a secret name loses its whole value, even an object
// or array; the others are searched further down. So {"data":[{"client_secret":"x","id":7}]} keeps
// the id and shows "..." for the secret.
void maskSecrets(nlohmann::json& json) {
    if (json.is_object()) {
        for (auto it = json.begin(); it != json.end(); ++it) {
            if (isSecretName(it.key()))
                it.value() = "...";
            else
                maskSecrets(it.value());
        }
    } else if (json.is_array()) {
        for (auto& item : json) maskSecrets(item);
    }
}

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

// The body goes into the 503 text only; the other texts are fixed or carry just the status, which
// lets _execute() log them.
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

std::string ZaviviRequestBase::baseAddress() {
    std::lock_guard lock(addressMutex());
    return addressSlot();
}

void ZaviviRequestBase::setCaFile(const std::string& path) {
    std::lock_guard lock(addressMutex());
    config().caFile = path;
}

void ZaviviRequestBase::setTimeouts(int64_t connectMs, int64_t totalMs) {
    std::lock_guard lock(addressMutex());
    config().connectMs = connectMs;
    config().totalMs = totalMs;
}

void ZaviviRequestBase::setClockForTest(std::function<int64_t()> nowMs) {
    std::lock_guard lock(addressMutex());
    config().clock = std::move(nowMs);
}

int64_t ZaviviRequestBase::nowMs() {
    // The clock is called on the copy, after the lock is released: the mutex is not recursive, so
    // a clock that used one of the setters would otherwise block itself.
    const Config c = configCopy();
    if (c.clock) return c.clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string ZaviviRequestBase::maskedBody(const std::string& body) {
    std::string refused;
    nlohmann::json json = parseJson<nlohmann::json>(body, "the body", refused);
    // A body too deep to read is not written out: its secrets could not be masked.
    std::string text = refused.empty() ? body : refused;
    if (!json.is_discarded()) {
        maskSecrets(json);
        // By default dump() throws on invalid UTF-8; with "replace" a bad byte becomes the
        // replacement character and the error text survives.
        text = json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    // The cut comes after the masking, because a shortened JSON text would no longer parse and
    // could not be masked. A text of 5000 bytes keeps its first 4096, plus the mark.
    if (text.size() > kMaxLoggedBody) text = text.substr(0, kMaxLoggedBody) + "... (cut)";
    return text;
}

// Leaves either a new token in the thread's slot or a non-empty errorMessage, which is what
// _execute() tests afterwards.
void ZaviviRequestGetToken::execute() {
    std::optional<HttpResponse> answer = iPost(kTokenPath, "grant_type=client_credentials");
    if (!answer || answer->statusCode != 200) {
        // 201, 202, 204 and 404 come back from iPost() without an error text, yet carry no usable
        // token here, so the text is set now.
        if (answer && errorMessage.empty())
            errorMessage = TS::lArgs("2807^Error: Unknown error statusCode ({0})", {answer->statusCode});
        return;
    }
    try {
        const nlohmann::json json = parseJson<nlohmann::json>(answer->body, "the answer");
        ZaviviCredentials::Token token;
        // at() throws when the member is missing and get() when its type is wrong, for example
        // "3600" in quotes for expires_in. The token is stored only after every check, so a bad
        // answer leaves the previous one in place.
        token.accessToken = json.at("access_token").get<std::string>();
        token.expiresIn = json.at("expires_in").get<int64_t>();
        // Must be the same clock that _execute() passes to toRenew(), since the age is the
        // difference of the two readings.
        token.receivedAtMs = nowMs();
        if (token.accessToken.empty()) throw std::runtime_error("empty access_token");
        ZaviviCredentials::setToken(std::move(token));
    } catch (const std::exception& e) {
        errorMessage = "The token answer cannot be read: " + readErrorForLog(e);
    }
}

std::optional<HttpResponse> ZaviviRequestBase::iGet(const std::string& path) { return _execute("GET", path, ""); }

std::optional<HttpResponse> ZaviviRequestBase::iPost(const std::string& path, const std::string& body) {
    return _execute("POST", path, body);
}

std::optional<HttpResponse> ZaviviRequestBase::iPatch(const std::string& path, const std::string& body) {
    return _execute("PATCH", path, body);
}

std::optional<HttpResponse> ZaviviRequestBase::iDelete(const std::string& path) { return _execute("DELETE", path, ""); }

std::optional<HttpResponse> ZaviviRequestBase::_execute(const std::string& verb, const std::string& path,
                                                        const std::string& body) {
    // Both results are reset first, so an object used again does not show the outcome of its
    // previous request.
    errorMessage.clear();
    statusCode = 0;
    const bool tokenRequest = path == kTokenPath;
    // With expiresIn 3600 the token is renewed once more than 3,540,000 ms have passed since it
    // was received; the last minute is kept as a margin for the request itself.
    const bool renew = ZaviviCredentials::token().toRenew(nowMs());
    LogService::info(verb + " " + path + (renew ? " (token expired)" : " (token valid)"));
    std::string base = baseAddress();
    if (base.empty()) {
        errorMessage = "The address of the Peppol access point is not configured.";
        return std::nullopt;
    }
    const Config c = configCopy();
    // Each limit falls back on its own: setTimeouts(5000, 0) gives 5 s to connect and 120 s in
    // total.
    const int64_t connectMs = c.connectMs > 0 ? c.connectMs : kConnectTimeoutMs;
    const int64_t totalMs = c.totalMs > 0 ? c.totalMs : kTotalTimeoutMs;
    // The token request must skip this step, or it would ask for a token in order to get one,
    // without end. A separate object is used, so on failure only its text is taken over and
    // statusCode here stays 0.
    if (renew && !tokenRequest) {
        ZaviviRequestGetToken getToken;
        getToken.execute();
        if (!getToken.errorMessage.empty()) {
            errorMessage = getToken.errorMessage;
            return std::nullopt;
        }
    }
    // After a renewal the nested request has already loaded the credentials, and this returns at
    // once. It does the work for the token request itself, which skipped the step above.
    errorMessage = ZaviviCredentials::load(connectMs, totalMs);
    if (!errorMessage.empty()) return std::nullopt;
    const ZaviviCredentials::Values credentials = ZaviviCredentials::get();
    // back() needs a non-empty string, which the check above ensures. A base ending in "ap" or in
    // "ap/" gives "ap/einvoicing/oauth2/token" for the token path.
    if (base.back() != '/') base += '/';
    const std::string address = base + "einvoicing/" + path;
    HttpRequest request;
    request.method = verb;
    request.url = address;
    request.body = body;
    request.clientCertPem = credentials.certificate;
    request.clientKeyPem = credentials.privateKey;
    request.clientKeyPassword = credentials.certificatePassword;
    request.caCertPath = c.caFile;
    request.connectTimeoutMs = connectMs;
    request.timeoutMs = totalMs;
    const bool wantsXml = path.find("/inbound-documents/") != std::string::npos;
    if (tokenRequest) {
        // HTTP Basic: id and secret joined by a colon, then Base64, so "ab" and "cd" give
        // "YWI6Y2Q=". Only this request sends the secret; the others send the token.
        request.headers = {{"Content-Type", "application/x-www-form-urlencoded"},
                           {"Accept", "application/vnd.api+json"},
                           {"Authorization", "Basic " + StringTools::encodeBase64(credentials.clientId + ":" +
                                                                                  credentials.clientSecret)}};
    } else if (verb == "POST" && path.rfind("peppol/suppliers/", 0) == 0) {
        // rfind() with position 0 tests the start of the path only. Another verb under the same
        // prefix takes the JSON:API headers below.
        request.headers = {{"Content-Type", "application/xml"},
                           {"Content-Disposition", "inline; filename=invoices.xml"},
                           {"Authorization", "Bearer " + ZaviviCredentials::token().accessToken}};
    } else {
        // The token is read from the slot here, after the renewal above, so it is the new one.
        request.headers = {{"Content-Type", "application/vnd.api+json"},
                           {"Accept", wantsXml ? "application/xml" : "application/vnd.api+json"},
                           {"Authorization", "Bearer " + ZaviviCredentials::token().accessToken}};
    }
    try {
        HttpResponse response = HttpClient::send(request);
        statusCode = response.statusCode;
        switch (response.statusCode) {
            case 200:
            case 201:
            case 202:
            case 204:
            // A 404 is an answer, not a failure: errorMessage stays empty, and the caller has to
            // look at statusCode to tell it from a success.
            case 404: return response;
            default: break;
        }
        const std::string text = statusText(response.statusCode, maskedBody(jsonText(response)));
        // A 503 is not logged as an error here, and its text already holds the masked body.
        if (response.statusCode != 503) {
            LogService::error(printRequest(verb, address, body) + "\n" + printResponse(response) + "\n" + text + "\n" +
                              kLine + "\n");
            // For the user, who may need the access point's own words; never logged.
            errorMessage = text + "\n" + maskedBody(jsonText(response));
        } else {
            errorMessage = text;
        }
        return std::nullopt;
    } catch (const std::exception& e) {
        // The exception may come after the status was stored, so it is set back to 0.
        statusCode = 0;
        errorMessage = printRequest(verb, path, body) + "\nException: " + e.what();
        LogService::error(errorMessage);
        return std::nullopt;
    }
}

std::string ZaviviRequestBase::jsonText(const HttpResponse& response) {
    return response.charset().empty() ? response.body : response.bodyText();
}

// Refuses the empty id and everything that could change the path's structure: "a/b", "..", "a?b"
// and "a%2Fb" all fail.
bool ZaviviRequestBase::isPathSegment(const std::string& id) {
    if (id.empty()) return false;
    return std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; });
}

std::string ZaviviRequestBase::readErrorForLog(const std::exception& e) {
    // The library's own message for a syntax error quotes the text last read, which could be part
    // of a token; the byte position does not.
    if (const auto* syntax = dynamic_cast<const nlohmann::json::parse_error*>(&e))
        return "the answer is not valid JSON (byte " + std::to_string(syntax->byte) + ")";
    return e.what();
}

}  // namespace neska
