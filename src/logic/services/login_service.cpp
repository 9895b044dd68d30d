/*
 * Signs a user in to a folder in phases that alternate between session work and slow server work.
 * LoginRun::start makes the local checks and either finishes or answers a server step;
 * runServerStep does that step and leaves its results in Impl, where resume picks them up for the
 * next phase. LoginService::login drives the same loop on one thread. A run that fails logs out
 * again and gets the earlier language and log settings back. Wrong passwords are counted per
 * folder and user in a table shared by the whole process, which sets the wait before the next try.
 */
#include "base/services/network_guard.h"
#include "base/tools/json_depth.h"
#include "logic/services/login_service.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <memory>
#include <stdexcept>
#include <thread>
#include <utility>

#include "base/services/cache_service.h"
#include "base/services/file_tools.h"
#include "base/services/http_client.h"
#include "base/services/internet_service.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/ignore_error.h"
#include "base/tools/string_tools.h"
#include "logic/services/count.h"
#include "logic/services/field_size.h"
#include "logic/services/session_caches.h"
#include "logic/services/settings_service.h"
#include "logic/services/sync_service_export.h"
#include "logic/services/sync_service_import.h"
#include "logic/services/use.h"
#include "model/om_api/base_convert.h"
#include "model/om_api/journal.h"
#include "model/services/maps.h"
#include "store/dao/base_dao.h"
#include "store/dao_client/admin_log_ldao.h"
#include "store/dao_client/bridge/dbf_tools.h"
#include "store/dao_client/cloud_db_access_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/local_db_only.h"
#include "store/dao_client/user_ldao.h"
#include "store/dao_client/user_password.h"
#include "store/services/right_service.h"
#include "store/services/sqlite_service.h"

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

    // The texts are loaded again, and the cache emptied with them, only when the login got as far
    // as changing the language. The other values are simply written back.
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

// A stored value that is not a bool reads as false.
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

// Cuts the number off a numbered text: "2596^Germany" gives "Germany". A text without a caret
// comes back whole.
std::string afterNumber(const std::string& literal) {
    const size_t caret = literal.find('^');
    return caret == std::string::npos ? literal : literal.substr(caret + 1);
}

const std::string kRule(84, '-');

std::function<void()>& sessionChangeHook() {
    static std::function<void()> hook;
    return hook;
}

// Calling an empty std::function throws, so an unset hook is skipped.
void sessionChanged() {
    if (const auto& hook = sessionChangeHook()) hook();
}

// Run in userAccepted once the session has its user, but before the user's language and the
// folder's log settings are in place.
std::function<void()>& folderScreensHook() {
    static std::function<void()> hook;
    return hook;
}

std::function<void(const std::string&)>& triggerCharHook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}

constexpr const char* kTriggerCharSetting = "text_replacement_trigger_char";

// One table for all threads; the LoginThrottle methods hold the mutex for their whole body.
struct ThrottleState {
    std::mutex mutex;
    // By folder and user name: the failures in a row and when the last one was counted.
    std::map<std::pair<std::string, std::string>, std::pair<int, std::chrono::steady_clock::time_point>> failures;
};

ThrottleState& throttleState() {
    static ThrottleState state;
    return state;
}

}  // namespace

// Fewer than kFreeTries failures cost no wait. From that count on the wait is kFirstDelay, doubled
// for each further failure and cut at kLongestDelay.
std::chrono::milliseconds LoginThrottle::delayFor(const std::string& dbName, const std::string& userId) {
    ThrottleState& t = throttleState();
    std::lock_guard lock(t.mutex);
    const auto it = t.failures.find({dbName, userId});
    if (it == t.failures.end() || it->second.first < kFreeTries) return std::chrono::milliseconds{0};
    std::chrono::milliseconds delay = kFirstDelay;
    // Stopping at the longest delay also keeps a high count from doubling the value until it
    // overflows.
    for (int i = kFreeTries; i < it->second.first && delay < kLongestDelay; ++i) delay *= 2;
    delay = std::min(delay, kLongestDelay);
    // The wait counts from the last failure: a try long after it waits no more.
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                              it->second.second);
    // With a delay of 4000 ms and a last failure 1500 ms ago, 2500 ms remain.
    return since >= delay ? std::chrono::milliseconds{0} : delay - since;
}

void LoginThrottle::failed(const std::string& dbName, const std::string& userId) {
    ThrottleState& t = throttleState();
    std::lock_guard lock(t.mutex);
    auto& entry = t.failures[{dbName, userId}];
    // The count stops at 1000, but the time below still moves, so each new failure starts the wait
    // again.
    if (entry.first < 1000) ++entry.first;
    entry.second = std::chrono::steady_clock::now();
}

void LoginThrottle::succeeded(const std::string& dbName, const std::string& userId) {
    ThrottleState& t = throttleState();
    std::lock_guard lock(t.mutex);
    // Erased rather than set to zero, so that the table holds just the names with failures
    // outstanding.
    t.failures.erase({dbName, userId});
}

int LoginThrottle::failures(const std::string& dbName, const std::string& userId) {
    ThrottleState& t = throttleState();
    std::lock_guard lock(t.mutex);
    const auto it = t.failures.find({dbName, userId});
    return it == t.failures.end() ? 0 : it->second.first;
}

void LoginThrottle::clear() {
    ThrottleState& t = throttleState();
    std::lock_guard lock(t.mutex);
    t.failures.clear();
}

// Everything a run carries from one phase to the next. No lock guards it: resume may be called
// only after runServerStep has returned, and its results must be visible to the calling thread.
struct LoginRun::Impl {
    std::string dbName, dbToken, password, userId, prefixId;
    std::optional<Perf> perf;
    // Taken after the first logout: what a failure puts back.
    std::optional<LoginStateBefore> before;
    Step pending = Step::done;
    bool done = false;
    std::string error;

    // The server's step: its inputs, taken on the window thread, and what it brought.
    ApiParam apiParam;
    std::optional<std::vector<User>> serverUsers;
    std::string serverError;
    std::optional<Synchronization> firstRun;

    std::optional<User> user;
    // Set in userAccepted and read in afterFirstImport, which is reached with or without a first
    // import and must know which.
    bool cloudInitial = false;

    // Runs one window-thread phase; what it throws fails the run.
    template <typename Phase>
    Step guarded(Phase phase) {
        // The message is copied out because the exception is gone once its handler ends. An
        // exception of an unknown type leaves it empty and gets the general text.
        std::string e;
        try {
            return phase();
        } catch (const std::exception& ex) {
            e = ex.what();
        } catch (...) {
        }
        return fail(e.empty() ? std::string("login() failed") : e);
    }

    // Ends the run once: on a finished run it changes nothing, not even the error. The text is
    // never left empty, since an empty error means success to the caller. The state is put back
    // after the logout, and only if start had already taken it.
    Step fail(const std::string& why) {
        if (done) return Step::done;
        done = true;
        pending = Step::done;
        error = why.empty() ? std::string("login() failed") : why;
        LogService::warning("Login refused for " + userId + " on " + dbName + ": " + error);
        LoginService::logout();
        if (before) before->restore();
        return Step::done;
    }

    // Names the step runServerStep will carry out, so it must be set before the step is answered.
    // The API parameters are copied here so that the user list is requested with them and not with
    // what the session holds later.
    Step server(Step step) {
        pending = step;
        apiParam = SessionService::apiParam();
        return step;
    }

    Step checksAndLocalUser();
    Step withServerUsers();
    Step userAccepted();
    Step afterFirstImport();
};

LoginRun::LoginRun(std::string dbName, std::string dbToken, std::string password, std::string userId,
                   std::string prefixId)
    : impl_(std::make_unique<Impl>()) {
    impl_->dbName = std::move(dbName);
    impl_->dbToken = std::move(dbToken);
    impl_->password = std::move(password);
    impl_->userId = std::move(userId);
    impl_->prefixId = std::move(prefixId);
}

LoginRun::~LoginRun() = default;

bool LoginRun::isDone() const { return impl_->done; }
// The run does not wait by itself: the caller lets this time pass before calling start, as login
// does.
std::chrono::milliseconds LoginRun::delay() const { return LoginThrottle::delayFor(impl_->dbName, impl_->userId); }
const std::string& LoginRun::error() const { return impl_->error; }
void LoginRun::fail(const std::string& error) { impl_->fail(error); }

LoginRun::Step LoginRun::start() {
    Impl& r = *impl_;
    // A run starts once. before stays filled after the first call, so a second one answers done
    // and leaves the session alone.
    if (r.done || r.before) return Step::done;
    SessionService::setMonitorPerformance(true);
    r.perf.emplace();
    LogService::info(kRule);
    LoginService::logout();
    r.before.emplace();
    return r.guarded([&r] { return r.checksAndLocalUser(); });
}

// Lets no exception out, as it may run on another thread. A failure is kept as text for resume,
// and an empty text is replaced because resume takes an empty serverError for success.
void LoginRun::runServerStep() {
    Impl& r = *impl_;
    try {
        if (r.pending == Step::serverUsers) {
            // An absent list means the credentials were not accepted; that is no error here, and
            // withServerUsers judges it.
            r.serverUsers = LoginService::listUsersIfLoginOk(r.dbName, r.dbToken, r.userId, r.password, r.apiParam);
            // Here too: a user saved in a cloud folder asks for an export, which may first import.
            if (r.serverUsers)
                for (const User& listed : *r.serverUsers) LoginService::importUser(listed);
        } else if (r.pending == Step::firstImport)
            r.firstRun = SyncServiceImport::importAll(true);
    } catch (const std::exception& e) {
        r.serverError = e.what();
        if (r.serverError.empty()) r.serverError = "login() failed";
    } catch (...) {
        r.serverError = "login() failed";
    }
}

LoginRun::Step LoginRun::resume() {
    Impl& r = *impl_;
    if (r.done) return Step::done;
    // Emptying pending means each server step is resumed once: another resume without a new step
    // reaches the failure at the end.
    const Step was = std::exchange(r.pending, Step::done);
    if (!r.serverError.empty()) return r.fail(r.serverError);
    switch (was) {
        case Step::serverUsers: return r.guarded([&r] { return r.withServerUsers(); });
        case Step::firstImport: return r.guarded([&r] { return r.afterFirstImport(); });
        case Step::done: break;
    }
    return r.fail("login() resumed without a server step");
}

// The folder's own users come first. The server is asked only when the name is not found there and
// the folder is neither local only nor DBF. A local or DBF folder with users refuses an unknown
// name; one without users creates it.
LoginRun::Step LoginRun::Impl::checksAndLocalUser() {
    if (dbName.empty()) return fail("login() dbName cannot be empty");
    if (dbToken.empty()) return fail("login() dbToken cannot be empty");
    // Counted in UTF-16 units, not bytes: "ÉA" takes three bytes in UTF-8 but has the required
    // length of 2.
    if (StringTools::toUtf16(prefixId).size() != 2) return fail("login() prefixId must be 2 chars");

    // Must come before the folder is opened and before the isDb... questions below. A folder
    // without an access entry passes; only an error of the lookup stops the login.
    SessionService::setCloudDbAccess(CloudDbAccessLDAO::getByDbNameLocal(dbName));
    if (std::string e = CloudDbAccessLDAO::lastError(); !e.empty()) return fail(e);
    SessionService::setSqlite(true);
    if (!SqliteService::open(dbName)) {
        const std::string e = SqliteService::lastError;
        return fail(e.empty() ? "Cannot open the folder " + dbName : e);
    }

    Result<int64_t> count = UserLDAO::countAll();
    if (!count.ok()) return fail(count.error());
    if (count.value() > 0) {
        Result<std::optional<User>> found = UserLDAO::getByUserId(userId);
        if (!found.ok()) return fail(found.error());
        user = found.value();
        // A key that asks for other costs than this program's is not worked out.
        if (user) {
            // Comes before the password check, so that a refused key is not counted as a wrong
            // password.
            if (std::string refused = UserPassword::refusedKey(*user, password); !refused.empty()) return fail(refused);
        }
        if (user && !UserPassword::checkPassWord(userId, password, *user)) {
            LoginThrottle::failed(dbName, userId);
            return fail(TS::l("181^Invalid password"));
        }
        // A six-digit hash is computed back from what is stored: where no peer reads the users,
        // the accepted password becomes a salted key.
        if (user && UserPassword::needsKey(*user, password)) {
            // The new key is set on a copy, which replaces user only once it is saved. If that
            // fails the login goes on with the old hash, since the password was already accepted.
            User keyed = *user;
            std::string e = UserPassword::setPassword(keyed, userId, password);
            if (e.empty()) e = UserLDAO::save(keyed);
            if (e.empty()) user = std::move(keyed);
            else LogService::error("The password of " + userId + " stays a six-digit hash: " + e);
        }
    }
    if (!user) {
        if (SessionService::isDbLocalOnly() || SessionService::isDbDbf()) {
            // Only the folder's first user is made at login: anyone else must be added by a user.
            if (count.value() == 0) {
                auto [made, e] = LocalDbOnly::createUser(userId, password);
                if (!made) return fail(e.empty() ? TS::l("2429^User is not defined") : e);
                user = std::move(made);
            }
        } else {
            return server(Step::serverUsers);
        }
    }
    return userAccepted();
}

// Only an absent list counts as a failed try. A server that could not be reached or gave a bad
// answer arrives through serverError, and resume ends the run without touching the count.
LoginRun::Step LoginRun::Impl::withServerUsers() {
    if (!serverUsers) {
        LoginThrottle::failed(dbName, userId);
        return fail(TS::l("2428^Invalid credentials"));
    }
    // The whole list was brought; the session takes the entry whose id equals the typed one, case
    // included.
    for (const User& listed : *serverUsers)
        if (listed.userId == userId) user = listed;
    serverUsers.reset();
    return userAccepted();
}

// Common to users found locally, created or brought by the server. It fills the session, then lets
// the number of journals decide: none in a local folder sets the folder up, none in a cloud folder
// answers the first import, and otherwise the login goes straight on.
LoginRun::Step LoginRun::Impl::userAccepted() {
    if (!user) return fail(TS::l("2429^User is not defined"));

    FileTools::getRootDir();
    SessionService::setUser(user);
    SessionService::setUserId(user->userId);
    SessionService::setApiLogLevel(LogService::logLevelApi);
    if (const auto& hook = folderScreensHook()) hook();

    const std::string language = user->language.empty() ? std::string("E") : user->language;
    SessionService::setLanguage(language);
    TS::setLanguage(language);
    // The cache goes with the change of language, as in LoginStateBefore::restore.
    CacheService::clear();

    // From here to the log path the login overrides settings that outlive the session;
    // LoginStateBefore puts them back if a later check fails.
    LogService::logLevel = 5;
    LogService::logLevelApi = 3;
    LogService::logPeppol = localBool("log_peppol");
    LogService::logPeppolHeader = localBool("Log_peppol_header");
    LogService::logPath = FileTools::getDbLogPath(dbName);

    SessionService::initFile().load();
    SessionService::assets();

    Result<int64_t> journals = JournalLDAO::countAllSync();
    if (!journals.ok()) return fail(journals.error());
    if (journals.value() == 0 && SessionService::isDbLocalOnly()) {
        if (std::string e = LocalDbOnly::initializeLocalDb(); !e.empty()) return fail(e);
    }
    // A cloud folder without journals first takes its codes, settings, users and journals from
    // the server; the rest follows in the background.
    cloudInitial = journals.value() == 0 && SessionService::isDbCloud();
    if (cloudInitial) return server(Step::firstImport);
    return afterFirstImport();
}

LoginRun::Step LoginRun::Impl::afterFirstImport() {
    if (cloudInitial) {
        // Only status 3 refuses the login; after any other status the run continues with what was
        // imported.
        if (firstRun && firstRun->status == 3)
            return fail(firstRun->errorMessage.empty() ? TS::l("2470^error") : firstRun->errorMessage);
        // The import wrote settings through another thread's connection: nothing read before it
        // on this thread may stand.
        CacheService::clear();
    }

    // A DBF package beside the program opens only its bridged folders.
    if (std::string e = DbfTools::checkDbfPackage(dbName); !e.empty()) return fail(e);

    Use::initCache();
    SessionService::setCountryCode(LoginService::localCountryCode());
    SessionService::setCompanyName(companyText(companyKey("NAME")));

    // The groups must be known before the rights, which are loaded for exactly these groups. A
    // failure to load them ends the login.
    std::vector<std::string> groups = LoginService::userGroups(user->userGroupList.value_or(""));
    SessionService::setGroupList(groups);
    if (std::string e = RightService::loadAccessRights(groups); !e.empty()) return fail(e);
    // A journal list read before the rights were in would hold journals the user may not use.
    SessionCaches::clear();

    // Must follow the clearing above: the journals are listed through SessionCaches and have to be
    // read with the rights loaded.
    if (user->userId == "SYSTEM" || SessionService::isPos()) LoginService::choosePosJournal();

    LogService::deleteAllLogs();
    if (SessionService::isDbCloud()) {
        // A folder that has just had its first import does not start another one here; only the
        // timers are set.
        if (!cloudInitial) SyncServiceImport::importAll();
        SyncServiceImport::initTimerImport();
        SyncServiceExport::initTimerExport();
    }
    if (SessionService::dbfPackage().empty()) LoginService::loadTriggerChar();

    // From here on the login stands. Should something below throw, guarded calls fail, which
    // leaves a finished run as it is.
    done = true;
    perf->print("SessionService.login()");
    const auto& access = SessionService::apiParam().cloudDbAccess;
    LogService::infoSuperTitle("Login successful for " + SessionService::user()->userId + " on " + dbName + " (" +
                               (access ? access->dbType : std::string()) + ")");
    // The failures are forgotten only now, so a right password followed by a later refusal keeps
    // the count.
    LoginThrottle::succeeded(dbName, userId);
    sessionChanged();
    return Step::done;
}

// Blocks the calling thread for the wait and the server steps. A user known to the folder usually
// ends within start; one fetched from the server for an empty cloud folder goes through
// serverUsers, then firstImport, then done. Answers "" on success.
std::string LoginService::login(const std::string& dbName, const std::string& dbToken, const std::string& password,
                                const std::string& userId, const std::string& prefixId) {
    NetworkGuard::enter("LoginService", "login");
    LoginRun run(dbName, dbToken, password, userId, prefixId);
    if (const std::chrono::milliseconds wait = run.delay(); wait.count() > 0) std::this_thread::sleep_for(wait);
    for (LoginRun::Step step = run.start(); step != LoginRun::Step::done; step = run.resume()) run.runServerStep();
    return run.error();
}

// An unset, unreadable or non-text setting gives ":". The hook is told the character in each of
// these cases too.
std::string LoginService::loadTriggerChar() {
    std::string trigger = ":";
    Result<DynValue> read = SettingsService::readSettingIsolateSync(kTriggerCharSetting, DynValue(trigger));
    if (!read.ok()) LogService::error("Error loading trigger char: " + read.error());
    else if (read.value().isString()) trigger = read.value().asString();
    if (const auto& hook = triggerCharHook()) hook(trigger);
    return trigger;
}

void LoginService::setFolderScreensHook(std::function<void()> hook) { folderScreensHook() = std::move(hook); }
void LoginService::setTriggerCharHook(std::function<void(const std::string&)> hook) {
    triggerCharHook() = std::move(hook);
}

// Prefers the first CD journal with VAT included and otherwise takes the first CD journal. From a
// CD without VAT followed by a CD with VAT, the second is chosen. When none fits or the list
// cannot be read, the session is left as it was.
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
    // chosen points into the local list, so the journal is copied into an object the session can
    // keep.
    SessionService::setJournalPos(std::make_shared<const Journal>(*chosen));
}

// Has three outcomes: the server's whole user list when the login is accepted, nothing when no
// entry of that id accepts the password, and a LoginFailure when the request or its answer is
// unusable.
std::optional<std::vector<User>> LoginService::listUsersIfLoginOk(const std::string& dbName,
                                                                   const std::string& dbToken,
                                                                   const std::string& userId,
                                                                   const std::string& password,
                                                                   const ApiParam& apiParam) {
    const std::string url = SessionService::baseUrl() + "user";
    try {
        // Folder name and token go into a copy, so the request carries the typed ones while the
        // session's parameters stay unchanged.
        ApiParam param = apiParam;
        CloudDbAccess access = param.cloudDbAccess.value_or(CloudDbAccess{});
        access.dbName = dbName;
        access.dbToken = dbToken;
        param.cloudDbAccess = access;
        HttpResponse response = HttpClient::get(url, BaseDAO::headers(param));
        if (response.statusCode != 200) throw std::runtime_error(InternetService::responseErrorMessage(response));
        const std::string text = response.charset().empty() ? response.body : response.bodyText();
        Json body = parseJson<Json>(text, "The server's user list");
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
        // Also catches the errors thrown just above, so the caller gets one kind of exception with
        // a text fit for the user.
        throw LoginFailure(InternetService::exceptionErrorMessage(e, url));
    }
}

// Matches on the external id: a user already in the folder keeps its local id and is no longer
// marked deleted. A failed save is only logged, so the remaining users of the list are still
// stored.
void LoginService::importUser(User user) {
    Result<std::optional<User>> existing = UserLDAO::getByExternalId(user.externalIntId);
    if (existing.ok() && existing.value()) {
        user.deleted = false;
        user.id = existing.value()->id;
    }
    if (std::string e = UserLDAO::save(user); !e.empty()) LogService::warning("User " + user.userId + " not stored: " + e);
}

// Also called at the start of a login and after a failed one, so it may run with no session open.
// The order matters: timers stop before the running transfers are cancelled, so that no timer
// starts a new one, and the session is emptied before its caches.
void LoginService::logout() {
    // The log's repeats counted in memory go into the folder before it closes.
    ignoreError(AdminLogLDAO::flushCountsSync());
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
    // Empties the size table of the calling thread only, as each thread has its own.
    FieldSize::clearCache();
    // Last, so that the hook finds the session already empty.
    sessionChanged();
}

void LoginService::setSessionChangeHook(std::function<void()> hook) { sessionChangeHook() = std::move(hook); }

// A stored code wins; the country's name is looked up only when there is none.
std::string LoginService::localCountryCode() {
    const std::string code = companyText(companyKey("COUNTRYCODE"));
    if (!code.empty()) return code;
    return countryCodeOf(companyText(companyKey("COUNTRY")));
}

// Tries, in this order, the code, the label in the session's language, the English name and the
// native names. "EX" stands for itself, and an empty or unknown country gives "BE". Typed as "
// Suomi ", a name missing from the first three lists becomes "SUOMI" and gives "FI".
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
    // Bounded by both lists, so that a difference in length cannot read past either end.
    for (size_t i = 0; i < table.size() && i < kEnglish.size(); ++i)
        if (wanted == kEnglish[i]) return table[i].first;
    for (const auto& [code, name] : nativeCountryNames())
        if (wanted == StringTools::toUpper(name)) return code;
    return "BE";
}

// One group per line, with LF, CR or both as line ends: "A\r\n\r\nB" gives "A" and "B". Empty
// lines add nothing, and blanks within a line are kept.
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
    // The last line may have no line end and would otherwise be lost.
    if (!piece.empty()) groups.push_back(piece);
    return groups;
}

}  // namespace neska
