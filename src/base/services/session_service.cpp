#include "base/services/session_service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <uuid/uuid.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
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

// The ids of a company folder are reserved across the programs that make them in it (a second
// window on the folder, the headless sending, their workers): the file kIdsFile in the folder holds
// the millisecond of the last id any of them made, read and written under a lock of the file.
constexpr const char* kIdsFile = "ids.lock";
// A last id this far ahead of the clock means that the clock went back: the next millisecond after
// it is taken at once rather than waited for.
constexpr int64_t kClockBackMs = 50;
constexpr int64_t kDayMs = 24 * 3600 * 1000;

// The file of the folder's ids, opened once per process (again after a fork, whose child has
// locks of its own), guarded by lastIdMutex.
struct IdsFile {
    std::string path;
    int fd = -1;
    pid_t pid = 0;

    void close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
        path.clear();
    }
    // The open file of that folder, or -1 when it cannot be opened (the process alone then
    // keeps its ids apart).
    int open(const std::filesystem::path& folder) {
        const std::string wanted = (folder / kIdsFile).string();
        if (fd >= 0 && path == wanted && pid == ::getpid()) return fd;
        if (fd >= 0 && pid != ::getpid()) fd = -1;  // the parent's descriptor stays the parent's
        close();
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec)) return -1;
        fd = ::open(wanted.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return -1;
        path = wanted;
        pid = ::getpid();
        return fd;
    }
};
IdsFile idsFile;

// A lock of the whole file for the process (record locks: a forked child does not share them, and
// the threads of the process are kept apart by lastIdMutex).
bool lockFile(int fd, short type) {
    struct flock l {};
    l.l_type = type;
    l.l_whence = SEEK_SET;
    l.l_start = 0;
    l.l_len = 0;
    while (::fcntl(fd, F_SETLKW, &l) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

std::optional<int64_t> readLastMs(int fd) {
    unsigned char b[8] = {};
    const ssize_t n = ::pread(fd, b, sizeof b, 0);
    if (n != static_cast<ssize_t>(sizeof b)) return std::nullopt;
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | b[i];
    return static_cast<int64_t>(v);
}

bool writeLastMs(int fd, int64_t ms) {
    unsigned char b[8];
    auto v = static_cast<uint64_t>(ms);
    for (unsigned char& c : b) {
        c = static_cast<unsigned char>(v & 0xFF);
        v >>= 8;
    }
    return ::pwrite(fd, b, sizeof b, 0) == static_cast<ssize_t>(sizeof b);
}

// The folder of the selected access, when the root folder is known and it exists.
std::optional<std::filesystem::path> idsFolder(const std::optional<CloudDbAccess>& access) {
    if (!access || access->dbName.empty() || !FileTools::isPlainName(access->dbName)) return std::nullopt;
    const std::optional<std::filesystem::path> root = FileTools::rememberedRootDir();
    if (!root) return std::nullopt;
    return *root / access->dbName;
}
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
    const std::optional<std::filesystem::path> folder = idsFolder(access);
    std::lock_guard lock(lastIdMutex);
    // The folder's last id, reserved by this process while it makes its own.
    const int fd = folder ? idsFile.open(*folder) : -1;
    const bool shared = fd >= 0 && lockFile(fd, F_WRLCK);
    struct Unlock {
        int fd;
        bool locked;
        ~Unlock() {
            if (locked) lockFile(fd, F_UNLCK);
        }
    } unlock{fd, shared};
    const std::optional<int64_t> folderLast = shared ? readLastMs(fd) : std::nullopt;
    while (true) {
        int64_t nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
        int64_t ms = nowMs - baseMs;
        // A last id more than a day ahead is no id of this clock (a damaged file): the clock rules.
        if (folderLast && ms <= *folderLast && *folderLast - ms < kDayMs) {
            // Another program made an id of this millisecond (or a later one: the clock went back).
            if (*folderLast - ms < kClockBackMs) {
                LogService::verbose(" -> getUid sleep 1ms");
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            ms = *folderLast + 1;
        }
        if (isDebug) LogService::info("getUid " + std::to_string(ms));
        std::string id = prefix + encodeIdCode(ms, isDebug);
        if (id == lastId) {
            LogService::verbose(" -> getUid sleep 1ms");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        if (shared && !writeLastMs(fd, ms)) LogService::error("The folder's last id could not be written to " + idsFile.path);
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
