#pragma once

// The reading and importing half of the server-table engine.

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/services/internet_service.h"
#include "base/services/log_service.h"
#include "base/tools/dyn_value.h"
#include "model/om_api/base_om.h"
#include "store/dao/server_table_engine.h"

namespace neska {

// What the import keeps in the folder's settings, and the small texts of its log lines.
namespace server_import {

// Server ids read per request of a full import.
inline constexpr int64_t kWindow = 50000;

// The next first server id of an unfinished full import: a window reached is never read again
// and never skipped, whatever server ids new local records get meanwhile.
inline std::string keyNextSqlId(std::string_view code) { return "import_next_sqlid_" + std::string(code); }

// Reads and saves of the import settings; a failure is thrown (std::runtime_error) as the
// failure of the table's import.
bool readBool(const std::string& key, bool defaultValue);
std::optional<DateTime> readDate(const std::string& key);
int64_t readInt(const std::string& key);
// Dates go to the setting as local time: its text holds no zone.
void saveDate(const std::string& key, const std::optional<DateTime>& date);
void saveBool(const std::string& key, bool value);
void saveInt(const std::string& key, int64_t value);

std::string dateText(const std::optional<DateTime>& date);
bool isCancelled(const ImportArgs& args);
// Throws the cancellation of the import.
void throwIfCancelled(const ImportArgs& args);
[[noreturn]] void failLocal(const std::string& what, const std::string& error);

// Adds a conflict text to the table's entry of the run (once) and logs it.
void noteConflict(Synchronization& sync, int64_t index, const std::string& text);
// Adds the conflict of an unsent local edit to the table's entry of the run (once per record) and logs it.
void recordConflict(Synchronization& sync, int64_t index, const std::string& noun, const std::string& recordText);
// The entry's recorded conflicts ("" when none or no such entry).
std::string entryConflicts(const Synchronization& sync, int64_t index);

// The newest of the start date and the records' dates, in record order: a date equal to the
// newest one, or no date once one is set, does not replace it.
template <typename R>
std::optional<DateTime> newestDate(const std::vector<R>& records, std::optional<DateTime> newest) {
    for (const R& r : records) {
        if (!newest) {
            newest = r.sysModificationDateTime;
        } else if (r.sysModificationDateTime && *r.sysModificationDateTime > *newest) {
            newest = r.sysModificationDateTime;
        }
    }
    return newest;
}

// Why a record of a server page cannot be imported: a record that is no deletion mark must carry
// the fields that identify it, its server id and, where its table has one, its key (the field
// named after the record, as "itemId"); "" when it does. A page with such a record (a list of
// empty objects, say) is refused whole before anything of it is stored: written, it would become
// a record that the server never sent.
std::string unidentifiedRecord(const ServerTable& table, const BaseOM& record, size_t place, size_t count);

template <typename R>
void checkIdentified(const ServerTableDescriptor<R>& d, const std::vector<R>& records) {
    for (size_t i = 0; i < records.size(); ++i)
        if (std::string why = unidentifiedRecord(d.table(), records[i], i, records.size()); !why.empty())
            throw std::runtime_error(why);
}

// Runs body in one local transaction: whatever body throws rolls it back and is thrown again.
template <typename R>
void inPage(const ServerTableDescriptor<R>& d, const std::function<void()>& body) {
    std::exception_ptr caught;
    auto work = [&]() -> std::string {
        caught = nullptr;
        try {
            body();
            return "";
        } catch (const std::exception& e) {
            caught = std::current_exception();
            const std::string text = e.what();
            return text.empty() ? "import page failed" : text;
        }
    };
    const std::string error = d.local.inTransaction ? d.local.inTransaction(work) : work();
    if (caught) std::rethrow_exception(caught);
    if (!error.empty()) failLocal("commit", error);
}

// One page into the local database (inside the caller's transaction). match: each record of a
// bulk page is first matched with the local one, for a table that was not empty.
template <typename R>
void storePage(const ServerTableDescriptor<R>& d, ImportArgs& args, const std::vector<R>& records, bool bulk,
               bool match, int64_t index) {
    checkIdentified(d, records);
    SyncProgress& progress = SyncProgress::hooks();
    const std::string& noun = d.table().noun;
    std::vector<R> page;
    std::vector<R> deferred;
    auto store = [&](R& record) {
        if (bulk) {
            page.push_back(std::move(record));
        } else if (std::string e = d.local.justSaveSync(record); !e.empty()) {
            failLocal("justSaveSync", e);
        }
    };
    // A record the table cannot hold beside the others waits for the end of the page once.
    auto take = [&](R& record, bool last) {
        if (d.importConflict) {
            if (std::string why = d.importConflict(record, page); !why.empty()) {
                if (last) noteConflict(*args.sync, index, why);
                else deferred.push_back(std::move(record));
                return;
            }
        }
        store(record);
    };
    for (R record : records) {
        throwIfCancelled(args);
        if (bulk && !match) {
            if (d.beforeSave) d.beforeSave(record, std::nullopt);
            take(record, false);
            progress.updateSync(*args.sync, index);
            continue;
        }
        Result<std::optional<R>> found = d.local.getLocalObject(record);
        if (!found.ok()) failLocal("getLocalObject", found.error());
        std::optional<R> local = std::move(found).value();
        // What the import writes over the local record follows its own rules (the conflicts
        // above): no save of it is refused as one of a copy read before another save.
        if (local) local->readStamp = 0;
        if (local) record.id = local->id;
        const bool busy = local && (local->isToSynchronize || (d.local.isOpenForEdit && d.local.isOpenForEdit(*local)));
        const std::string sqlid = " (sqlid=" + std::to_string(record.externalIntId) + ")";
        if (record.deleted) {
            if (!local) {
                LogService::info("[STORE] " + noun + " deleted in cloud DB but not found locally -> do nothing" + sqlid);
            } else if (local->deleted) {
                LogService::info("[STORE] " + noun + " deleted in cloud DB and already deleted locally (" +
                                 local->toString() + ") -> do nothing" + sqlid);
                // A deletion still waiting to be posted is on the server already.
                if (local->isToSynchronize) {
                    local->isToSynchronize = false;
                    local->synchronizeError.clear();
                    store(*local);
                }
            } else if (busy) {
                recordConflict(*args.sync, index, noun, local->toString());
            } else {
                if (!bulk) LogService::info("[STORE] DELETE " + noun + " " + local->toString() + sqlid);
                if (d.beforeSave) d.beforeSave(record, local);
                local->deleted = true;
                if (bulk) {
                    page.push_back(std::move(*local));
                } else if (std::string e = d.local.justSaveSync(*local); !e.empty()) {
                    failLocal("justSaveSync", e);
                }
            }
        } else if (busy) {
            recordConflict(*args.sync, index, noun, local->toString());
        } else {
            if (!bulk) {
                if (!local)
                    LogService::info("[STORE] INSERT " + noun + " " + record.toString() + sqlid);
                else
                    LogService::info("[STORE] UPDATE " + noun + " " + record.toString() + sqlid);
            }
            if (local && local->externalIntId != 0 && local->sysUId != record.sysUId)
                LogService::error("[STORE] UPDATE " + noun + " ERROR (API version was saved)\n      " +
                                  record.rowTitle() + "\n  LOC " + local->rowString() + "\n  API " +
                                  record.rowString());
            if (d.beforeSave) d.beforeSave(record, local);
            take(record, false);
        }
        progress.updateSync(*args.sync, index);
    }
    for (R& record : deferred) take(record, true);
    if (bulk && !page.empty())
        if (std::string e = d.local.justSaveAllSync(page); !e.empty()) failLocal("justSaveAllSync", e);
}

template <typename R>
std::optional<DateTime> insertPage(const ServerTableDescriptor<R>& d, ImportArgs& args, const std::vector<R>& records,
                                   std::optional<DateTime> start, bool bulk, bool match, int64_t index) {
    const std::optional<DateTime> newest = newestDate(records, start);
    inPage(d, [&] { storePage(d, args, records, bulk, match, index); });
    return newest;
}

}  // namespace server_import

template <typename R>
std::optional<std::vector<R>> ServerTableEngine<R>::getList(const Descriptor& d, const ApiParam& apiParam,
                                                            std::optional<int64_t> ctVersion,
                                                            std::optional<std::string> where) {
    return BaseDAO::getList<R>(apiParam, d.table(), ctVersion.value_or(0), where.value_or(""));
}

template <typename R>
std::optional<DateTime> ServerTableEngine<R>::importInStore(const Descriptor& d, ImportArgs& args) {
    SyncProgress& progress = SyncProgress::hooks();
    const std::string code = d.table().code;
    const int64_t index = progress.startTableSync(*args.sync, code);
    Perf watch;
    try {
        bool changedOnly = false;
        if (args.lastModification) changedOnly = !server_import::readBool(BaseDAO::keyIsInitialImport(code), false);
        if (changedOnly) {
            const std::optional<DateTime> newest = _importChangedInStore(d, args, index);
            args.lastModification->lastUpdate = newest;
            server_import::saveDate(BaseDAO::keyLastModDate(code), newest);
        } else {
            _importAllInStore(d, args, index);
        }
        if (d.afterImport) {
            server_import::throwIfCancelled(args);
            d.afterImport(args);
        }
        progress.endTableSync(*args.sync, index, watch.ms(), server_import::entryConflicts(*args.sync, index));
        return args.lastModification ? args.lastModification->lastUpdate : std::nullopt;
    } catch (const std::exception& e) {
        // A cancel may also have ended the request in flight: that failure is the cancel too.
        if (std::string_view(e.what()) == DaoException(kImportCancelled).what() || server_import::isCancelled(args)) {
            progress.endTableSync(*args.sync, index, watch.ms(), kImportCancelled);
            throw DaoException(kImportCancelled);
        }
        const std::string text = InternetService::exceptionErrorMessage(e);
        progress.endTableSync(*args.sync, index, watch.ms(), text);
        throw DaoException(text);
    }
}

template <typename R>
std::optional<DateTime> ServerTableEngine<R>::_importChangedInStore(const Descriptor& d, ImportArgs& args,
                                                                    int64_t index) {
    LastModification& last = *args.lastModification;
    const std::string code = d.table().code;
    Perf perf("get " + d.table().noun + " modified since CT = " + std::to_string(last.changeTrackingVersion) +
              " date = " + server_import::dateText(last.lastUpdate));
    server_import::throwIfCancelled(args);
    std::optional<std::vector<R>> records;
    if (last.changeTrackingVersion != 0) {
        records = getList(d, *args.apiParam, last.changeTrackingVersion, args.filter);
    } else {
        Result<int64_t> count = d.local.countAll();
        if (!count.ok()) server_import::failLocal("countAll", count.error());
        const std::string dateFilter = count.value() <= 0 ? "" : BaseDAO::filterModDateGT(last.lastUpdate);
        records = getList(d, *args.apiParam, std::nullopt,
                          BaseDAO::filterAnd(dateFilter, BaseDAO::filterParenthesis(args.filter)));
    }
    const int64_t t1 = perf.ms();
    if (records && !records->empty()) {
        last.lastUpdate = _insertInStore(d, args, *records, last.lastUpdate, false, index);
        const int64_t t2 = perf.ms();
        LogService::info("  " + std::to_string(records->size()) + " " + code + " imported in " + std::to_string(t1) +
                         "+" + std::to_string(t2) + " ms -> lastModDate = " + server_import::dateText(last.lastUpdate));
    }
    return last.lastUpdate;
}

template <typename R>
std::optional<DateTime> ServerTableEngine<R>::_importAllInStore(const Descriptor& d, ImportArgs& args, int64_t index) {
    using namespace server_import;
    const std::string code = d.table().code;
    const std::string keyNext = keyNextSqlId(code);
    const std::string keyDate = BaseDAO::keyLastModDate(code);

    Result<int64_t> highest = d.local.getLastExternalIntId();
    if (!highest.ok()) failLocal("getLastExternalIntId", highest.error());
    Result<int64_t> count = d.local.countAll();
    if (!count.ok()) failLocal("countAll", count.error());
    const bool match = count.value() > 0;

    int64_t first = highest.value() + 1;
    if (readBool(BaseDAO::keyIsInitialImport(code), false)) {
        const int64_t next = readInt(keyNext);
        if (next > 0) first = next;
    }
    std::optional<DateTime> newest;
    while (first <= args.maxSqlId) {
        throwIfCancelled(args);
        const std::string where =
            BaseDAO::filterAnd("[SQLID] BETWEEN " + std::to_string(first) + " AND " + std::to_string(first + kWindow - 1),
                               BaseDAO::filterParenthesis(args.filter));
        std::optional<std::vector<R>> records = getList(d, *args.apiParam, std::nullopt, where);
        const bool any = records && !records->empty();
        std::optional<DateTime> reached = newest;
        // The page, its date and the window reached commit together or not at all.
        inPage(d, [&] {
            if (any) {
                reached = newestDate(*records, newest);
                storePage(d, args, *records, true, match, index);
                if (reached) {
                    const std::optional<DateTime> saved = readDate(keyDate);
                    if (!saved || *reached > *saved) saveDate(keyDate, reached);
                }
            }
            saveInt(keyNext, first + kWindow);
        });
        newest = reached;
        first += kWindow;
    }
    saveBool(BaseDAO::keyIsInitialImport(code), false);
    saveInt(keyNext, 0);
    return newest;
}

template <typename R>
std::optional<DateTime> ServerTableEngine<R>::_insertInStore(const Descriptor& d, ImportArgs& args,
                                                             std::vector<R>& records, std::optional<DateTime> start,
                                                             bool bulk, int64_t index) {
    bool match = !bulk;
    if (bulk) {
        Result<int64_t> count = d.local.countAll();
        if (!count.ok()) server_import::failLocal("countAll", count.error());
        match = count.value() > 0;
    }
    return server_import::insertPage(d, args, records, start, bulk, match, index);
}

}  // namespace neska
