#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <string>
#include <vector>

#include "base/services/log_service.h"
#include "base/services/network_guard.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/result.h"
#include "base/tools/string_tools.h"
#include "model/dictionary/dic_table.h"
#include "store/dao_client/attachment_ldao.h"
#include "store/dao_client/base_ldao.h"
#include "store/dao_client/sync_tables.h"
#include "store/dao_client/unit_of_work.h"
#include "store/dao_sqlite/base_sdao.h"
#include "store/services/right_service.h"

namespace neska {

// A text written as a literal of the server's where texts: between single quotes, each inner
// quote doubled, so that a value can never change the condition.
std::string serverTextLiteral(const std::string& value);

// The operation set that every table's data-access class repeats, written once. A class
// derives from TableLDAO<Itself, Record, Store, ObjectStore> (Store the table's SQLite store,
// ObjectStore its object-database store, the ...IDAO twin of Store with the same operations) and
// gives, as static members:
//   kClassName ("ItemLDAO"), and where it draws new ids, kCollection (the object-database
//   collection, "items", named in the log of a drawn duplicate);
// and, where it has them, hides the hooks below with its own (canSave, tableRefusals,
// getLocalByKey, sameKeyMessage, sameKeyLines, serverName,
// sameKeyOnServerMessage, serverGetList, serverDeleteOne, fixedSort, saveRecord).
//
// Every operation that touches stored records tests the engine flag and hands the same call to
// the store of the engine in use (it holds only the dictionary; see onEngine): the
// lambdas of the classes' own queries take either store (auto). Reads answer a Result: a read
// that cannot run (the database closed or failing, a row that cannot be read whole) is its error
// text, logged once here, never "nothing found".
template <typename Derived, typename T, typename Store, typename ObjectStore>
class TableLDAO {
public:
    using Record = T;

    // --- New records ---

    // The record with its constructor's defaults and a sysUId not yet used (tested while the
    // folder asks for it); the error when the test cannot be made.
    static Result<T> createBase() {
        Result<std::string> uuid = drawSysUId();
        if (!uuid.ok()) return failure(uuid.error());
        T record;
        record.sysUId = std::move(uuid).value();
        return record;
    }
    // A sysUId not yet stored; each duplicate is logged and drawn again. A test that cannot run
    // stops the drawing with its error: an unchecked id is never handed out.
    static Result<std::string> drawSysUId() {
        return drawUnique(
            "drawSysUId", [] { return SessionService::sysUId(); }, BaseLDAO::checkDoubleUId(),
            [](const auto& s, const std::string& v) { return s.sysUIdExists(v); }, &BaseLDAO::doubleUIdExists);
    }
    // A business id not yet stored (deleted records count); each duplicate is logged.
    static Result<std::string> drawId() {
        return drawUnique(
            "drawId", [] { return SessionService::getId(); }, BaseLDAO::checkDoubleId(),
            [](const auto& s, const std::string& v) { return s.idExists(v); }, &BaseLDAO::doubleIdExists);
    }

    // --- One record (none when there is none; the error when it cannot be read) ---

    static Result<std::optional<T>> getSync(int64_t id) {
        return read("getSync", [&](const auto& s) { return s.getSync(id); });
    }
    static Result<std::optional<T>> get(int64_t id) { return Derived::getSync(id); }
    static Result<std::optional<T>> getByExternalIdSync(int64_t externalIntId) {
        return read("getByExternalIdSync", [&](const auto& s) { return s.getByExternalIdSync(externalIntId); });
    }
    static Result<std::optional<T>> getByExternalId(int64_t externalIntId) { return getByExternalIdSync(externalIntId); }
    static Result<std::optional<T>> getBySysUIdSync(const std::string& sysUId) {
        return read("getBySysUIdSync", [&](const auto& s) { return s.getBySysUIdSync(sysUId); });
    }

    // The local record that an imported one must overwrite: by server id unless that record
    // has another sysUId (logged; kept where the table says kServerIdMatchWins), else by
    // business key; a deleted import by server id alone.
    static Result<std::optional<T>> getLocalObject(const T& imported) {
        std::optional<T> candidate;
        if (imported.externalIntId >= 1) {
            Result<std::optional<T>> byServerId = getByExternalIdSync(imported.externalIntId);
            if (!byServerId.ok()) return byServerId;
            candidate = std::move(byServerId).value();
        }
        if (imported.deleted) return candidate;
        if (candidate && candidate->sysUId != imported.sysUId) {
            // A table that keeps one local record per server id (Derived::kServerIdMatchWins)
            // lets the import take over the record of its server id; the others drop the match.
            constexpr bool serverIdWins = [] {
                if constexpr (requires { Derived::kServerIdMatchWins; }) return Derived::kServerIdMatchWins;
                else return false;
            }();
            std::string text = Derived::kClassName;
            text += ".getLocalObject: externalIntId ";
            text += std::to_string(imported.externalIntId);
            text += " already exists with a different sysUId:\nlocal: ";
            text += candidate->toString(true);
            text += "\nimported: ";
            text += imported.toString(true);
            LogService::error(text);
            if (!serverIdWins) candidate.reset();
        }
        if (!candidate) return Derived::getLocalByKey(imported);
        return candidate;
    }

    // --- Saving ---

    // Stores the record as it is; "" or the error text (logged by the store).
    [[nodiscard]] static std::string justSaveSync(T& record) {
        if (!SessionService::isSqlite()) return ObjectStore().justSaveSync(record);
        return sqliteStore()->justSaveSync(record);
    }
    // All records in one transaction, or none of them.
    [[nodiscard]] static std::string justSaveAllSync(std::vector<T>& records) {
        if (!SessionService::isSqlite()) return ObjectStore().justSaveAllSync(records);
        return sqliteStore()->justSaveAllSync(records);
    }

    // The rights check, then the table's required fields.
    [[nodiscard]] static std::string canSave(const T& record) { return RightService::canSaveObj(record); }

    // Whether a deletion reaches the server as the record posted with its deletion mark: the
    // tables without a server delete say so (from their descriptor).
    static bool postsDeletions() { return false; }
    // After the time stamp, which unmarks a deleted record: in such a table a deleted record the
    // server holds stays marked, or the server would keep it live.
    static void keepDeletionMarked(T& record, bool isToSynchronize) {
        if (isToSynchronize && record.deleted && record.externalIntId > 0 && SessionService::isDbCloud() &&
            Derived::postsDeletions())
            record.isToSynchronize = true;
    }

    // Checked, stamped, stored, and in a cloud folder marked and exported: inside a unit of
    // work the export waits for its commit (UnitOfWork::requestExport).
    [[nodiscard]] static std::string save(T& record, bool callCanSave = true, bool isToSynchronize = true) {
        if (callCanSave) {
            if (std::string message = Derived::canSave(record); !message.empty()) return message;
        }
        SessionService::updateTimeStamp(record, isToSynchronize);
        keepDeletionMarked(record, isToSynchronize);
        // A record that did not reach the database must not look saved to the user.
        if (std::string error = Derived::justSaveSync(record); !error.empty()) return error;
        if (isToSynchronize) UnitOfWork::requestExport(T::recordSchema().serverTable);
        return "";
    }
    // What delete and undelete store with.
    [[nodiscard]] static std::string saveRecord(T& record, bool callCanSave, bool isToSynchronize) {
        return Derived::save(record, callCanSave, isToSynchronize);
    }

    // --- Deleting (soft) ---

    // Network: may call the server; run it as a background job.
    [[nodiscard]] static std::string delete_(T& record) {
        NetworkGuard::enter(Derived::kClassName, "delete_");
        if (record.deleted) return Derived::undelete(record);
        if (std::string m = AttachmentLDAO::canDelete(record); !m.empty()) return m;
        if (std::string m = Derived::tableRefusals(record); !m.empty()) return m;
        if (record.externalIntId != 0) {
            if (std::string m = Derived::cloudDelete(record); !m.empty()) return m;
        }
        T kept = record;
        record.deleted = true;
        record.isToSynchronize = false;
        std::string result = Derived::saveRecord(record, false, false);
        if (!result.empty()) record = std::move(kept);
        return result;
    }
    [[nodiscard]] static std::string tableRefusals(const T&) { return ""; }

    // Network: may call the server; run it as a background job.
    [[nodiscard]] static std::string cloudDelete(const T& record) {
        NetworkGuard::enter(Derived::kClassName, "cloudDelete");
        try {
            Derived::serverDeleteOne(record);
            return "";
        } catch (const std::exception& e) {
            return e.what();
        }
    }

    // Network: may call the server; run it as a background job.
    [[nodiscard]] static std::string undelete(T& record) {
        NetworkGuard::enter(Derived::kClassName, "undelete");
        // A key that cannot be checked is not taken for free.
        Result<std::optional<T>> other = Derived::getSameKeyObject(record);
        if (!other.ok()) return other.error();
        if (other.value()) return Derived::sameKeyMessage(record);
        if (std::string m = Derived::canRecreateOnCloud(record); !m.empty()) return m;
        // The local key is checked again with the save in one transaction, after the server's
        // answer: no other worker takes the key between the check and the put.
        std::string result = UnitOfWork::run([&]() -> std::string {
            Result<std::optional<T>> again = Derived::getSameKeyObject(record);
            if (!again.ok()) return again.error();
            if (again.value()) return Derived::sameKeyMessage(record);
            record.deleted = false;
            return Derived::saveRecord(record, true, true);
        });
        if (!result.empty()) record.deleted = true;
        return result;
    }

    // Another not-deleted record with the same business key.
    static Result<std::optional<T>> getSameKeyObject(const T& record) {
        return read("getSameKeyObject", [&](const auto& s) { return s.getSameKeyObjectSync(record); });
    }

    // The business key of the table's entry, as the server's where text.
    static std::string serverWhereKeys(const T& record) { return SyncTables::serverWhereKeys(T::recordSchema(), record); }

    // Whether the server would take the record again: "" or the message naming the keys on
    // which a server record agrees with it.
    // Network: may call the server; run it as a background job.
    [[nodiscard]] static std::string canRecreateOnCloud(const T& record) {
        NetworkGuard::enter(Derived::kClassName, "canRecreateOnCloud");
        if (SessionService::isDbLocalOnly()) return "";
        if (SessionService::isDbDbf()) return TS::l("1118^Cannot undelete in DBF mode");
        const std::string where = "[sqlid] = " + std::to_string(record.externalIntId) + " OR [uuid] = " +
                                  serverTextLiteral(record.sysUId) + " " + Derived::serverWhereKeys(record);
        try {
            std::optional<std::vector<T>> found = Derived::serverGetList(where);
            if (!found || found->empty()) return "";
            const T& server = found->front();
            std::string list;
            list = AttachmentLDAO::_add(list, std::to_string(record.externalIntId), std::to_string(server.externalIntId),
                                        "externalIntId/sqlid");
            list = AttachmentLDAO::_add(list, record.sysUId, server.sysUId, "sysUID/uuid");
            list = Derived::sameKeyLines(list, record, server);
            const std::string inner = TS::lArgs("1119^{0} has the same key:\n{1}", {Derived::serverName(server), list});
            return Derived::sameKeyOnServerMessage(inner);
        } catch (const std::exception& e) {
            return e.what();
        }
    }

    // --- Numbers and lists ---

    static Result<int64_t> countAll() {
        return number("countAll", [](const auto& s) { return s.countAllSync(); });
    }
    static Result<int64_t> countAllSync() { return countAll(); }
    // With the deletions still to post, for a table that posts them.
    static Result<int64_t> countToSynchronize() {
        return number("countToSynchronize", [](const auto& s) -> Result<int64_t> {
            Result<int64_t> live = s.countIsToSynchronizeSync();
            if (!live.ok() || !Derived::postsDeletions()) return live;
            Result<int64_t> gone = s.countDeletedToSynchronizeSync();
            if (!gone.ok()) return gone;
            return live.value() + gone.value();
        });
    }
    static Result<int64_t> countUnsync() { return countToSynchronize(); }
    static Result<std::vector<T>> getToSynchronize() {
        return list("getToSynchronize", [](const auto& s) -> Result<std::vector<T>> {
            Result<std::vector<T>> live = s.getListIsToSynchronizeSync();
            if (!live.ok() || !Derived::postsDeletions()) return live;
            Result<std::vector<T>> gone = s.getListDeletedToSynchronizeSync();
            if (!gone.ok()) return gone;
            std::vector<T> all = std::move(live).value();
            for (T& record : gone.value()) all.push_back(std::move(record));
            return all;
        });
    }
    static Result<int64_t> getLastExternalIntId() {
        return number("getLastExternalIntId", [](const auto& s) { return s.getLastExternalIntIdSync(); });
    }
    static Result<std::vector<int64_t>> getExternalIds() {
        return guarded<std::vector<int64_t>>("getExternalIds", [](const auto& s) { return s.getExternalIds(); });
    }

    // A page of the records the filter map selects, in the table's fixed order; count 0: all.
    static Result<std::vector<T>> getListFilter(int64_t count, const SqlFilterMap& filters, int64_t offset = 0) {
        return list("getListFilter", [&](const auto& s) {
            return s.getListFilterSync(
                {.count = count, .filters = filters, .offset = offset, .sortProperties = Derived::fixedSort()});
        });
    }
    static Result<int64_t> getCountFilter(const SqlFilterMap& filters) {
        return number("getCountFilter", [&](const auto& s) { return s.getCountFilterSync(filters); });
    }
    static std::vector<SqlSortProperty> fixedSort() { return {}; }

    static void deleteAllSync() {
        if (!SessionService::isSqlite()) {
            ObjectStore().deleteAllSync();
            return;
        }
        sqliteStore()->deleteAllSync();
    }

    // --- Helpers for the classes' own queries ---

    // A read on the engine in use: f(store) answers a Result, whose failure is logged here.
    template <typename F>
    static Result<std::optional<T>> read(const char* operation, F&& f) {
        return guarded<std::optional<T>>(operation, std::forward<F>(f));
    }
    template <typename F>
    static Result<std::vector<T>> list(const char* operation, F&& f) {
        return guarded<std::vector<T>>(operation, std::forward<F>(f));
    }
    template <typename F>
    static Result<int64_t> number(const char* operation, F&& f) {
        return guarded<int64_t>(operation, std::forward<F>(f));
    }
    // f(store) with the store of the engine in use; when f fails or throws, the error text
    // (logged with the class and operation).
    template <typename R, typename F>
    static Result<R> guarded(const char* operation, F&& f) {
        try {
            Result<R> answer = onEngine([&](const auto& store) -> Result<R> { return f(store); });
            if (!answer.ok()) LogService::error(std::string(Derived::kClassName) + "." + operation + ": " + answer.error());
            return answer;
        } catch (const std::exception& e) {
            LogService::error(std::string(Derived::kClassName) + "." + operation + ": " + e.what());
            return failure(e.what());
        }
    }

    // f(store) with the store of the engine in use: a new object-database store, or this thread's
    // SQLite store of the table (sqliteStore).
    template <typename F>
    static decltype(auto) onEngine(F&& f) {
        if (!SessionService::isSqlite()) return f(ObjectStore());
        const std::shared_ptr<const Store> store = sqliteStore();
        return f(*store);
    }

    // This thread's SQLite store of the table, kept from one call to the next: making one makes
    // its table dictionary, which costs about as much as a lookup by key. It is made again once
    // the thread's dictionary field maps were dropped (login, logout, a change of language: see
    // DicTable::fieldCacheGeneration) or the language differs from the one it was made in, so
    // that it is always the store a new one would be. One made before its dictionary could be
    // completed (the folder's database not ready yet) serves its call only. The caller holds it
    // for its call, so a store made again meanwhile (a nested call) never pulls it away.
    static std::shared_ptr<const Store> sqliteStore() {
        struct Kept {
            std::shared_ptr<const Store> store;
            uint64_t generation = 0;
            std::string language;
        };
        thread_local Kept kept;
        const uint64_t generation = DicTable::fieldCacheGeneration();
        const std::string& language = SessionService::language();
        if (kept.store && kept.generation == generation && kept.language == language) return kept.store;
        auto store = std::make_shared<const Store>();
        if (store->dicTable().fieldsReady()) {
            kept.store = store;
            kept.generation = generation;
            kept.language = language;
        } else {
            kept.store.reset();
        }
        return store;
    }

private:
    // draw() until exists() says the value is free, when the folder asks for the test. The
    // setting is read once (BaseLDAO caches it) and each hit is logged once, here.
    template <typename Draw, typename Exists>
    static Result<std::string> drawUnique(const char* operation, Draw draw, bool check, Exists exists,
                                          void (*logDouble)(const std::string&, const std::string&)) {
        std::string value = draw();
        if (!check) return value;
        for (;;) {
            Result<bool> taken = onEngine([&](const auto& store) -> Result<bool> { return exists(store, value); });
            if (!taken.ok()) {
                LogService::error(std::string(Derived::kClassName) + "." + operation + ": " + taken.error());
                return failure(taken.error());
            }
            if (!taken.value()) return value;
            logDouble(value, Derived::kCollection);
            value = draw();
        }
    }
};

}  // namespace neska
