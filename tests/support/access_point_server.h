#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "support/local_http_server.h"

namespace neska::test {

// The Peppol access point on 127.0.0.1, speaking its JSON:API requests: customer searches and
// the state of sent documents. Starting it points the program's access-point client at it;
// stopping it restores the previous address.
class AccessPointServer {
public:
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

    AccessPointServer();
    ~AccessPointServer();

    void start();
    void stop();

    // A receiver "scheme:endpointId" and the formats it accepts ("BIS3", "UBL.BE"; none: known but
    // accepting neither). Unknown receivers answer 404.
    void setReceiver(const std::string& reference, const std::vector<std::string>& kinds);
    // The state of a sent document of a supplier; kind "invoices" or "credit-notes". Unknown ones 404.
    void setOutbound(const std::string& supplierId, const std::string& kind, const std::string& id,
                     const Outbound& outbound);
    // A supplier the access point knows (as if registered earlier); created ones are added too.
    void addSupplier(const std::string& id);
    bool knowsSupplier(const std::string& id) const;
    // The bodies of the supplier creations received, in order.
    std::vector<std::string> supplierBodies() const;
    // The ids named by supplier deletions, in order.
    std::vector<std::string> deletedSuppliers() const;

    // Every request answers this status and body from now on (0: back to normal answers).
    void failWith(int status, const std::string& body = "");

    // The customer references asked so far, in order.
    std::vector<std::string> searchedReferences() const;
    int64_t requestCount() const;
    LocalHttpServer& http() { return server_; }

private:
    LocalHttpServer server_;
    std::string oldAddress_;
    bool started_ = false;
    mutable std::mutex mutex_;
    std::map<std::string, std::vector<std::string>> receivers_;
    std::map<std::tuple<std::string, std::string, std::string>, Outbound> outbound_;
    int failStatus_ = 0;
    std::string failBody_;
    std::vector<std::string> searched_;
    std::set<std::string> suppliers_;
    std::vector<std::string> supplierBodies_;
    std::vector<std::string> deletedSuppliers_;
    int supplierCount_ = 0;
};

}  // namespace neska::test
