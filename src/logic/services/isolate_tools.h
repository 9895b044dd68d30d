#pragma once

#include <any>
#include <map>
#include <string>

namespace neska {

// The argument map handed to a background worker: text keys, values copied into the worker.
using IsolateArgs = std::map<std::string, std::any>;

// Packs the session's environment into a worker's argument map and rebuilds it inside the
// worker, down to opening the folder's database on the worker's thread.
// Keys: "inIsolate" (bool), "isSqlite" (bool), "logLevel" and "logLevelApi" (int), "logPath"
// (std::string), "assets" (Assets), "apiParam" (ApiParam), "dbfPackage" (std::string), "rootDir"
// (std::optional<std::filesystem::path>), "language" (std::string), "monitorPerformance" (bool),
// and the signed-in user: "user" (std::optional<User>), "groupList" (std::vector<std::string>),
// "accessRights" (bool: the rights of those groups are read again once the folder is open),
// "companyName" and "countryCode" (std::string), "journalPos" (std::shared_ptr<const Journal>),
// "agentPos" (std::shared_ptr<const AgentPos>). The preferences and the caches are not carried.
// There is no platform token to carry: a worker thread reaches files and the protected store
// like any other thread.
class IsolateTools {
public:
    // Writes the environment keys into args (replacing keys of the same names) and returns args.
    static IsolateArgs& createArgsFromEnvironment(IsolateArgs& args);
    static IsolateArgs createArgsFromEnvironment();

    // Run first thing in the worker. "" on success; else the open error of the folder, the error
    // of reading the rights, or a type error naming the key whose value is not of its type (the
    // statics restored before it stay).
    [[nodiscard]] static std::string restoreEnvironmentFromArgs(const IsolateArgs& args);
};

}  // namespace neska
