/*
 * Runs a local TLS server that hands out bearer tokens and checks them on its guarded routes, and
 * points the application's request code at itself. The constructor registers the routes; start
 * publishes the CA file, address and credentials that the client needs, and stop withdraws them. A
 * client trades its id and secret for a token, which guard then matches with the environment being
 * served before the route's handler runs. Handlers and the test's setters meet in state protected
 * by mutex_.
 */
#include "support/access_point_server.h"

#include <nlohmann/json.hpp>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <atomic>
#include <unistd.h>

#include "base/tools/string_tools.h"
#include "logic/invoice/ubl/zavivi_credentials.h"
#include "logic/invoice/ubl/zavivi_request_base.h"

namespace neska::test {

namespace {

using Json = nlohmann::ordered_json;

// Used to issue the client key and also sent along as certificatePassword; both must stay the same
// value for the client to open its key.
const char* kKeyPassword = "key-pass-1";

// Giving the server a store makes it demand a client certificate that verifies against it, so a
// client without one fails in the handshake, before a route is reached.
std::unique_ptr<httplib::Server> sslServer(const TestCa& ca, const TestCa::Issued& cert) {
    // The server takes the store; certificate and key are copied into its context.
    auto server = std::make_unique<httplib::SSLServer>(cert.certificate.get(), cert.key.get(), ca.newStore());
    if (!server->is_valid()) throw std::runtime_error("AccessPointServer: no TLS context");
    return server;
}

// Both values follow from the environment's name, so the token route can recompute them instead of
// storing them: "integration" gives the id "client-integration".
std::string clientOf(const std::string& environment) { return "client-" + environment; }
std::string secretOf(const std::string& environment) { return "secret-" + environment; }

}  // namespace

// Wraps a handler in the token check: 401 for a missing or unknown token, 403 for one of another
// environment. The handler is captured by value because it runs long after this call has returned.
void AccessPointServer::guard(const std::string& method, const std::string& pattern,
                              LocalHttpServer::Handler handler) {
    server_.on(method, pattern, [this, handler](const httplib::Request& req, httplib::Response& res) {
        {
            // The inner block releases the lock before the handler runs, since the document
            // handlers lock mutex_ themselves and would otherwise block on it.
            std::lock_guard lock(mutex_);
            const std::string auth = req.get_header_value("Authorization");
            // rfind from position 0 tests for the prefix alone, and 7 is the length of "Bearer "
            // with its space.
            auto it = auth.rfind("Bearer ", 0) == 0 ? tokens_.find(auth.substr(7)) : tokens_.end();
            if (it == tokens_.end()) {
                res.status = 401;
                res.set_content(R"({"errors":[{"code":"unauthorized"}]})", kJsonApi);
                return;
            }
            if (environment_ != "*" && it->second != environment_) {
                res.status = 403;
                res.set_content(R"({"errors":[{"code":"forbidden"}]})", kJsonApi);
                return;
            }
        }
        handler(req, res);
    });
}

// Members are initialised in the order the class declares them, not the order written here, so ca_
// and serverCert_ must be declared ahead of server_, which is built from them.
AccessPointServer::AccessPointServer(const std::string& caFolder)
    : serverCert_(ca_.issueServer()),
      caFolder_(caFolder.empty() ? std::filesystem::temp_directory_path().string() : caFolder),
      server_(sslServer(ca_, serverCert_), true) {
    // Process id and counter together keep the file names apart, both for several servers in one
    // process and for test processes running side by side: the second server of process 4711 gets
    // "access-point-ca-4711-2.pem".
    static std::atomic<int> count{0};
    caFile_ = (std::filesystem::path(caFolder_) /
               ("access-point-ca-" + std::to_string(::getpid()) + "-" + std::to_string(++count) + ".pem"))
                  .string();
    // Not behind guard, as the client has no token yet, and answerFailure is not asked, so
    // failWith and setFault leave this route working. Refused requests are counted too.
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
        // The count makes each token different, such as "bearer-integration-3" for the third
        // request. The lifetime is just reported to the client: guard looks at no clock and takes
        // the token for as long as it is in tokens_.
        const std::string token = "bearer-" + environment + "-" + std::to_string(tokenCount_);
        tokens_[token] = environment;
        Json body{{"access_token", token},
                  {"expires_in", tokenLifetime_},
                  {"refresh_token", "refresh-" + token},
                  {"refresh_expires_in", 0}};
        res.status = 200;
        res.set_content(body.dump(), "application/json");
    });
    registerDocumentRoutes();
    registerSupplierRoutes();
}

AccessPointServer::~AccessPointServer() { stop(); }

// Call with mutex_ held. True means the response is already filled in and the handler must return;
// a status from failWith goes before a fault from setFault.
bool AccessPointServer::answerFailure(httplib::Response& res) {
    if (failStatus_ != 0) {
        res.status = failStatus_;
        res.set_content(failBody_, "text/plain");
        return true;
    }
    switch (fault_) {
        case Fault::None: return false;
        case Fault::BadJson:
            // The status is a success on purpose, so the client gets as far as parsing the body
            // and fails there.
            res.status = 200;
            res.set_content("{\"data\": [unterminated", kJsonApi);
            return true;
        case Fault::DropConnection:
            // A provider that gives up makes the server close the connection mid-answer.
            res.status = 200;
            res.set_content_provider(
                1024, kJsonApi, [](size_t, size_t, httplib::DataSink&) { return false; });
            return true;
    }
    return false;
}

void AccessPointServer::setFault(Fault fault) {
    std::lock_guard lock(mutex_);
    fault_ = fault;
}

// Call stop before starting again: a second start would save this server's own address as the one
// to restore.
void AccessPointServer::start() {
    {
        // The block closes the stream, and so flushes the file, before a client is told to read
        // it.
        std::ofstream out(caFile_, std::ios::binary | std::ios::trunc);
        out << ca_.certificatePem();
        if (!out) throw std::runtime_error("AccessPointServer: cannot write " + caFile_);
    }
    server_.start();
    oldAddress_ = ZaviviRequestBase::baseAddress();
    ZaviviRequestBase::setBaseAddress(server_.baseUrl());
    ZaviviRequestBase::setCaFile(caFile_);
    // The certificate and key travel as base64 and are decoded to PEM here. The credentials belong
    // to "integration", so after setEnvironment("production") their token gets a 403.
    const Json credentials = Json::parse(credentialsJson("integration"));
    ZaviviCredentials::clear();
    ZaviviCredentials::set({credentials["clientId"], credentials["clientSecret"],
                            StringTools::decodeBase64(credentials["certificate"].get<std::string>()),
                            StringTools::decodeBase64(credentials["certificatePrivateKey"].get<std::string>()),
                            credentials["certificatePassword"], "", ""});
    started_ = true;
}

// Does nothing unless started, so the destructor may follow an explicit stop. The former address
// is restored, while the CA file setting and the credentials are emptied.
void AccessPointServer::stop() {
    if (!started_) return;
    started_ = false;
    server_.stop();
    ZaviviRequestBase::setBaseAddress(oldAddress_);
    ZaviviRequestBase::setCaFile("");
    ZaviviCredentials::clear();
    std::error_code ignored;
    // The error_code overload reports a failed removal without throwing, which matters because the
    // destructor comes through here.
    std::filesystem::remove(caFile_, ignored);
}

// Issues a new client certificate on each call. It must not lock mutex_, because serveCredentials
// calls it with the lock held.
std::string AccessPointServer::credentialsJson(const std::string& environment) const {
    const TestCa::Issued client = ca_.issueClient(clientOf(environment), kKeyPassword);
    Json body{{"clientId", clientOf(environment)},
              {"clientSecret", secretOf(environment)},
              {"certificate", StringTools::encodeBase64(client.certificatePem)},
              {"certificatePrivateKey", StringTools::encodeBase64(client.keyPem)},
              {"certificatePassword", kKeyPassword}};
    return body.dump();
}

// The route keeps a pointer to this object, which must therefore outlive the requests rest serves.
// A denial is checked first, then the environment's name, then a scripted answer.
void AccessPointServer::serveCredentials(RestServer& rest) {
    rest.addTableRoute("GET", "zavivi", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string environment = req.get_param_value("type");
        std::lock_guard lock(mutex_);
        ++credentialCount_;
        if (!denied_.empty()) {
            res.status = 401;
            // The text is put between quotes unescaped, so it must not contain characters that
            // JSON needs escaped.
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

// An empty text lifts the denial.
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

// Takes effect on tokens already issued, as guard compares at each request; "*" accepts tokens of
// both environments.
void AccessPointServer::setEnvironment(const std::string& environment) {
    std::lock_guard lock(mutex_);
    environment_ = environment;
}

// Applies to tokens issued from now on.
void AccessPointServer::setTokenLifetime(int64_t seconds) {
    std::lock_guard lock(mutex_);
    tokenLifetime_ = seconds;
}

// The next guarded request with an old token gets a 401. The token count goes on, so a new token
// cannot equal a dropped one.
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

// The kind must be the word used in the path, such as "invoices", or the GET route will not find
// the entry. An existing entry is replaced.
void AccessPointServer::setOutbound(const std::string& supplierId, const std::string& kind, const std::string& id,
                                    const Outbound& outbound) {
    std::lock_guard lock(mutex_);
    outbound_[{supplierId, kind, id}] = outbound;
}

// Stays in force for every request that asks answerFailure, until it is called with status 0.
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
