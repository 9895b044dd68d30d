/*
 * Fetches the list of mail-sending services from the REST server and caches it for the folder that
 * asked. load answers from the cache when the owner key matches; otherwise it calls the server,
 * checks the answer and stores either the list or the failure text. The readers compare the same
 * key under the same mutex, so another folder gets an empty answer. The lookups by service name
 * work on a list passed in or on a copy of the cached one.
 */
#include "logic/email/email_provider.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "base/services/http_client.h"
#include "base/services/log_service.h"
#include "base/services/network_guard.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/json_depth.h"
#include "base/tools/string_tools.h"
#include "store/dao/base_dao.h"

namespace neska {

namespace {

using ProviderJson = nlohmann::ordered_json;

// The mutex guards all the other fields. The list and errorMessage mean something only together
// with owner, so the three are written under one lock.
struct ProviderState {
    std::mutex mutex;
    std::string owner;  // the folder the list and the failure belong to
    std::optional<std::vector<EmailProviderEntry>> list;
    std::string errorMessage;
};

ProviderState& providerState() {
    static ProviderState s;
    return s;
}

// The folder a request comes from: its server, company and database, as the calling thread's
// session says (a worker carries a copy of the session that started it).
std::string providerOwner() {
    const ApiParam& api = SessionService::apiParam();
    std::string key = SessionService::baseUrl();
    if (api.cloudDbAccess) {
        const CloudDbAccess& a = *api.cloudDbAccess;
        key += "\n" + a.dbType + "\n" + a.companyCode + "\n" + a.dbName + "\n" + std::to_string(a.databaseId);
    }
    return key;
}

// Numbers, booleans and nested values become their JSON text, so 42 is kept as "42"; null becomes
// an empty text and then counts as an empty field.
std::string providerText(const ProviderJson& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return {};
    return value.dump();
}

// Anything but an object gives an empty entry, which providerRead later reports as a missing
// provider name with its position in the list.
EmailProviderEntry providerEntry(const ProviderJson& object) {
    EmailProviderEntry entry;
    if (!object.is_object()) return entry;
    for (auto it = object.begin(); it != object.end(); ++it) entry.emplace_back(it.key(), providerText(it.value()));
    return entry;
}

// An absent key and an empty value both give an empty text, and callers treat them alike.
std::string providerValue(const EmailProviderEntry& entry, const std::string& key) {
    for (const auto& [k, v] : entry)
        if (k == key) return v;
    return {};
}

// The list as the server gave it, checked; the failure text otherwise.
Result<std::vector<EmailProviderEntry>> providerRead() {
    // Without a server address there is nobody to ask (no name lookup of the path).
    if (SessionService::baseUrl().empty()) throw std::runtime_error("no server address is set up");
    const std::string url = SessionService::baseUrl() + EmailProvider::kPath;
    const auto start = std::chrono::steady_clock::now();
    // The headers are built from the calling thread's session, the same one the owner key is taken
    // from.
    const HttpResponse response = HttpClient::get(url, BaseDAO::headers(SessionService::apiParam()));
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    LogService::info("EmailProvider.loadProvider: statusCode = " + std::to_string(response.statusCode) + " in " +
                     std::to_string(ms.count()) + " ms");
    // Failures returned from here on carry their own wording; exceptions are wrapped in kLoadError
    // by load.
    if (response.statusCode != 200)
        return failure(TS::lArgs(EmailProvider::kStatusError,
                                 {DynValue(int64_t{response.statusCode}), DynValue(response.bodyText())}));
    const std::string body = StringTools::trim(response.body);
    if (body.empty()) return failure(TS::l(EmailProvider::kNotDefined));

    std::vector<EmailProviderEntry> list;
    // The server may answer with an array or with a single object, which becomes a list of one.
    if (body.front() == '[') {
        const ProviderJson array = parseJson<ProviderJson>(body, "the answer");
        if (array.empty()) return failure(TS::l(EmailProvider::kNoneDefined));
        for (const ProviderJson& item : array) list.push_back(providerEntry(item));
    } else {
        const ProviderJson object = parseJson<ProviderJson>(body, "the answer");
        // Valid JSON such as a bare number gets this far and is turned away here.
        if (!object.is_object()) throw std::invalid_argument("the answer is neither a list nor an object");
        list.push_back(providerEntry(object));
    }

    std::vector<std::string> names;
    bool known = false;
    for (size_t n = 0; n < list.size(); ++n) {
        const std::string name = providerValue(list[n], "provider");
        // One nameless entry fails the whole list. The number shown counts from 1, so the second
        // entry is reported as #2.
        if (name.empty())
            return failure(TS::lArgs(EmailProvider::kFieldEmpty, {DynValue("provider"), DynValue(int64_t(n + 1))}));
        names.push_back(name);
        // The comparison is exact, including upper and lower case.
        known = known || name == EmailProvider::kMailgun || name == EmailProvider::kMailerSend;
    }
    // One supported service is enough. The list is then returned whole, unsupported entries
    // included, so whoever sends has to skip those.
    if (!known)
        return failure(TS::lArgs(EmailProvider::kNoneSupported, {DynValue(StringTools::join(names, ", "))}) +
                       TS::lArgs(EmailProvider::kSupported,
                                 {DynValue(std::string(EmailProvider::kMailgun) + ", " + EmailProvider::kMailerSend)}));
    return list;
}

}  // namespace

Result<std::vector<EmailProviderEntry>> EmailProvider::load(bool reload) {
    ProviderState& s = providerState();
    // Taken before the request, so the result is stored under the folder that asked for it.
    const std::string owner = providerOwner();
    {
        // The lock covers only the look at the cache, not the request, so a slow server does not
        // block the other readers. Two threads may therefore both ask the server, and the later
        // result stays.
        std::lock_guard lock(s.mutex);
        if (s.owner == owner && s.list && !reload) return *s.list;
    }
    NetworkGuard::enter("EmailProvider", "loadProvider");
    LogService::info("EmailProvider.loadProvider: start");
    // A placeholder, since the result needs a value before the try block; both paths below replace
    // it.
    Result<std::vector<EmailProviderEntry>> read = failure(std::string());
    try {
        read = providerRead();
    } catch (const std::exception& e) {
        read = failure(TS::lArgs(kLoadError, {DynValue(std::string(e.what()))}));
    }
    if (!read.ok()) LogService::error(read.error());
    std::lock_guard lock(s.mutex);
    // The state is the folder's that asked last: a job of another folder never keeps its list
    // for this one.
    s.owner = owner;
    s.errorMessage = read.ok() ? std::string() : read.error();
    // A failed reload also drops the list loaded earlier, so isLoaded turns false and the next
    // load asks the server again.
    s.list.reset();
    if (read.ok()) s.list = read.value();
    return read;
}

bool EmailProvider::loadProvider(bool reload) { return load(reload).ok(); }

bool EmailProvider::isLoaded() {
    ProviderState& s = providerState();
    const std::string owner = providerOwner();
    std::lock_guard lock(s.mutex);
    return s.owner == owner && s.list.has_value();
}

std::string EmailProvider::errorMessage() {
    ProviderState& s = providerState();
    const std::string owner = providerOwner();
    std::lock_guard lock(s.mutex);
    // A failure that belongs to another folder is not shown; the answer is then empty, as after a
    // success.
    return s.owner == owner ? s.errorMessage : std::string();
}

std::vector<EmailProviderEntry> EmailProvider::listProviders() {
    ProviderState& s = providerState();
    const std::string owner = providerOwner();
    std::lock_guard lock(s.mutex);
    // Returns a copy made under the lock, so the caller can walk it while another thread reloads
    // or clears the cache.
    return s.owner == owner && s.list ? *s.list : std::vector<EmailProviderEntry>();
}

bool EmailProvider::hasProvider(const std::string& name) { return hasProvider(listProviders(), name); }

// Each call copies the cached list. For several values of one entry, the overload that takes a
// list also keeps them from the same load.
std::string EmailProvider::getProperty(const std::string& name, const std::string& key) {
    return getProperty(listProviders(), name, key);
}

bool EmailProvider::hasProvider(const std::vector<EmailProviderEntry>& list, const std::string& name) {
    for (const EmailProviderEntry& entry : list)
        if (providerValue(entry, "provider") == name) return true;
    return false;
}

std::string EmailProvider::getProperty(const std::vector<EmailProviderEntry>& list, const std::string& name,
                                       const std::string& key) {
    // The search stops at the first entry with that name, even if the key is missing there and
    // present in a later one.
    for (const EmailProviderEntry& entry : list)
        if (providerValue(entry, "provider") == name) return providerValue(entry, key);
    return {};
}

// Clearing the owner as well returns the state to that of a program start, so the next load goes
// to the server.
void EmailProvider::clear() {
    ProviderState& s = providerState();
    std::lock_guard lock(s.mutex);
    s.owner.clear();
    s.list.reset();
    s.errorMessage.clear();
}

}  // namespace neska
