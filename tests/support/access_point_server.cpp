#include "support/access_point_server.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "invoice/ubl/zavivi_request_base.h"

namespace neska::test {

namespace {

using Json = nlohmann::ordered_json;

const char* kJsonApi = "application/vnd.api+json";

// The document formats of a receiver as the access point lists them.
std::string formatId(const std::string& kind) {
    if (kind == "BIS3") return "urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:billing:3.0";
    if (kind == "UBL.BE") return "urn:cen.eu:en16931:2017#conformant#urn:UBL.BE:1.0.0.20180214";
    return kind;
}

}  // namespace

AccessPointServer::AccessPointServer() {
    server_.post("/einvoicing/peppol/customer-searches", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        if (failStatus_ != 0) {
            res.status = failStatus_;
            res.set_content(failBody_, "text/plain");
            return;
        }
        std::string reference;
        try {
            reference = Json::parse(req.body).at("data").at("attributes").at("customerReference").get<std::string>();
        } catch (const Json::exception&) {
            res.status = 400;
            res.set_content(R"({"errors":[{"code":"invalidRequest"}]})", kJsonApi);
            return;
        }
        searched_.push_back(reference);
        auto it = receivers_.find(reference);
        if (it == receivers_.end()) {
            res.status = 404;
            res.set_content(R"({"errors":[{"code":"resourceNotFound"}]})", kJsonApi);
            return;
        }
        Json formats = Json::array();
        for (const std::string& kind : it->second)
            formats.push_back({{"customizationId", formatId(kind)}, {"documentType", "Invoice"}});
        Json body;
        body["data"]["type"] = "peppolCustomerSearch";
        body["data"]["id"] = "search-1";
        body["data"]["attributes"]["customerReference"] = reference;
        body["data"]["attributes"]["supportedDocumentFormats"] = formats;
        res.status = 200;
        res.set_content(body.dump(), kJsonApi);
    });
    server_.get("/einvoicing/peppol/suppliers/([^/]+)/([^/]+)/([^/]+)",
                [this](const httplib::Request& req, httplib::Response& res) {
                    std::lock_guard lock(mutex_);
                    if (failStatus_ != 0) {
                        res.status = failStatus_;
                        res.set_content(failBody_, "text/plain");
                        return;
                    }
                    auto it = outbound_.find({req.matches[1], req.matches[2], req.matches[3]});
                    if (it == outbound_.end()) {
                        res.status = 404;
                        res.set_content(R"({"errors":[{"code":"resourceNotFound"}]})", kJsonApi);
                        return;
                    }
                    const Outbound& o = it->second;
                    Json data;
                    data["id"] = std::get<2>(it->first);
                    data["type"] = std::get<1>(it->first) == "invoices" ? "peppolInvoice" : "peppolCreditNote";
                    if (o.withAttributes) {
                        Json a = Json::object();
                        if (!o.createdAt.empty()) a["createdAt"] = o.createdAt;
                        if (!o.errorsJson.empty()) a["errors"] = Json::parse(o.errorsJson);
                        a["businessStatus"] = o.businessStatus;
                        a["status"] = o.status;
                        a["technicalStatus"] = o.technicalStatus;
                        a["transmissionId"] = o.transmissionId;
                        data["attributes"] = a;
                    }
                    data["relationships"]["supplier"]["data"] = {{"id", std::get<0>(it->first)}, {"type", "supplier"}};
                    res.status = 200;
                    res.set_content(Json{{"data", data}}.dump(), kJsonApi);
                });
    // Supplier registration: the created supplier gets an id, and each account number and name
    // one of its own ("<supplier>-iban-<n>", "<supplier>-name-<n>").
    server_.post("/einvoicing/suppliers", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        if (failStatus_ != 0) {
            res.status = failStatus_;
            res.set_content(failBody_, "text/plain");
            return;
        }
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
    server_.del("/einvoicing/suppliers/([^/]+)", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        if (failStatus_ != 0) {
            res.status = failStatus_;
            res.set_content(failBody_, "text/plain");
            return;
        }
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

AccessPointServer::~AccessPointServer() { stop(); }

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

void AccessPointServer::start() {
    server_.start();
    oldAddress_ = ZaviviRequestBase::baseAddress();
    ZaviviRequestBase::setBaseAddress(server_.baseUrl());
    started_ = true;
}

void AccessPointServer::stop() {
    if (!started_) return;
    started_ = false;
    server_.stop();
    ZaviviRequestBase::setBaseAddress(oldAddress_);
}

void AccessPointServer::setReceiver(const std::string& reference, const std::vector<std::string>& kinds) {
    std::lock_guard lock(mutex_);
    receivers_[reference] = kinds;
}

void AccessPointServer::setOutbound(const std::string& supplierId, const std::string& kind, const std::string& id,
                                    const Outbound& outbound) {
    std::lock_guard lock(mutex_);
    outbound_[{supplierId, kind, id}] = outbound;
}

void AccessPointServer::failWith(int status, const std::string& body) {
    std::lock_guard lock(mutex_);
    failStatus_ = status;
    failBody_ = body;
}

std::vector<std::string> AccessPointServer::searchedReferences() const {
    std::lock_guard lock(mutex_);
    return searched_;
}

int64_t AccessPointServer::requestCount() const { return static_cast<int64_t>(server_.requests().size()); }

}  // namespace neska::test
