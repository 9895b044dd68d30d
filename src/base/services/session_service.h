#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/services/cloud_db_access.h"
#include "base/services/init_file.h"

namespace neska {

struct BaseOM;
struct User;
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
    // Read through getters, changed through setters.
    static const ApiParam& apiParam();
    static void setApiParam(ApiParam apiParam);
    static void setCloudDbAccess(std::optional<CloudDbAccess> access);
    static void setUserId(const std::string& userId);
    static void setDevice(const std::string& deviceId, const std::string& deviceName);
    static void setApiLogLevel(int level);

    // The logged-in user: kept with the records (om_api/user.cpp), which know the class.
    static const std::optional<User>& user();
    static void setUser(std::optional<User> user);

    static const std::vector<std::string>& groupList();
    static void setGroupList(std::vector<std::string> groups);
    static const std::string& language();
    static void setLanguage(const std::string& language);
    static const std::string& companyName();
    static void setCompanyName(const std::string& name);
    static const std::string& countryCode();
    static void setCountryCode(const std::string& code);
    static const std::shared_ptr<const Journal>& journalPos();
    static void setJournalPos(std::shared_ptr<const Journal> journal);
    static const std::shared_ptr<const AgentPos>& agentPos();
    static void setAgentPos(std::shared_ptr<const AgentPos> agent);
    // The default logo, loaded on first use.
    static const Assets& assets();
    static InitFile& initFile();
    static bool isDbReady();
    static void setDbReady(bool ready);
    static bool monitorPerformance();
    static void setMonitorPerformance(bool on);
    static bool inIsolate();
    static void setInIsolate(bool inIsolate);
    // True inside a background process (a job's worker): what would show a toast stays silent.
    static bool isInProcessWorker();
    static void setInProcessWorker(bool inProcessWorker);
    // The engine flag: true selects SQLite.
    static bool isSqlite();
    static void setSqlite(bool sqlite);

    // Server-account name and password typed on the initialise screen: memory only.
    static const std::string& apiUserName();
    static const std::string& apiPassword();
    static void setApiAccount(const std::string& userName, const std::string& password);
    // Tests: this thread's session back to that of a fresh thread (no folder, user or journal,
    // English); the process-wide values below stay.
    static void resetForTest();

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

    // Defined with the menus: the first form is a screen.
    static GenMenuItem getFirstForm();
    // Defined with the records.
    static void updateTimeStamp(BaseOM& record, bool isToSynchronize = true);

    // Record identifiers.
    static std::string getId(bool isDebug = false);
    static std::string sysUId();
    // Encodes a number of milliseconds as the 8-character code of getId (no prefix).
    static std::string encodeIdCode(int64_t milliseconds, bool isDebug = false);
    static const std::string& idAlphabet();  // UTF-8 of the 100-character alphabet
};

}  // namespace neska
