#include "support/access_point_server.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace neska::test {

namespace {

using Json = nlohmann::ordered_json;

}  // namespace

void AccessPointServer::registerSupplierRoutes() {
    // Supplier registration: the created supplier gets an id, and each account number and name
    // one of its own ("<supplier>-iban-<n>", "<supplier>-name-<n>").
    guard("POST", "/einvoicing/suppliers", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        if (answerFailure(res)) return;
        supplierBodies_.push_back(req.body);
        Json data;
        try {
            data = Json::parse(req.body).at("data");
            if (!data.is_object()) throw std::runtime_error("data");
        } catch (const std::exception&) {
            res.status = 400;
            res.set_content(R"({"errors":[{"code":"invalidRequest"}]})", kJsonApi);
            return;
        }
        const std::string id = "sup-" + std::to_string(++supplierCount_);
        data["id"] = id;
        for (const char* list : {"ibans", "names"}) {
            auto& attributes = data["attributes"];
            if (!attributes.contains(list) || !attributes[list].is_array()) continue;
            int n = 0;
            for (Json& item : attributes[list])
                item["id"] = id + "-" + std::string(list).substr(0, 4) + "-" + std::to_string(++n);
        }
        suppliers_.insert(id);
        res.status = 201;
        res.set_content(Json{{"data", data}}.dump(), kJsonApi);
    });
    guard("DELETE", "/einvoicing/suppliers/([^/]+)", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        if (answerFailure(res)) return;
        const std::string id = req.matches[1];
        deletedSuppliers_.push_back(id);
        if (suppliers_.erase(id) == 0) {
            res.status = 404;
            res.set_content(R"({"errors":[{"code":"resourceNotFound"}]})", kJsonApi);
            return;
        }
        res.status = 204;
    });
}

void AccessPointServer::addSupplier(const std::string& id) {
    std::lock_guard lock(mutex_);
    suppliers_.insert(id);
}

bool AccessPointServer::knowsSupplier(const std::string& id) const {
    std::lock_guard lock(mutex_);
    return suppliers_.count(id) > 0;
}

std::vector<std::string> AccessPointServer::supplierBodies() const {
    std::lock_guard lock(mutex_);
    return supplierBodies_;
}

std::vector<std::string> AccessPointServer::deletedSuppliers() const {
    std::lock_guard lock(mutex_);
    return deletedSuppliers_;
}

}  // namespace neska::test
