/*
 * Turns a table of titles and cells into a new Google spreadsheet and hands back its web address.
 * GoogleSheet::write wraps a short-lived Writer, whose run gets a token, finds or makes the folder
 * path in Drive, creates the spreadsheet there and then puts the values in; each step needs the id
 * won by the one before. These requests go through call, which keeps one token for the whole write
 * and lets the token provider renew it once. Problems travel up as failure results to write, which
 * logs the reason and sets a translated message.
 */
#include "model/sheet/google_sheets_writer.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <exception>
#include <optional>
#include <utility>

#include "base/services/date_tools.h"
#include "base/services/http_client.h"
#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/json_depth.h"
#include "base/tools/string_tools.h"

namespace neska {

// Named, so that the merged units of the test build never meet another file's helpers.
namespace google_sheets_writer_impl {
namespace {

using Json = nlohmann::ordered_json;

// The form with number and "^" is what TS::l takes; write keeps the bare text as a fallback for
// when the translation throws.
constexpr const char* kFailed = "2307^Failed to create Google Sheet";
// Used both to search for a folder and to create one. The two have to agree, or a folder made by
// one write would not be found by the next.
constexpr const char* kFolderType = "application/vnd.google-apps.folder";
constexpr const char* kSpreadsheetType = "application/vnd.google-apps.spreadsheet";
constexpr const char* kJsonType = "application/json; charset=utf-8";
// Replies of the Drive, Sheets and token services are small; a larger one is not theirs.
constexpr int64_t kMaxReplyBytes = 4 * 1024 * 1024;
// Outermost folder first: run looks for "neska" at the top of the Drive, then for "stat" inside
// it.
const std::vector<std::string> kFolderPath{"neska", "stat"};

// A variable that is set but empty counts as not set, so the fallback stays in force.
std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

std::string withSlash(std::string url) {
    if (!url.empty() && url.back() != '/') url += '/';
    return url;
}

// Compares plain ASCII ranges because the isalnum family depends on the locale and could let other
// bytes through.
bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// Works byte by byte, so a UTF-8 letter becomes several escapes: é turns into "%C3%A9", a space
// into "%20". "&" and "=" are encoded too, so a value can't end its own query or form field. The
// loop variable must be unsigned: a negative char would index outside the hex table.
std::string percentEncode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (isUnreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// A bearer token as OAuth defines it (letters, digits, "-._~+/", then "=" padding): nothing that
// could end the header line or add a field.
bool isBearerToken(std::string_view token) {
    // The first loop stops at the first character that is not part of the token body, and the
    // second allows nothing but "=" from there on. So "ab==" passes, while "a=b" and "==" fail.
    size_t i = 0;
    for (; i < token.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(token[i]);
        if (!(isUnreserved(c) || c == '+' || c == '/')) break;
    }
    // Covers the empty token and one that is padding alone.
    if (i == 0) return false;
    for (; i < token.size(); ++i)
        if (token[i] != '=') return false;
    return true;
}

bool isHttpsAddress(const std::string& url) {
    if (!StringTools::startsWith(url, "https://")) return false;
    const size_t hostEnd = url.find_first_of("/?#", 8);
    return (hostEnd == std::string::npos ? url.size() : hostEnd) > 8;
}

// JSON is UTF-8 unless the reply names another charset.
std::string jsonText(const HttpResponse& response) {
    const std::string charset = response.charset();
    return charset.empty() || charset == "utf-8" || charset == "utf8" ? response.body : response.bodyText();
}

// None when the answer is no JSON, or one nested past what a JSON text from outside may nest.
std::optional<Json> parseJson(const HttpResponse& response) {
    try {
        // The qualified name is needed: inside this function the plain name finds the function
        // itself, which hides the template of the outer namespace.
        return neska::parseJson<Json>(jsonText(response), "the answer");
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// A short machine word that a Google error reply gives ("invalid_grant", "PERMISSION_DENIED"),
// for the reason text; never the rest of the reply.
std::string errorWord(const HttpResponse& response) {
    // Two shapes are understood: {"error": "invalid_grant"} from the token service and {"error":
    // {"status": "PERMISSION_DENIED"}} from the APIs. Each contains test has to come before its []
    // access, because reading a missing key of a const Json is undefined behaviour.
    const std::optional<Json> j = parseJson(response);
    if (!j || !j->is_object()) return "";
    // Points into j, so it is valid only as long as j lives; the word is copied out below.
    const Json* word = nullptr;
    if (j->contains("error") && (*j)["error"].is_string()) word = &(*j)["error"];
    else if (j->contains("error") && (*j)["error"].is_object() && (*j)["error"].contains("status") &&
             (*j)["error"]["status"].is_string())
        word = &(*j)["error"]["status"];
    if (!word) return "";
    const std::string w = word->get<std::string>();
    // The length limit and the character check keep free text, and line breaks with it, out of the
    // log and the reason.
    if (w.empty() || w.size() > 64) return "";
    for (char c : w)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return "";
    return w;
}

std::string statusText(const HttpResponse& response) {
    const std::string word = errorWord(response);
    // Gives for example "HTTP 403 PERMISSION_DENIED", or just "HTTP 500" when the reply holds no
    // usable word.
    return "HTTP " + std::to_string(response.statusCode) + (word.empty() ? "" : " " + word);
}

// Sets what the API calls and the token refresh share. The stall limit and the total limit are the
// same value, so a request that keeps moving slowly still ends at the total. The cancel flag is
// passed on as a pointer and has to outlive the request.
HttpRequest baseRequest(const GoogleApiConfig& config, const std::atomic<bool>* cancel) {
    HttpRequest request;
    request.connectTimeoutMs = config.connectTimeoutMs;
    request.stallTimeoutMs = config.requestTimeoutMs;
    request.timeoutMs = config.requestTimeoutMs;
    request.cancel = cancel;
    request.maxBodyBytes = kMaxReplyBytes;
    request.caCertPath = config.caCertPath;
    return request;
}

// A null pointer means that the caller offers no way to cancel.
bool isCancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(); }

// A null cell becomes an empty text, because Sheets skips a JSON null in a values update instead
// of filling the cell.
Json cellJson(const DynValue& v) {
    if (v.isNull()) return "";
    if (v.isBool()) return v.asBool();
    if (v.isInt()) return v.asInt();
    if (v.isDouble()) {
        const double d = v.asDouble();
        // JSON has no notation for NaN or infinity and the library would write null for them, so
        // they are sent as words.
        if (std::isnan(d)) return "NaN";
        if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
        return d;
    }
    // JSON has no date type either, so the date goes out as text, which Sheets reads as typed
    // input because of USER_ENTERED.
    if (v.isDateTime()) return DateTools::ddMMyyyyHHmm(v.asDateTime());
    // The values go in as typed by a user: a text that starts with "=" would become a formula.
    const std::string& s = v.asString();
    // Sheets takes a leading apostrophe as the mark of plain text and doesn't display it: "=A1" is
    // sent as "'=A1" and shows as =A1.
    return StringTools::startsWith(s, "=") ? "'" + s : s;
}

// One write. A refused request is sent again in place, after the refresh, so that the folders and
// the file already made are used as they are and nothing is made twice.
class Writer {
public:
    // Keeps references to the provider and the config, so both have to outlive the object. It is
    // meant for a single run, since refreshed_ is never reset.
    Writer(GoogleTokenProvider& tokens, const GoogleApiConfig& config, const std::atomic<bool>* cancel)
        : tokens_(tokens), config_(config), cancel_(cancel) {}

    Result<std::string> run(const GoogleSheetInput& sheet) {
        // The addresses are checked before a token is asked for, so a bad config fails without a
        // sign-in or a request.
        if (std::string e = config_.check(); !e.empty()) return failure(e);
        if (isCancelled(cancel_)) return failure("cancelled");
        Result<std::string> token = tokens_.accessToken(cancel_);
        if (!token.ok()) return failure("no Google token: " + token.error());
        // The token goes straight into a header line, so its form is checked here and again after
        // a renewal in call.
        if (!isBearerToken(token.value())) return failure("the Google sign-in gave an unusable token");
        token_ = std::move(token).value();

        // "root" is the alias that Drive accepts for the top folder. folder compares with this
        // exact word, so the two have to change together.
        std::string parent = "root";
        for (const std::string& name : kFolderPath) {
            Result<std::string> id = folder(name, parent);
            if (!id.ok()) return id;
            parent = std::move(id).value();
        }

        // No search for an existing spreadsheet comes first: Drive allows equal names in one
        // folder, so each successful write adds another one. Json::array is spelled out so that
        // the parent id is surely sent as a list, as Drive expects.
        Json file{{"name", GoogleSheet::kSpreadsheetName},
                  {"mimeType", kSpreadsheetType},
                  {"parents", Json::array({parent})}};
        Result<std::string> sheetId = createdId("create the spreadsheet", file);
        if (!sheetId.ok()) return sheetId;

        // The id goes into the path unencoded; that works because createdId lets only ids through
        // that pass isSafeId. A1 is the top left corner from which the rows are laid out.
        const std::string url = withSlash(config_.sheetsUrl) + "v4/spreadsheets/" + sheetId.value() +
                                "/values/A1?valueInputOption=USER_ENTERED&alt=json";
        // The spreadsheet exists by now. When this request fails, it stays in the Drive, and the
        // caller gets a failure without its address.
        Result<HttpResponse> written = call("PUT", url, GoogleSheet::valuesJson(sheet), "write the values");
        if (!written.ok()) return failure(written.error());
        // Only built for the browser; no request goes to this address.
        return withSlash(config_.docsUrl) + "spreadsheets/d/" + sheetId.value();
    }

private:
    // The folder of that name inside the parent: the first one found, else a new one.
    Result<std::string> folder(const std::string& name, const std::string& parent) {
        const std::string what = "find the folder " + name;
        // The query holds spaces, quotes and "=", so it is encoded as a whole, after folderQuery
        // has done its own escaping.
        const std::string url = filesUrl() + "&q=" + percentEncode(GoogleSheet::folderQuery(name, parent));
        Result<HttpResponse> found = call("GET", url, "", what);
        if (!found.ok()) return failure(found.error());
        const std::optional<Json> reply = parseJson(found.value());
        // Only a list said to be empty means "none": any other reply could hide a folder that exists.
        if (!reply || !reply->is_object() || !reply->contains("files") || !(*reply)["files"].is_array())
            return failure(what + ": the reply holds no list of files");
        // Drive allows several folders of the same name, so the list can have more than one entry;
        // the order of the reply then decides.
        const Json& files = (*reply)["files"];
        if (!files.empty()) {
            const Json& first = files.front();
            if (!first.is_object() || !first.contains("id") || !first["id"].is_string() ||
                !GoogleSheet::isSafeId(first["id"].get<std::string>()))
                return failure(what + ": the reply gave no usable id");
            return first["id"].get<std::string>();
        }
        // The library reads a list of pairs that each start with a string as an object, so this
        // becomes {"name": ..., "mimeType": ...}.
        Json body{{"name", name}, {"mimeType", kFolderType}};
        // A folder made without parents goes to the top of the Drive.
        if (parent != "root") body["parents"] = Json::array({parent});
        return createdId("create the folder " + name, body);
    }

    // Makes folders and the spreadsheet alike, since Drive tells them apart by mimeType alone.
    // dump throws on text that is not valid UTF-8; the names passed in here are constants of the
    // program and the ids are ASCII, so that doesn't arise. A reply without a usable id is a
    // failure even though the item may have been made, and it is not tried again.
    Result<std::string> createdId(const std::string& what, const Json& body) {
        Result<HttpResponse> created = call("POST", filesUrl(), body.dump(), what);
        if (!created.ok()) return failure(created.error());
        const std::optional<Json> reply = parseJson(created.value());
        if (!reply || !reply->is_object() || !reply->contains("id") || !(*reply)["id"].is_string() ||
            !GoogleSheet::isSafeId((*reply)["id"].get<std::string>()))
            return failure(what + ": the reply gave no usable id");
        return (*reply)["id"].get<std::string>();
    }

    // The query part is already open here, so further parameters have to be added with "&", as
    // folder does with "&q=".
    std::string filesUrl() const { return withSlash(config_.driveUrl) + "drive/v3/files?alt=json"; }

    // Sends one request; a 401 refreshes the token once and sends the same request again.
    Result<HttpResponse> call(const std::string& method, const std::string& url, const std::string& body,
                              const std::string& what) {
        // Runs at most twice: the first 401 sets refreshed_ and goes round again, a second one
        // ends in failure, and the other outcomes return at once.
        for (;;) {
            if (isCancelled(cancel_)) return failure(what + ": cancelled");
            // Built anew in each pass, because the Authorization header has to carry the renewed
            // token_.
            HttpRequest request = baseRequest(config_, cancel_);
            request.method = method;
            request.url = url;
            request.body = body;
            request.headers = {{"Authorization", "Bearer " + token_}, {"X-Goog-AuthUser", "0"},
                               {"Accept", "application/json"}};
            if (method != "GET") request.headers.emplace_back("Content-Type", kJsonType);
            HttpResponse response;
            try {
                // An exception may come after the server has already acted on the request, so it
                // ends the write instead of leading to another attempt.
                response = HttpClient::send(request);
            } catch (const std::exception& e) {
                return failure(what + ": " + e.what());
            }
            // Logs the method, the address as urlForLog gives it and the status. The headers stay
            // out because they hold the token.
            LogService::info("Google Sheet: " + what + ": " + method + " " + HttpClient::urlForLog(url) + " -> " +
                             std::to_string(response.statusCode));
            if (response.isSuccess()) return response;
            // Only a refused token is sure to have changed nothing; any other failure may have
            // made the folder or the file, and sending again could make a second one.
            if (response.statusCode != 401) return failure(what + ": " + statusText(response));
            if (refreshed_) return failure(what + ": the refreshed Google token was refused too");
            // Counts for the whole write, not for this request: after a renewal during the folder
            // search, a 401 while writing the values is final.
            refreshed_ = true;
            Result<std::string> fresh = tokens_.refreshedToken(cancel_);
            if (!fresh.ok()) return failure(what + ": the Google token was refused and not renewed: " + fresh.error());
            if (!isBearerToken(fresh.value())) return failure(what + ": the renewed Google token is unusable");
            token_ = std::move(fresh).value();
            LogService::info("Google Sheet: " + what + ": the token was refused; renewed, sending again");
        }
    }

    GoogleTokenProvider& tokens_;
    const GoogleApiConfig& config_;
    const std::atomic<bool>* cancel_;
    // Replaced by call after a renewal, so the steps that follow start with the new token.
    std::string token_;
    bool refreshed_ = false;
};

}  // namespace
}  // namespace google_sheets_writer_impl

// The defaults of the struct serve as fallbacks. The port, the CA bundle and the time limits are
// not read from the environment.
GoogleApiConfig GoogleApiConfig::fromEnvironment() {
    using namespace google_sheets_writer_impl;
    GoogleApiConfig c;
    c.driveUrl = withSlash(envOr("NESKA_GOOGLE_DRIVE_URL", c.driveUrl));
    c.sheetsUrl = withSlash(envOr("NESKA_GOOGLE_SHEETS_URL", c.sheetsUrl));
    // A complete address and not a base for paths, so it gets no slash: "/token/" would be a
    // different path. The same goes for authUrl and userInfoUrl.
    c.tokenUrl = envOr("NESKA_GOOGLE_TOKEN_URL", c.tokenUrl);
    c.docsUrl = withSlash(envOr("NESKA_GOOGLE_DOCS_URL", c.docsUrl));
    c.authUrl = envOr("NESKA_GOOGLE_AUTH_URL", c.authUrl);
    c.userInfoUrl = envOr("NESKA_GOOGLE_USERINFO_URL", c.userInfoUrl);
    c.smtpHost = envOr("NESKA_GOOGLE_SMTP_HOST", c.smtpHost);
    c.clientId = envOr("NESKA_GOOGLE_CLIENT_ID", "");
    c.clientSecret = envOr("NESKA_GOOGLE_CLIENT_SECRET", "");
    return c;
}

// Looks at four addresses in a fixed order and names the first one that fails. authUrl and
// userInfoUrl are not among them.
std::string GoogleApiConfig::check() const {
    using namespace google_sheets_writer_impl;
    // Only the first element spells out the pair type; the others are built to match it. The pairs
    // hold references, so the addresses are not copied.
    for (const auto& [name, url] : {std::pair<const char*, const std::string&>{"Drive", driveUrl},
                                    {"Sheets", sheetsUrl},
                                    {"token", tokenUrl},
                                    {"spreadsheet", docsUrl}}) {
        if (!isHttpsAddress(url)) return std::string("the Google ") + name + " address is not an https address";
    }
    return "";
}

GoogleRefreshTokenProvider::GoogleRefreshTokenProvider(GoogleApiConfig config, Load load, Save save)
    : config_(std::move(config)), load_(std::move(load)), save_(std::move(save)) {}

// The age of the saved token is not looked at. An expired one is returned as it is, the service
// answers 401, and call then asks for refreshedToken.
Result<std::string> GoogleRefreshTokenProvider::accessToken(const std::atomic<bool>* cancel) {
    // Without a load function the sign-in counts as empty, which ends in the failure for a missing
    // refresh token.
    const GoogleTokens saved = load_ ? load_() : GoogleTokens{};
    if (!saved.accessToken.empty() && saved.accessToken != "un-authorized") return saved.accessToken;
    return refreshedToken(cancel);
}

Result<std::string> GoogleRefreshTokenProvider::refreshedToken(const std::atomic<bool>* cancel) {
    using namespace google_sheets_writer_impl;
    // Loads again instead of taking over what accessToken saw, so a sign-in saved in the meantime
    // is used.
    const GoogleTokens saved = load_ ? load_() : GoogleTokens{};
    if (saved.refreshToken.empty()) return failure("no Google sign-in is saved on this device");
    if (config_.clientId.empty()) return failure("no Google client id is set (the setting google_oauth_client_id or NESKA_GOOGLE_CLIENT_ID)");
    // Checked here as well as in GoogleApiConfig::check, because this provider holds its own
    // config and can be called without a Writer.
    if (!isHttpsAddress(config_.tokenUrl)) return failure("the Google token address is not an https address");
    if (isCancelled(cancel)) return failure("cancelled");

    HttpRequest request = baseRequest(config_, cancel);
    request.method = "POST";
    request.url = config_.tokenUrl;
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"Accept", "application/json"}};
    // A refresh token may contain "/", so it is encoded: "1//ab" is sent as "1%2F%2Fab".
    request.body = "grant_type=refresh_token&refresh_token=" + percentEncode(saved.refreshToken) +
                   "&client_id=" + percentEncode(config_.clientId);
    // The field is left out altogether for a client that has no secret.
    if (!config_.clientSecret.empty()) request.body += "&client_secret=" + percentEncode(config_.clientSecret);
    HttpResponse response;
    try {
        response = HttpClient::send(request);
    } catch (const std::exception& e) {
        // The public prefix comes first, so a caller can tell this case from a refusal by the
        // start of the text.
        return failure(GoogleRefreshTokenProvider::kUnreachable + std::string(e.what()));
    }
    LogService::info("Google sign-in: refresh: POST " + HttpClient::urlForLog(config_.tokenUrl) + " -> " +
                     std::to_string(response.statusCode));
    if (!response.isSuccess()) return failure("the Google token service refused the refresh: " + statusText(response));
    const std::optional<Json> reply = parseJson(response);
    if (!reply || !reply->is_object() || !reply->contains("access_token") || !(*reply)["access_token"].is_string() ||
        !isBearerToken((*reply)["access_token"].get<std::string>()))
        return failure("the Google token service gave no usable access token");
    // Starts from the old refresh token, because a reply often brings only an access token; saving
    // an empty one would lose the sign-in.
    GoogleTokens fresh{(*reply)["access_token"].get<std::string>(), saved.refreshToken};
    // The service may hand out a new refresh token with the access token; the old one then ends.
    if (reply->contains("refresh_token") && (*reply)["refresh_token"].is_string() &&
        !(*reply)["refresh_token"].get<std::string>().empty())
        fresh.refreshToken = (*reply)["refresh_token"].get<std::string>();
    // Saving comes before the return, but a failure here is only logged: the new token works for
    // this write even if the next one has to refresh again.
    if (save_) {
        if (std::string e = save_(fresh); !e.empty())
            LogService::warning("Google sign-in: the renewed token could not be kept: " + e);
    }
    return fresh.accessToken;
}

std::string GoogleSheetResponse::toString() const { return "Response: " + googleSheetUrl + ", " + error; }

// Failures and exceptions of run both end up in url, so there is one place below that fills the
// response.
GoogleSheetResponse GoogleSheet::write(const GoogleSheetInput& sheet, GoogleTokenProvider& tokens,
                                       const GoogleApiConfig& config, const std::atomic<bool>* cancel) {
    using namespace google_sheets_writer_impl;
    GoogleSheetResponse response;
    Result<std::string> url = failure("not run");
    try {
        url = Writer(tokens, config, cancel).run(sheet);
    } catch (const std::exception& e) {
        url = failure(std::string("unexpected failure: ") + e.what());
    } catch (...) {
        url = failure("unexpected failure");
    }
    if (url.ok()) {
        response.googleSheetUrl = std::move(url).value();
        LogService::info("Google Sheet written: " + response.googleSheetUrl);
        return response;
    }
    response.reason = url.error();
    // This call lies outside the first try block, so it needs its own. error must not stay empty
    // on failure, since ok() looks at nothing else.
    try {
        response.error = TS::l(kFailed);
    } catch (...) {
        response.error = "Failed to create Google Sheet";
    }
    LogService::error("Google Sheet: " + response.reason);
    return response;
}

// For "stat" inside "abc" the result is mimeType='application/vnd.google-apps.folder' and
// name='stat' and 'abc' in parents and trashed=false. Without the last condition a folder in the
// bin would count as found. The text is not yet encoded for an address.
std::string GoogleSheet::folderQuery(std::string_view name, std::string_view parentId) {
    using namespace google_sheets_writer_impl;
    // Inside a quoted value of a Drive query, "'" and "\" are escaped with "\".
    std::string quoted;
    // A name such as O'Neil becomes O\'Neil; unescaped, the quote would end the value early and
    // break the query.
    for (char c : name) {
        if (c == '\'' || c == '\\') quoted += '\\';
        quoted += c;
    }
    std::string parent;
    for (char c : parentId) {
        if (c == '\'' || c == '\\') parent += '\\';
        parent += c;
    }
    return std::string("mimeType='") + kFolderType + "' and name='" + quoted + "' and '" + parent +
           "' in parents and trashed=false";
}

// Without "/", ".", "?" and quotes an id can neither change the path of a request nor leave its
// quoted place in a query. Empty ids and those over 256 characters are refused too.
bool GoogleSheet::isSafeId(std::string_view id) {
    if (id.empty() || id.size() > 256) return false;
    for (char c : id)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return false;
    return true;
}

// Titles "Item" and "Total" with one row of "Pen" and 3 give
// {"values":[["Item","Total"],["Pen",3]]}. Without rows the title row is still sent.
std::string GoogleSheet::valuesJson(const GoogleSheetInput& sheet) {
    using namespace google_sheets_writer_impl;
    Json values = Json::array();
    Json titles = Json::array();
    // Titles take the same way as cells, so one that starts with "=" gets its apostrophe too.
    for (const std::string& t : sheet.titles) titles.push_back(cellJson(DynValue(t)));
    values.push_back(std::move(titles));
    // Rows keep their own length; nothing is padded or cut to the number of titles.
    for (const std::vector<DynValue>& row : sheet.rows) {
        Json cells = Json::array();
        for (const DynValue& cell : row) cells.push_back(cellJson(cell));
        values.push_back(std::move(cells));
    }
    Json body{{"values", std::move(values)}};
    // A text that is not valid UTF-8 is sent with replacement characters rather than failing the write.
    return body.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace neska
