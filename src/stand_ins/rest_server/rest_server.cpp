/*
 * Serves tables over local HTTP and lets the caller bend the answers by route, table or record.
 * Each route passes through guarded, which deals with unknown tables, faults, recording, failures
 * and folder headers, in that order, before the handler reads or writes tables_. The settings
 * behind this are shared between the request handlers and the setters under mutex_, which is not
 * recursive. Helpers such as faultOf and takeFailure lock it themselves, so it must be free when
 * they or a handler are called. Broad store patterns are registered first, since a route added
 * later wins.
 */
#include "stand_ins/rest_server/rest_server.h"

#include <charconv>
#include <thread>

#include <nlohmann/json.hpp>

#include "base/tools/json_depth.h"
#include "stand_ins/rest_server/server_where.h"


namespace neska::stand_in {

namespace {

using RestJson = nlohmann::ordered_json;

// The router reads paths as regular expressions, so special characters are escaped to match only
// themselves: "v1.0" becomes "/v1\.0" and does not match "/v1x0".
std::string routePattern(const std::string& path) {
    std::string escaped;
    for (char c : path) {
        if (std::string_view(".^$|()[]{}*+?\\").find(c) != std::string_view::npos) escaped += '\\';
        escaped += c;
    }
    return "/" + escaped;
}

}  // namespace

// Either a reason filled in by parseJson or a discarded value ends in a 400. When nothing is
// returned the answer is already written, so callers simply return.
std::optional<RestServer::Json> RestServer::bodyJson(const httplib::Request& req, httplib::Response& res) {
    std::string refused;
    Json body = parseJson<Json>(req.body, "the body", refused);
    if (refused.empty() && body.is_discarded()) refused = "the body is not valid JSON";
    if (refused.empty()) return body;
    res.status = 400;
    res.set_content("Exception: " + refused, "text/plain");
    return std::nullopt;
}

// The handlers capture this, so the server must stay at its address for as long as requests can
// arrive.
RestServer::RestServer() {
    // The store's routes come first so that every named route added later wins over them.
    addStoreRoutes();
    addTableRoute("GET", "changetracking", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        // A separate flag tells whether a body was set, so even an empty text can be sent in place
        // of the store's version.
        if (changeTrackingBodySet_) {
            res.set_content(changeTrackingBody_, "application/json");
        } else {
            res.set_content(std::to_string(tables_.currentVersion()), "application/json");
        }
    });
    addTableRoute("POST", "tablelastsync", [this](const httplib::Request& req, httplib::Response& res) {
        std::optional<RestJson> body = bodyJson(req, res);
        if (!body) return;
        // The posted list is filled in place and sent back, which keeps the order of the entries
        // and their other fields.
        RestJson& list = *body;
        if (!list.is_array()) {
            res.status = 400;
            res.set_content("Exception: the body is not a list", "text/plain");
            return;
        }
        std::lock_guard lock(mutex_);
        for (auto& entry : list) {
            std::string table = entry.is_object() ? entry.value("tableName", std::string()) : std::string();
            auto it = tableAnswers_.find(table);
            // An answer set for the table wins over the table's own records; they are counted only
            // when none was set.
            if (it == tableAnswers_.end() && tables_.hasTable(table)) {
                // Counted from the held table: what changed after the bookmark's version.
                int64_t version = entry.value("changeTrackingVersion", int64_t{0});
                std::string filter = entry.contains("filter") && entry["filter"].is_string()
                                         ? entry["filter"].get<std::string>() : std::string();
                int64_t count = 0, maxSqlId = 0;
                // One filter that cannot be applied fails the whole request, and the counts
                // already made for earlier entries are not sent.
                if (std::string e = tables_.countChanged(table, version, filter, count, maxSqlId); !e.empty()) {
                    res.status = 400;
                    res.set_content("Exception: " + e, "text/plain");
                    return;
                }
                entry["count"] = count;
                entry["maxSqlId"] = maxSqlId;
                continue;
            }
            entry["count"] = it == tableAnswers_.end() ? 0 : it->second.first;
            entry["maxSqlId"] = it == tableAnswers_.end() ? 0 : it->second.second;
        }
        res.set_content(list.dump(), "application/json");
    });
    // The availability check the import worker makes before a run.
    http_.get("/version", guarded("GET", "version", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("1.0", "text/plain");
    }, false));
    http_.post("/login", guarded("POST", "login", [this](const httplib::Request& req, httplib::Response& res) {
        const std::optional<RestJson> body = bodyJson(req, res);
        if (!body) return;
        std::lock_guard lock(mutex_);
        // The last test matters before an account is set: a body of {} reads as an empty name and
        // password, which equal the empty defaults, and would otherwise be let in.
        if (body->is_object() && body->value("userName", std::string()) == loginUser_ &&
            body->value("password", std::string()) == loginPassword_ && !loginUser_.empty()) {
            res.set_content(loginAnswer_, "application/json");
        } else {
            res.status = 401;
            res.set_content("Exception: Unauthorized", "text/plain");
        }
    }, false));
}

void RestServer::serveEveryTable(bool on) {
    std::lock_guard lock(mutex_);
    everyTable_ = on;
}

// The guard lets every known table through, so the test here is what ties single inserts to
// serveEveryTable: without that mode even a known table answers 404.
void RestServer::insertOne(const std::string& code, const httplib::Request& req, httplib::Response& res) {
    {
        std::lock_guard lock(mutex_);
        if (!everyTable_) {
            res.status = 404;
            res.set_content("Not found", "text/plain");
            return;
        }
    }
    std::optional<Json> body = bodyJson(req, res);
    if (!body) return;
    Json& record = *body;
    if (!record.is_object()) {
        res.status = 400;
        res.set_content("Exception: the body is not a record", "text/plain");
        return;
    }
    // A posted id is overwritten, so this route inserts and does not update: a record sent with
    // sqlid 12 still gets a new id.
    record["sqlid"] = 0;
    std::optional<Json> stored = tables_.put(code, record);
    if (!stored) {
        res.status = 500;
        res.set_content("Exception: the record was not stored", "text/plain");
        return;
    }
    // The answer is the bare number, such as 57, not the stored object.
    res.set_content(std::to_string((*stored)["sqlid"].get<int64_t>()), "application/json");
}

void RestServer::keepRequests(bool keep) {
    // Two lists are kept, the raw one in http_ that requestsTo counts and recorded_ that
    // lastAskedTables reads, so both have to be switched.
    http_.keepRequests(keep);
    std::lock_guard lock(mutex_);
    keepRequests_ = keep;
    if (!keep) recorded_.clear();
}

void RestServer::setExpectedAccess(const std::string& dbToken, const std::string& dbName) {
    std::lock_guard lock(mutex_);
    dbToken_ = dbToken;
    dbName_ = dbName;
}

// The router gets the escaped pattern but the guard gets the plain path, since faults and failures
// are looked up by the path as the caller wrote it.
void RestServer::addTableRoute(const std::string& method, const std::string& path, Handler handler) {
    http_.on(method, routePattern(path), guarded(method, path, std::move(handler), true));
}

void RestServer::answerGet(const std::string& path, std::string body) {
    addTableRoute("GET", path, [body = std::move(body)](const httplib::Request&, httplib::Response& res) {
        res.status = 200;
        res.set_content(body, "application/json");
    });
}

// Wraps a handler in the checks common to the routes. The order of the steps decides what a
// request leaves behind: a step that answers and returns keeps the later ones from happening.
RestServer::Handler RestServer::guarded(const std::string& method, std::string fixedRoute, Handler handler,
                                        bool checkHeaders) {
    return [this, method, fixedRoute, handler, checkHeaders](const httplib::Request& req, httplib::Response& res) {
        // A store route serves only the tables the test made known; others stay "Not found".
        const bool storeRoute = fixedRoute.empty();
        // A store route takes its name from the first group of its pattern, so GET /jnl and POST
        // /jnl/list are both "jnl". A fault on "jnl" hits both, while a failure is kept per
        // method.
        const std::string route = storeRoute ? req.matches[1].str() : fixedRoute;
        bool everyTable = false;
        {
            std::lock_guard lock(mutex_);
            everyTable = everyTable_;
        }
        if (storeRoute && !everyTable && !tables_.hasTable(route)) {
            res.status = 404;
            res.set_content("Not found", "text/plain");
            return;
        }
        // Answered before the recording below, so recorded() does not show a faulted request, and
        // it uses up none of the failures set for the route.
        if (Fault f = faultOf(route); f != Fault::None) return answerFault(f, res);
        {
            // For "/jnl?order=code" the recorded path is "jnl" and the query "order=code"; without
            // a "?" the query is empty.
            size_t q = req.target.find('?');
            std::lock_guard lock(mutex_);
            if (keepRequests_) recorded_.push_back({req.method, req.path.substr(req.path.empty() ? 0 : 1),
                                 q == std::string::npos ? std::string() : req.target.substr(q + 1), req.headers,
                                 req.body});
        }
        // Taken before the headers are checked, so a request with wrong headers also uses up one
        // of the failure's times.
        std::optional<Failure> failure = takeFailure(method, route);
        if (failure) {
            switch (failure->kind) {
                case Failure::Kind::Status:
                    res.status = failure->status;
                    res.set_content("Exception: " + failure->text, "text/plain");
                    return;
                case Failure::Kind::NotJson:
                    res.status = failure->status;
                    res.set_content(failure->text, "text/html");
                    return;
                case Failure::Kind::Drop: return answerFault(Fault::CloseConnection, res);
                case Failure::Kind::Delay:
                    // No lock is held while waiting, so other requests and the setters go on. The
                    // gate belongs to the caller and must outlive the wait.
                    if (failure->gate) failure->gate->wait();
                    else std::this_thread::sleep_for(failure->delay);
                    break;
                case Failure::Kind::CommitThenDrop:
                // Nothing happens yet for these two: their effect comes after the handler has done
                // its work.
                case Failure::Kind::CommitThenAnswer: break;
            }
        }
        if (checkHeaders) {
            // The login's read of the users sends the two folder headers only.
            const bool needsLogLevel = !(storeRoute && route == "user" && method == "GET");
            // A missing header is a 400, a wrong token or folder a 401. Of logLevel only the
            // presence is checked, not the value.
            if (!req.has_header("dbToken") || !req.has_header("dbName") ||
                (needsLogLevel && !req.has_header("logLevel"))) {
                res.status = 400;
                res.set_content("Exception: dbToken, dbName and logLevel are required", "text/plain");
                return;
            }
            // Ends with this block, because the handler below may take the same lock.
            std::lock_guard lock(mutex_);
            if (req.get_header_value("dbToken") != dbToken_ || req.get_header_value("dbName") != dbName_) {
                res.status = 401;
                res.set_content("Exception: Invalid token", "text/plain");
                return;
            }
        }
        handler(req, res);
        // Runs on the request's own thread with mutex_ free, so it may call the setters of this
        // server. It is skipped when the header check has already answered.
        if (failure && failure->then) failure->then();
        if (failure && failure->kind == Failure::Kind::CommitThenDrop) {
            // What the handler stored or deleted stays; only its answer is thrown away, in favour
            // of a body that is promised and never sent.
            res.body.clear();
            answerFault(Fault::CloseConnection, res);
        }
    };
}

std::optional<RestServer::Failure> RestServer::takeFailure(const std::string& method, const std::string& route) {
    std::lock_guard lock(mutex_);
    auto it = failures_.find(method + " " + route);
    if (it == failures_.end()) return std::nullopt;
    // Copied first, because the entry may be erased on the next line. With times 2 the first
    // request leaves 1, the second reaches 0 and removes the entry, and the third runs normally;
    // -1 is not counted down.
    Failure f = it->second;
    if (it->second.times > 0 && --it->second.times == 0) failures_.erase(it);
    return f;
}

void RestServer::failRoute(const std::string& method, const std::string& route, Failure failure) {
    std::lock_guard lock(mutex_);
    // A failure with times 0 lifts the one in force; any other replaces it, as a method and route
    // hold one failure at a time.
    if (failure.times == 0) failures_.erase(method + " " + route);
    else failures_[method + " " + route] = failure;
}

void RestServer::clearFailures() {
    std::lock_guard lock(mutex_);
    failures_.clear();
}

// Returns a copy made under the lock, so the caller can walk through it while requests still
// arrive.
std::vector<RestServer::Recorded> RestServer::recorded() const {
    std::lock_guard lock(mutex_);
    return recorded_;
}

// The empty route name passed to guarded marks these as store routes, whose table name comes from
// the address. Table names are limited to letters, digits and underscores.
void RestServer::addStoreRoutes() {
    http_.on("GET", R"(/([A-Za-z0-9_]+))", guarded("GET", "", [this](const httplib::Request& req, httplib::Response& res) {
        readTable(req.matches[1].str(), req, res);
    }, true));
    // The single insert of one record (a lookup table, say), answered by its new server id; only
    // when every table is served.
    http_.on("POST", R"(/([A-Za-z0-9_]+))", guarded("POST", "", [this](const httplib::Request& req, httplib::Response& res) {
        insertOne(req.matches[1].str(), req, res);
    }, true));
    http_.on("POST", R"(/([A-Za-z0-9_]+)/list)", guarded("POST", "", [this](const httplib::Request& req, httplib::Response& res) {
        postList(req.matches[1].str(), req, res);
    }, true));
    // The id group takes any text without a slash, even none, so that a bad id reaches
    // deleteRecord and gets its 400.
    http_.on("DELETE", R"(/([A-Za-z0-9_]+)/([^/]*))", guarded("DELETE", "", [this](const httplib::Request& req, httplib::Response& res) {
        deleteRecord(req.matches[1].str(), req.matches[2].str(), res);
    }, true));
}

namespace {

// The whole text has to be one number in range: "", "+5", "12x" and an overflowing value all fail.
// out may be changed even then, as "12x" leaves 12 in it.
bool readInt64(const std::string& text, int64_t& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

void RestServer::readTable(const std::string& code, const httplib::Request& req, httplib::Response& res) {
    // Kept optional because 0 is a version like any other: ctversion=0 asks for changes, a missing
    // one for a plain read.
    std::optional<int64_t> version;
    if (req.has_param("ctversion")) {
        int64_t v = 0;
        if (!readInt64(req.get_param_value("ctversion"), v)) {
            res.status = 400;
            res.set_content("Exception: ctversion is not a number", "text/plain");
            return;
        }
        version = v;
    }
    Json list;
    // The order parameter is passed on for a plain read only; a read of changes ignores it.
    std::string error = tables_.read(code, version, req.get_param_value("where"),
                                     version ? std::string() : req.get_param_value("order"), list);
    if (!error.empty()) {
        res.status = 400;
        res.set_content("Exception: " + error, "text/plain");
        return;
    }
    res.set_content(list.dump(), "application/json");
}

void RestServer::postList(const std::string& code, const httplib::Request& req, httplib::Response& res) {
    const std::optional<Json> body = bodyJson(req, res);
    if (!body) return;
    const Json& list = *body;
    if (!list.is_array()) {
        res.status = 400;
        res.set_content("Exception: the body is not a list", "text/plain");
        return;
    }
    // Checked over the whole list before anything is stored, so a bad element cannot leave half a
    // list behind.
    for (const auto& record : list) {
        if (!record.is_object()) {
            res.status = 400;
            res.set_content("Exception: an element of the list is not an object", "text/plain");
            return;
        }
    }
    std::vector<Rejection> rejections;
    {
        std::lock_guard lock(mutex_);
        // Copied out so that the lock is not held while the records are matched and stored.
        if (auto it = rejections_.find(code); it != rejections_.end()) rejections = it->second;
    }
    Json reply = Json::array();
    for (const auto& record : list) {
        const Rejection* rejected = nullptr;
        // The rules are tried in the order they were added and the first match decides, so an
        // earlier broad rule hides a later narrow one.
        for (const auto& r : rejections)
            if (ServerWhere::parse(r.where).matches(record)) { rejected = &r; break; }
        if (rejected) {
            // The request as a whole still succeeds: the rejection shows only in this element, and
            // the next record is handled as usual.
            Json answer = record;
            if (rejected->kind == PostReject::Error) answer["s_moduid"] = "@error:" + rejected->text;
            else if (rejected->kind == PostReject::NotInserted) answer["sqlid"] = 0;
            else answer["s_moddate"] = nullptr;
            reply.push_back(answer);
            continue;
        }
        if (auto stored = tables_.put(code, record)) {
            reply.push_back(*stored);
        } else {
            // An update of a record the server does not hold (or holds deleted), or a write its
            // file refused.
            Json answer = record;
            const Json id = record.value("sqlid", Json(0));
            // The posted id picks the text: 42 gives "@error:record 42 not found", while 0, a
            // missing id or one that is no integer gives the general message.
            answer["s_moduid"] = id.is_number_integer() && id.get<int64_t>() > 0
                                     ? "@error:record " + id.dump() + " not found"
                                     : std::string("@error:the record was not stored");
            reply.push_back(answer);
        }
    }
    res.set_content(reply.dump(), "application/json");
}

// The checks run from the id to the table to the record, and the first that fails answers. A
// denied table therefore gives 405, and a referenced record 400, even if no such record is held.
void RestServer::deleteRecord(const std::string& code, const std::string& id, httplib::Response& res) {
    int64_t sqlid = 0;
    if (!readInt64(id, sqlid) || sqlid <= 0) {
        res.status = 400;
        res.set_content("Exception: '" + id + "' is not a record id", "text/plain");
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (deniedDeletes_.count(code)) {
            res.status = 405;
            res.set_content("Exception: Method not allowed", "text/plain");
            return;
        }
        if (auto it = referencedBy_.find({code, sqlid}); it != referencedBy_.end()) {
            res.status = 400;
            res.set_content("REFERENCED BY:\"" + it->second + "\"", "text/plain");
            return;
        }
    }
    if (!tables_.remove(code, sqlid)) {
        res.status = 404;
        res.set_content("Exception: record " + id + " not found", "text/plain");
        return;
    }
    res.set_content("true", "application/json");
}

// The table is made known first, so the routes serve it even when records is empty. A record the
// store refuses is left out, so the result can be shorter than the input and its positions may
// shift.
std::vector<RestServer::Json> RestServer::seed(const std::string& code, const std::vector<Json>& records) {
    tables_.addTable(code);
    std::vector<Json> out;
    for (const auto& r : records)
        if (auto stored = tables_.put(code, r, true)) out.push_back(*stored);
    return out;
}

// The record need not exist yet, and a second call for the same one replaces the name.
void RestServer::setReferencedBy(const std::string& code, int64_t sqlid, const std::string& referencingTable) {
    std::lock_guard lock(mutex_);
    referencedBy_[{code, sqlid}] = referencingTable;
}

// Lasts as long as the server: no method takes a table out of this set again.
void RestServer::denyDeletes(const std::string& code) {
    std::lock_guard lock(mutex_);
    deniedDeletes_.insert(code);
}

// The filter is kept as text and parsed for each posted record. Rules for a table add up, and none
// is removed.
void RestServer::rejectPosted(const std::string& code, const std::string& where, PostReject kind,
                              const std::string& text) {
    std::lock_guard lock(mutex_);
    rejections_[code].push_back({where, kind, text});
}

// The path is written without a leading "/"; for a store route it is the table's name. Fault::None
// stays in the map and reads the same as no entry.
void RestServer::setFault(const std::string& path, Fault fault) {
    std::lock_guard lock(mutex_);
    faults_[path] = fault;
}

RestServer::Fault RestServer::faultOf(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = faults_.find(path);
    return it == faults_.end() ? Fault::None : it->second;
}

// Only fills in the response, so the caller has to stop there, or a handler run afterwards could
// write over it. None leaves the response untouched.
void RestServer::answerFault(Fault fault, httplib::Response& res) {
    switch (fault) {
        case Fault::None: return;
        case Fault::CloseConnection:
            // The status line goes out, then the connection drops before the promised body.
            res.set_content_provider(
                64, "application/json", [](size_t, size_t, httplib::DataSink&) { return false; });
            return;
        case Fault::BadRequest: res.status = 400; res.set_content("Exception: Bad filter", "text/plain"); return;
        case Fault::Unauthorized: res.status = 401; res.set_content("Exception: Invalid token", "text/plain"); return;
        case Fault::Forbidden: res.status = 403; res.set_content("Forbidden", "text/plain"); return;
        case Fault::ServerError: res.status = 500; res.set_content("Exception: Database locked", "text/plain"); return;
    }
}

void RestServer::setChangeTrackingBody(const std::string& body) {
    std::lock_guard lock(mutex_);
    changeTrackingBody_ = body;
    changeTrackingBodySet_ = true;
}

// The numbers are fixed: later changes to the table's records do not alter them.
void RestServer::setTableAnswer(const std::string& tableName, int64_t count, int64_t maxSqlId) {
    std::lock_guard lock(mutex_);
    tableAnswers_[tableName] = {count, maxSqlId};
}

// An empty user name turns the login off, since the route refuses everybody while none is set.
void RestServer::setLoginAccount(const std::string& userName, const std::string& password,
                                 const std::string& accessListJson) {
    std::lock_guard lock(mutex_);
    loginUser_ = userName;
    loginPassword_ = password;
    loginAnswer_ = accessListJson;
}

// The path must match in full: "jnl" counts "/jnl" but not "/jnl/list". Requests made while
// keeping was off are not counted.
int64_t RestServer::requestsTo(const std::string& method, const std::string& path) const {
    int64_t n = 0;
    for (const auto& r : http_.requests()) n += r.method == method && r.path == "/" + path;
    return n;
}

std::vector<std::string> RestServer::lastAskedTables() const {
    std::vector<std::string> names;
    for (const auto& r : recorded()) {
        if (r.path != "tablelastsync") continue;
        // Starting afresh at each matching request leaves the names of the last one; the result is
        // empty when none was recorded.
        names.clear();
        for (const auto& e : nlohmann::json::parse(r.body)) names.push_back(e.value("tableName", std::string()));
    }
    return names;
}

}  // namespace neska::stand_in
