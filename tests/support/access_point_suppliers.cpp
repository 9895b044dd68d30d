/*
 * Answers the supplier requests of the test access point (list, read, create, update, delete) from
 * a map of id to "data" JSON text, and lets a test seed that map and see what was sent. Handlers
 * and accessors share this state under mutex_, which is not recursive, so a handler must not call
 * a public accessor such as knowsSupplier. A handler takes the lock, then gives answerFailure the
 * first say, so requests answered by a scripted failure leave no trace in the recorded bodies or
 * ids.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "support/access_point_server.h"

namespace neska::test {

namespace {

using Json = nlohmann::ordered_json;

void notFound(httplib::Response& res) {
    res.status = 404;
    res.set_content(R"({"errors":[{"code":"resourceNotFound"}]})", AccessPointServer::kJsonApi);
}

void badRequest(httplib::Response& res) {
    res.status = 400;
    res.set_content(R"({"errors":[{"code":"invalidRequest"}]})", AccessPointServer::kJsonApi);
}

// The "data" object of a request body; throws when there is none.
Json dataOf(const std::string& body) {
    // A malformed body, a missing "data" and a "data" that is no object all surface as a
    // std::exception, which the callers turn into a 400.
    Json data = Json::parse(body).at("data");
    if (!data.is_object()) throw std::runtime_error("data");
    return data;
}

// Entries of the IBAN and name lists without an id get "<supplier>-iban-<n>" or "<supplier>-name-<n>".
void giveEntryIds(Json& attributes, const std::string& id) {
    for (const char* list : {"ibans", "names"}) {
        if (!attributes.contains(list) || !attributes[list].is_array()) continue;
        // n counts positions, entries that already have an id included: for "sup-1", the ibans
        // [{"id":"x"},{}] keep "x" and give the second entry "sup-1-iban-2".
        int n = 0;
        for (Json& item : attributes[list]) {
            ++n;
            if (!item.is_object()) continue;
            if (!item.contains("id") || item["id"] == "")
                item["id"] = id + "-" + std::string(list).substr(0, 4) + "-" + std::to_string(n);
        }
    }
}

}  // namespace

void AccessPointServer::registerSupplierRoutes() {
    guard("GET", "/einvoicing/suppliers", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        if (answerFailure(res)) return;
        std::string list;
        // Joined as text without parsing, so what setSupplierData stored goes out verbatim, valid
        // or not. The order is that of the map's keys: "sup-10" comes before "sup-2".
        for (const auto& [id, data] : suppliers_) list += (list.empty() ? "" : ",") + data;
        res.status = 200;
        res.set_content("{\"data\":[" + list + "]}", kJsonApi);
    });
    guard("GET", "/einvoicing/suppliers/([^/]+)", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        if (answerFailure(res)) return;
        auto it = suppliers_.find(req.matches[1]);
        if (it == suppliers_.end()) return notFound(res);
        res.status = 200;
        res.set_content("{\"data\":" + it->second + "}", kJsonApi);
    });
    guard("POST", "/einvoicing/suppliers", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        if (answerFailure(res)) return;
        // Kept before parsing, so supplierBodies also holds bodies answered 400. The counter moves
        // after parsing, so a rejected body uses up no number.
        supplierBodies_.push_back(req.body);
        Json data;
        try {
            data = dataOf(req.body);
        } catch (const std::exception&) {
            return badRequest(res);
        }
        const std::string id = "sup-" + std::to_string(++supplierCount_);
        data["id"] = id;
        // operator[] adds a null "attributes" when the request has none, and the default status
        // below turns it into an object: such a supplier ends with {"onboardingStatus":"CREATED"}.
        giveEntryIds(data["attributes"], id);
        if (!data["attributes"].contains("onboardingStatus")) data["attributes"]["onboardingStatus"] = "CREATED";
        suppliers_[id] = data.dump();
        res.status = 201;
        res.set_content(Json{{"data", data}}.dump(), kJsonApi);
    });
    guard("PATCH", "/einvoicing/suppliers/([^/]+)", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        if (answerFailure(res)) return;
        supplierUpdates_.push_back(req.body);
        // Only a creation sets the company's numbers; an update that sends them is a fault.
        if (req.body.find("enterpriseIdentification") != std::string::npos) {
            // The text search finds the word at any depth of the body and runs before the lookup,
            // so an unknown id gets 400 here, not 404.
            ADD_FAILURE() << "a supplier update holds \"enterpriseIdentification\": " << req.body;
            return badRequest(res);
        }
        const std::string id = req.matches[1];
        auto it = suppliers_.find(id);
        if (it == suppliers_.end()) return notFound(res);
        Json data;
        Json stored;
        try {
            data = dataOf(req.body);
            // Text given by setSupplierData may not parse; the update then answers 400 and the
            // stored text stays as it was.
            stored = Json::parse(it->second);
        } catch (const std::exception&) {
            return badRequest(res);
        }
        // The merge goes one level deep: a sent "names" list replaces the stored list whole,
        // attributes not sent stay, and a sent null is stored as null.
        if (data.contains("attributes") && data["attributes"].is_object())
            for (const auto& [name, value] : data["attributes"].items()) stored["attributes"][name] = value;
        giveEntryIds(stored["attributes"], id);
        it->second = stored.dump();
        res.status = 200;
        res.set_content(Json{{"data", stored}}.dump(), kJsonApi);
    });
    guard("DELETE", "/einvoicing/suppliers/([^/]+)", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        if (answerFailure(res)) return;
        const std::string id = req.matches[1];
        // Noted before the lookup, so deletions answered 404 are listed too.
        deletedSuppliers_.push_back(id);
        if (suppliers_.erase(id) == 0) return notFound(res);
        res.status = 204;
    });
}

void AccessPointServer::addSupplier(const std::string& id) {
    const Json data{{"id", id},
                    {"type", "supplier"},
                    {"attributes", {{"enterpriseIdentification", {{"enterpriseNumber", ""}, {"vatNumber", ""}}},
                                    {"onboardingStatus", "CREATED"}}}};
    std::lock_guard lock(mutex_);
    suppliers_[id] = data.dump();
}

void AccessPointServer::setSupplierData(const std::string& id, const std::string& dataJson) {
    std::lock_guard lock(mutex_);
    suppliers_[id] = dataJson;
}

bool AccessPointServer::knowsSupplier(const std::string& id) const {
    std::lock_guard lock(mutex_);
    return suppliers_.count(id) > 0;
}

std::vector<std::string> AccessPointServer::supplierBodies() const {
    std::lock_guard lock(mutex_);
    return supplierBodies_;
}

std::vector<std::string> AccessPointServer::supplierUpdates() const {
    std::lock_guard lock(mutex_);
    return supplierUpdates_;
}

std::vector<std::string> AccessPointServer::deletedSuppliers() const {
    std::lock_guard lock(mutex_);
    return deletedSuppliers_;
}

}  // namespace neska::test
