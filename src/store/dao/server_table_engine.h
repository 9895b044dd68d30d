#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/date_time.h"
#include "base/tools/result.h"
#include "model/om_api/table_last_sync.h"
#include "model/om_client/synchronization.h"
#include "store/dao/base_dao.h"

namespace neska {

struct ApiParam;
struct BaseOM;
class DicTable;
class Perf;

// What every table's importInStore is called with; the import service keeps one function per
// table and calls it with exactly these.
struct ImportArgs {
    const ApiParam* apiParam = nullptr;   // required
    Synchronization* sync = nullptr;      // required: the running import run
    int64_t maxSqlId = 0;                 // the server's highest id of the table (full import)
    LastModification* lastModification = nullptr;  // none: a full import
    std::string filter;                   // the table's server filter
    // Set when the session ends (logout): the import stops before the next record or window.
    const std::atomic<bool>* cancelled = nullptr;
};
using ImportFunction = std::function<std::optional<DateTime>(ImportArgs&)>;

// The text an import that was cancelled stops with.
inline constexpr const char* kImportCancelled = "import cancelled";

// The progress of a run as the local data access keeps it (SynchronizationLDAO). The local data
// access includes this layer, not the other way round, so it installs these when it loads.
struct SyncProgress {
    std::function<int64_t(Synchronization&, const std::string& tableName)> startTableSync;
    std::function<std::string(Synchronization&, int64_t index)> updateSync;
    std::function<std::string(Synchronization&, int64_t index, int64_t elapsedMs, const std::string& error)>
        endTableSync;

    static SyncProgress& hooks();
};

// The check of an imported record's business key, as the local data access knows the tables'
// keys (installed when it loads): the server keys of the first key group that the record leaves
// empty when no group of its table's key is whole, "" when one is (or its table has no key).
struct ImportKeyCheck {
    std::function<std::string(const BaseOM& record)> missingKey;

    static ImportKeyCheck& hooks();
};

// The local side of one server table, installed by its local data access class (...LDAO), which
// chooses the engine. Every read answers its failure as a Result; every save "" or its error.
template <typename R>
struct LocalTableOps {
    std::function<Result<int64_t>()> countAll;               // deleted ones included
    std::function<Result<int64_t>()> getLastExternalIntId;   // 0 when none
    // The local record an imported one replaces (by server id, then by business key).
    std::function<Result<std::optional<R>>(const R& imported)> getLocalObject;
    std::function<std::string(R&)> justSaveSync;
    // The stored record of that local id, as it is now (none: the table has no such read).
    std::function<Result<std::optional<R>>(int64_t id)> getStored;
    std::function<std::string(std::vector<R>&)> justSaveAllSync;  // one transaction, all or none
    std::function<Result<std::vector<R>>()> getToSynchronize;
    // Whether a user has the record open for editing right now (none: never).
    std::function<bool(const R&)> isOpenForEdit;
    // Runs work in one transaction of the folder: "" when work answered "" and it committed;
    // otherwise nothing of it stays and the answer is the failure.
    std::function<std::string(const std::function<std::string()>& work)> inTransaction;
};

// One server table: what the engine needs to read, import, post and delete its records.
template <typename R>
struct ServerTableDescriptor {
    std::function<const ServerTable&()> table;  // code, class names, plural
    LocalTableOps<R> local;
    // Awaited before each local write of an import, with the local match (none for bulk).
    std::function<void(R& imported, const std::optional<R>& local)> beforeSave;
    // Why an imported record cannot be stored beside the records kept ("" when it can); pending:
    // the records of the page taken and not yet written. Such a record is tried once more at the
    // end of its page (an edit later in the page may make room for it), then left out and written
    // on the run's entry as a conflict, and the import goes on.
    std::function<std::string(const R& imported, const std::vector<R>& pending)> importConflict;
    // Run after the table's records are stored, outside any transaction of the import.
    std::function<void(ImportArgs&)> afterImport;
    // The table's dictionary for the check before upload.
    std::function<std::unique_ptr<DicTable>()> newDictionary;
    // Whether the server deletes the table's records one by one (deleteOne). Without it a local
    // deletion reaches the server only as a posted record that carries its deletion mark.
    bool hasServerDelete = true;
};

// The operations every server table repeats, driven by its descriptor. Stateless; every call
// runs in the caller's thread. Failures of a read or delete are thrown as DaoException
// (its text logged once).
template <typename R>
class ServerTableEngine {
public:
    using Descriptor = ServerTableDescriptor<R>;

    // --- Reading and importing (server_table_import.h) ---
    static std::optional<std::vector<R>> getList(const Descriptor& d, const ApiParam& apiParam,
                                                 std::optional<int64_t> ctVersion, std::optional<std::string> where);
    static std::optional<DateTime> importInStore(const Descriptor& d, ImportArgs& args);
private:
    // index: the table's entry of the run, opened by importInStore.
    static std::optional<DateTime> _importChangedInStore(const Descriptor& d, ImportArgs& args, int64_t index);
    static std::optional<DateTime> _importAllInStore(const Descriptor& d, ImportArgs& args, int64_t index);
    static std::optional<DateTime> _insertInStore(const Descriptor& d, ImportArgs& args, std::vector<R>& records,
                                                  std::optional<DateTime> start, bool bulk, int64_t index);

public:
    // --- Posting, write-back and deletion (server_table_post.h) ---
    static std::optional<std::vector<R>> postList(const Descriptor& d, const ApiParam& apiParam, bool fix,
                                                  std::vector<R> records, Synchronization& sync);
private:
    // asRead: the records as read before the check, matched to sent by position.
    static std::vector<R> _updateListInStore(const Descriptor& d, std::vector<R>& sent, const std::vector<R>& asRead,
                                             const std::string& body, Synchronization& sync, Perf& entryWatch,
                                             int64_t index);
    // Stores the answer of one record; "" or the error.
    [[nodiscard]] static std::string _writeBack(const Descriptor& d, const R* asRead, R& record);
    static void _logList(const Descriptor& d, const std::vector<R>& records, const std::string& title);
public:
    static bool deleteOne(const Descriptor& d, const R& record);
};

}  // namespace neska
