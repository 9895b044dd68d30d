#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "support/folder_test.h"
#include "support/local_http_server.h"

namespace neska::test {

// A local stand-in of the program's REST server on 127.0.0.1. Every table route checks the
// folder headers ("dbToken", "dbName", "logLevel") before its handler runs; "login" checks
// none. Routes are kept in a table: a test or a later table adds its own with addTableRoute.
class RestServer {
public:
    // What a route does in place of its normal answer.
    enum class Fault { None, CloseConnection, BadRequest, Unauthorized, Forbidden, ServerError };

    using Handler = LocalHttpServer::Handler;

    RestServer();
    RestServer(const RestServer&) = delete;
    RestServer& operator=(const RestServer&) = delete;

    void start() { http_.start(); }
    void stop() { http_.stop(); }
    // "http://127.0.0.1:<port>/"
    std::string baseUrl() const { return http_.baseUrl(); }
    LocalHttpServer& http() { return http_; }

    // The folder every table request must name. A request with another token or folder gets 401.
    void setExpectedAccess(const std::string& dbToken, const std::string& dbName);

    // A route on path (the part after the base address, no leading "/"): the header checks and the
    // route's fault switch run first. The most recently added route of a method and path wins.
    void addTableRoute(const std::string& method, const std::string& path, Handler handler);
    // Makes the route of that path answer with the fault (Fault::None restores it).
    void setFault(const std::string& path, Fault fault);

    // "changetracking": its answer body, as text (so that a test can send one that is not a number).
    void setChangeTrackingBody(const std::string& body);
    // "tablelastsync": the count and highest server id answered for a table; other tables get 0, 0.
    void setTableAnswer(const std::string& tableName, int64_t count, int64_t maxSqlId);
    // "login": the account that gets 200 with the access list (a JSON array text); any other gets 401.
    void setLoginAccount(const std::string& userName, const std::string& password, const std::string& accessListJson);

    // Raw requests as received, in order.
    std::vector<ReceivedRequest> requests() const { return http_.requests(); }
    int64_t requestsTo(const std::string& method, const std::string& path) const;

private:
    static void answerFault(Fault fault, httplib::Response& res);
    Fault faultOf(const std::string& path) const;

    LocalHttpServer http_;
    mutable std::mutex mutex_;
    std::string dbToken_ = "tok-acme-0123456789";
    std::string dbName_ = "acme";
    std::map<std::string, Fault> faults_;
    std::string changeTrackingBody_ = "0";
    std::map<std::string, std::pair<int64_t, int64_t>> tableAnswers_;
    std::string loginUser_;
    std::string loginPassword_;
    std::string loginAnswer_ = "[]";
};

// A cloud folder "acme" whose server is a RestServer; the session's access carries the token the
// server expects.
class RestFolderTest : public FolderTest {
protected:
    static constexpr const char* kToken = "tok-acme-0123456789";

    void SetUp() override;
    void TearDown() override;

    RestServer rest;
    std::string oldBaseUrl;
};

}  // namespace neska::test
