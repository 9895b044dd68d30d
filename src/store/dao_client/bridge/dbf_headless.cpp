// The headless Peppol sending of one journal's range, and the command line it reads.
#include <charconv>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/services/log_service.h"
#include "base/tools/pause.h"
#include "base/tools/string_tools.h"
#include "model/om_api/action.h"
#include "model/om_api/doc.h"
#include "store/dao_client/access_point_hooks.h"
#include "store/dao_client/action_ldao.h"
#include "store/dao_client/bridge/dbf_tools.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_extend/doc_x_dao.h"

namespace neska {

namespace {

// Parses the whole text or gives nothing: "12" gives 12, while "12a", "+" and a number too large
// for 64 bits all give nullopt. Spaces are not skipped, so callers trim first. A minus sign is
// accepted here; the lower bound of 1 is checked in dbfHeadlessIsRight.
std::optional<int64_t> dbfHeadlessInteger(const std::string& text) {
    int64_t v = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // std::from_chars does not take a leading plus, so "+5" is read from its digit on.
    if (begin != end && *begin == '+') ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, v);
    if (ec != std::errc() || ptr != end || begin == end) return std::nullopt;
    return v;
}

// Selects the check in dbfHeadlessIsRight; a new kind needs its own case there.
enum class DbfHeadlessKind { text, journal, number };

// One row drives the check, the error line and the usage text alike, so adding an argument to the
// table is enough for all three. Reading its value in the sending is separate.
struct DbfHeadlessArgument {
    const char* name;
    const char* placeholder;
    const char* expected;
    DbfHeadlessKind kind;
};

// In the order of the command line.
constexpr DbfHeadlessArgument kDbfHeadlessArguments[] = {
    {"folder", "FOLDER", "the company folder, as named in the folder list", DbfHeadlessKind::text},
    {"user", "USER", "the user who sends", DbfHeadlessKind::text},
    {"jnl", "JOURNAL", "the journal of the documents, at most 8 characters, without quotes, brackets or control characters",
     DbfHeadlessKind::journal},
    {"numberFrom", "N", "the first document number, a whole number above 0", DbfHeadlessKind::number},
    {"numberTo", "N", "the last document number, a whole number above 0", DbfHeadlessKind::number},
};

// Expects a trimmed value that is not empty, which is why a text needs no further check.
bool dbfHeadlessIsRight(DbfHeadlessKind kind, const std::string& value) {
    switch (kind) {
        case DbfHeadlessKind::text: return true;
        // The journal goes between double quotes in the queries of the DBF files.
        case DbfHeadlessKind::journal: return DbfTools::isJournalIdOk(value);
        case DbfHeadlessKind::number: {
            const std::optional<int64_t> n = dbfHeadlessInteger(value);
            return n && *n >= 1;
        }
    }
    // Reached only by a kind outside the switch, which then counts as wrong.
    return false;
}

// The lines of headlessArgumentErrors for the arguments the sending reads.
std::vector<std::string> dbfHeadlessReadErrors(const std::map<std::string, std::string>& args) {
    std::vector<std::string> errors;
    for (const DbfHeadlessArgument& a : kDbfHeadlessArguments) {
        auto it = args.find(a.name);
        // Trimming before the tests makes a value of spaces count as empty. With numberTo given as
        // " 0 ", the line becomes "--numberTo '0' is wrong: expected the last document number, a
        // whole number above 0".
        const std::string value = it == args.end() ? std::string() : StringTools::trim(it->second);
        std::string problem;
        if (it == args.end()) problem = "is missing";
        else if (value.empty()) problem = "is empty";
        else if (!dbfHeadlessIsRight(a.kind, value)) problem = "'" + value + "' is wrong";
        if (!problem.empty()) errors.push_back(std::string("--") + a.name + " " + problem + ": expected " + a.expected);
    }
    return errors;
}

}  // namespace

bool DbfTools::isJournalIdOk(const std::string& journalId) {
    if (journalId.empty() || StringTools::length(journalId) > 8) return false;
    // The bytes are read as unsigned so that those above 0x7F, as in accented UTF-8 letters, do
    // not turn negative and fall under the 0x20 test.
    for (unsigned char c : journalId)
        if (c < 0x20 || c == 0x7F || c == '"' || c == '\'' || c == '[' || c == ']' || c == '(' || c == ')' ||
            c == '{' || c == '}')
            return false;
    return true;
}

// Stricter than the sending itself, which calls dbfHeadlessReadErrors alone: an unknown name is an
// error here but does not stop sendDocsToPeppolWithoutUI.
std::vector<std::string> DbfTools::headlessArgumentErrors(const std::map<std::string, std::string>& args) {
    std::vector<std::string> errors = dbfHeadlessReadErrors(args);
    for (const auto& [name, value] : args) {
        bool known = false;
        for (const DbfHeadlessArgument& a : kDbfHeadlessArguments) known = known || name == a.name;
        if (!known) errors.push_back("--" + name + " is not an argument of the headless sending");
    }
    return errors;
}

std::string DbfTools::headlessUsage() {
    std::string text = "neska";
    for (const DbfHeadlessArgument& a : kDbfHeadlessArguments)
        text += std::string(" --") + a.name + "=" + a.placeholder;
    text += "\n";
    // Pads the names to one column: "user" gets 8 spaces, "numberFrom" gets 2. A name longer than
    // 12 characters would wrap the unsigned subtraction, so widen the 12 along with the names.
    for (const DbfHeadlessArgument& a : kDbfHeadlessArguments)
        text += std::string("  --") + a.name + std::string(12 - std::string_view(a.name).size(), ' ') + a.expected +
                "\n";
    return text;
}

// Both parts are trimmed so that the key agrees with the folder and user as the sending reads
// them: " A " and "B" give "neska.unattended.password:A:B". Case is kept.
std::string DbfTools::unattendedPasswordKey(const std::string& folder, const std::string& user) {
    return "neska.unattended.password:" + StringTools::trim(folder) + ":" + StringTools::trim(user);
}

// Returns an empty text on success, otherwise the reason. Up to the end of the candidate loop a
// failure ends the run with nothing sent; from the first sending on, failures are logged and the
// run continues, so that documents already out still get their status and the write to the DBF
// files.
std::string DbfTools::sendDocsToPeppolWithoutUI(const std::map<std::string, std::string>& args) {
    if (!dbfHeadlessReadErrors(args).empty()) {
        const std::string error = "sendDocsToPeppolWithoutUI: missing parameters.";
        LogService::error(error);
        return error;
    }
    // args.at throws on a missing name; the check above has made sure that these five are there.
    auto arg = [&](const char* name) { return StringTools::trim(args.at(name)); };
    const std::string jnl = arg("jnl");
    const int64_t first = dbfHeadlessInteger(arg("numberFrom")).value_or(0);
    const int64_t last = dbfHeadlessInteger(arg("numberTo")).value_or(0);
    LogService::info("sendDocsToPeppolWithoutUI: start sending documents from " + arg("folder") + " for user " +
                     arg("user") + ", journal " + jnl + ", numbers from " + std::to_string(first) + " to " +
                     std::to_string(last) + ".");
    auto failed = [](const std::string& text) {
        LogService::error(text);
        return text;
    };

    // The range comes from the DBF files first, with its customers and rows.
    if (Result<DbfRecords> imported = importDbf(getDbfQueriesDoc(jnl, first, last)); !imported.ok())
        return failed("sendDocsToPeppolWithoutUI: import failed: " + imported.error());
    readDocAttachmentsToSend();

    // Every number of the range must have its document before anything goes out.
    std::vector<Doc> candidates;
    // A gap stops the run: for 10 to 12 without 11, document 10 is already a candidate but is not
    // sent.
    for (int64_t number = first; number <= last; ++number) {
        Result<std::optional<Doc>> doc = DocLDAO::getByJournalIdNumberSync(jnl, number);
        if (!doc.ok())
            return failed("sendDocsToPeppolWithoutUI: document " + jnl + " " + std::to_string(number) +
                          " cannot be read: " + doc.error());
        if (!doc.value())
            return failed("sendDocsToPeppolWithoutUI: no document " + jnl + " " + std::to_string(number) +
                          ": nothing sent.");
        if (!DocXDAO::isToSendToPeppolWithoutDate(*doc.value())) continue;
        Result<std::optional<Action>> action = ActionLDAO::getLastPeppolActionByDocSync(*doc.value());
        if (!action.ok())
            return failed("sendDocsToPeppolWithoutUI: the Peppol action of document " + jnl + " " +
                          std::to_string(number) + " cannot be read: " + action.error() + ": nothing sent.");
        // An earlier Peppol action that was not rejected keeps the document out, so running the
        // same range again does not send it twice. No action, or a rejected one, lets it through.
        if (action.value() && !AccessPointHooks::isTechnicalStatusRejected(action.value()->peppolTechnicalStatus()))
            continue;
        candidates.push_back(std::move(*doc.value()));
    }

    std::vector<std::string> notSent;
    for (Doc& doc : candidates) {
        const std::string result = AccessPointHooks::sendDoc(doc, false);
        if (result.empty()) continue;
        LogService::error("sendDocsToPeppolWithoutUI: sending document " + jnl + " " + std::to_string(doc.number) +
                          " failed: " + result);
        notSent.push_back(jnl + " " + std::to_string(doc.number));
    }
    // The access point's time to take the documents in before their statuses are asked.
    Pause::forMs(10000);
    // Goes over all candidates, those that failed to send included. An error here is logged and
    // does not change the returned text.
    for (Doc& doc : candidates) {
        if (std::string e = ActionLDAO::updatePeppolStatus(doc); !e.empty())
            LogService::error("sendDocsToPeppolWithoutUI: updating Peppol status for document " + jnl + " " +
                              std::to_string(doc.number) + " failed: " + e);
    }
    if (std::string e = writeAllInDbf(); !e.empty()) LogService::error("sendDocsToPeppolWithoutUI: DBF write failed: " + e);

    // Only failed sendings reach the caller, as in "1 of 3 documents not sent: VEN 12."
    if (notSent.empty()) return "";
    std::string list;
    for (const std::string& name : notSent) list += (list.empty() ? "" : ", ") + name;
    return "sendDocsToPeppolWithoutUI: " + std::to_string(notSent.size()) + " of " + std::to_string(candidates.size()) +
           " documents not sent: " + list + ".";
}

}  // namespace neska
