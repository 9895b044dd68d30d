/*
 * Reads the server's log entries of a period with one GET and turns the JSON list into AdminLog
 * records. The period becomes a where text, which goes into the request address, and each array
 * element becomes either a deletion marker or a full entry. A failure during the read reaches one
 * outer catch, which throws it on as a DaoException with the query and the address.
 */
#include "dao/admin_log_dao.h"

#include <exception>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "dao/base_dao.h"
#include "services/base/http_client.h"
#include "services/base/internet_service.h"
#include "services/base/log_service.h"
#include "services/base/session_service.h"

namespace neska {

namespace {

// Carries a failure text from inside getList to its outer catch; callers see DaoException instead.
class LogReadFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr const char* kCode = "log";
constexpr const char* kOrder = "SqlId";

// The address for a log line: no user or password of the address.
std::string withoutCredentials(const std::string& url) {
    std::string s = url;
    const size_t scheme = s.find("://");
    const size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    size_t end = s.find_first_of("/?#", start);
    if (end == std::string::npos) end = s.size();
    // Searching only up to the first "/", "?" or "#" keeps an "@" in the path or query. The last
    // "@" counts, as a password may hold one: "u:p@host/a@b" gives "host/a@b".
    const size_t at = s.substr(start, end - start).rfind('@');
    if (at != std::string::npos) s.erase(start, at + 1);
    return s;
}

}  // namespace

// BETWEEN includes both ends, which are written to the whole second.
std::string AdminLogDAO::periodWhere(const DateTime& from, const DateTime& to) {
    const char* pattern = "yyyy-MM-dd HH:mm:ss";
    return "[created] BETWEEN '" + from.format(pattern) + "' AND '" + to.format(pattern) + "'";
}

std::optional<std::vector<AdminLog>> AdminLogDAO::getList(const ApiParam& apiParam, const DateTime& from,
                                                          const DateTime& to) {
    const std::string where = periodWhere(from, to);
    const std::string query = BaseDAO::getQuery(std::nullopt, std::string(kOrder), where);
    const std::string context = "AdminLogDAO.getList(" + query + ")";
    // Declared outside the try so that the catch can name it; still empty when the base address
    // was refused.
    std::string url;
    Perf perf;
    try {
        const std::string base = apiParam.baseUrl.empty() ? SessionService::baseUrl() : apiParam.baseUrl;
        if (std::string refused = BaseDAO::baseUrlError(base); !refused.empty()) throw LogReadFailure(refused);
        // The where text is percent-encoded by readUrl; the order is a fixed unreserved word.
        url = BaseDAO::readUrl(base, kCode, std::nullopt, where) + "&order=" + kOrder;
        LogService::synchro("GET " + withoutCredentials(url));
        HttpResponse response = HttpClient::get(url, BaseDAO::headers(apiParam));
        perf.print("GET " + withoutCredentials(url) + " -> Status=" + std::to_string(response.statusCode), true);
        if (response.statusCode != 200) throw LogReadFailure(InternetService::responseErrorMessage(response));

        // Without a declared charset the bytes go to the parser as they came.
        const std::string text = response.charset().empty() ? response.body : response.bodyText();
        std::vector<AdminLog> list;
        try {
            Json body;
            try {
                body = Json::parse(text);
            } catch (const Json::parse_error& e) {
                // The parser's own message can quote the text it read, so only the byte position
                // is passed on.
                throw LogReadFailure("The server's answer is not valid JSON (byte " + std::to_string(e.byte) + ")");
            }
            if (!body.is_array()) throw LogReadFailure("The server's answer is not a list");
            for (const Json& element : body) {
                BaseConvert::requireObject(element, "AdminLog");
                if (BaseConvert::toBool(BaseConvert::member(element, "deleted"), "deleted")) {
                    // Deletion markers name their id in lower case, as every table's do.
                    AdminLog entry;
                    entry.deleted = true;
                    entry.externalIntId = BaseConvert::toInt(BaseConvert::member(element, "sqlid"), "sqlid");
                    LogService::synchro("deleted AdminLog " + std::to_string(entry.externalIntId));
                    list.push_back(std::move(entry));
                } else {
                    list.push_back(AdminLog::fromJson(element));
                }
            }
        } catch (const std::exception& e) {
            // The entries' texts stay out of the log: only where it failed.
            LogService::exception(context + " -> \n" + e.what(), "#0 AdminLogDAO.getList");
            // One unreadable entry ends the whole read: the entries gathered so far are dropped,
            // not returned as a partial list.
            throw LogReadFailure(e.what());
        }
        perf.print("-> " + std::to_string(list.size()) + " adminLogs", true);
        return list;
    } catch (const std::exception& e) {
        throw DaoException(InternetService::exceptionErrorMessage(std::string(e.what()),
                                                                  context + "\nGET " + withoutCredentials(url),
                                                                  perf.ms()));
    }
}

}  // namespace neska
