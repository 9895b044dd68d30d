#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "om_api/cloud_db_access.h"
#include "om_api/user.h"
#include "services/init_file.h"

namespace neska {

struct BaseOM;
struct Journal;
struct AgentPos;
struct GenMenuItem;

// The session's server parameters; background workers receive a copy.
struct ApiParam {
    std::string baseUrl;
    std::optional<CloudDbAccess> cloudDbAccess;
    std::string userId;
    std::string deviceId;
    std::string deviceName;
    int logLevel = 5;

    // prefixId, a blank and userId, trimmed and cut to 8 characters: the user stamp of records.
    std::string userLogistics() const;
};

// Session assets: the default logo.
struct Assets {
    std::vector<uint8_t> logo;
    // Loads "images/your_logo.jpg" from the program's assets once.
    void init();
    // The program's asset folder: $NESKA_ASSETS_DIR, else "assets" beside the program,
    // else the source tree's.
    static std::string assetsDir();
};

// Everything that belongs to the open company folder and the logged-in user.
// Per thread: a background worker rebuilds its own copy from its environment map.
class SessionService {
public:
    static ApiParam& apiParam();
    static std::optional<User>& user();
    static std::vector<std::string>& groupList();
    static std::string& language();
    static std::string& companyName();
    static std::string& countryCode();
    static std::shared_ptr<const Journal>& journalPos();
    static std::shared_ptr<const AgentPos>& agentPos();
    static Assets& assets();
    static InitFile& initFile();
    static bool& isDbReady();
    static bool& monitorPerformance();
    static bool& inIsolate();
    // The engine flag: true selects SQLite.
    static bool& isSqlite();

    // Server-account name and password typed on the initialise screen: memory only.
    static std::string& apiUserName();
    static std::string& apiPassword();

    // Process-wide values fixed at start-up, before any worker starts.
    static std::string version();
    static std::string build();
    static void setVersion(const std::string& version, const std::string& build);
    static std::string dbfPackage();
    static void setDbfPackage(const std::string& name);
    static std::string baseUrl();
    static void setBaseUrl(const std::string& url);

    static bool isDbCloud();
    static bool isDbLocalOnly();
    static bool isDbDbf();
    static bool isPos();
    static std::string userId();  // the stamp: ApiParam::userLogistics()
    static std::string groups();  // joined with ", "
    static std::string dbName();  // dbName of the selected access, empty when none

    static GenMenuItem getFirstForm();
    static void updateTimeStamp(BaseOM& record, bool isToSynchronize = true);

    // Record identifiers.
    static std::string getId(bool isDebug = false);
    static std::string sysUId();
    // Encodes a number of milliseconds as the 8-character code of getId (no prefix).
    static std::string encodeIdCode(int64_t milliseconds, bool isDebug = false);
    static const std::string& idAlphabet();  // UTF-8 of the 100-character alphabet
};

}  // namespace neska
