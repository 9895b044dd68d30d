#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "support/local_http_server.h"
#include "support/rest_server.h"
#include "support/test_ca.h"

namespace neska::test {

// The Peppol access point on 127.0.0.1 over HTTPS, speaking its JSON:API requests: customer
// searches and the state of sent documents. Its CA is made when it is built; the client must show
// a certificate of that CA, and every request but the token's a bearer token it issued to the
// client of its environment. Starting it points the program's access-point client at it (the CA
// file written to caFolder, credentials of the environment loaded); stopping it restores the
// previous address and empties the credentials.
class AccessPointServer {
public:
    static constexpr const char* kJsonApi = "application/vnd.api+json";

    // What the access point knows of one sent document.
    struct Outbound {
        std::string technicalStatus;
        std::string status;
        std::string businessStatus;
        std::string transmissionId;
        std::string createdAt;    // ISO 8601 text ("2026-03-01T09:15:00.000Z"); empty: no member
        std::string errorsJson;   // the "errors" list as JSON text; empty: no member
        bool withAttributes = true;
    };

    // caFolder: a temporary folder of the test, for the CA certificate (no secret).
    explicit AccessPointServer(const std::string& caFolder = "");
    ~AccessPointServer();

    void start();
    void stop();

    // The credentials of an environment as the maker's server hands them out (its client id is
    // "client-<environment>"): the JSON answer, certificate and key in Base64.
    std::string credentialsJson(const std::string& environment) const;
    // The maker's server answers GET "zavivi?type=<environment>" with credentialsJson for
    // "integration" and "production", 400 "environment is not defined" for any other, and from
    // denyCredentials(text) on 401 with that text; credentialRequests() counts them.
    void serveCredentials(RestServer& rest);
    void denyCredentials(const std::string& text);
    // The answer for the environment from now on in place of credentialsJson (test of incomplete ones).
    void answerCredentials(const std::string& environment, const std::string& json);
    int credentialRequests() const;
    // Only tokens of that environment's client are accepted from now on ("integration" at start);
    // others get 403. "*" accepts the tokens of both environments.
    void setEnvironment(const std::string& environment);
    // The lifetime of the tokens issued from now on, in seconds (300 at start).
    void setTokenLifetime(int64_t seconds);
    // Tokens issued so far answer 401 from now on, as expired ones.
    void expireTokens();
    int tokenRequests() const;
    std::string caFile() const { return caFile_; }
    const TestCa& ca() const { return ca_; }

    // A receiver "scheme:endpointId" and the formats it accepts ("BIS3", "UBL.BE"; none: known but
    // accepting neither). Unknown receivers answer 404.
    void setReceiver(const std::string& reference, const std::vector<std::string>& kinds);
    // The state of a sent document of a supplier; kind "invoices" or "credit-notes". Unknown ones 404.
    void setOutbound(const std::string& supplierId, const std::string& kind, const std::string& id,
                     const Outbound& outbound);
    // Every request answers this status and body from now on (0: back to normal answers).
    void failWith(int status, const std::string& body = "");

    // The customer references asked so far, in order.
    std::vector<std::string> searchedReferences() const;
    int64_t requestCount() const;
    LocalHttpServer& http() { return server_; }

    // --- Sent and received documents (access_point_documents.cpp) ---

    // What a posted document was.
    struct Posted {
        std::string supplierId;
        std::string kind;  // "invoices" or "credit-notes"
        std::string id;    // the id the access point gave it
        std::string xml;
        std::string contentType;
        std::string contentDisposition;
    };
    // The documents posted so far, in order. A post for a supplier not added (addSupplier) answers
    // 404; a known one gets the id "out-<n>" and the state `sentState` (technical status "created"
    // unless set), which later reads of that document give.
    std::vector<Posted> posted() const;
    void setSentState(const Outbound& state);

    // A document received for a supplier; createdAt an ISO 8601 UTC text with milliseconds and "Z".
    // The inbound list gives, in the order added, those of the asked supplier created at or after
    // the asked fromCreatedAt; the download gives the UBL as application/xml.
    void addInbound(const std::string& supplierId, const std::string& id, const std::string& createdAt,
                    const std::string& ubl);
    // The download of that id answers this status from now on (0: normal again).
    void failDownload(const std::string& id, int status);
    // The inbound list answers this body (status 200) from now on in place of its own ("": its own).
    void setInboundListBody(const std::string& body);
    // The query texts of the inbound list requests ("fromCreatedAt=...&supplierId=..."), in order.
    std::vector<std::string> inboundListQueries() const;
    // The ids downloaded so far, in order.
    std::vector<std::string> downloads() const;

    // Faults of every guarded request from now on: the connection closed before the answer, or
    // a 200 answer whose body is not JSON. None: back to normal.
    enum class Fault { None, DropConnection, BadJson };
    void setFault(Fault fault);

    // --- Suppliers (access_point_suppliers.cpp) ---

    // A supplier the access point knows (as if registered earlier): its list and read give it
    // with an empty enterprise identification. Created ones are added too; the creation gives
    // the supplier an id "sup-<n>", and each IBAN and name entry one of its own
    // ("<supplier>-iban-<n>", "<supplier>-name-<n>"); an update gives entries without an id one
    // the same way and answers the supplier with the sent attributes merged in. A PATCH whose body
    // holds "enterpriseIdentification" fails the test and answers 400. Unknown ids answer 404.
    void addSupplier(const std::string& id);
    // What the list and read give for that supplier from now on: the "data" object as JSON text,
    // taken as it is (a test of answers that are no supplier).
    void setSupplierData(const std::string& id, const std::string& dataJson);
    bool knowsSupplier(const std::string& id) const;
    // The bodies of the supplier creations received, in order.
    std::vector<std::string> supplierBodies() const;
    // The bodies of the supplier updates received, in order.
    std::vector<std::string> supplierUpdates() const;
    // The ids named by supplier deletions, in order.
    std::vector<std::string> deletedSuppliers() const;

private:
    void guard(const std::string& method, const std::string& pattern, LocalHttpServer::Handler handler);
    // true when a scripted status or fault answered in place of the handler (mutex_ held).
    bool answerFailure(httplib::Response& res);
    void registerDocumentRoutes();
    void registerSupplierRoutes();

    TestCa ca_;
    TestCa::Issued serverCert_;
    std::string caFolder_;
    std::string caFile_;
    LocalHttpServer server_;
    std::string oldAddress_;
    bool started_ = false;
    mutable std::mutex mutex_;
    std::map<std::string, std::vector<std::string>> receivers_;
    std::map<std::tuple<std::string, std::string, std::string>, Outbound> outbound_;
    int failStatus_ = 0;
    std::string failBody_;
    std::vector<std::string> searched_;
    std::string environment_ = "integration";
    int64_t tokenLifetime_ = 300;
    int tokenCount_ = 0;
    std::map<std::string, std::string> tokens_;  // token -> environment
    std::map<std::string, std::string> credentialAnswers_;
    std::string denied_;
    int credentialCount_ = 0;
    Fault fault_ = Fault::None;

    // Documents.
    std::vector<Posted> posted_;
    Outbound sentState_{.technicalStatus = "created"};
    struct Inbound {
        std::string supplierId;
        std::string id;
        std::string createdAt;
        std::string ubl;
    };
    std::vector<Inbound> inbound_;
    std::map<std::string, int> failedDownloads_;
    std::string inboundListBody_;
    std::vector<std::string> inboundQueries_;
    std::vector<std::string> downloads_;

    // Suppliers.
    std::map<std::string, std::string> suppliers_;  // id -> the "data" object as JSON text
    std::vector<std::string> supplierBodies_;
    std::vector<std::string> supplierUpdates_;
    std::vector<std::string> deletedSuppliers_;
    int supplierCount_ = 0;
};

}  // namespace neska::test
