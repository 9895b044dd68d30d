/*
 * Answers each POST to "codes" with a settable text and counts it, in state shared by handler and
 * caller.
 */
#include "support/rest_codes.h"

namespace neska::test {

void RestCodes::answer(const std::string& body) {
    std::lock_guard<std::mutex> lock(mutex_);
    body_ = body;
}

std::string RestCodes::body() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return body_;
}

int64_t RestCodes::inserts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return inserts_;
}

std::shared_ptr<RestCodes> installRestCodes(RestServer& server) {
    auto codes = std::make_shared<RestCodes>();
    // The handler's own shared_ptr keeps the state alive even if the caller drops the returned
    // one.
    server.addTableRoute("POST", "codes", [codes](const httplib::Request&, httplib::Response& res) {
        // Copied out under the lock, so the response is filled without holding it.
        std::string body;
        {
            std::lock_guard<std::mutex> lock(codes->mutex_);
            ++codes->inserts_;
            body = codes->body_;
        }
        res.status = 200;
        res.set_content(body, "text/plain");
    });
    return codes;
}

}  // namespace neska::test
