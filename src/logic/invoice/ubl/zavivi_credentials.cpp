/*
 * Fetches the access-point credentials from the server and keeps them in a thread-local slot, next
 * to the bearer token that is obtained with them. load() returns at once when the calling thread
 * already holds usable credentials; otherwise it asks, decodes and stores. The accessors go
 * through slot(), which first drops a copy of an older generation, so a clear() on one thread
 * reaches the others at their next access. Failures of the fetch come back as text for the user.
 */
#include "logic/invoice/ubl/zavivi_credentials.h"

#include <exception>
#include <atomic>
#include <nlohmann/json.hpp>
#include <utility>

#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/json_depth.h"
#include "base/tools/string_tools.h"
#include "logic/services/settings/settings.h"
#include "logic/services/settings/settings_company.h"
#include "store/dao/base_dao.h"

namespace neska {

namespace {

// Each thread (the window's, every background worker's) keeps its own credentials and token, as
// a worker with its own memory would; an environment change empties them all by moving the
// generation on, which makes every thread's copy stale.
std::atomic<uint64_t> generation{1};

struct Slot {
    // 0 never matches the shared counter, which starts at 1, so a thread's first access takes the
    // reset path too.
    uint64_t generation = 0;
    ZaviviCredentials::Values values;
    ZaviviCredentials::Token token;
};

Slot& slot() {
    thread_local Slot s;
    const uint64_t now = generation.load();
    // Credentials and token are replaced in one step: a token must not outlive the credentials it
    // was obtained with. The slot belongs to one thread, so only the counter has to be atomic.
    if (s.generation != now) s = Slot{now, {}, {}};
    return s;
}

// A member that is absent, null or not a string counts as empty, so a partial answer ends in the
// "incomplete" text instead of an exception.
std::string member(const nlohmann::json& answer, const char* name) {
    auto it = answer.find(name);
    return it != answer.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

ZaviviCredentials::Values ZaviviCredentials::get() { return slot().values; }

void ZaviviCredentials::set(Values values) { slot().values = std::move(values); }

void ZaviviCredentials::clear() { generation.fetch_add(1); }

ZaviviCredentials::Token ZaviviCredentials::token() { return slot().token; }

void ZaviviCredentials::setToken(Token token) { slot().token = std::move(token); }

std::string ZaviviCredentials::load(int64_t connectTimeoutMs, int64_t timeoutMs) {
    if (get().isLoaded()) return "";
    Values values;
    try {
        const DynValue environment = Settings::get(SettingsCompany::keyPeppolEnvironment(), true);
        HttpRequest request;
        request.url = SessionService::baseUrl() + "zavivi?type=" + (environment.isString() ? environment.asString() : "");
        request.headers = BaseDAO::headers(SessionService::apiParam());
        request.connectTimeoutMs = connectTimeoutMs;
        request.timeoutMs = timeoutMs;
        const HttpResponse answer = HttpClient::send(request);
        const std::string body = answer.bodyText();
        // Told apart by its body text; a 400 for another reason falls through to the general
        // status text below.
        if (answer.statusCode == 400 && body.find("environment is not defined") != std::string::npos)
            return TS::l("3112^Your Peppol environment is not defined.\n"
                         "Please go to Settings > Company data and define the Peppol environment.");
        if (answer.statusCode == 401)
            return TS::lArgs("3113^Your access to Peppol is denied.\n{0}", {StringTools::unQuote(body)});
        if (answer.statusCode != 200)
            return "Error loading Peppol credentials: status code " + std::to_string(answer.statusCode) + "\n" + body;
        const nlohmann::json json = parseJson<nlohmann::json>(answer.body, "the answer");
        // Without this check an array or a bare string would pass as an object with no members and
        // be reported as incomplete.
        if (!json.is_object()) throw std::runtime_error("the answer is not a JSON object");
        values.clientId = member(json, "clientId");
        values.clientSecret = member(json, "clientSecret");
        // Certificate and key arrive in Base64; the slot holds them decoded, as the request's
        // client certificate and key need them.
        values.certificate = StringTools::decodeBase64(member(json, "certificate"));
        values.privateKey = StringTools::decodeBase64(member(json, "certificatePrivateKey"));
        values.certificatePassword = member(json, "certificatePassword");
    } catch (const nlohmann::json::exception&) {
        // Its text could quote the secrets it read.
        return TS::lArgs("1437^Error loading Peppol credentials:\n{0}", {std::string("the answer is not valid JSON")});
    } catch (const std::exception& e) {
        return TS::lArgs("1437^Error loading Peppol credentials:\n{0}", {std::string(e.what())});
    }
    const bool complete = values.isLoaded() && !values.certificatePassword.empty();
    set(values);
    if (!complete) return TS::l("2809^Peppol credentials are incomplete.");
    return "";
}

}  // namespace neska
