/*
 * Makes a plug-in's web call and packs the outcome into one JSON text. The method, address and
 * headers are checked first, then the request is sent with fixed limits, and the body is decoded
 * to text. Refusals and failures are thrown inside the one try block, so they end in the same
 * catch, which logs them and builds the error answer.
 */
#include "logic/plugin/runtime/bridge_functions/http_functions.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "base/services/http_client.h"
#include "base/services/log_service.h"
#include "base/tools/plugin_lang/plugin_lexer.h"
#include "base/tools/string_tools.h"

namespace neska {

namespace {

using Json = nlohmann::ordered_json;

std::string errorAnswer(const std::string& message) {
    Json j;
    j["error"] = true;
    j["message"] = message;
    j["statusCode"] = -1;
    // Bad UTF-8 in the message is replaced, because the default dump throws on it, and a throw
    // from here would leave httpRequest through its catch block.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Atomic because a test may set it on one thread while a request reads it on another; 0 means that
// kTotalMs applies.
std::atomic<int64_t> totalLimitForTest{0};

bool isContentType(const std::string& name) { return StringTools::toLower(name) == "content-type"; }

}  // namespace

void HttpFunctions::setTotalLimitForTest(int64_t ms) { totalLimitForTest = ms; }

std::string HttpFunctions::httpRequest(const std::string& method, const std::string& url, const std::string& body,
                                       std::vector<std::pair<std::string, std::string>> headers) {
    const std::string verb = StringTools::toUpper(method);
    try {
        if (verb != "GET" && verb != "POST" && verb != "PUT" && verb != "DELETE" && verb != "PATCH")
            throw std::invalid_argument("Unsupported HTTP method: " + method);
        const std::string lower = StringTools::toLower(url);
        if (lower.rfind("http://", 0) != 0 && lower.rfind("https://", 0) != 0)
            throw std::invalid_argument("Unsupported URL: only http and https are allowed: " + HttpClient::urlForLog(url));
        // One content type, spelled "Content-Type" whatever case the plug-in used.
        bool hasType = false;
        for (auto& [name, value] : headers)
            if (isContentType(name)) {
                // Names are compared without case, so "content-type" beside "Content-Type" counts
                // as two and is refused before anything is sent.
                if (hasType) throw std::invalid_argument("the header Content-Type is given twice");
                name = "Content-Type";
                hasType = true;
            }
        if (!hasType) headers.emplace_back("Content-Type", "application/json");
        HttpRequest request;
        request.method = verb;
        request.url = url;
        request.headers = std::move(headers);
        // For GET and DELETE a body given by the plug-in is dropped without an error.
        if (verb == "POST" || verb == "PUT" || verb == "PATCH") request.body = body;
        request.connectTimeoutMs = kConnectMs;
        const int64_t total = totalLimitForTest > 0 ? totalLimitForTest.load() : kTotalMs;
        request.timeoutMs = total;
        // The stall limit equals the total, so a quiet server is cut off by the whole-request
        // limit and not earlier.
        request.stallTimeoutMs = total;
        request.maxBodyBytes = kMaxBodyBytes;
        request.followRedirects = false;
        // The status is not judged here: a returned 404 becomes a normal answer with statusCode
        // 404 and no "error" key.
        const HttpResponse response = HttpClient::send(request);
        LogService::pluginPrint("httpRequest " + verb + " " + HttpClient::urlForLog(url) + " " + std::to_string(response.statusCode));
        std::string text;
        const std::string charset = response.charset();
        const std::string type = StringTools::toLower(response.contentType);
        // JSON is UTF-8 unless stated otherwise, so without a charset its bytes are kept as they
        // came; other bodies go through the decoder.
        if (charset.empty() && type.rfind("application/json", 0) == 0) text = response.body;
        else text = HttpClient::decodeText(response.body, charset);
        Json headersJson = Json::object();
        for (const auto& [name, value] : response.headers) {
            // Header names differ only by case for the same header, so they are merged in lower
            // case: "X-A: 1" and "x-a: 2" become "x-a": "1,2".
            const std::string key = StringTools::toLower(name);
            if (headersJson.contains(key)) headersJson[key] = headersJson[key].get<std::string>() + "," + value;
            else headersJson[key] = value;
        }
        Json answer;
        answer["statusCode"] = response.statusCode;
        answer["body"] = text;
        answer["headers"] = std::move(headersJson);
        // A body that is not UTF-8 keeps its readable part: each bad byte becomes U+FFFD.
        return answer.dump(-1, ' ', false, Json::error_handler_t::replace);
    } catch (const std::exception& e) {
        LogService::pluginPrint("httpRequest " + verb + " " + HttpClient::urlForLog(url) + " failed", std::string(e.what()));
        return errorAnswer(e.what());
    }
}

}  // namespace neska
