#include "support/access_point_server.h"

#include <nlohmann/json.hpp>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <atomic>
#include <unistd.h>

#include "invoice/ubl/zavivi_credentials.h"
#include "invoice/ubl/zavivi_request_base.h"
#include "tools/string_tools.h"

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

const char* kKeyPassword = "key-pass-1";

std::unique_ptr<httplib::Server> sslServer(const TestCa& ca, const TestCa::Issued& cert) {
    // The server takes the store; certificate and key are copied into its context.
    auto server = std::make_unique<httplib::SSLServer>(cert.certificate.get(), cert.key.get(), ca.newStore());
    if (!server->is_valid()) throw std::runtime_error("AccessPointServer: no TLS context");
    return server;
}

std::string clientOf(const std::string& environment) { return "client-" + environment; }
std::string secretOf(const std::string& environment) { return "secret-" + environment; }

}  // namespace

void AccessPointServer::guard(const std::string& method, const std::string& pattern,
                              LocalHttpServer::Handler handler) {
    server_.on(method, pattern, [this, handler](const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard lock(mutex_);
            const std::string auth = req.get_header_value("Authorization");
            auto it = auth.rfind("Bearer ", 0) == 0 ? tokens_.find(auth.substr(7)) : tokens_.end();
            if (it == tokens_.end()) {
                res.status = 401;
                res.set_content(R"({"errors":[{"code":"unauthorized"}]})", kJsonApi);
                return;
            }
            if (it->second != environment_) {
                res.status = 403;
                res.set_content(R"({"errors":[{"code":"forbidden"}]})", kJsonApi);
                return;
            }
        }
        handler(req, res);
    });
}

AccessPointServer::AccessPointServer(const std::string& caFolder)
    : serverCert_(ca_.issueServer()),
      caFolder_(caFolder.empty() ? std::filesystem::temp_directory_path().string() : caFolder),
      server_(sslServer(ca_, serverCert_), true) {
    static std::atomic<int> count{0};
    caFile_ = (std::filesystem::path(caFolder_) /
               ("access-point-ca-" + std::to_string(::getpid()) + "-" + std::to_string(++count) + ".pem"))
                  .string();
    server_.post("/einvoicing/oauth2/token", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        ++tokenCount_;
        const std::string auth = req.get_header_value("Authorization");
        std::string environment;
        for (const char* env : {"integration", "production"})
            if (auth == "Basic " + StringTools::encodeBase64(clientOf(env) + ":" + secretOf(env))) environment = env;
        if (environment.empty() || req.body != "grant_type=client_credentials") {
            res.status = 401;
            res.set_content(R"({"error":"invalid_client"})", "application/json");
            return;
        }
        const std::string token = "bearer-" + environment + "-" + std::to_string(tokenCount_);
        tokens_[token] = environment;
        Json body{{"access_token", token},
                  {"expires_in", tokenLifetime_},
                  {"refresh_token", "refresh-" + token},
                  {"refresh_expires_in", 0}};
        res.status = 200;
        res.set_content(body.dump(), "application/json");
    });
    guard("POST", "/einvoicing/peppol/customer-searches", [this](const httplib::Request& req, httplib::Response& res) {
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
    guard("GET", "/einvoicing/peppol/suppliers/([^/]+)/([^/]+)/([^/]+)",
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
    guard("POST", "/einvoicing/suppliers", [this](const httplib::Request& req, httplib::Response& res) {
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
    guard("DELETE", "/einvoicing/suppliers/([^/]+)", [this](const httplib::Request& req, httplib::Response& res) {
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
    {
        std::ofstream out(caFile_, std::ios::binary | std::ios::trunc);
        out << ca_.certificatePem();
        if (!out) throw std::runtime_error("AccessPointServer: cannot write " + caFile_);
    }
    server_.start();
    oldAddress_ = ZaviviRequestBase::baseAddress();
    ZaviviRequestBase::setBaseAddress(server_.baseUrl());
    ZaviviRequestBase::setCaFile(caFile_);
    const Json credentials = Json::parse(credentialsJson("integration"));
    ZaviviCredentials::clear();
    ZaviviCredentials::set({credentials["clientId"], credentials["clientSecret"],
                            StringTools::decodeBase64(credentials["certificate"].get<std::string>()),
                            StringTools::decodeBase64(credentials["certificatePrivateKey"].get<std::string>()),
                            credentials["certificatePassword"], "", ""});
    started_ = true;
}

void AccessPointServer::stop() {
    if (!started_) return;
    started_ = false;
    server_.stop();
    ZaviviRequestBase::setBaseAddress(oldAddress_);
    ZaviviRequestBase::setCaFile("");
    ZaviviCredentials::clear();
    std::error_code ignored;
    std::filesystem::remove(caFile_, ignored);
}

std::string AccessPointServer::credentialsJson(const std::string& environment) const {
    const TestCa::Issued client = ca_.issueClient(clientOf(environment), kKeyPassword);
    Json body{{"clientId", clientOf(environment)},
              {"clientSecret", secretOf(environment)},
              {"certificate", StringTools::encodeBase64(client.certificatePem)},
              {"certificatePrivateKey", StringTools::encodeBase64(client.keyPem)},
              {"certificatePassword", kKeyPassword}};
    return body.dump();
}

void AccessPointServer::serveCredentials(RestServer& rest) {
    rest.addTableRoute("GET", "zavivi", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string environment = req.get_param_value("type");
        std::lock_guard lock(mutex_);
        ++credentialCount_;
        if (!denied_.empty()) {
            res.status = 401;
            res.set_content("\"" + denied_ + "\"", "application/json");
            return;
        }
        if (environment != "integration" && environment != "production") {
            res.status = 400;
            res.set_content("Exception: Peppol environment is not defined", "text/plain");
            return;
        }
        auto it = credentialAnswers_.find(environment);
        res.status = 200;
        res.set_content(it != credentialAnswers_.end() ? it->second : credentialsJson(environment), "application/json");
    });
}

void AccessPointServer::denyCredentials(const std::string& text) {
    std::lock_guard lock(mutex_);
    denied_ = text;
}

void AccessPointServer::answerCredentials(const std::string& environment, const std::string& json) {
    std::lock_guard lock(mutex_);
    credentialAnswers_[environment] = json;
}

int AccessPointServer::credentialRequests() const {
    std::lock_guard lock(mutex_);
    return credentialCount_;
}

void AccessPointServer::setEnvironment(const std::string& environment) {
    std::lock_guard lock(mutex_);
    environment_ = environment;
}

void AccessPointServer::setTokenLifetime(int64_t seconds) {
    std::lock_guard lock(mutex_);
    tokenLifetime_ = seconds;
}

void AccessPointServer::expireTokens() {
    std::lock_guard lock(mutex_);
    tokens_.clear();
}

int AccessPointServer::tokenRequests() const {
    std::lock_guard lock(mutex_);
    return tokenCount_;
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
