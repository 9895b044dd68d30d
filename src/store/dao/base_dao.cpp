/*
 * Builds and sends the HTTP requests that the table classes share, and turns their failures into a
 * DaoException with a text for users. A request first gets its base address checked, then adds the
 * table code, sends the shared headers and judges the status code. Whatever is thrown on the way,
 * by these helpers or by a caller's callback, ends in the request's outer catch block, where
 * failureText picks the message. No state is kept between calls. Texts from records, filters and
 * addresses pass through printable or logUrl before they enter the request and context lines
 * written here.
 */
#include "store/dao/base_dao.h"

#include <charconv>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "base/services/internet_service.h"
#include "base/services/log_service.h"
#include "base/services/network_guard.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/json_depth.h"
#include "base/tools/string_tools.h"
#include "model/om_api/base_om.h"
#include "model/om_api/record_json.h"
#include "model/om_api/record_schema.h"

namespace neska {

namespace {

// A failure whose text is already the one for users (a refused answer, an unreadable body).
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// deleteOne looks for this text in a 400 answer to tell a record still in use from other refusals,
// and referencingTable reads the table name behind it.
constexpr std::string_view kReferencedMarker = "REFERENCED BY:";

// Every byte but the unreserved ones is percent-encoded: the server reads back exactly the text
// given, and "&", "#" or "+" inside a where text stay part of it.
std::string percentEncode(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // The unsigned type matters: a UTF-8 byte above 0x7F in a signed char would be negative and
    // give a wrong index into hex. A "&" (0x26) becomes "%26", and the two bytes C3 A9 become
    // "%C3%A9".
    for (unsigned char c : text) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

// The query of getQuery with each value passed through `encode`.
template <typename Encode>
std::string buildQuery(std::optional<int64_t> ctVersion, const std::optional<std::string>& order,
                       const std::optional<std::string>& where, Encode encode) {
    const std::string w = where.value_or("");
    std::string q;
    // With a version the function ends here and the order is dropped. Version 5 and the where text
    // "X=1" give "?ctversion=5&where=X%3D1" when the values are percent-encoded.
    if (ctVersion) {
        q = "?ctversion=" + std::to_string(*ctVersion);
        if (!w.empty()) q += "&where=" + encode(w);
        return q;
    }
    if (!w.empty()) q = "?where=" + encode(w);
    // The separator depends on whether a where text came first: order "A" alone gives "?order=A",
    // after a where text "&order=A".
    if (order && !order->empty()) q += (q.empty() ? "?" : "&") + std::string("order=") + encode(*order);
    return q;
}

// The URL for a log line: any user and password of the address left out, the query kept (it is
// percent-encoded, so a where text cannot break the line).
std::string logUrl(const std::string& url) {
    std::string s = url;
    auto scheme = s.find("://");
    size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    size_t end = s.find_first_of("/?#", start);
    if (end == std::string::npos) end = s.size();
    auto at = s.substr(start, end - start).rfind('@');
    if (at != std::string::npos) s.erase(start, at + 1);
    return s;
}

// A text for a log line with its control characters shown as "\xNN", so that it stays one entry.
std::string printable(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    // Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable; a line feed comes out as
    // "\x0A".
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The base address of a request, refused before anything is sent when it is not a safe one.
std::string baseUrlOf(const ApiParam& apiParam) {
    Result<std::string> url = BaseDAO::safeBaseUrl(apiParam);
    if (!url.ok()) throw Failure(url.error());
    return std::move(url).value();
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// The text for users of whatever a request threw, logged once with the context.
// InternetService cuts a context at its first "?", so a read's query goes in without it.
std::string failureText(std::exception_ptr error, const std::string& context, int64_t elapsedMs) {
    try {
        std::rethrow_exception(error);
    } catch (const DaoException& e) {
        // This text was logged where the exception was made, so it is passed on without a second
        // log entry.
        return e.what();
    } catch (const Failure& e) {
        return InternetService::exceptionErrorMessage(std::string(e.what()), context, elapsedMs);
    } catch (const std::exception& e) {
        return InternetService::exceptionErrorMessage(e, context, elapsedMs);
    } catch (...) {
        return InternetService::exceptionErrorMessage(std::string("Unknown error"), context, elapsedMs);
    }
}

// A decimal integer, blanks around it allowed; none for anything else (a sign, a fraction,
// JSON, an empty body, a number too large).
std::optional<int64_t> parseServerId(std::string_view text) {
    std::string t = StringTools::trim(text);
    if (t.empty() || !StringTools::isOnlyDigits(t)) return std::nullopt;
    int64_t value = 0;
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // Digits alone do not make a valid id: "99999999999999999999" exceeds 64 bits and from_chars
    // reports it through ec. A plain 0 is accepted.
    if (ec != std::errc() || ptr != t.data() + t.size()) return std::nullopt;
    return value;
}

// The table named after the marker of a refused delete, up to the next ":", without quotes.
std::string referencingTable(const std::string& body) {
    auto at = body.find(kReferencedMarker);
    std::string rest = body.substr(at + kReferencedMarker.size());
    rest = rest.substr(0, rest.find(':'));
    return StringTools::trim(StringTools::replaceAll(rest, "\"", ""));
}

}  // namespace

// The names derive from one another, so the noun has to be finished before the plural. "Category"
// gives the DAO name "CategoryDAO" and the noun "category"; its plural would be "categorys" unless
// the caller passes one.
ServerTable ServerTable::of(const RecordSchema& schema, std::string plural) {
    if (schema.serverTable.empty())
        throw std::logic_error("Records of " + schema.className + " have no server table");
    ServerTable t;
    t.code = schema.serverTable;
    t.recordName = schema.className;
    t.daoName = schema.className + "DAO";
    t.noun = schema.className;
    if (!t.noun.empty() && t.noun[0] >= 'A' && t.noun[0] <= 'Z') t.noun[0] = static_cast<char>(t.noun[0] - 'A' + 'a');
    t.plural = plural.empty() ? t.noun + "s" : std::move(plural);
    return t;
}

HttpHeaders BaseDAO::headers(const ApiParam& apiParam) {
    // Without cloud access data the token and name headers are still sent, with empty values.
    const auto& access = apiParam.cloudDbAccess;
    return {
        {"Accept", "application/json"},
        {"content-type", "application/json"},
        {"dbToken", access ? access->dbToken : std::string()},
        {"dbName", access ? access->dbName : std::string()},
        {"logLevel", std::to_string(apiParam.logLevel)},
    };
}

std::string BaseDAO::getQuery(std::optional<int64_t> ctVersion, const std::optional<std::string>& order,
                              const std::optional<std::string>& where) {
    // Leaves the values readable, which suits the log context in readList. A request address comes
    // from readUrl, which uses the same builder with encoding, so both keep the same parameters in
    // the same order.
    return buildQuery(ctVersion, order, where, [](const std::string& s) { return s; });
}

std::string BaseDAO::tableUrl(const std::string& baseUrl, std::string_view code) {
    std::string url = baseUrl;
    // An empty base gets no slash, so the result is then the bare code.
    if (!url.empty() && url.back() != '/') url += '/';
    return url + std::string(code);
}

std::string BaseDAO::cleanExceptionMessage(std::string message) {
    return HttpClient::cleanServerMessage(std::move(message));
}

// Adds no parentheses. AND binds tighter than OR in SQL, so an operand with an OR has to go
// through filterParenthesis first: "x OR y" joined with "z" would otherwise read as x OR (y AND
// z).
std::string BaseDAO::filterAnd(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return a + " AND " + b;
}

std::string BaseDAO::filterParenthesis(const std::string& a) { return a.empty() ? std::string() : "(" + a + ")"; }

std::string BaseDAO::filterModDateGT(const std::optional<DateTime>& date) {
    if (!date) return " [S_MODDATE] IS NOT NULL ";
    // The comparison is strict, so a record dated exactly at the given time is not matched.
    return " [S_MODDATE] > '" + date->toIso8601() + "' ";
}

std::string BaseDAO::accessPrefixError(std::string_view prefix) {
    bool ok = prefix.size() == 2;
    // Compares with ASCII ranges, independent of the locale: "a1" passes, while "a", "a_" and an
    // accented letter are refused. This also keeps quotes out of the filter text that the prefix
    // goes into.
    for (char c : prefix) ok = ok && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
    if (ok) return {};
    return "The folder access's id prefix '" + printable(prefix) + "' is not two letters or digits";
}

std::string BaseDAO::queryValueError(std::string_view value) {
    for (size_t i = 0; i < value.size(); ++i) {
        // Without the cast, UTF-8 bytes could be negative where char is signed and would be
        // refused as control characters. The scan stops at the first hit and counts from 0: a tab
        // in "a\tb" is reported as code 9 at position 1.
        unsigned char c = static_cast<unsigned char>(value[i]);
        if (c < 0x20 || c == 0x7F)
            return "A server filter may not hold a control character (code " + std::to_string(c) + " at position " +
                   std::to_string(i) + ")";
    }
    return {};
}

std::string BaseDAO::baseUrlError(std::string_view baseUrl) {
    // The bare scheme has 8 characters and names no host, so something must follow it.
    if (startsWithNoCase(baseUrl, "https://") && baseUrl.size() > 8) return {};
    constexpr std::string_view local = "http://127.0.0.1";
    if (startsWithNoCase(baseUrl, local)) {
        // The host must end right there: "http://127.0.0.1.example/" is another machine.
        std::string_view rest = baseUrl.substr(local.size());
        if (rest.empty() || rest[0] == ':' || rest[0] == '/') return {};
    }
    // The refused text is unchecked input, so its control characters are escaped and any password
    // is cut before it enters the message.
    return "The server address '" + logUrl(printable(baseUrl)) +
           "' is refused: only https, or plain http to 127.0.0.1, is used";
}

Result<std::string> BaseDAO::safeBaseUrl(const ApiParam& apiParam) {
    // An address in the parameters wins over the session's; whichever is used goes through the
    // same check.
    std::string url = apiParam.baseUrl.empty() ? SessionService::baseUrl() : apiParam.baseUrl;
    if (std::string error = baseUrlError(url); !error.empty()) return failure(std::move(error));
    return url;
}

std::string BaseDAO::readUrl(const std::string& baseUrl, std::string_view code, std::optional<int64_t> ctVersion,
                             const std::optional<std::string>& where, const std::optional<std::string>& order) {
    return tableUrl(baseUrl, code) + buildQuery(ctVersion, order, where, percentEncode);
}

void BaseDAO::readList(const ApiParam& apiParam, const ServerTable& table, int64_t ctVersion, const std::string& where,
                       const std::function<void(const Json&)>& onRecord,
                       const std::function<void(int64_t)>& onDeleted, const std::string& order) {
    NetworkGuard::enter("BaseDAO", "readList");
    // Zero and negative versions mean a plain read, the only kind whose order reaches the server.
    const std::optional<int64_t> version = ctVersion > 0 ? std::optional<int64_t>(ctVersion) : std::nullopt;
    const std::string query = getQuery(version, order, where);
    // The query goes in without its leading "?". It has not been checked yet at this point, hence
    // printable.
    const std::string daoCall =
        std::string(table.daoName) + ".getList(" + printable(query.substr(query.empty() ? 0 : 1)) + ")";
    // Declared before the try block, like the timer, because the catch block reports both. The
    // address is still empty there when the request was refused before it was built.
    std::string url;
    Perf perf;
    try {
        // Checked inside the try block so that a refused filter is logged and thrown like any
        // other failed read, before anything is sent.
        std::string refused = queryValueError(where);
        if (!refused.empty()) throw Failure(refused);
        url = readUrl(baseUrlOf(apiParam), table.code, version, where, order);
        LogService::synchro("GET " + logUrl(url));
        HttpResponse response = HttpClient::get(url, headers(apiParam));
        perf.print("GET " + logUrl(url) + " -> Status=" + std::to_string(response.statusCode), true);
        if (response.statusCode != 200) throw Failure(InternetService::responseErrorMessage(response));

        // JSON is UTF-8 unless the answer names another charset.
        const std::string text = response.charset().empty() ? std::move(response.body) : response.bodyText();
        int64_t count = 0;
        try {
            Json body;
            try {
                body = parseJson<Json>(text, "The server's answer");
            } catch (const Json::parse_error& e) {
                // The parser's own message can quote a piece of the answer, so only the byte
                // position is kept.
                throw Failure("The server's answer is not valid JSON (byte " + std::to_string(e.byte) + ")");
            } catch (const Json::out_of_range&) {
                throw Failure("The server's answer holds a number beyond what a number can hold");
            }
            if (!body.is_array()) throw Failure("The server's answer is not a list");
            // Elements are handed over as the walk goes, so when a later one is unreadable the
            // callbacks have already run for those before it. A caller must not take them as a
            // complete list until readList returns.
            for (const Json& element : body) {
                BaseConvert::requireObject(element, std::string(table.recordName));
                const Json* deleted = BaseConvert::member(element, "deleted");
                if (BaseConvert::toBool(deleted, "deleted")) {
                    int64_t sqlid = BaseConvert::toInt(BaseConvert::member(element, "sqlid"), "sqlid");
                    LogService::synchro("deleted " + std::string(table.recordName) + " " + std::to_string(sqlid));
                    onDeleted(sqlid);
                } else {
                    onRecord(element);
                }
                ++count;
            }
        } catch (const std::exception& e) {
            // The answer's values stay out of the log: only where it failed.
            const std::string why = dynamic_cast<const std::bad_alloc*>(&e)
                                        ? "The server's answer of " + std::to_string(text.size() >> 20) +
                                              " MB is too large to read in the memory left"
                                        : std::string(e.what());
            LogService::exception(daoCall + " -> \n" + why, "#0 " + std::string(table.daoName) + ".getList");
            throw Failure(why);
        }
        perf.print("-> " + std::to_string(count) + " " + std::string(table.plural), true);
    } catch (...) {
        throw DaoException(failureText(std::current_exception(), daoCall + "\nGET " + logUrl(url), perf.ms()));
    }
}

int64_t BaseDAO::insertOne(const ApiParam& apiParam, const ServerTable& table, const BaseOM& record) {
    NetworkGuard::enter("BaseDAO", "insertOne");
    const std::string context = std::string(table.daoName) + ".insertOne(" + printable(record.toString(true)) + ")";
    std::string url;
    Perf perf;
    try {
        url = tableUrl(baseUrlOf(apiParam), table.code);
        const std::string body = record.toJsonText();
        LogService::synchro("POST " + logUrl(url));
        HttpResponse response = HttpClient::post(url, body, headers(apiParam));
        perf.print("POST " + logUrl(url) + " -> Status=" + std::to_string(response.statusCode), true);
        if (response.statusCode != 200) throw Failure(InternetService::responseErrorMessage(response));
        // Status 200 alone is not enough: the body must be a plain number. A 0 is returned like
        // any id, so the caller has to tell it apart from a created record.
        std::optional<int64_t> id = parseServerId(response.body);
        if (!id) throw Failure("The server's answer is not a server id");
        return *id;
    } catch (...) {
        throw DaoException(failureText(std::current_exception(), context + "\nPOST " + logUrl(url), perf.ms()));
    }
}

// Leaves the reading of the answer to the caller, unlike insertOne, which expects a bare id.
// onAnswer runs inside the try block, so what it throws reaches the caller as a DaoException too.
void BaseDAO::postOne(const ApiParam& apiParam, std::string_view code, const BaseOM& record, const std::string& context,
                      const std::function<void(const std::string& body)>& onAnswer) {
    NetworkGuard::enter("BaseDAO", "postOne");
    std::string url;
    Perf perf;
    try {
        const std::string base = baseUrlOf(apiParam);
        url = tableUrl(base, code);
        const std::string body = record.toJsonText();
        LogService::info("insertOne " + std::string(code) + " (" + printable(context) + ") to " + logUrl(base));
        HttpResponse response = HttpClient::post(url, body, headers(apiParam));
        // The answer's values stay out of the log.
        LogService::info("Status=" + std::to_string(response.statusCode) + " in (" + std::to_string(perf.ms()) + " ms)");
        // The caller's context is put into the message itself here, because the context given to
        // failureText below holds only the address.
        if (response.statusCode != 200)
            throw Failure("insertOne " + std::string(code) + " " + printable(context) + " to " +
                          logUrl(base) + "\n\n" + InternetService::responseErrorMessage(response));
        onAnswer(response.charset().empty() ? response.body : response.bodyText());
    } catch (...) {
        throw DaoException(failureText(std::current_exception(), "POST " + logUrl(url), perf.ms()));
    }
}

void BaseDAO::deleteOne(const ApiParam& apiParam, const ServerTable& table, const BaseOM& record) {
    NetworkGuard::enter("BaseDAO", "deleteOne");
    // A negative id is no server id either: nothing of it can be on the server.
    if (record.externalIntId <= 0) return;
    const std::string id = std::to_string(record.externalIntId);
    const std::string context = std::string(table.daoName) + ".deleteOne(" + printable(record.toString(true)) + ")";
    const std::string noun(table.noun);
    std::string url;
    Perf perf;
    try {
        // The id holds digits only, as positive values alone get this far, so it needs no
        // encoding: id 42 in table "attach" gives an address ending in "/attach/42".
        url = tableUrl(baseUrlOf(apiParam), table.code) + "/" + id;
        LogService::synchro("DELETE " + logUrl(url));
        HttpResponse response = HttpClient::del(url, headers(apiParam));
        perf.print("DELETE " + logUrl(url) + " -> Status=" + std::to_string(response.statusCode), true);
        switch (response.statusCode) {
            case 200: return;
            // A record that is already gone counts as deleted, so repeating a delete whose answer
            // was lost does not fail.
            case 404:
                LogService::warning(TS::lArgs("3046^Delete {0} '{1}' with SQL id {2} not found on the server",
                                              {noun, printable(record.toString()), id}));
                return;
            case 405: throw Failure(TS::l("1023^Access to the cloud server denied"));
            // A 400 gets the message about a referencing table only when the marker is in its
            // body; otherwise it falls through to the general server message.
            case 400: {
                const std::string body = response.bodyText();
                if (StringTools::contains(body, kReferencedMarker))
                    throw Failure(TS::lArgs("3047^Cannot delete {0} '{1}' which is referenced in the table {2}",
                                            {noun, record.toString(), referencingTable(body)}));
                [[fallthrough]];
            }
            default: throw Failure(InternetService::responseErrorMessage(response));
        }
    } catch (...) {
        throw DaoException(failureText(std::current_exception(), context + "\nDELETE " + logUrl(url), perf.ms()));
    }
}

}  // namespace neska
