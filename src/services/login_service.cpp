#include "services/base/network_guard.h"
#include "services/login_service.h"

#include <exception>
#include <nlohmann/json.hpp>
#include <memory>
#include <stdexcept>

#include "dao/base_dao.h"
#include "dao_client/cloud_db_access_ldao.h"
#include "dao_client/journal_ldao.h"
#include "dao_client/local_db_only.h"
#include "dao_client/user_ldao.h"
#include "dao_client/user_password.h"
#include "om_api/base_convert.h"
#include "om_api/journal.h"
#include "services/base/cache_service.h"
#include "services/base/file_tools.h"
#include "services/base/http_client.h"
#include "services/base/internet_service.h"
#include "services/base/log_service.h"
#include "services/base/session_service.h"
#include "services/base/translation_service.h"
#include "services/count.h"
#include "services/field_size.h"
#include "services/model/maps.h"
#include "services/session_caches.h"
#include "services/settings_service.h"
#include "services/store/right_service.h"
#include "services/store/sqlite_service.h"
#include "services/sync_service_export.h"
#include "services/sync_service_import.h"
#include "services/use.h"
#include "tools/string_tools.h"

namespace neska {

namespace {

// A request failure already turned into the user's text.
struct LoginFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What a login changes outside the session, put back when it fails.
struct LoginStateBefore {
    std::string language = TS::loadedLanguage();
    std::string sessionLanguage = SessionService::language();
    std::string logPath = LogService::logPath;
    int logLevel = LogService::logLevel;
    int logLevelApi = LogService::logLevelApi;
    bool logPeppol = LogService::logPeppol;
    bool logPeppolHeader = LogService::logPeppolHeader;

    void restore() const {
        if (TS::loadedLanguage() != language) {
            TS::setLanguage(language);
            CacheService::clear();
        }
        SessionService::setLanguage(sessionLanguage);
        LogService::logPath = logPath;
        LogService::logLevel = logLevel;
        LogService::logLevelApi = logLevelApi;
        LogService::logPeppol = logPeppol;
        LogService::logPeppolHeader = logPeppolHeader;
    }
};

bool localBool(const std::string& key) {
    DynValue v = SettingsService::getSettingIsolateSync(key, DynValue(false));
    return v.isBool() && v.asBool();
}

// The company settings of the folder itself (no booking-company prefix); the settings group
// lives above this folder, so its key form is repeated here.
std::string companyKey(const std::string& name) { return "COMPANY_" + name; }

std::string companyText(const std::string& key) {
    DynValue v = SettingsService::getSettingIsolateSync(key, DynValue(std::string()));
    return v.isString() ? v.asString() : std::string();
}

// Names a country may be typed under besides the table's own (English and translated) names.
const std::vector<std::pair<std::string, std::string>>& nativeCountryNames() {
    static const std::vector<std::pair<std::string, std::string>> names = {
        {"AT", "ÖSTERREICH"}, {"AT", "AUTRICHE"},  {"AT", "OOSTENRIJK"}, {"BE", "BELGIQUE"},  {"BE", "BELGIË"},
        {"BE", "BELGIE"},     {"BE", "BELGIEN"},   {"DE", "DEUTSCHLAND"}, {"DE", "ALLEMAGNE"}, {"DE", "DUITSLAND"},
        {"DK", "DANMARK"},    {"DK", "DANEMARK"},  {"DK", "DENEMARKEN"}, {"EL", "GRÈCE"},     {"EL", "GRIEKENLAND"},
        {"EL", "ΕΛΛΆΔΑ"},     {"ES", "ESPAÑA"},    {"ES", "ESPAGNE"},    {"ES", "SPANJE"},    {"FI", "SUOMI"},
        {"FR", "FRANKRIJK"},  {"FR", "FRANKREICH"}, {"IE", "ÉIRE"},      {"IE", "IRLANDE"},   {"IT", "ITALIA"},
        {"IT", "ITALIE"},     {"LU", "LËTZEBUERG"}, {"LU", "LUXEMBURG"}, {"NL", "NEDERLAND"}, {"NL", "PAYS-BAS"},
        {"NL", "NIEDERLANDE"}, {"PL", "POLSKA"},   {"PL", "POLOGNE"},    {"PT", "PORTUGUESA"}, {"SE", "SVERIGE"},
        {"SE", "SUÈDE"},      {"SE", "ZWEDEN"},    {"HR", "HRVATSKA"},   {"HU", "MAGYARORSZÁG"}, {"CZ", "ČESKO"},
        {"SK", "SLOVENSKO"},  {"SI", "SLOVENIJA"}, {"RO", "ROMÂNIA"},    {"BG", "БЪЛГАРИЯ"},  {"LT", "LIETUVA"},
        {"LV", "LATVIJA"},    {"EE", "EESTI"},     {"CY", "ΚΎΠΡΟΣ"},     {"MT", "MALTE"},
    };
    return names;
}

std::string afterNumber(const std::string& literal) {
    const size_t caret = literal.find('^');
    return caret == std::string::npos ? literal : literal.substr(caret + 1);
}

const std::string kRule(84, '-');

std::function<void()>& sessionChangeHook() {
    static std::function<void()> hook;
    return hook;
}

void sessionChanged() {
    if (const auto& hook = sessionChangeHook()) hook();
}

}  // namespace

std::string LoginService::login(const std::string& dbName, const std::string& dbToken, const std::string& password,
                                const std::string& userId, const std::string& prefixId) {
    NetworkGuard::enter("LoginService", "login");
    SessionService::setMonitorPerformance(true);
    Perf perf;
    LogService::info(kRule);
    logout();
    const LoginStateBefore before;
    std::string error;
    try {
        error = loginSteps(dbName, dbToken, password, userId, prefixId);
    } catch (const std::exception& e) {
        error = e.what();
        if (error.empty()) error = "login() failed";
    } catch (...) {
        error = "login() failed";
    }
    if (!error.empty()) {
        LogService::warning("Login refused for " + userId + " on " + dbName + ": " + error);
        logout();
        before.restore();
        return error;
    }
    perf.print("SessionService.login()");
    const auto& access = SessionService::apiParam().cloudDbAccess;
    LogService::infoSuperTitle("Login successful for " + SessionService::user()->userId + " on " + dbName + " (" +
                               (access ? access->dbType : std::string()) + ")");
    sessionChanged();
    return "";
}

std::string LoginService::loginSteps(const std::string& dbName, const std::string& dbToken,
                                     const std::string& password, const std::string& userId,
                                     const std::string& prefixId) {
    if (dbName.empty()) return "login() dbName cannot be empty";
    if (dbToken.empty()) return "login() dbToken cannot be empty";
    if (StringTools::toUtf16(prefixId).size() != 2) return "login() prefixId must be 2 chars";

    SessionService::setCloudDbAccess(CloudDbAccessLDAO::getByDbNameLocal(dbName));
    if (std::string e = CloudDbAccessLDAO::lastError(); !e.empty()) return e;
    SessionService::setSqlite(true);
    if (!SqliteService::open(dbName)) {
        const std::string e = SqliteService::lastError;
        return e.empty() ? "Cannot open the folder " + dbName : e;
    }

    Result<int64_t> count = UserLDAO::countAll();
    if (!count.ok()) return count.error();
    std::optional<User> user;
    if (count.value() > 0) {
        Result<std::optional<User>> found = UserLDAO::getByUserId(userId);
        if (!found.ok()) return found.error();
        user = found.value();
        if (user && !UserPassword::checkPassWord(userId, password, *user)) return TS::l("181^Invalid password");
    }
    if (!user) {
        if (SessionService::isDbLocalOnly() || SessionService::isDbDbf()) {
            // Only the folder's first user is made at login: anyone else must be added by a user.
            if (count.value() == 0) {
                auto [made, e] = LocalDbOnly::createUser(userId, password);
                if (!made) return e.empty() ? TS::l("2429^User is not defined") : e;
                user = std::move(made);
            }
        } else {
            std::optional<std::vector<User>> list;
            try {
                list = listUsersIfLoginOk(dbName, dbToken, userId, password);
            } catch (const LoginFailure& e) {
                return e.what();
            }
            if (!list) return TS::l("2428^Invalid credentials");
            for (const User& listed : *list)
                if (listed.userId == userId) user = listed;
            for (const User& listed : *list) importUser(listed);
        }
    }
    if (!user) return TS::l("2429^User is not defined");

    FileTools::getRootDir();
    SessionService::setUser(user);
    SessionService::setUserId(user->userId);
    SessionService::setApiLogLevel(LogService::logLevelApi);

    const std::string language = user->language.empty() ? std::string("E") : user->language;
    SessionService::setLanguage(language);
    TS::setLanguage(language);
    CacheService::clear();

    LogService::logLevel = 5;
    LogService::logLevelApi = 3;
    LogService::logPeppol = localBool("log_peppol");
    LogService::logPeppolHeader = localBool("Log_peppol_header");
    LogService::logPath = FileTools::getDbLogPath(dbName);

    SessionService::initFile().load();

    Result<int64_t> journals = JournalLDAO::countAllSync();
    if (!journals.ok()) return journals.error();
    if (journals.value() == 0 && SessionService::isDbLocalOnly()) {
        if (std::string e = LocalDbOnly::initializeLocalDb(); !e.empty()) return e;
    }
    // A cloud folder without journals first takes its codes, settings, users and journals from
    // the server; the rest follows in the background.
    const bool cloudInitial = journals.value() == 0 && SessionService::isDbCloud();
    if (cloudInitial) {
        std::optional<Synchronization> run = SyncServiceImport::importAll(true);
        if (run && run->status == 3) return run->errorMessage.empty() ? TS::l("2470^error") : run->errorMessage;
    }

    Use::initCache();
    SessionService::setCountryCode(localCountryCode());
    SessionService::setCompanyName(companyText(companyKey("NAME")));

    std::vector<std::string> groups = userGroups(user->userGroupList.value_or(""));
    SessionService::setGroupList(groups);
    if (std::string e = RightService::loadAccessRights(groups); !e.empty()) return e;
    // A journal list read before the rights were in would hold journals the user may not use.
    SessionCaches::clear();

    if (user->userId == "SYSTEM" || SessionService::isPos()) choosePosJournal();

    LogService::deleteAllLogs();
    if (SessionService::isDbCloud()) {
        if (!cloudInitial) SyncServiceImport::importAll();
        SyncServiceImport::initTimerImport();
        SyncServiceExport::initTimerExport();
    }
    return "";
}

void LoginService::choosePosJournal() {
    // The user's own journals: one the user may not add in never becomes the point of sale's.
    Result<std::vector<Journal>> list = SessionCaches::listJournals();
    if (!list.ok()) {
        LogService::warning("No point-of-sale journal: " + list.error());
        return;
    }
    const Journal* chosen = nullptr;
    for (const Journal& j : list.value())
        if (j.type == "CD" && j.isVatIncluded) {
            chosen = &j;
            break;
        }
    // Only a sale journal may stand in: an order or a transfer journal would book the sales wrongly.
    for (const Journal& j : list.value())
        if (!chosen && j.type == "CD") chosen = &j;
    if (!chosen) {
        LogService::warning("No point-of-sale journal: the user has no sale journal of type CD");
        return;
    }
    SessionService::setJournalPos(std::make_shared<const Journal>(*chosen));
}

std::optional<std::vector<User>> LoginService::listUsersIfLoginOk(const std::string& dbName,
                                                                   const std::string& dbToken,
                                                                   const std::string& userId,
                                                                   const std::string& password) {
    const std::string url = SessionService::baseUrl() + "user";
    try {
        ApiParam param = SessionService::apiParam();
        CloudDbAccess access = param.cloudDbAccess.value_or(CloudDbAccess{});
        access.dbName = dbName;
        access.dbToken = dbToken;
        param.cloudDbAccess = access;
        HttpResponse response = HttpClient::get(url, BaseDAO::headers(param));
        if (response.statusCode != 200) throw std::runtime_error(InternetService::responseErrorMessage(response));
        const std::string text = response.charset().empty() ? response.body : response.bodyText();
        Json body = Json::parse(text);
        if (!body.is_array()) throw std::runtime_error("The server's user list is not a list");
        std::vector<User> users;
        for (const Json& element : body) users.push_back(BaseOM::fromJsonText<User>(element.dump()));
        for (const User& u : users) {
            if (u.userId != userId) continue;
            if (u.passwordHash == 0 || UserPassword::isMasterPassword(password) ||
                UserPassword::encryptUserPassword(userId, password) == u.passwordHash)
                return users;
        }
        return std::nullopt;
    } catch (const std::exception& e) {
        throw LoginFailure(InternetService::exceptionErrorMessage(e, url));
    }
}

void LoginService::importUser(User user) {
    Result<std::optional<User>> existing = UserLDAO::getByExternalId(user.externalIntId);
    if (existing.ok() && existing.value()) {
        user.deleted = false;
        user.id = existing.value()->id;
    }
    if (std::string e = UserLDAO::save(user); !e.empty()) LogService::warning("User " + user.userId + " not stored: " + e);
}

void LoginService::logout() {
    SyncServiceImport::disableTimerImport();
    SyncServiceExport::disableTimerExport();
    SyncServiceImport::cancelRunning();
    SyncServiceExport::cancelRunning();
    SessionService::setCloudDbAccess(std::nullopt);
    SessionService::setUserId("");
    SessionService::setUser(std::nullopt);
    SessionService::setGroupList({});
    SessionService::setAgentPos(nullptr);
    SessionService::setJournalPos(nullptr);
    SqliteService::close();
    RightService::clearAccessRights();
    CacheService::clear();
    Use::clearCache();
    Count::clearCache();
    FieldSize::clearCache();
    sessionChanged();
}

void LoginService::setSessionChangeHook(std::function<void()> hook) { sessionChangeHook() = std::move(hook); }

std::string LoginService::localCountryCode() {
    const std::string code = companyText(companyKey("COUNTRYCODE"));
    if (!code.empty()) return code;
    return countryCodeOf(companyText(companyKey("COUNTRY")));
}

std::string LoginService::countryCodeOf(const std::string& country) {
    const std::string wanted = StringTools::toUpper(StringTools::trim(country));
    if (wanted.empty()) return "BE";
    if (wanted == "EX") return "EX";
    const Maps::CodeLabels table = Maps::countriesUE();
    for (const auto& [code, label] : table)
        if (wanted == code) return code;
    for (const auto& [code, label] : table)
        if (wanted == StringTools::toUpper(label)) return code;
    // The English names, whatever the session language.
    static const std::vector<std::string> kEnglish = [] {
        std::vector<std::string> names;
        for (const char* literal :
             {"2591^Austria", "2592^Belgium", "2593^Bulgaria", "2594^Cyprus", "2595^Czech Republic", "2596^Germany",
              "2597^Denmark", "2598^Estonia", "2599^Greece", "2600^Spain", "2601^Finland", "2602^France",
              "2603^Croatia", "2604^Hungary", "2605^Ireland", "2606^Italy", "2607^Lithuania", "2608^Luxembourg",
              "2609^Latvia", "2610^Malta", "2611^Netherlands", "2612^Poland", "2613^Portugal", "2614^Romania",
              "2615^Sweden", "2616^Slovenia", "2617^Slovakia", "2618^United Kingdom"})
            names.push_back(StringTools::toUpper(afterNumber(literal)));
        return names;
    }();
    for (size_t i = 0; i < table.size() && i < kEnglish.size(); ++i)
        if (wanted == kEnglish[i]) return table[i].first;
    for (const auto& [code, name] : nativeCountryNames())
        if (wanted == StringTools::toUpper(name)) return code;
    return "BE";
}

std::vector<std::string> LoginService::userGroups(const std::string& text) {
    std::vector<std::string> groups;
    std::string piece;
    for (char c : text) {
        if (c == '\n' || c == '\r') {
            if (!piece.empty()) groups.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty()) groups.push_back(piece);
    return groups;
}

}  // namespace neska
