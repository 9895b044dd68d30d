#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "stand_ins/rest_server/rest_server.h"

namespace neska::stand_in {

// The whole-document routes of the local server, kept in the tables "dochead", "docdet" and
// "docpay" of the server's store:
//   POST docrowpay/list?transaction=&safe=  a list of {"doc", "docrows", "docpayments"}; each
//        record is updated by its "sqlid", or, with safe=true, matched by "uuid"; the rest are
//        inserted. A document without a number gets the next number of its journal; rows and
//        payments take their document's number, and its journal when they name none. The answer
//        holds what was stored, in order.
//   POST docrowpay  one document object, stored as a new one (or updated by its "sqlid"),
//        answered as stored.
// Both go through the RestServer's guard, so failRoute("POST", "docrowpay/list", ...) applies.
class DocRowPayRoutes {
public:
    using Json = RestServer::Json;

    // Changes an answer after the server stored everything (a server that answers wrongly).
    void setTamper(std::function<void(Json& reply)> tamper) {
        std::lock_guard lock(mutex_);
        tamper_ = std::move(tamper);
    }

private:
    friend std::shared_ptr<DocRowPayRoutes> installDocRowPay(RestServer& rest);
    void postList(RestServer& rest, const httplib::Request& req, httplib::Response& res);
    void postOne(RestServer& rest, const httplib::Request& req, httplib::Response& res);
    // Stores one document object; the stored object, or none with the reason in error.
    Json storeDoc(ServerTablesStore& tables, Json doc, bool safe, std::string& error);

    std::mutex mutex_;  // one post at a time: numbering reads then writes
    std::function<void(Json&)> tamper_;
};

std::shared_ptr<DocRowPayRoutes> installDocRowPay(RestServer& rest);

}  // namespace neska::stand_in
