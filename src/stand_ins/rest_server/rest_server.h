#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "stand_ins/rest_server/local_http_server.h"
#include "stand_ins/rest_server/server_tables_store.h"

namespace neska::stand_in {

// A stand-in of the program's REST server on 127.0.0.1, for the tests and the stand-in program. Every table route checks the
// folder headers ("dbToken", "dbName", "logLevel") before its handler runs; "login" checks
// none. Routes are kept in a table: a test or a later table adds its own with addTableRoute.
// Tables made known with addTable are served from a store of their own (see ServerTablesStore):
// GET <code>?where=&order= or ?ctversion=&where=, POST <code>/list?safe=, DELETE <code>/<sqlid>;
// GET "version" answers "1.0" (the availability check, no headers checked).
// "changetracking" and "tablelastsync" then answer from the same store unless a test set their
// answers; GET "user" reads the "user" table with the two folder headers only.
class RestServer {
public:
    using Json = nlohmann::ordered_json;

    // What a route does in place of its normal answer.
    enum class Fault { None, CloseConnection, BadRequest, Unauthorized, Forbidden, ServerError };

    using Handler = LocalHttpServer::Handler;

    RestServer();
    RestServer(const RestServer&) = delete;

    // A request's body read as JSON, a discarded value when it is no JSON. One nested deeper than
    // a JSON text from outside may nest is refused before anything is built from it: none, the
    // request then answered 400 with the reason.
    static std::optional<Json> bodyJson(const httplib::Request& req, httplib::Response& res);
    RestServer& operator=(const RestServer&) = delete;

    // Port 0: one the system chooses.
    void start(int port = 0) { http_.start(port); }
    void stop() { http_.stop(); }
    // "http://127.0.0.1:<port>/"
    std::string baseUrl() const { return http_.baseUrl(); }
    LocalHttpServer& http() { return http_; }

    // The folder every table request must name. A request with another token or folder gets 401.
    void setExpectedAccess(const std::string& dbToken, const std::string& dbName);

    // A route on path (the part after the base address, no leading "/"): the header checks and the
    // route's fault switch run first. The most recently added route of a method and path wins.
    void addTableRoute(const std::string& method, const std::string& path, Handler handler);
    // A GET route on path that answers 200 with that JSON body every time.
    void answerGet(const std::string& path, std::string body);
    // Makes the route of that path answer with the fault (Fault::None restores it).
    void setFault(const std::string& path, Fault fault);

    // "changetracking": its answer body, as text (so that a test can send one that is not a number).
    void setChangeTrackingBody(const std::string& body);
    // "tablelastsync": the count and highest server id answered for a table; other tables get 0, 0.
    void setTableAnswer(const std::string& tableName, int64_t count, int64_t maxSqlId);
    // "login": the account that gets 200 with the access list (a JSON array text); any other gets 401.
    void setLoginAccount(const std::string& userName, const std::string& password, const std::string& accessListJson);

    // Serves every table name, as the real server does, instead of only those made known: a read
    // of a table that holds nothing answers an empty list, a post makes the table. Off by default.
    void serveEveryTable(bool on);
    // Whether requests are kept for recorded() and requests() (on by default).
    void keepRequests(bool keep);

    // ---- Tables held by the server ----
    ServerTablesStore& tables() { return tables_; }
    void addTable(const std::string& code) { tables_.addTable(code); }
    // Stores records as a post would (sqlid 0 or missing: the next id); returns the stored objects.
    std::vector<Json> seed(const std::string& code, const std::vector<Json>& records);
    // A DELETE of that record answers 400 with the referencing table's name behind "REFERENCED BY:".
    void setReferencedBy(const std::string& code, int64_t sqlid, const std::string& referencingTable);
    // Every DELETE on the table answers 405.
    void denyDeletes(const std::string& code);

    // How the server answers posted records that match where (a filter of the server's syntax):
    // Error: "s_moduid" = "@error:" + text; NotInserted: "sqlid" 0; NotUpdated: "s_moddate" null.
    // Such records are not stored.
    enum class PostReject { Error, NotInserted, NotUpdated };
    void rejectPosted(const std::string& code, const std::string& where, PostReject kind,
                      const std::string& text = "rejected by the server");

    // ---- Failures on demand, per method and route ("jnl", "changetracking", "login", ...) ----
    struct Failure {
        enum class Kind { Status, NotJson, Delay, Drop, CommitThenDrop, CommitThenAnswer };
        Kind kind = Kind::Status;
        int status = 500;
        std::string text;                   // Status: the body is "Exception: " + text
        std::chrono::milliseconds delay{0};  // Delay: how long the answer waits, unless a gate is given
        ReleaseGate* gate = nullptr;        // Delay: the answer waits until it opens
        int times = -1;                     // how many requests fail; -1: all of them
        // CommitThenDrop, CommitThenAnswer: run after the work is done, before the answer goes.
        std::function<void()> then;

        static Failure withStatus(int status, std::string text) { return make(Kind::Status, status, std::move(text)); }
        static Failure notJson() { return make(Kind::NotJson, 200, "<html>maintenance</html>"); }
        static Failure delayed(std::chrono::milliseconds d) { Failure f = make(Kind::Delay); f.delay = d; return f; }
        static Failure heldBy(ReleaseGate& g) { Failure f = make(Kind::Delay); f.gate = &g; return f; }
        // The connection drops before the body, nothing is done.
        static Failure drop() { return make(Kind::Drop); }
        // The server does the work (stores, deletes), then the answer is lost.
        static Failure commitThenDrop(std::function<void()> then = {}) {
            Failure f = make(Kind::CommitThenDrop);
            f.then = std::move(then);
            return f;
        }
        // The server does the work, then runs `then` (a save made here meanwhile, say), then answers.
        static Failure commitThenAnswer(std::function<void()> then) {
            Failure f = make(Kind::CommitThenAnswer);
            f.then = std::move(then);
            return f;
        }
        static Failure make(Kind kind, int status = 500, std::string text = {}) {
            Failure f;
            f.kind = kind;
            f.status = status;
            f.text = std::move(text);
            return f;
        }
        Failure& onlyFor(int n) { times = n; return *this; }
    };
    void failRoute(const std::string& method, const std::string& route, Failure failure);
    void clearFailures();

    // Requests that reached the routes of this server, with the raw query string.
    struct Recorded {
        std::string method;
        std::string path;   // without the leading "/"
        std::string query;  // after "?", as sent
        httplib::Headers headers;
        std::string body;
    };
    std::vector<Recorded> recorded() const;

    // Raw requests as received, in order.
    std::vector<ReceivedRequest> requests() const { return http_.requests(); }
    int64_t requestsTo(const std::string& method, const std::string& path) const;
    // The table names the last "tablelastsync" request asked for.
    std::vector<std::string> lastAskedTables() const;

private:
    static void answerFault(Fault fault, httplib::Response& res);
    Fault faultOf(const std::string& path) const;
    // The guard of every route: old faults, recording, failures, folder headers, then the handler.
    Handler guarded(const std::string& method, std::string fixedRoute, Handler handler, bool checkHeaders);
    std::optional<Failure> takeFailure(const std::string& method, const std::string& route);
    void addStoreRoutes();
    void readTable(const std::string& code, const httplib::Request& req, httplib::Response& res);
    void postList(const std::string& code, const httplib::Request& req, httplib::Response& res);
    void insertOne(const std::string& code, const httplib::Request& req, httplib::Response& res);
    void deleteRecord(const std::string& code, const std::string& id, httplib::Response& res);

    struct Rejection {
        std::string where;
        PostReject kind;
        std::string text;
    };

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
    bool changeTrackingBodySet_ = false;
    ServerTablesStore tables_;
    std::map<std::pair<std::string, int64_t>, std::string> referencedBy_;
    std::set<std::string> deniedDeletes_;
    std::map<std::string, std::vector<Rejection>> rejections_;
    std::map<std::string, Failure> failures_;
    std::vector<Recorded> recorded_;
    bool everyTable_ = false;
    bool keepRequests_ = true;
};

}  // namespace neska::stand_in
