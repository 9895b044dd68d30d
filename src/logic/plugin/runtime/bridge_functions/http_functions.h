#pragma once

#include <string>
#include <utility>
#include <vector>

namespace neska {

// The plug-ins' web call: http or https only, 15 s to connect, 30 s in all, 10 MB of answer at most,
// no redirects. Answers the JSON text of {"statusCode", "body", "headers"}, or of {"error": true,
// "message", "statusCode": -1} for a request that could not be made; never fails. Network: run it
// off the window thread.
class HttpFunctions {
public:
    static constexpr int64_t kConnectMs = 15'000;
    static constexpr int64_t kTotalMs = 30'000;
    static constexpr int64_t kMaxBodyBytes = 10 << 20;
    // Tests shorten the whole-request limit (0: back to 30 s) so that a stalled server fails soon.
    static void setTotalLimitForTest(int64_t ms);
    static std::string httpRequest(const std::string& method, const std::string& url, const std::string& body,
                                   std::vector<std::pair<std::string, std::string>> headers);
};

}  // namespace neska
