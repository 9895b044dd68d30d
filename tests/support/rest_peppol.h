#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/rest_server.h"

namespace neska::test {

// The registration copies the server received on "registerpeppol", in order.
class PeppolCopies {
public:
    using Json = nlohmann::ordered_json;
    std::vector<Json> all() const {
        std::lock_guard lock(mutex_);
        return copies_;
    }
    void add(Json copy) {
        std::lock_guard lock(mutex_);
        copies_.push_back(std::move(copy));
    }

private:
    mutable std::mutex mutex_;
    std::vector<Json> copies_;
};

// POST "registerpeppol": keeps the posted JSON object and answers 200; anything but a JSON
// object answers 400. Faults come through the server's failRoute("POST", "registerpeppol", ...).
std::shared_ptr<PeppolCopies> installPeppolRoutes(RestServer& rest);

}  // namespace neska::test
