#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace neska {

struct HttpResponse;

// Small questions to the REST server that belong to no table, and the texts shown for
// failed requests. Keeps no state; safe in any thread.
class InternetService {
public:
    static constexpr int64_t kAvailabilityTimeoutMs = 4000;

    // GET "version" of the base address within the time-out (4 s); true only for status 200.
    // Network: may call the server; run it as a background job.
    static bool isApiAvailable(int64_t timeoutMs = kAvailabilityTimeoutMs);
    // Milliseconds taken by a GET of the base address, also when it failed.
    // Network: may call the server; run it as a background job.
    static int64_t apiLatencyMilliseconds();

    // The user text for a response that is not a success.
    static std::string responseErrorMessage(const HttpResponse& response);

    // The user text for a failed request, logged with the URL (without credentials or query).
    // An empty text passes unchanged and is not logged. A failure already logged below (a
    // DaoException) is not given to these: its text is passed on as it is.
    static std::string exceptionErrorMessage(const std::string& error, const std::string& url = {},
                                             std::optional<int64_t> elapsed = std::nullopt);
    static std::string exceptionErrorMessage(const std::exception& error, const std::string& url = {},
                                             std::optional<int64_t> elapsed = std::nullopt);

    // Test seam: the clock, in milliseconds, that times the requests of this thread (the steady
    // clock when empty).
    static void setClockForTest(std::function<int64_t()> ms);
};

}  // namespace neska
