#include "support/rest_server.h"

#include <nlohmann/json.hpp>

#include "services/base/session_service.h"

namespace neska::test {

namespace {

using RestJson = nlohmann::ordered_json;

std::string routePattern(const std::string& path) {
    std::string escaped;
    for (char c : path) {
        if (std::string_view(".^$|()[]{}*+?\\").find(c) != std::string_view::npos) escaped += '\\';
        escaped += c;
    }
    return "/" + escaped;
}

}  // namespace

RestServer::RestServer() {
    addTableRoute("GET", "changetracking", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        res.set_content(changeTrackingBody_, "application/json");
    });
    addTableRoute("POST", "tablelastsync", [this](const httplib::Request& req, httplib::Response& res) {
        RestJson list = RestJson::parse(req.body, nullptr, false);
        if (!list.is_array()) {
            res.status = 400;
            res.set_content("Exception: the body is not a list", "text/plain");
            return;
        }
        std::lock_guard lock(mutex_);
        for (auto& entry : list) {
            auto it = tableAnswers_.find(entry.value("tableName", std::string()));
            entry["count"] = it == tableAnswers_.end() ? 0 : it->second.first;
            entry["maxSqlId"] = it == tableAnswers_.end() ? 0 : it->second.second;
        }
        res.set_content(list.dump(), "application/json");
    });
    http_.post("/login", [this](const httplib::Request& req, httplib::Response& res) {
        if (Fault f = faultOf("login"); f != Fault::None) return answerFault(f, res);
        RestJson body = RestJson::parse(req.body, nullptr, false);
        std::lock_guard lock(mutex_);
        if (body.is_object() && body.value("userName", std::string()) == loginUser_ &&
            body.value("password", std::string()) == loginPassword_ && !loginUser_.empty()) {
            res.set_content(loginAnswer_, "application/json");
        } else {
            res.status = 401;
            res.set_content("Exception: Unauthorized", "text/plain");
        }
    });
}

void RestServer::setExpectedAccess(const std::string& dbToken, const std::string& dbName) {
    std::lock_guard lock(mutex_);
    dbToken_ = dbToken;
    dbName_ = dbName;
}

void RestServer::addTableRoute(const std::string& method, const std::string& path, Handler handler) {
    http_.on(method, routePattern(path), [this, path, handler](const httplib::Request& req, httplib::Response& res) {
        if (Fault f = faultOf(path); f != Fault::None) return answerFault(f, res);
        if (!req.has_header("dbToken") || !req.has_header("dbName") || !req.has_header("logLevel")) {
            res.status = 400;
            res.set_content("Exception: dbToken, dbName and logLevel are required", "text/plain");
            return;
        }
        {
            std::lock_guard lock(mutex_);
            if (req.get_header_value("dbToken") != dbToken_ || req.get_header_value("dbName") != dbName_) {
                res.status = 401;
                res.set_content("Exception: Invalid token", "text/plain");
                return;
            }
        }
        handler(req, res);
    });
}

void RestServer::setFault(const std::string& path, Fault fault) {
    std::lock_guard lock(mutex_);
    faults_[path] = fault;
}

RestServer::Fault RestServer::faultOf(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = faults_.find(path);
    return it == faults_.end() ? Fault::None : it->second;
}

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
}

void RestServer::setTableAnswer(const std::string& tableName, int64_t count, int64_t maxSqlId) {
    std::lock_guard lock(mutex_);
    tableAnswers_[tableName] = {count, maxSqlId};
}

void RestServer::setLoginAccount(const std::string& userName, const std::string& password,
                                 const std::string& accessListJson) {
    std::lock_guard lock(mutex_);
    loginUser_ = userName;
    loginPassword_ = password;
    loginAnswer_ = accessListJson;
}

int64_t RestServer::requestsTo(const std::string& method, const std::string& path) const {
    int64_t n = 0;
    for (const auto& r : http_.requests()) n += r.method == method && r.path == "/" + path;
    return n;
}

void RestFolderTest::SetUp() {
    FolderTest::SetUp();
    oldBaseUrl = SessionService::baseUrl();
    rest.setExpectedAccess(kToken, "acme");
    rest.start();
    SessionService::setBaseUrl(rest.baseUrl());
    CloudDbAccess access;
    access.dbType = "logistics";
    access.dbName = "acme";
    access.prefixId = "AC";
    access.dbToken = kToken;
    SessionService::setCloudDbAccess(access);
}

void RestFolderTest::TearDown() {
    rest.stop();
    SessionService::setBaseUrl(oldBaseUrl);
    FolderTest::TearDown();
}

}  // namespace neska::test
