#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/services/http_client.h"
#include "base/tools/date_time.h"
#include "base/tools/result.h"
#include "model/om_api/base_convert.h"

namespace neska {

struct ApiParam;
struct BaseOM;
struct RecordSchema;

// Declared in om_api/record_json.h; repeated here so that this header stays free of the JSON library.
void recordFromJson(BaseOM& record, const Json& object);

// A failed server request. what() is the text for users, logged once by the layer that made it:
// the type says so, so that the layers above pass the text on without logging it again.
class DaoException : public std::runtime_error {
public:
    explicit DaoException(const std::string& text) : std::runtime_error(text) {}
};

// What a server access class says about its table: the path on the server and the names that
// its log lines and messages use, all taken from the record class's field table.
struct ServerTable {
    std::string code;        // "incodes": the record's server table, the path after the base address
    std::string daoName;     // "LookupCodeDAO": the record class and "DAO"
    std::string recordName;  // "LookupCode"
    std::string noun;        // "lookupCode", in user messages: the class with a lower-case first letter
    std::string plural;      // "lookupCodes", in the count line of a read: the noun and "s" unless given

    // Throws std::logic_error for a record class that has no server table.
    static ServerTable of(const RecordSchema& schema, std::string plural = {});
};

// Base of the server access classes: the request conventions shared by every table.
// Keeps no state; every request runs in the caller's thread and is awaited there.
class BaseDAO {
public:
    // The headers of every request, in this order: Accept, content-type, dbToken, dbName, logLevel.
    // The token identifies the folder: it travels only here and never reaches a log line.
    static HttpHeaders headers(const ApiParam& apiParam);

    // The query of a read, as text: "?ctversion=V" (then "&where=W" when W is not empty), or
    // "?where=W" and/or "order=O". Values are put in as they are; the URL of a request
    // percent-encodes them, so that no where text can add a parameter of its own.
    static std::string getQuery(std::optional<int64_t> ctVersion, const std::optional<std::string>& order,
                                const std::optional<std::string>& where);

    // The address of a server table: the base address (one "/" added when it lacks it) and the code.
    static std::string tableUrl(const std::string& baseUrl, std::string_view code);

    // Turns a server's error message into a text for the user: drops every leading
    // "Exception: ", the server's stack trace from "at neska_api" on, and one enclosing
    // double quote at each end; "/n" becomes a line break.
    static std::string cleanExceptionMessage(std::string message);

    // --- Filter texts of a read, in the server's syntax ---

    // b when a is empty, a when b is empty, else "a AND b".
    static std::string filterAnd(const std::string& a, const std::string& b);
    // "(a)", or nothing for an empty a: an empty table filter adds nothing.
    static std::string filterParenthesis(const std::string& a);
    // " [S_MODDATE] > '<ISO date>' ", or " [S_MODDATE] IS NOT NULL " without a date.
    static std::string filterModDateGT(const std::optional<DateTime>& date);

    // Setting keys of a table's import state, by server code.
    static std::string keyLastModDate(std::string_view code) { return "last_mod_date_" + std::string(code); }
    static std::string keyLastChangeTrackingVersion(std::string_view code) {
        return "last_ct_version_" + std::string(code);
    }
    static std::string keyIsInitialImport(std::string_view code) { return "is_initial_import_" + std::string(code); }

    // --- Checks of what goes into a request (empty text: accepted) ---

    // The folder access's id prefix, the only non-fixed text a table filter holds: exactly two
    // ASCII letters or digits.
    [[nodiscard]] static std::string accessPrefixError(std::string_view prefix);
    // A query value (where or order text) with a control character is refused: it could only
    // come from a fault, and the server would read something else than what was logged.
    [[nodiscard]] static std::string queryValueError(std::string_view value);
    // The base address: https, or plain http only to 127.0.0.1 (a server on this machine), so
    // that the folder token never travels in clear over a network.
    [[nodiscard]] static std::string baseUrlError(std::string_view baseUrl);
    // The base address of a request (the parameter's, else the session's), or baseUrlError's text
    // when it is refused: checked here before anything is sent.
    static Result<std::string> safeBaseUrl(const ApiParam& apiParam);
    // The complete address of a read: table address and getQuery with each value percent-encoded
    // as one query component, so that "&", "=", "#", "%", "+", blanks or quotes in a where text
    // stay part of it.
    static std::string readUrl(const std::string& baseUrl, std::string_view code, std::optional<int64_t> ctVersion,
                               const std::optional<std::string>& where,
                               const std::optional<std::string>& order = std::nullopt);

    // --- Requests of one table (throw DaoException) ---

    // GET of the table's records that match the where text (by change-tracking version when
    // ctVersion > 0). A deletion marker becomes a record made by R's constructor with only
    // `deleted` and the server id set.
    template <typename R>
    static std::optional<std::vector<R>> getList(const ApiParam& apiParam, const ServerTable& table, int64_t ctVersion,
                                                 const std::string& where) {
        std::vector<R> list;
        readList(
            apiParam, table, ctVersion, where,
            [&list](const Json& object) {
                R record;
                recordFromJson(record, object);
                list.push_back(std::move(record));
            },
            [&list](int64_t sqlid) {
                R record;
                record.deleted = true;
                record.externalIntId = sqlid;
                list.push_back(std::move(record));
            });
        return list;
    }

    // POST of one record's JSON object to the table's address (no query, no "/list"); the
    // answer of status 200 is the new server id as decimal text (0: not created).
    // Network: may call the server; run it as a background job.
    static int64_t insertOne(const ApiParam& apiParam, const ServerTable& table, const BaseOM& record);

    // POST of one record's JSON object to the address of that server code (no query, no "/list");
    // onAnswer reads the body of a 200 answer and throws what it cannot read. Any other status,
    // a failed connection or onAnswer's failure is logged once with the context and thrown.
    // Network: may call the server; run it as a background job.
    static void postOne(const ApiParam& apiParam, std::string_view code, const BaseOM& record,
                        const std::string& context, const std::function<void(const std::string& body)>& onAnswer);

    // DELETE of the record by its server id; nothing is sent for a record the server has not
    // got (server id 0). 200 and 404 (logged as a warning) are done; a record still referenced
    // by another table, a 405 and every other answer fail.
    // Network: may call the server; run it as a background job.
    static void deleteOne(const ApiParam& apiParam, const ServerTable& table, const BaseOM& record);

    // The walk of a read's answer behind getList: calls onRecord for each record object and
    // onDeleted with the server id of each deletion marker, in the server's order.
    // An order is sent only on a read without change version.
    // Network: may call the server; run it as a background job.
    static void readList(const ApiParam& apiParam, const ServerTable& table, int64_t ctVersion,
                         const std::string& where, const std::function<void(const Json&)>& onRecord,
                         const std::function<void(int64_t)>& onDeleted, const std::string& order = "");
};

}  // namespace neska
