/*
 * Probes the REST server and turns failed requests into texts for the user. Both probes enter the
 * network guard, read the session's base address, time one GET and log the outcome; a failed
 * request becomes a return value, not an exception. Answers that arrived with an error status go
 * to responseErrorMessage(), requests that threw go to exceptionErrorMessage(), which logs before
 * it returns.
 */
#include "base/services/internet_service.h"

#include <chrono>

#include "base/services/http_client.h"
#include "base/services/log_service.h"
#include "base/services/network_guard.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"

namespace neska {

namespace {

// One per thread, so a test that replaces the clock does not disturb the timing of other threads.
thread_local std::function<int64_t()> clockForTest;

int64_t nowMs() {
    if (clockForTest) return clockForTest();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Runs from its construction, so it is declared right before the request it measures.
class Stopwatch {
public:
    int64_t ms() const { return nowMs() - start_; }

private:
    int64_t start_ = nowMs();
};

// Logs the failure and gives the error's text.
std::string logFailure(const std::string& error, const std::string& url, std::optional<int64_t> elapsed) {
    // The time goes into the log line only: "x" after 120 ms is logged as "x in 120 ms" but
    // returned as "x".
    std::string suffix = elapsed ? " in " + std::to_string(*elapsed) + " ms" : std::string();
    if (url.empty())
        LogService::exception(error + suffix);
    else
        LogService::exception(HttpClient::urlForLog(url) + " => " + error + suffix);
    return error;
}

}  // namespace

bool InternetService::isApiAvailable(int64_t timeoutMs) {
    NetworkGuard::enter("InternetService", "isApiAvailable");
    const std::string baseUrl = SessionService::baseUrl();
    Stopwatch watch;
    try {
        int status = 0;
        std::string body;
        try {
            // The path is appended without a separator, so the base address must end with its own
            // slash. The time-out limits the whole request, and 0 would set no such limit.
            HttpResponse response = HttpClient::get(baseUrl + "version", {}, timeoutMs);
            status = response.statusCode;
            body = response.bodyText();
        } catch (const HttpTimeoutException&) {
            LogService::warning("API not available: timeout after " + std::to_string(timeoutMs) + " ms");
            // A time-out is given a status of its own here, so it passes through the same log line
            // as a real answer and yields false. Other failures skip that line and reach the outer
            // catch.
            status = 408;
            body = "Error";
        }
        LogService::info("isApiAvailable -> " + std::to_string(status) + " (" + body + ") in " +
                         std::to_string(watch.ms()) + " ms");
        return status == 200;
    } catch (const std::exception& e) {
        LogService::exception("isApiAvailable('" + HttpClient::urlForLog(baseUrl) + "'):\n" + e.what());
        return false;
    }
}

int64_t InternetService::apiLatencyMilliseconds() {
    NetworkGuard::enter("InternetService", "apiLatencyMilliseconds");
    const std::string baseUrl = SessionService::baseUrl();
    Stopwatch watch;
    try {
        // Any status counts as an answer, and with no time-out given the client's connect and
        // stall limits apply.
        HttpResponse response = HttpClient::get(baseUrl);
        int64_t ms = watch.ms();
        LogService::info("apiLatencyMilliseconds -> " + std::to_string(ms) + " ms (" +
                         std::to_string(response.statusCode) + ")");
        return ms;
    } catch (const std::exception& e) {
        // Read before logging, so the cost of the log write is not counted. The result alone does
        // not tell a failure from a slow answer.
        int64_t ms = watch.ms();
        LogService::exception("apiLatencyMilliseconds -> " + std::to_string(ms) + " ms (" + e.what() + ")");
        return ms;
    }
}

std::string InternetService::responseErrorMessage(const HttpResponse& response) {
    const std::string body = HttpClient::cleanServerMessage(response.bodyText());
    // The 403 text leaves the server's message out. A status without a case of its own shows its
    // number: 500 with body "x" fills {0} with "x" and {1} with 500.
    switch (response.statusCode) {
        case 400: return TS::lArgs("2776^Bad request:\n{0}", {body});
        case 401: return TS::lArgs("2777^Unauthorized:\n{0}", {body});
        case 403: return TS::l("2778^Server is not responding. Try again later.");
        default: return TS::lArgs("2779^Server error:\n{0} ({1})", {body, response.statusCode});
    }
}

std::string InternetService::exceptionErrorMessage(const std::string& error, const std::string& url,
                                                   std::optional<int64_t> elapsed) {
    if (error.empty()) return error;
    return logFailure(error, url, elapsed);
}

std::string InternetService::exceptionErrorMessage(const std::exception& error, const std::string& url,
                                                   std::optional<int64_t> elapsed) {
    std::string text = logFailure(error.what(), url, elapsed);
    // Relies on the prefix that HttpClient puts on connection failures. The log already holds the
    // full text when the user gets the general one; the "TimeoutException: " prefix does not
    // match.
    if (StringTools::contains(text, "SocketException"))
        return TS::l("2780^Cannot connect to server.\nCheck your internet connection.");
    return text;
}

// To be set before a stopwatch starts, as one already running would subtract a start time of the
// former clock.
void InternetService::setClockForTest(std::function<int64_t()> ms) { clockForTest = std::move(ms); }

}  // namespace neska
