/*
 * Asks a server two questions over HTTP and turns each answer, or whatever goes wrong, into a
 * Result. Both public methods follow one path: start a stopwatch, build the address, send the
 * request, log the status, refuse any status but 200, then decode the body. Helpers throw inside
 * that path, and the outer catch of each method sends the exception through one function that logs
 * it and makes the error text. No state is kept between calls.
 */
#include "store/dao_client/table_last_sync_ldao.h"

#include <charconv>
#include <chrono>
#include <exception>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/services/http_client.h"
#include "base/services/internet_service.h"
#include "base/services/log_service.h"
#include "base/services/network_guard.h"
#include "base/services/session_service.h"
#include "base/tools/json_depth.h"
#include "base/tools/string_tools.h"
#include "store/dao/base_dao.h"

namespace neska {

namespace {

// A failure whose text is already the one for users.
class LastSyncFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Timing starts at construction, so the object is created before the request it measures. The
// steady clock keeps a change of the system time from distorting the result.
class LastSyncStopwatch {
public:
    int64_t ms() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// An address given in the parameter wins; the session's is used only when that is empty.
std::string lastSyncBaseUrl(const ApiParam& apiParam) {
    return apiParam.baseUrl.empty() ? SessionService::baseUrl() : apiParam.baseUrl;
}

// Logs the failure once, with the address and the time taken, and gives its text (never empty).
std::string lastSyncFailureText(std::exception_ptr error, const std::string& url, int64_t elapsedMs) {
    std::string text;
    try {
        // Rethrowing lets the handlers below choose by type. LastSyncFailure derives from
        // std::exception, so its handler must come first or it would never be reached.
        std::rethrow_exception(error);
    } catch (const LastSyncFailure& e) {
        text = InternetService::exceptionErrorMessage(std::string(e.what()), url, elapsedMs);
    } catch (const std::exception& e) {
        text = InternetService::exceptionErrorMessage(e, url, elapsedMs);
    } catch (...) {
        text = InternetService::exceptionErrorMessage(std::string("Unknown error"), url, elapsedMs);
    }
    return text.empty() ? std::string("Unknown error") : text;
}

// Accepts one whole decimal integer with blanks around it: " 42 " gives 42, while an empty body,
// "42.0" or a number beyond int64_t throws.
int64_t parseVersion(const std::string& body) {
    const std::string t = StringTools::trim(body);
    int64_t value = 0;
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // from_chars stops quietly at the first foreign character: "12a" yields 12 with ptr on the
    // "a", so only the end test rejects it.
    if (t.empty() || ec != std::errc() || ptr != t.data() + t.size())
        throw LastSyncFailure("The change-tracking version is not an integer: '" + StringTools::left(t, 40) + "'");
    return value;
}

std::string answerText(const HttpResponse& response) {
    // JSON is UTF-8 unless the answer names another charset.
    return response.charset().empty() ? response.body : response.bodyText();
}

}  // namespace

Result<int64_t> TableLastSyncLDAO::getChangeTrackingCurrentVersion(const ApiParam& apiParam) {
    NetworkGuard::enter("TableLastSyncLDAO", "getChangeTrackingCurrentVersion");
    LastSyncStopwatch watch;
    // Declared outside the try so that the handler can still name the address; it stays empty if
    // building it throws.
    std::string url;
    try {
        url = BaseDAO::tableUrl(lastSyncBaseUrl(apiParam), "changetracking");
        LogService::verbose(HttpClient::urlForLog(url));
        HttpResponse response = HttpClient::get(url, BaseDAO::headers(apiParam));
        const std::string body = answerText(response);
        LogService::verbose("Status=" + std::to_string(response.statusCode) + " - body='" + StringTools::left(body, 200) +
                            "' (" + std::to_string(watch.ms()) + " ms)");
        // Tested before parsing, so that an error page is reported by its status and not as a
        // malformed version.
        if (response.statusCode != 200) throw LastSyncFailure(InternetService::responseErrorMessage(response));
        return parseVersion(body);
    } catch (...) {
        return failure(lastSyncFailureText(std::current_exception(), url, watch.ms()));
    }
}

Result<std::vector<TableLastSync>> TableLastSyncLDAO::getList(const std::vector<TableLastSync>& list,
                                                              const ApiParam& apiParam) {
    NetworkGuard::enter("TableLastSyncLDAO", "getList");
    // Logged as an error, yet answered as a success with no entries.
    if (list.empty()) {
        LogService::error("TableLastSyncDAO.getList called with an empty list");
        return std::vector<TableLastSync>();
    }
    LastSyncStopwatch watch;
    LogService::verbose("TableLastSyncDAO.getList(listTable[" + std::to_string(list.size()) + "])");
    std::string url;
    try {
        url = BaseDAO::tableUrl(lastSyncBaseUrl(apiParam), "tablelastsync");
        std::string body = "[";
        // Two entries a and b give "[ a, b]".
        for (size_t i = 0; i < list.size(); ++i) body += (i == 0 ? " " : ", ") + list[i].toJsonText();
        body += "]";
        HttpResponse response = HttpClient::post(url, body, BaseDAO::headers(apiParam));
        LogService::verbose("Status=" + std::to_string(response.statusCode) + " (" + std::to_string(watch.ms()) + " ms)");
        if (response.statusCode != 200) throw LastSyncFailure(InternetService::responseErrorMessage(response));

        Json answer;
        // The inner handlers only reword parsing failures; what they throw lands in the outer
        // catch, which does the logging.
        try {
            answer = parseJson<Json>(answerText(response), "The server's answer");
        } catch (const JsonTooDeep& e) {
            throw LastSyncFailure(e.what());
        } catch (const Json::parse_error& e) {
            throw LastSyncFailure("The server's answer is not valid JSON (byte " + std::to_string(e.byte) + ")");
        }
        // Valid JSON can still be an object or a number; an empty array passes and gives an empty
        // list.
        if (!answer.is_array()) throw LastSyncFailure("The server's answer is not a list");
        std::vector<TableLastSync> out;
        out.reserve(answer.size());
        // An element that throws here discards the entries already converted: the caller gets the
        // full list or an error.
        for (const auto& element : answer) out.push_back(TableLastSync::fromJson(element));
        LogService::verbose("  -> " + std::to_string(watch.ms()) + " ms");
        return out;
    } catch (...) {
        return failure(lastSyncFailureText(std::current_exception(), url, watch.ms()));
    }
}

}  // namespace neska
