#include "logic/services/isolate_tools.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/services/file_tools.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "model/om_api/agent_pos.h"
#include "model/om_api/journal.h"
#include "model/om_api/user.h"
#include "store/services/right_service.h"
#include "store/services/sqlite_service.h"
#include "store/services/store/sync_and_store_service.h"

namespace neska {

namespace {

// Missing key: std::nullopt with no error; wrong type: error text set.
template <class T>
std::optional<T> isolateArg(const IsolateArgs& args, const std::string& key, const char* typeName,
                            std::string& error) {
    auto it = args.find(key);
    if (it == args.end() || !it->second.has_value()) return std::nullopt;
    if (const T* value = std::any_cast<T>(&it->second)) return *value;
    error = "type error in the worker's environment: \"" + key + "\" is not a " + typeName;
    return std::nullopt;
}

}  // namespace

IsolateArgs& IsolateTools::createArgsFromEnvironment(IsolateArgs& args) {
    args["inIsolate"] = true;
    args["isSqlite"] = SessionService::isSqlite();
    args["logLevel"] = LogService::logLevel;
    args["logLevelApi"] = LogService::logLevelApi;
    args["logPath"] = LogService::logPath;
    args["assets"] = SessionService::assets();
    args["apiParam"] = SessionService::apiParam();
    args["dbfPackage"] = SessionService::dbfPackage();
    args["rootDir"] = FileTools::rememberedRootDir();
    args["language"] = SessionService::language();
    // A worker always measures itself, whatever the window does.
    args["monitorPerformance"] = true;
    // The signed-in user goes along, so that a job started from a page answers and checks as the
    // page would; the rights are read again from the folder in the worker.
    args["user"] = SessionService::user();
    args["groupList"] = SessionService::groupList();
    args["accessRights"] = RightService::isLoaded();
    args["companyName"] = SessionService::companyName();
    args["countryCode"] = SessionService::countryCode();
    args["journalPos"] = SessionService::journalPos();
    args["agentPos"] = SessionService::agentPos();
    return args;
}

IsolateArgs IsolateTools::createArgsFromEnvironment() {
    IsolateArgs args;
    createArgsFromEnvironment(args);
    return args;
}

std::string IsolateTools::restoreEnvironmentFromArgs(const IsolateArgs& args) {
    std::string error;
    const bool isSqlite = isolateArg<bool>(args, "isSqlite", "bool", error).value_or(false);
    if (!error.empty()) return error;
    SessionService::setSqlite(isSqlite);

    if (auto v = isolateArg<int>(args, "logLevel", "int", error)) LogService::logLevel = *v;
    if (!error.empty()) return error;
    if (auto v = isolateArg<int>(args, "logLevelApi", "int", error)) LogService::logLevelApi = *v;
    if (!error.empty()) return error;
    if (auto v = isolateArg<std::string>(args, "logPath", "text", error)) LogService::logPath = *v;
    if (!error.empty()) return error;

    // The session's logo is read again from the program's assets on first use; only the type
    // of the value is checked here.
    isolateArg<Assets>(args, "assets", "Assets", error);
    if (!error.empty()) return error;
    if (auto v = isolateArg<ApiParam>(args, "apiParam", "ApiParam", error)) SessionService::setApiParam(*v);
    if (!error.empty()) return error;
    if (auto v = isolateArg<std::string>(args, "dbfPackage", "text", error)) SessionService::setDbfPackage(*v);
    if (!error.empty()) return error;
    if (auto v = isolateArg<std::optional<std::filesystem::path>>(args, "rootDir", "folder", error); v && *v)
        FileTools::setRootDir(*v);
    if (!error.empty()) return error;

    const std::string language = isolateArg<std::string>(args, "language", "text", error).value_or("E");
    if (!error.empty()) return error;
    SessionService::setLanguage(language);
    TS::setLanguage(language, true);

    const bool monitor = isolateArg<bool>(args, "monitorPerformance", "bool", error).value_or(false);
    if (!error.empty()) return error;
    SessionService::setMonitorPerformance(monitor);

    if (auto v = isolateArg<std::optional<User>>(args, "user", "user", error)) SessionService::setUser(*v);
    if (!error.empty()) return error;
    const std::vector<std::string> groups =
        isolateArg<std::vector<std::string>>(args, "groupList", "list of texts", error).value_or(std::vector<std::string>{});
    if (!error.empty()) return error;
    SessionService::setGroupList(groups);
    const bool accessRights = isolateArg<bool>(args, "accessRights", "bool", error).value_or(false);
    if (!error.empty()) return error;
    if (auto v = isolateArg<std::string>(args, "companyName", "text", error)) SessionService::setCompanyName(*v);
    if (!error.empty()) return error;
    if (auto v = isolateArg<std::string>(args, "countryCode", "text", error)) SessionService::setCountryCode(*v);
    if (!error.empty()) return error;
    if (auto v = isolateArg<std::shared_ptr<const Journal>>(args, "journalPos", "journal", error))
        SessionService::setJournalPos(std::move(*v));
    if (!error.empty()) return error;
    if (auto v = isolateArg<std::shared_ptr<const AgentPos>>(args, "agentPos", "agent", error))
        SessionService::setAgentPos(std::move(*v));
    if (!error.empty()) return error;

    const auto& access = SessionService::apiParam().cloudDbAccess;
    const std::string dbName = access ? access->dbName : std::string();
    // The folder's SQLite databases on both engines (the tables without object store stay
    // there), opened as on SQLite (their opening reads and writes its own settings there); on
    // the object database also this worker's own handle of the folder's file, whose opening
    // error stops the job.
    SessionService::setSqlite(true);
    const bool sqliteOpen = SqliteService::open(dbName);
    SessionService::setSqlite(isSqlite);
    if (!sqliteOpen) return SqliteService::lastError;
    if (!isSqlite) {
        try {
            SyncAndStoreService::open(dbName);
        } catch (const std::exception& e) {
            SqliteService::close();
            return e.what();
        }
    }
    // Without a table every right is granted: a worker of a signed-in user must not run so.
    if (accessRights) return RightService::loadAccessRights(groups);
    return "";
}

}  // namespace neska
