#pragma once

// The posting, write-back and deletion half of the server-table engine.

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/services/folder_hooks.h"
#include "base/services/internet_service.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/json_depth.h"
#include "base/tools/result.h"
#include "base/tools/string_tools.h"
#include "model/dictionary/data_check.h"
#include "model/dictionary/dic_table.h"
#include "model/om_api/record_json.h"
#include "store/dao/server_table_engine.h"

namespace neska {

namespace table_post {

// A failure whose text is already the one for users.
class PostFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Base address + code + "/list?safe=...", or "/list?transaction=...&safe=..." when a transaction is
// given. Throws PostFailure for an address that is refused.
std::string postUrl(const ApiParam& apiParam, std::string_view code, bool safe,
                    std::optional<bool> transaction = std::nullopt);
std::string logUrl(const std::string& url);
// A boolean folder setting; false when unset or unreadable.
bool settingTrue(const std::string& key);
// Set while a post of the table may have been stored by the server without its answer reaching us:
// the next post first asks the server for the records it would insert.
std::string unconfirmedKey(std::string_view code);
Result<bool> isUnconfirmed(std::string_view code);
[[nodiscard]] std::string setUnconfirmed(std::string_view code, bool value);
// The reads that ask the table for these uuids: "[uuid] = 'a' OR [uuid] = 'b' ...", cut so
// that no read's address is longer than kMaxReadAddress. None for no uuid. Throws PostFailure
// for a base address that is refused.
inline constexpr size_t kMaxReadAddress = 8192;
std::vector<std::string> uuidWheres(const ApiParam& apiParam, std::string_view code,
                                    const std::vector<std::string>& uuids);
// Whether the stored record is still the one read for the post: a local save in between
// stamps it anew (or deletes it), and then the server's copy is older than this one.
bool unchangedSince(const BaseOM& read, const BaseOM& stored);
// The values the pre-upload check repaired (what differs between before and after), set on
// target; whether there was any.
bool copyRepairs(const BaseOM& before, const BaseOM& after, BaseOM& target);
// The text of a failure to read a reply, without any byte of the reply.
std::string readableJsonError(const std::exception& e);
// The text of a failed post for its entry: a DaoException's as it is (the request that threw it
// logged it), any other one logged with the address and the time taken.
std::string postFailureText(const std::exception& e, const std::string& url, int64_t elapsedMs);

// The check of the records of a post: every one must pass before anything is sent.
struct RecordCheck {
    bool allOk = true;
    bool fixable = false;
    std::string reports;

    void add(const CheckDataResult& checked);
    // False when a record failed: then the reports are logged, and the folder is marked as having
    // issues a repair could fix when one of them is such.
    bool passed() const;
};

// A post whose answer was lost may have been stored: when the last post of the table is not
// confirmed, `recover` takes the server ids of what the server already holds, so that those
// records go as updates and are not stored twice. The text the table stops with; none to go on.
std::optional<std::string> recoverUnconfirmed(std::string_view code, const std::function<void()>& recover);

// After a post whose answer was lost, the server may hold records that here still have no server
// id: their ids are taken back by uuid, so that the resend updates them. Throws DaoException.
// The live records (not deleted, with a server id) that the server holds under these uuids, read
// in as many short reads as uuidWheres makes. Throws DaoException.
template <typename R>
std::vector<R> liveByUuids(const ApiParam& apiParam, const ServerTable& table, const std::vector<std::string>& uuids) {
    std::vector<R> held;
    for (const std::string& where : uuidWheres(apiParam, table.code, uuids)) {
        std::optional<std::vector<R>> part = BaseDAO::getList<R>(apiParam, table, 0, where);
        if (!part) continue;
        for (R& h : *part)
            if (!h.deleted && h.externalIntId > 0) held.push_back(std::move(h));
    }
    return held;
}

template <typename R>
void recoverServerIds(const ApiParam& apiParam, const ServerTable& table, const std::vector<R*>& records) {
    std::vector<std::string> uuids;
    for (const R* r : records)
        if (r->externalIntId == 0 && !r->sysUId.empty()) uuids.push_back(r->sysUId);
    if (uuids.empty()) return;
    const std::vector<R> held = liveByUuids<R>(apiParam, table, uuids);
    for (R* r : records) {
        if (r->externalIntId != 0 || r->sysUId.empty()) continue;
        for (const R& h : held)
            if (h.sysUId == r->sysUId) {
                r->externalIntId = h.externalIntId;
                break;
            }
    }
}

// The exact bytes of a post's body: " " + the first record, then ", " + each next one, between
// brackets. "" when made; else the line (logged) naming the record that could not be written.
template <typename Rec, typename ToJson, typename NameOf>
[[nodiscard]] std::string postBody(const std::vector<Rec>& records, const ToJson& toJson, const NameOf& nameOf,
                     const std::string& daoName, std::string& body) {
    body = "[";
    for (size_t i = 0; i < records.size(); ++i) {
        Json map;
        try {
            map = toJson(records[i]);
        } catch (const std::exception& e) {
            const std::string line = "Error in toJson() for " + nameOf(records[i]) + ":\n" + e.what();
            LogService::exception(line, "#0 " + daoName + ".postList");
            return line;
        }
        // Only the count of keys: the values are the folder's data.
        if (LogService::logLevel == 1) LogService::verbose("map: " + std::to_string(map.size()));
        try {
            body += (i == 0 ? " " : ", ") + map.dump();
        } catch (const std::exception& e) {
            const std::string line = "Error in json.encode() for " + nameOf(records[i]) + ":\n" + e.what();
            LogService::exception(line);
            return line;
        }
    }
    body += "]";
    return "";
}

}  // namespace table_post

template <typename R>
std::optional<std::vector<R>> ServerTableEngine<R>::postList(const Descriptor& d, const ApiParam& apiParam, bool fix,
                                                             std::vector<R> records, Synchronization& sync) {
    using table_post::PostFailure;
    std::optional<int64_t> index;
    Perf entryWatch;
    auto endEntry = [&](const std::string& error) {
        if (index) SyncProgress::hooks().endTableSync(sync, *index, entryWatch.ms(), error);
    };
    try {
        const ServerTable& table = d.table();
        index = SyncProgress::hooks().startTableSync(sync, table.code);
        entryWatch = Perf();

        // A deleted record is sent only when the server has it and the table has no delete of
        // its own: then the posted mark is the only way the deletion reaches the server. Any
        // other deleted record is unmarked here (deleteOne has already removed the server's copy).
        for (size_t i = records.size(); i-- > 0;) {
            if (!records[i].deleted) continue;
            if (!d.hasServerDelete && records[i].externalIntId > 0) continue;
            records[i].isToSynchronize = false;
            records[i].readStamp = 0;  // the export's mark follows its own rules
            std::string error = d.local.justSaveSync(records[i]);
            if (!error.empty()) {
                LogService::error(table.recordName + " " + records[i].toString(true) + " " + error);
                endEntry(error);
                return std::nullopt;
            }
            records.erase(records.begin() + static_cast<std::ptrdiff_t>(i));
        }
        if (records.empty()) {
            endEntry("");
            return std::vector<R>{};
        }

        const bool safe = table_post::settingTrue("synchronize_safe");
        // As read: what a local save in flight is told apart from, and what the check repaired.
        const std::vector<R> asRead = records;
        _logList(d, records, "Client sent to API");
        Perf perf;

        // Every record must pass the check before anything is sent.
        if (d.newDictionary) {
            std::unique_ptr<DicTable> dictionary = d.newDictionary();
            table_post::RecordCheck check;
            for (R& record : records) check.add(DicTableCheckData::checkData(*dictionary, record, fix));
            if (!check.passed()) {
                endEntry(check.reports);
                return std::nullopt;
            }
        }

        std::optional<std::string> stop = table_post::recoverUnconfirmed(table.code, [&] {
            std::vector<R*> waiting;
            for (R& record : records) waiting.push_back(&record);
            table_post::recoverServerIds(apiParam, table, waiting);
        });
        if (stop) {
            endEntry(*stop);
            return std::nullopt;
        }

        std::string body;
        if (std::string failed = table_post::postBody(
                records, [](const R& r) { return recordToJson(r); },
                [&](const R& r) { return table.noun + " " + r.toString(); }, table.daoName, body);
            !failed.empty()) {
            endEntry(failed);
            return std::nullopt;
        }

        std::string url;
        try {
            url = table_post::postUrl(apiParam, table.code, safe);
            // Committed before sending: an answer lost in any way (the program killed included)
            // makes the next post ask the server first.
            if (std::string marked = table_post::setUnconfirmed(table.code, true); !marked.empty())
                throw PostFailure(marked);
            LogService::synchro("POST " + table_post::logUrl(url));
            HttpResponse response = HttpClient::post(url, body, BaseDAO::headers(apiParam));
            perf.print("POST " + table_post::logUrl(url) + " -> status=" + std::to_string(response.statusCode), true);
            if (response.statusCode != 200) throw PostFailure(InternetService::responseErrorMessage(response));
            const std::string text = response.charset().empty() ? response.body : response.bodyText();
            std::vector<R> reply = _updateListInStore(d, records, asRead, text, sync, entryWatch, *index);
            perf.print("-> " + std::to_string(reply.size()) + " updated");
            std::string cleared = table_post::setUnconfirmed(table.code, false);
            if (!cleared.empty()) LogService::error(cleared);
            return reply;
        } catch (const std::exception& e) {
            const std::string error = table_post::readableJsonError(e);
            LogService::exception("Error posting " + std::to_string(records.size()) + " " + table.recordName + "\n" +
                                  error);
            const std::string text = table_post::postFailureText(e, table_post::logUrl(url), perf.ms());
            endEntry(text);
            return std::nullopt;
        }
    } catch (const std::exception& e) {
        LogService::exception(std::string("postList: ") + e.what());
        endEntry(e.what());
        return std::nullopt;
    } catch (...) {
        LogService::exception("postList: unknown error");
        endEntry("unknown error");
        return std::nullopt;
    }
}

template <typename R>
std::vector<R> ServerTableEngine<R>::_updateListInStore(const Descriptor& d, std::vector<R>& sent,
                                                        const std::vector<R>& asRead, const std::string& body,
                                                        Synchronization& sync,
                                                        Perf& entryWatch, int64_t index) {
    using table_post::PostFailure;
    const ServerTable& table = d.table();
    const Json list = parseJson<Json>(body, "The server's answer");  // a parse error is the caller's "unreadable reply"
    if (!list.is_array()) throw PostFailure("The server's answer is not a list");

    // Elements are read up to the first one that is no record; that one fails the table after
    // the ones before it are written back.
    std::vector<R> reply;
    std::string unreadable;
    for (const Json& element : list) {
        try {
            BaseConvert::requireObject(element, table.recordName);
            reply.push_back(fromJson<R>(element));
        } catch (const std::exception& e) {
            unreadable = "Element " + std::to_string(reply.size() + 1) + " of the server's answer cannot be read: " +
                         e.what();
            break;
        }
    }
    _logList(d, reply, "Client received from API");

    std::string lastError;
    const size_t matched = std::min(reply.size(), sent.size());
    for (size_t i = 0; i < matched; ++i) {
        R& record = sent[i];
        R& answer = reply[i];
        // The answer is matched by position; a different uuid means the server answered in
        // another order, and nothing of it can be trusted from here on.
        if (!record.sysUId.empty() && !answer.sysUId.empty() && record.sysUId != answer.sysUId)
            throw PostFailure("Element " + std::to_string(i + 1) +
                              " of the server's answer is another record than the one sent");
        const std::string text = record.toString(true);
        SyncProgress::hooks().updateSync(sync, index);

        if (StringTools::startsWith(answer.sysModificationUserId, "@error:")) {
            lastError = answer.sysModificationUserId.substr(7);
        } else if (record.externalIntId != 0) {
            if (!answer.sysModificationDateTime) {
                lastError = TS::l("1025^not updated in the cloud database (sysModificationDateTime = null)");
            } else {
                LogService::verbose(table.recordName + " " + text + " updated in the cloud database");
                lastError.clear();
            }
        } else if (answer.externalIntId > 0) {
            record.externalIntId = answer.externalIntId;
            LogService::verbose(table.recordName + " " + text + " inserted in the cloud database with sqlid = " +
                                std::to_string(answer.externalIntId));
            lastError.clear();
        } else {
            lastError = TS::l("1024^not inserted in the cloud database (sqlid = 0)");
        }

        if (!lastError.empty()) {
            answer.synchronizeError = lastError;
            record.synchronizeError = lastError;
            LogService::error(table.recordName + " " + text + " " + lastError);
        } else {
            record.synchronizeError.clear();
            record.isToSynchronize = false;
        }
        std::string saved = _writeBack(d, i < asRead.size() ? &asRead[i] : nullptr, record);
        if (!saved.empty()) throw PostFailure(saved);
    }

    if (!unreadable.empty()) throw PostFailure(unreadable);
    if (reply.size() != sent.size())
        throw PostFailure("The server answered " + std::to_string(reply.size()) + " records for " +
                          std::to_string(sent.size()) + " sent");

    SyncProgress::hooks().endTableSync(sync, index, entryWatch.ms(), lastError);
    return reply;
}

template <typename R>
std::string ServerTableEngine<R>::_writeBack(const Descriptor& d, const R* asRead, R& record) {
    // Without a read by id the sent copy is all there is.
    if (!d.local.getStored || !asRead) {
        record.readStamp = 0;  // the export's write-back follows its own rules
        return d.local.justSaveSync(record);
    }
    // Only what the server answered goes onto the stored record, read again under the write
    // lock: a local save made while the post was on its way is kept and stays marked.
    auto work = [&]() -> std::string {
        Result<std::optional<R>> found = d.local.getStored(record.id);
        if (!found.ok()) return found.error();
        if (!found.value()) return "";  // gone here: nothing to write back
        R stored = std::move(*found.value());
        stored.externalIntId = record.externalIntId;
        stored.synchronizeError = record.synchronizeError;
        if (record.synchronizeError.empty() && table_post::unchangedSince(*asRead, stored)) {
            table_post::copyRepairs(*asRead, record, stored);
            stored.isToSynchronize = false;
        }
        return d.local.justSaveSync(stored);
    };
    return d.local.inTransaction ? d.local.inTransaction(work) : work();
}

template <typename R>
void ServerTableEngine<R>::_logList(const Descriptor&, const std::vector<R>& records, const std::string& title) {
    if (LogService::logLevel <= 2) return;
    std::string text = title + "\n" + R().rowTitle() + "\n";
    for (const R& record : records) text += record.rowString() + "\n";
    LogService::synchro(text);
}

template <typename R>
bool ServerTableEngine<R>::deleteOne(const Descriptor& d, const R& record) {
    // Nothing is sent for a record the server has not got; the statuses are the shared ones.
    BaseDAO::deleteOne(SessionService::apiParam(), d.table(), record);
    return true;
}

}  // namespace neska
