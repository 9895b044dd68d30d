#include "base/services/session_service.h"

#include <uuid/uuid.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include "base/services/file_tools.h"
#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"

namespace neska {

namespace {

// Each character stands for one two-digit number (its index).
const std::u16string kAlphabet =
    u"()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ^_|~\u00FC\u00E9\u00E2\u00E4\u00E0\u00E5\u00E7\u00EA\u00EB"
    u"\u00E8\u00EF\u00EE\u00EC\u00E6\u00F4\u00F6\u00F2\u00FB\u00F9\u00FF\u00F8\u00A3\u00D7\u0192\u00E1\u00ED\u00F3"
    u"\u00FA\u00F1\u00BF\u00AE\u00A1\u00AB\u00BB\u00A9\u00A2\u00A5\u00E3\u00A4\u00DF\u00F5\u00B5\u00FE\u00FD\u00B1";

struct ProcessValues {
    std::mutex mutex;
    std::string version;
    std::string build;
    std::string dbfPackage;
    std::string baseUrl;
};

ProcessValues& processValues() {
    static ProcessValues v;
    return v;
}

// The id generator is shared by every thread of the process, so two threads never make the same id.
std::mutex lastIdMutex;
std::string lastId;

struct SessionState {
    ApiParam apiParam;
    std::vector<std::string> groups;
    std::string language = "E";
    std::string companyName;
    std::string countryCode;
    std::shared_ptr<const Journal> journalPos;
    std::shared_ptr<const AgentPos> agentPos;
    Assets assets;
    InitFile initFile;
    bool isDbReady = false;
    bool monitorPerformance = false;
    bool inIsolate = false;
    bool inProcessWorker = false;
    bool isSqlite = true;
    std::string apiUserName;
    std::string apiPassword;
    bool apiParamBaseUrlSet = false;
};

SessionState& state() {
    thread_local SessionState s;
    if (!s.apiParamBaseUrlSet) {
        s.apiParam.baseUrl = SessionService::baseUrl();
        s.apiParamBaseUrlSet = true;
    }
    return s;
}

}  // namespace

std::string ApiParam::userLogistics() const {
    std::string prefix = cloudDbAccess ? cloudDbAccess->prefixId : std::string();
    std::string s = StringTools::trim(prefix + " " + userId);
    if (StringTools::length(s) > 8) s = StringTools::left(s, 8);
    return s;
}

std::string Assets::assetsDir() {
    if (const char* d = std::getenv("NESKA_ASSETS_DIR"); d && *d) return d;
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        auto beside = exe.parent_path() / "assets";
        if (std::filesystem::is_directory(beside)) return beside.string();
    }
    return NESKA_ASSETS_DIR;
}

void Assets::init() {
    if (!logo.empty()) return;
    auto [bytes, err] = FileTools::fileToBytes((std::filesystem::path(assetsDir()) / "images" / "your_logo.jpg").string());
    if (err.empty()) logo = std::move(bytes);
    else LogService::error("Assets.init(): " + err);
}

const ApiParam& SessionService::apiParam() { return state().apiParam; }
void SessionService::setApiParam(ApiParam apiParam) { state().apiParam = std::move(apiParam); }
void SessionService::setCloudDbAccess(std::optional<CloudDbAccess> access) { state().apiParam.cloudDbAccess = std::move(access); }
void SessionService::setUserId(const std::string& userId) { state().apiParam.userId = userId; }
void SessionService::setDevice(const std::string& deviceId, const std::string& deviceName) {
    state().apiParam.deviceId = deviceId;
    state().apiParam.deviceName = deviceName;
}
void SessionService::setApiLogLevel(int level) { state().apiParam.logLevel = level; }
const std::vector<std::string>& SessionService::groupList() { return state().groups; }
void SessionService::setGroupList(std::vector<std::string> groups) { state().groups = std::move(groups); }
const std::string& SessionService::language() { return state().language; }
void SessionService::setLanguage(const std::string& language) { state().language = language; }
const std::string& SessionService::companyName() { return state().companyName; }
void SessionService::setCompanyName(const std::string& name) { state().companyName = name; }
const std::string& SessionService::countryCode() { return state().countryCode; }
void SessionService::setCountryCode(const std::string& code) { state().countryCode = code; }
const std::shared_ptr<const Journal>& SessionService::journalPos() { return state().journalPos; }
void SessionService::setJournalPos(std::shared_ptr<const Journal> journal) { state().journalPos = std::move(journal); }
const std::shared_ptr<const AgentPos>& SessionService::agentPos() { return state().agentPos; }
void SessionService::setAgentPos(std::shared_ptr<const AgentPos> agent) { state().agentPos = std::move(agent); }
const Assets& SessionService::assets() {
    state().assets.init();
    return state().assets;
}
InitFile& SessionService::initFile() { return state().initFile; }
bool SessionService::isDbReady() { return state().isDbReady; }
void SessionService::setDbReady(bool ready) { state().isDbReady = ready; }
bool SessionService::monitorPerformance() { return state().monitorPerformance; }
void SessionService::setMonitorPerformance(bool on) { state().monitorPerformance = on; }
bool SessionService::inIsolate() { return state().inIsolate; }
void SessionService::setInIsolate(bool inIsolate) { state().inIsolate = inIsolate; }
bool SessionService::isInProcessWorker() { return state().inProcessWorker; }
void SessionService::setInProcessWorker(bool inProcessWorker) { state().inProcessWorker = inProcessWorker; }
bool SessionService::isSqlite() { return state().isSqlite; }
void SessionService::setSqlite(bool sqlite) { state().isSqlite = sqlite; }
const std::string& SessionService::apiUserName() { return state().apiUserName; }
const std::string& SessionService::apiPassword() { return state().apiPassword; }
void SessionService::setApiAccount(const std::string& userName, const std::string& password) {
    state().apiUserName = userName;
    state().apiPassword = password;
}
void SessionService::resetForTest() { state() = SessionState(); }

std::string SessionService::version() {
    std::lock_guard lock(processValues().mutex);
    return processValues().version;
}
std::string SessionService::build() {
    std::lock_guard lock(processValues().mutex);
    return processValues().build;
}
void SessionService::setVersion(const std::string& version, const std::string& build) {
    std::lock_guard lock(processValues().mutex);
    processValues().version = version;
    processValues().build = build;
}
std::string SessionService::dbfPackage() {
    std::lock_guard lock(processValues().mutex);
    return processValues().dbfPackage;
}
void SessionService::setDbfPackage(const std::string& name) {
    std::lock_guard lock(processValues().mutex);
    processValues().dbfPackage = name;
}
std::string SessionService::baseUrl() {
    std::lock_guard lock(processValues().mutex);
    return processValues().baseUrl;
}
void SessionService::setBaseUrl(const std::string& url) {
    {
        std::lock_guard lock(processValues().mutex);
        processValues().baseUrl = url;
    }
    state().apiParam.baseUrl = url;
}

namespace {
std::string dbType() {
    const auto& access = SessionService::apiParam().cloudDbAccess;
    return access ? access->dbType : std::string();
}
}  // namespace

bool SessionService::isDbCloud() {
    std::string t = dbType();
    return t == "logistics" || t == "sql-server";
}
bool SessionService::isDbLocalOnly() { return dbType() == "local-only"; }
bool SessionService::isDbDbf() { return dbType() == "peppol"; }

std::string SessionService::userId() { return apiParam().userLogistics(); }
std::string SessionService::groups() { return StringTools::join(groupList(), ", "); }
std::string SessionService::dbName() {
    const auto& access = apiParam().cloudDbAccess;
    return access ? access->dbName : std::string();
}

const std::string& SessionService::idAlphabet() {
    static const std::string utf8 = StringTools::fromUtf16(kAlphabet);
    return utf8;
}

std::string SessionService::encodeIdCode(int64_t milliseconds, bool isDebug) {
    std::string digits = std::to_string(milliseconds < 0 ? -milliseconds : milliseconds);
    std::u16string code;
    while (!digits.empty()) {
        std::string piece;
        if (digits.size() == 1) {
            piece = digits;
            digits.clear();
        } else {
            piece = digits.substr(digits.size() - 2);
            digits.resize(digits.size() - 2);
        }
        code.insert(code.begin(), kAlphabet[static_cast<size_t>(std::stoi(piece))]);
    }
    if (code.size() > 8) {
        code.resize(8);
        if (isDebug) LogService::warning("  -> uid = " + StringTools::fromUtf16(code) + " truncated to 8");
    }
    if (code.size() < 8) code.insert(code.begin(), 8 - code.size(), kAlphabet[0]);
    return StringTools::fromUtf16(code);
}

std::string SessionService::getId(bool isDebug) {
    // Milliseconds since local midnight of 1 January 2020, as instants.
    static const int64_t baseMs = DateTime::local(2020, 1, 1).millisecondsSinceEpoch();
    const auto& access = apiParam().cloudDbAccess;
    std::string prefix = access ? access->prefixId : std::string();
    std::lock_guard lock(lastIdMutex);
    while (true) {
        int64_t nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
        int64_t ms = nowMs - baseMs;
        if (isDebug) LogService::info("getUid " + std::to_string(ms));
        std::string id = prefix + encodeIdCode(ms, isDebug);
        if (id == lastId) {
            LogService::verbose(" -> getUid sleep 1ms");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        lastId = id;
        if (isDebug) LogService::info("  -> " + id);
        return id;
    }
}

std::string SessionService::sysUId() {
    uuid_t uu;
    uuid_generate_time(uu);
    char text[37];
    uuid_unparse_lower(uu, text);
    return text;
}

}  // namespace neska
