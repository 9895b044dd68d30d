#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "support/rest_server.h"

namespace neska::test {

// The server's single insert of a lookup table: POST "codes" (no "/list") answers the body that
// the test sets, "57" by default; its faults come from the RestServer's failRoute("POST", "codes").
class RestCodes {
public:
    void answer(const std::string& body);
    std::string body() const;
    // How many inserts reached the route.
    int64_t inserts() const;

private:
    friend std::shared_ptr<RestCodes> installRestCodes(RestServer& server);
    mutable std::mutex mutex_;
    std::string body_ = "57";
    int64_t inserts_ = 0;
};

// Adds the route to the server; the returned object decides its answers.
std::shared_ptr<RestCodes> installRestCodes(RestServer& server);

}  // namespace neska::test
