#include "store/services/sqlite_service.h"

#include "store/services/lock_waits.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "base/services/file_tools.h"
#include "base/services/folder_hooks.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/ignore_error.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/string_tools.h"
#include "model/dictionary/dic_table.h"
#include "store/services/change_feed.h"
#include "store/services/sqlite_allocator.h"
#include "store/services/sqlite_cursor_value.h"
#include "store/services/wal_checkpointer.h"

namespace neska {

namespace fs = std::filesystem;

namespace {

// The innermost SqliteService::IdSet of this thread.
thread_local const SqliteService::IdSet* currentIdSet = nullptr;

void idInSet(sqlite3_context* context, int, sqlite3_value** argv) {
    if (!currentIdSet) {
        sqlite3_result_error(context, "no set of ids is in use", -1);
        return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
    sqlite3_result_int(context, currentIdSet->has(sqlite3_value_int64(argv[0])) ? 1 : 0);
}

}  // namespace

class SqliteConnection {
public:
    // No busy timeout: a lock conflict must surface at once so that the retry can space attempts.
    // No locking of the engine's own: a connection belongs to the one thread that opened it
    // (the engine is per thread), so the lock taken at every column read would only cost.
    explicit SqliteConnection(const std::string& path)
        : db(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX, 0) {
        sqlite3_update_hook(db.getHandle(), &SqliteConnection::onRowChange, this);
        sqlite3_rollback_hook(db.getHandle(), &SqliteConnection::onRollback, this);
        // The log's checkpoints run on a thread of their own, not inside this connection's commits.
        WalCheckpointer::install(db.getHandle());
        // Not deterministic: its answer follows the set in use.
        const int rc = sqlite3_create_function_v2(db.getHandle(), SqliteService::IdSet::kFunction, 1,
                                                  SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, &idInSet, nullptr, nullptr,
                                                  nullptr);
        if (rc != SQLITE_OK) throw SQLite::Exception(db.getHandle(), rc);
        // Plans never read the values bound: a statement with a bound LIKE pattern (every list
        // search) would otherwise be parsed and planned again at each run, for an optimisation
        // that only a prefix pattern on an index of the LIKE's own collation could use.
        const int qpsg = sqlite3_db_config(db.getHandle(), SQLITE_DBCONFIG_ENABLE_QPSG, 1, nullptr);
        if (qpsg != SQLITE_OK) throw SQLite::Exception(db.getHandle(), qpsg);
    }
    SQLite::Database db;

    // What SqliteService::tableWriteMark reads: this connection among all opened in the process,
    // the row changes it made per table asked about (from the first ask on), and its rollbacks.
    const uint64_t serial = nextSerial.fetch_add(1) + 1;
    uint64_t rollbacks = 0;
    // The row changes of a table asked about, with the ids of the last ones: the change number
    // k went to recent[k % kRecentRowChanges].
    struct Watched {
        std::string table;
        uint64_t count = 0;
        std::array<int64_t, SqliteService::kRecentRowChanges> recent{};
    };
    Watched& watchedOf(std::string_view table) {
        for (Watched& w : watched)
            if (w.table == table) return w;
        return watched.emplace_back(Watched{std::string(table)});
    }

    // Statements with bound values, prepared once per connection and text: the stores repeat
    // the same few texts per table, and preparing is most of the cost of a one-row statement.
    // Declared after db, so they are finalised before it closes.
    // Its values are all bound again before each run (bindAll binds every placeholder or none),
    // so the last run's are not cleared first.
    SQLite::Statement& prepared(const std::string& sql) {
        auto it = statements.find(sql);
        if (it == statements.end()) {
            if (statements.size() >= kMaxStatements) evictLeastRecent(statements);
            it = statements.emplace(sql, KeptStatement{std::make_unique<SQLite::Statement>(db, sql)}).first;
        }
        it->second.lastUse = ++uses;
        it->second.statement->tryReset();
        return *it->second.statement;
    }

    // The same, on the engine's own interface, for the scans and readers that read columns in
    // place; with the statement, what its readers keep of its columns (SqlCursor::memo).
    // A statement being stepped stays in use until the Raw that holds it goes: a reader that
    // runs the same text again meanwhile (a nested read of the same table) gets a statement of
    // its own, prepared for that run alone, so that the outer one keeps its place.
    struct Finalize {
        void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
    };
    using StatementPtr = std::unique_ptr<sqlite3_stmt, Finalize>;
    class Raw {
    public:
        Raw(sqlite3_stmt* statement, SqlCursor::Memo* memo, SqlCursor::Memo* names, bool* inUse, StatementPtr own)
            : statement_(statement), memo_(memo), names_(names), inUse_(inUse), own_(std::move(own)) {
            if (inUse_) *inUse_ = true;
        }
        ~Raw() {
            if (inUse_) *inUse_ = false;
        }
        Raw(const Raw&) = delete;
        Raw& operator=(const Raw&) = delete;
        sqlite3_stmt* statement() const { return statement_; }
        SqlCursor::Memo* memo() const { return memo_; }
        // Where the result list of select() keeps the names of the statement's columns, apart
        // from what the cursor's readers keep.
        SqlCursor::Memo* names() const { return names_; }

    private:
        sqlite3_stmt* statement_;
        SqlCursor::Memo* memo_;
        SqlCursor::Memo* names_;
        bool* inUse_;
        StatementPtr own_;
    };
    Raw preparedRaw(const std::string& sql) {
        auto it = rawStatements.find(sql);
        if (it != rawStatements.end() && it->second.inUse) {
            StatementPtr own = prepare(sql, 0);
            sqlite3_stmt* st = own.get();
            return Raw(st, nullptr, nullptr, nullptr, std::move(own));
        }
        if (it == rawStatements.end()) {
            if (rawStatements.size() >= kMaxStatements) evictLeastRecent(rawStatements);
            it = rawStatements
                     .emplace(sql, RawStatement{prepare(sql, SQLITE_PREPARE_PERSISTENT),
                                                std::make_unique<SqlCursor::Memo>(),
                                                std::make_unique<SqlCursor::Memo>(), false})
                     .first;
        }
        it->second.lastUse = ++uses;
        return Raw(it->second.statement.get(), it->second.memo.get(), it->second.names.get(), &it->second.inUse,
                   nullptr);
    }

private:
    StatementPtr prepare(const std::string& sql, unsigned flags) {
        sqlite3_stmt* made = nullptr;
        const int rc =
            sqlite3_prepare_v3(db.getHandle(), sql.c_str(), static_cast<int>(sql.size()), flags, &made, nullptr);
        StatementPtr st(made);
        if (rc != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db.getHandle()));
        return st;
    }
    struct RawStatement {
        StatementPtr statement;
        std::unique_ptr<SqlCursor::Memo> memo;
        std::unique_ptr<SqlCursor::Memo> names;
        bool inUse = false;
        uint64_t lastUse = 0;
    };
    struct KeptStatement {
        std::unique_ptr<SQLite::Statement> statement;
        uint64_t lastUse = 0;
    };
    static bool inUse(const KeptStatement&) { return false; }
    static bool inUse(const RawStatement& kept) { return kept.inUse; }
    // A full cache lets go of the statement whose last run lies furthest back, not of all of them:
    // the lookups that run all the time stay prepared however many other texts come and go (a
    // save's updates name the columns that changed, and so make texts of their own). A statement
    // being stepped is kept, as its caller still steps it.
    template <typename Kept>
    static void evictLeastRecent(std::unordered_map<std::string, Kept>& kept) {
        auto oldest = kept.end();
        for (auto at = kept.begin(); at != kept.end(); ++at)
            if (!inUse(at->second) && (oldest == kept.end() || at->second.lastUse < oldest->second.lastUse)) oldest = at;
        if (oldest != kept.end()) kept.erase(oldest);
    }
    // Every row inserted, updated or deleted on this connection, a trigger's too (a table with a
    // trigger is never emptied by the shortcut that passes the hook by).
    // The engine names the row by its new id only when an update changes a row's id: nothing
    // here changes the id of a stored row.
    static void onRowChange(void* self, int, const char*, const char* table, sqlite3_int64 rowId) {
        for (Watched& w : static_cast<SqliteConnection*>(self)->watched)
            if (w.table == table) w.recent[++w.count % SqliteService::kRecentRowChanges] = rowId;
    }
    static void onRollback(void* self) { ++static_cast<SqliteConnection*>(self)->rollbacks; }
    static inline std::atomic<uint64_t> nextSerial{0};
    std::vector<Watched> watched;
    static constexpr size_t kMaxStatements = 256;
    // The runs of the connection's kept statements, counted: which one ran last.
    uint64_t uses = 0;
    std::unordered_map<std::string, KeptStatement> statements;
    std::unordered_map<std::string, RawStatement> rawStatements;

public:
    // The read transaction that a ReadScope began on this connection (see ReadScope::kBound):
    // whether one is open; when the connection began holding them (a stretch goes on while each
    // new one follows the end of the last within the bound); when the last one ended; until when
    // the connection holds none, after a stretch of the bound.
    struct ReadHold {
        bool open = false;
        bool heldBefore = false;
        std::chrono::steady_clock::time_point stretchStart{};
        std::chrono::steady_clock::time_point lastEnd{};
        std::chrono::steady_clock::time_point freeUntil{};
    };
    ReadHold read;
    // The statements of this connection that stepRows is stepping: a read inside one of them
    // answers from its snapshot.
    int stepping = 0;
    // The scope's BEGIN and COMMIT, prepared at their first use.
    StatementPtr beginRead;
    StatementPtr commitRead;
};

thread_local std::string SqliteService::lastError;

namespace {

// --- The read transactions of ReadScope ---

// The ReadScopes open on this thread and still counted (those opened since the last let-go), the
// let-gos so far, and the clock of their bound.
thread_local int readScopes = 0;
thread_local uint64_t readTurn = 0;
thread_local std::function<std::chrono::steady_clock::time_point()> readClock;

std::chrono::steady_clock::time_point readNow() {
    return readClock ? readClock() : std::chrono::steady_clock::now();
}

// Runs the connection's own BEGIN or COMMIT, prepared at its first use: true when it ran.
bool runOwn(SqliteConnection& c, SqliteConnection::StatementPtr& st, const char* sql) {
    if (!st) {
        sqlite3_stmt* made = nullptr;
        const int rc = sqlite3_prepare_v3(c.db.getHandle(), sql, -1, SQLITE_PREPARE_PERSISTENT, &made, nullptr);
        SqliteConnection::StatementPtr prepared(made);
        if (rc != SQLITE_OK) return false;
        st = std::move(prepared);
    }
    const int rc = sqlite3_step(st.get());
    sqlite3_reset(st.get());
    return rc == SQLITE_DONE;
}

// Ends the scope's read transaction on the connection, when one is open.
void endRead(SqliteConnection& c) {
    if (!c.read.open) return;
    c.read.open = false;
    c.read.lastEnd = readNow();
    sqlite3* handle = c.db.getHandle();
    if (sqlite3_get_autocommit(handle)) return;  // the engine ended it (after a failed statement)
    // It wrote nothing: rolled back when its commit fails, nothing is lost.
    if (!runOwn(c, c.commitRead, "COMMIT") && !sqlite3_get_autocommit(handle))
        sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
}

// A plain read: a statement that writes nothing and reads as a SELECT (or WITH ... SELECT) does,
// which a read transaction may hold. Any other statement (a PRAGMA among them) runs outside it.
bool isPlainRead(const std::string& sql, sqlite3_stmt* st) {
    if (!sqlite3_stmt_readonly(st)) return false;
    const size_t at = sql.find_first_not_of(" \t\r\n");
    if (at == std::string::npos) return false;
    auto startsWith = [&](std::string_view word) {
        if (sql.size() - at < word.size()) return false;
        for (size_t i = 0; i < word.size(); ++i) {
            char ch = sql[at + i];
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
            if (ch != word[i]) return false;
        }
        return true;
    };
    return startsWith("SELECT") || startsWith("WITH");
}

// Before a statement of the store's runs on the connection: inside a ReadScope, a plain read
// joins the connection's read transaction (begun here when none is open), unless the connection
// has held read transactions for the bound, and then holds none for as long again; any other
// statement ends it first.
void beforeRead(SqliteConnection& c, const std::string& sql, sqlite3_stmt* st) {
    if (readScopes == 0) return;
    if (!isPlainRead(sql, st)) {
        endRead(c);
        return;
    }
    sqlite3* handle = c.db.getHandle();
    if (c.read.open && sqlite3_get_autocommit(handle)) {
        c.read.open = false;
        c.read.lastEnd = readNow();
    }
    constexpr auto bound = SqliteService::ReadScope::kBound;
    if (c.read.open) {
        // A read inside a read being stepped answers from that one's snapshot.
        if (c.stepping > 0) return;
        const auto now = readNow();
        if (now - c.read.stretchStart < bound) return;
        endRead(c);
        c.read.freeUntil = now + bound;
        return;
    }
    // A transaction of the store's own (a write) holds its reads, and a statement being stepped
    // holds its snapshot until it is done.
    if (!sqlite3_get_autocommit(handle) || c.stepping > 0) return;
    const auto now = readNow();
    if (now < c.read.freeUntil) return;
    const bool continues = c.read.heldBefore && now - c.read.lastEnd < bound;
    if (continues && now - c.read.stretchStart >= bound) {
        c.read.freeUntil = now + bound;
        return;
    }
    // Without its BEGIN the read runs on its own, as outside a scope.
    if (!runOwn(c, c.beginRead, "BEGIN")) return;
    if (!continues) c.read.stretchStart = now;
    c.read.open = true;
    c.read.heldBefore = true;
}

// Counts a statement being stepped on the connection while it lives.
struct Stepping {
    SqliteConnection& c;
    explicit Stepping(SqliteConnection& connection) : c(connection) { ++c.stepping; }
    ~Stepping() { --c.stepping; }
    Stepping(const Stepping&) = delete;
    Stepping& operator=(const Stepping&) = delete;
};

}  // namespace

SqlCursor::Type SqlCursor::type(int column) const {
    switch (sqlite3_column_type(static_cast<sqlite3_stmt*>(statement_), column)) {
        case SQLITE_INTEGER: return Type::Integer;
        case SQLITE_FLOAT: return Type::Real;
        case SQLITE_TEXT: return Type::Text;
        case SQLITE_BLOB: return Type::Blob;
        default: return Type::Null;
    }
}

int64_t SqlCursor::integer(int column) const {
    return sqlite3_column_int64(static_cast<sqlite3_stmt*>(statement_), column);
}

double SqlCursor::real(int column) const {
    return sqlite3_column_double(static_cast<sqlite3_stmt*>(statement_), column);
}

std::string_view SqlCursor::text(int column) const {
    auto* st = static_cast<sqlite3_stmt*>(statement_);
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
    if (!bytes) return {};
    return {bytes, static_cast<size_t>(sqlite3_column_bytes(st, column))};
}

namespace {
std::atomic<int64_t> lockWaitCount{0};
}  // namespace

int64_t sqliteLockWaits() { return lockWaitCount.load(); }

SqlCursor::Value SqlCursor::value(int column) const {
    return sqliteColumnValue(static_cast<sqlite3_stmt*>(statement_), column);
}

int SqlCursor::columnCount() const { return sqlite3_column_count(static_cast<sqlite3_stmt*>(statement_)); }

std::string_view SqlCursor::columnName(int column) const {
    const char* name = sqlite3_column_name(static_cast<sqlite3_stmt*>(statement_), column);
    return name ? std::string_view(name) : std::string_view();
}

std::shared_ptr<const SqlRow::Columns> SqlCursor::rowColumns() const {
    auto made = std::make_shared<SqlRow::Columns>();
    const int n = columnCount();
    for (int i = 0; i < n; ++i) {
        made->names.emplace_back(columnName(i));
        made->index.emplace(made->names.back(), static_cast<size_t>(i));  // the first of a name wins
    }
    return made;
}

std::vector<DynValue> SqlCursor::rowValues() const {
    auto* st = static_cast<sqlite3_stmt*>(statement_);
    const int n = columnCount();
    std::vector<DynValue> values;
    values.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const Value v = sqliteColumnValue(st, i);
        switch (v.type) {
            case Type::Integer: values.emplace_back(v.integer); break;
            case Type::Real: values.emplace_back(v.real); break;
            case Type::Null: values.emplace_back(); break;
            default: values.emplace_back(std::string(v.text)); break;
        }
    }
    return values;
}

std::shared_ptr<const void> SqlCursor::memo() const {
    const std::shared_ptr<const void>* kept = keptMemo();
    return kept ? *kept : nullptr;
}

const std::shared_ptr<const void>* SqlCursor::keptMemo() const {
    if (!memo_ || !memo_->value) return nullptr;
    const int prepared = sqlite3_stmt_status(static_cast<sqlite3_stmt*>(statement_), SQLITE_STMTSTATUS_REPREPARE, 0);
    if (prepared != memo_->preparedAt) {
        memo_->value.reset();
        return nullptr;
    }
    return &memo_->value;
}

void SqlCursor::keepMemo(std::shared_ptr<const void> value) const {
    if (!memo_) return;
    memo_->value = std::move(value);
    memo_->preparedAt = sqlite3_stmt_status(static_cast<sqlite3_stmt*>(statement_), SQLITE_STMTSTATUS_REPREPARE, 0);
}

namespace {

// The generation of a folder's tables and indexes (the setting "sqlite_schema_version"):
// 2 added the indexes of the item list, the prices and the stock; 3 those of the barcodes;
// 5 the dictionary columns that older folders lack (the stock mark of the document rows); 6 the
// index that covers what a document's save reads of its rows, and the items' text index; 7 the
// index of the open order rows per item and journal type; 8 that of the Peppol work lists; 9 the
// index of the minimum stock by item and the triggers that clear the items' ordering flag; 10 the
// index of the document rows by journal and date; 11 those of the document rows by date and of
// their deleted rows, and of the administration log by date; 12 that of the document rows by
// date and local id, in place of the one by date and deleted flag; 13 those of the colours of a
// grid and of the till's agents in their list orders, that of the documents by date, local id and
// deleted flag in place of the one by date, and those of the key lookups that read whole tables
// before: the third parties by e-mail address in either case, the custom fields by name, the
// statuses by key, the analytic levels and a customer's loyalty entries; 14 that of the document
// rows by document, deleted flag and place, in place of the one by document and place.
constexpr int64_t kSchemaVersion = 14;

constexpr const char* kNotOpen = "3095^Database is not open";
constexpr const char* kSelectError = "3173^Error executing SQL ({0}/{1}):\n{2}";
constexpr const char* kExecuteError = "3342^Error executing SQL ({0}/{1}): {2}";
constexpr const char* kRetriedOk = "SQL successful after {0} retries";
constexpr const char* kLocked = "database is locked";
constexpr const char* kMainDbLost =
    "3190^The main database of the folder {0} is missing or empty while its local database still holds data: "
    "the folder is not opened. Restore its main database from a backup.";
constexpr const char* kPragmas =
    "PRAGMA journal_mode = WAL;PRAGMA synchronous = NORMAL;PRAGMA journal_size_limit = 6144000;"
    "PRAGMA cache_size = -32768;";

struct Engine {
    std::unique_ptr<SqliteConnection> main;
    std::unique_ptr<SqliteConnection> local;
    std::string dbName;
    // The main file's path and the keeper's generation when the pair was opened or taken.
    std::string mainPath;
    uint64_t generation = 0;
};
thread_local Engine engine;

// Ends the scopes' read transactions on this thread's connections.
void endThreadReads() {
    if (engine.main) endRead(*engine.main);
    if (engine.local) endRead(*engine.local);
}

// The engine keeps figures of its memory, which the program never reads, under a lock of the whole
// process at every allocation and release; a lookup of a wide row makes about one of each per text
// column. They can only be turned off before the engine's first use: later the call is refused and
// nothing changes. The same holds for the allocator the engine takes (SqliteAllocator).
void configureTheEngine() {
    static const bool once = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        SqliteAllocator::install();
        return true;
    }();
    (void)once;
}

// The pairs that background jobs handed back at their end (SqliteService::release), for the next
// job of the same folder: a new connection reads the folder's whole schema at its first
// statement, which was most of a short job's opening. A pair is used by one thread at a time,
// handed over under the mutex. Any close or new open of a folder on any thread (a logout, a login
// to another folder, a worker's own close) starts a new generation: the kept pairs are closed
// then, and a pair opened or taken before it is not kept after.
struct KeptPair {
    std::string mainPath;
    std::unique_ptr<SqliteConnection> main;
    std::unique_ptr<SqliteConnection> local;
};
constexpr size_t kMaxKeptPairs = 4;
struct Keeper {
    std::mutex mutex;
    uint64_t generation = 0;
    std::vector<KeptPair> pairs;
    ~Keeper();
};
// Set once the keeper is gone at the program's end: nothing is kept or taken after.
std::atomic<bool> keeperGone{false};
Keeper::~Keeper() { keeperGone.store(true); }
// Made by the first open of any thread, before the workers' registry (so destroyed after it has
// joined them).
Keeper& keeper() {
    static Keeper k;
    return k;
}

// Closes the kept pairs and starts a new generation.
void endGeneration() {
    if (keeperGone.load()) return;
    std::vector<KeptPair> closing;
    {
        std::lock_guard lock(keeper().mutex);
        ++keeper().generation;
        closing.swap(keeper().pairs);
    }
}

uint64_t currentGeneration() {
    std::lock_guard lock(keeper().mutex);
    return keeper().generation;
}

// The file the connection opened was moved, deleted or replaced since (another folder's file
// now at its path).
bool hasMoved(SqliteConnection& c) {
    int moved = 0;
    if (sqlite3_file_control(c.db.getHandle(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK) return true;
    return moved != 0;
}

// No transaction open, and no statement left stepping (which would hold its read snapshot into
// the next job): every statement is reset.
bool resetForNextJob(SqliteConnection& c) {
    sqlite3* handle = c.db.getHandle();
    for (sqlite3_stmt* st = sqlite3_next_stmt(handle, nullptr); st; st = sqlite3_next_stmt(handle, st))
        if (sqlite3_stmt_busy(st)) sqlite3_reset(st);
    return sqlite3_get_autocommit(handle) != 0;
}

// A row (or the whole table, id 0) written on a connection, to announce once it is committed.
struct NotedChange {
    const SqliteConnection* connection;
    std::string table;
    int64_t id;
    bool whole;
};

// The notes in one set per table, ids sorted and each once.
ChangeSet changeSetOf(const std::vector<NotedChange>& notes) {
    ChangeSet set;
    size_t last = 0;
    for (const NotedChange& n : notes) {
        if (last >= set.tables.size() || set.tables[last].table != n.table) {
            last = 0;
            while (last < set.tables.size() && set.tables[last].table != n.table) ++last;
            if (last == set.tables.size()) set.tables.push_back({n.table, false, {}});
        }
        TableChanges& t = set.tables[last];
        if (n.whole) t.whole = true;
        else if (!t.whole) t.ids.push_back(n.id);
    }
    for (TableChanges& t : set.tables) {
        if (t.whole) {
            t.ids.clear();
            continue;
        }
        std::sort(t.ids.begin(), t.ids.end());
        t.ids.erase(std::unique(t.ids.begin(), t.ids.end()), t.ids.end());
    }
    return set;
}

// What waits for the end of the outermost transaction of this thread.
struct AfterWork {
    int depth = 0;
    std::vector<std::pair<std::string, std::function<void()>>> onCommit;
    std::vector<std::function<void()>> onEnd;
    // What the transactions wrote; a rollback takes out what it undid.
    std::vector<NotedChange> changes;
    // The tables of the open ChangeNotes::AsWholeTable scopes.
    std::vector<std::pair<std::string, bool>> wholeTables;

    // An action never takes the caller down with it.
    static void run(const std::function<void()>& action) {
        try {
            action();
        } catch (const std::exception& e) {
            LogService::error(std::string("Error after the transaction: ") + e.what());
        } catch (...) {
            LogService::error("Error after the transaction");
        }
    }
    // Taken out before running: an action may open a transaction of its own.
    void flush(bool committed) {
        auto commitActions = std::move(onCommit);
        auto endActions = std::move(onEnd);
        auto written = std::move(changes);
        onCommit.clear();
        onEnd.clear();
        changes.clear();
        // What is left was committed, also after a failure: a write on a connection outside the
        // failed transaction stayed.
        if (!written.empty()) run([&written] { ChangeFeed::publish(changeSetOf(written)); });
        if (committed)
            for (const auto& [key, action] : commitActions) run(action);
        for (const auto& action : endActions) run(action);
    }
};
thread_local AfterWork afterWork;
thread_local std::function<void(int)> beforeAttempt;
thread_local std::function<void(int)> retryPause;
thread_local std::function<void(const std::string&, const std::string&)> planRecorder;
// SingleAttempt scopes open on this thread.
thread_local int singleAttempts = 0;
std::atomic<bool (*)()> initialImportCheck{nullptr};

bool initialImportRunning() {
    bool (*check)() = initialImportCheck.load();
    return check && check();
}

void pause() {
    // No snapshot is held through the wait.
    endThreadReads();
    ++lockWaitCount;
    if (retryPause) return retryPause(SqliteService::kRetryPauseMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(SqliteService::kRetryPauseMs));
}

// A statement of the open, which has no busy timeout either. Another thread's connection may
// hold the file a moment (a commit, the checkpoint at its close): the open waits as a statement
// would, kMaxAttempts runs kRetryPauseMs apart, rather than failing at once; a lock that stays
// throws the engine's "database is locked".
template <class Run>
auto whileLocked(Run&& run) -> decltype(run()) {
    for (int attempt = 1;; ++attempt) {
        try {
            return run();
        } catch (const std::exception& e) {
            if (!StringTools::contains(e.what(), kLocked) || attempt >= SqliteService::kMaxAttempts) throw;
        }
        pause();
    }
}

// The connection's settings.
void execPragmas(SqliteConnection& c) {
    whileLocked([&c] { c.db.exec(kPragmas); });
}

// The values as the engine binds them (a boolean as 1 or 0, a date-time as its milliseconds), each
// handed to bind(position, value) as null, int64_t, double or text.
// A statement's placeholders and the values given for them agree in number, or nothing is bound.
void checkValueCount(int expected, size_t given) {
    if (expected != static_cast<int>(given))
        throw std::invalid_argument(std::to_string(given) + " values given for " + std::to_string(expected) +
                                    " parameters");
}

template <class Bind>
void bindValues(int expected, const SqlValues& values, Bind&& bind) {
    checkValueCount(expected, values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        const int at = static_cast<int>(i) + 1;
        std::visit(
            [&bind, at](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::monostate>) bind(at, nullptr);
                else if constexpr (std::is_same_v<T, bool>) bind(at, static_cast<int64_t>(v ? 1 : 0));
                else if constexpr (std::is_same_v<T, int64_t> || std::is_same_v<T, double> ||
                                   std::is_same_v<T, std::string>)
                    bind(at, v);
                else bind(at, static_cast<int64_t>(v.millisecondsSinceEpoch()));
            },
            values[i].variant());
    }
}

void bindAll(SQLite::Statement& st, const SqlValues& values) {
    bindValues(st.getBindParameterCount(), values, [&st](int at, const auto& v) {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::nullptr_t>) st.bind(at);
        else st.bind(at, v);
    });
}

// Bound as bindAll binds them, on a statement of the engine's own interface.
void bindAllRaw(sqlite3_stmt* st, const SqlValues& values) {
    bindValues(sqlite3_bind_parameter_count(st), values, [st](int at, const auto& v) {
        using T = std::decay_t<decltype(v)>;
        int rc = SQLITE_OK;
        if constexpr (std::is_same_v<T, std::nullptr_t>) rc = sqlite3_bind_null(st, at);
        else if constexpr (std::is_same_v<T, int64_t>) rc = sqlite3_bind_int64(st, at, v);
        else if constexpr (std::is_same_v<T, double>) rc = sqlite3_bind_double(st, at, v);
        else rc = sqlite3_bind_text(st, at, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        if (rc != SQLITE_OK) throw std::runtime_error(sqlite3_errstr(rc));
    });
}

// With the test seam set: the plan's details of the statement with its values, handed over.
void recordPlan(SqliteConnection& c, const std::string& sql, const SqlValues& values) {
    if (!planRecorder) return;
    sqlite3* handle = c.db.getHandle();
    const std::string explain = "EXPLAIN QUERY PLAN " + sql;
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(handle, explain.c_str(), static_cast<int>(explain.size()), &raw, nullptr);
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> st(raw, sqlite3_finalize);
    // A statement that cannot be prepared or bound reports it when it runs.
    if (rc != SQLITE_OK || !st) return;
    try {
        bindAllRaw(st.get(), values);
    } catch (const std::exception&) {
        return;
    }
    std::string details;
    while (sqlite3_step(st.get()) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 3));
        if (text) details += text;
        details += '\n';
    }
    // A copy: the recorder may set the seam again.
    const auto recorder = planRecorder;
    recorder(sql, details);
}

// Resets the statement when the run leaves, however it leaves; with views bound (texts that the
// caller keeps only until the run ends) it also drops them. Values bound as copies stay: every
// placeholder is bound again before the next run (bindValues binds all of them or none).
struct RawRunDone {
    sqlite3_stmt* st;
    bool dropViews;
    RawRunDone(sqlite3_stmt* statement, bool viewsBound) : st(statement), dropViews(viewsBound) {}
    RawRunDone(const RawRunDone&) = delete;
    RawRunDone& operator=(const RawRunDone&) = delete;
    ~RawRunDone() {
        sqlite3_reset(st);
        if (dropViews) sqlite3_clear_bindings(st);
    }
};

// Steps the statement, handing each row to eachRow until it answers false. `kept` names the
// statement's memo that the cursor reads and keeps: the readers' (memo) or the result list's (names).
template <class EachRow>
void stepRows(SqliteConnection& c, const std::string& sql, const SqlValues& values, EachRow&& eachRow,
              SqlCursor::Memo* (SqliteConnection::Raw::*kept)() const = &SqliteConnection::Raw::memo) {
    recordPlan(c, sql, values);
    const SqliteConnection::Raw prepared = c.preparedRaw(sql);
    sqlite3_stmt* st = prepared.statement();
    beforeRead(c, sql, st);
    const RawRunDone done{st, false};
    bindAllRaw(st, values);
    const SqlCursor cursor(st, (prepared.*kept)());
    const Stepping stepping(c);
    for (;;) {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            if (!eachRow(cursor)) return;
        } else if (rc == SQLITE_DONE) {
            return;
        } else {
            throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(st)));
        }
    }
}

void scan(SqliteConnection& c, const std::string& sql, const SqlValues& values,
          const std::function<void(const SqlCursor&)>& eachRow) {
    stepRows(c, sql, values, [&eachRow](const SqlCursor& cursor) {
        eachRow(cursor);
        return true;
    });
}

// Every statement of a text without bound values; a placeholder in it is refused rather than
// silently bound to NULL.
void executeAll(SqliteConnection& c, const std::string& sql) {
    endRead(c);
    sqlite3* handle = c.db.getHandle();
    const char* rest = sql.c_str();
    while (rest && *rest) {
        sqlite3_stmt* raw = nullptr;
        const char* next = nullptr;
        int rc = sqlite3_prepare_v2(handle, rest, -1, &raw, &next);
        if (rc != SQLITE_OK) throw SQLite::Exception(handle, rc);
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> st(raw, sqlite3_finalize);
        rest = next;
        if (!st) continue;  // blanks or a comment
        if (int n = sqlite3_bind_parameter_count(st.get()); n != 0)
            throw std::invalid_argument("0 values given for " + std::to_string(n) + " parameters");
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) throw SQLite::Exception(handle, rc);
    }
}

// A reused statement is reset as soon as it is done, so that none keeps a read snapshot open.
struct ResetWhenDone {
    SQLite::Statement& st;
    ~ResetWhenDone() { st.tryReset(); }
};

void execute(SqliteConnection& c, const std::string& sql, const SqlValues& values) {
    if (values.empty()) {
        executeAll(c, sql);
        return;
    }
    endRead(c);
    recordPlan(c, sql, values);
    SQLite::Statement& st = c.prepared(sql);
    ResetWhenDone done{st};
    bindAll(st, values);
    while (st.executeStep()) {
    }
}

// The views as values, for the plan recorder of the tests alone.
SqlValues copiesOf(const SqlValueViews& views) {
    SqlValues values;
    values.reserve(views.size());
    for (const SqlValueView& v : views) {
        switch (v.type) {
            case SqlValueView::Type::null: values.emplace_back(); break;
            case SqlValueView::Type::integer: values.emplace_back(v.integer); break;
            case SqlValueView::Type::real: values.emplace_back(v.real); break;
            case SqlValueView::Type::text: values.emplace_back(v.text); break;
        }
    }
    return values;
}

// Bound without a copy (the caller keeps the texts until the statement has run), with the check
// of bindValues.
void bindViews(sqlite3_stmt* st, const SqlValueViews& values) {
    checkValueCount(sqlite3_bind_parameter_count(st), values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        const int at = static_cast<int>(i) + 1;
        const SqlValueView& v = values[i];
        int rc = SQLITE_OK;
        switch (v.type) {
            case SqlValueView::Type::null: rc = sqlite3_bind_null(st, at); break;
            case SqlValueView::Type::integer: rc = sqlite3_bind_int64(st, at, v.integer); break;
            case SqlValueView::Type::real: rc = sqlite3_bind_double(st, at, v.real); break;
            case SqlValueView::Type::text:
                // An empty view may have no address: the engine takes a null one for NULL.
                rc = sqlite3_bind_text(st, at, v.text.empty() ? "" : v.text.data(), static_cast<int>(v.text.size()),
                                       SQLITE_STATIC);
                break;
        }
        if (rc != SQLITE_OK) throw std::runtime_error(sqlite3_errstr(rc));
    }
}

void executeViews(SqliteConnection& c, const std::string& sql, const SqlValueViews& values) {
    endRead(c);
    if (planRecorder) recordPlan(c, sql, copiesOf(values));
    const SqliteConnection::Raw prepared = c.preparedRaw(sql);
    sqlite3_stmt* st = prepared.statement();
    // No view of the caller's texts stays with the statement.
    const RawRunDone done{st, true};
    bindViews(st, values);
    for (;;) {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE) return;
        if (rc != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(st)));
    }
}

// The same, handing each row the statement answers (RETURNING) to eachRow.
void executeViewsRows(SqliteConnection& c, const std::string& sql, const SqlValueViews& values,
                      const std::function<void(const SqlCursor&)>& eachRow) {
    endRead(c);
    if (planRecorder) recordPlan(c, sql, copiesOf(values));
    const SqliteConnection::Raw prepared = c.preparedRaw(sql);
    sqlite3_stmt* st = prepared.statement();
    const RawRunDone done{st, true};
    bindViews(st, values);
    const SqlCursor cursor(st);
    for (;;) {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE) return;
        if (rc != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(st)));
        eachRow(cursor);
    }
}

// The rows as a list, read in place from the engine's statement. The names of its columns are kept
// with it while it is not prepared again: the one-row reads of a save and a lookup repeat the same
// statement, and keeping the names costs less than making them or comparing them at each run.
SqlRows select(SqliteConnection& c, const std::string& sql, const SqlValues& values) {
    std::shared_ptr<const SqlRow::Columns> columns;
    SqlRows rows;
    stepRows(
        c, sql, values,
        [&](const SqlCursor& row) {
            // Asked after a step, when a new preparation is done.
            if (!columns) {
                columns = std::static_pointer_cast<const SqlRow::Columns>(row.memo());
                if (!columns) {
                    columns = row.rowColumns();
                    row.keepMemo(columns);
                }
            }
            rows.emplace_back(columns, row.rowValues());
            return true;
        },
        &SqliteConnection::Raw::names);
    return rows;
}

// Runs `run` until it succeeds, fails otherwise than on a lock, or has failed kMaxAttempts
// times. "" or the formatted message of the last failure.
template <class Run>
std::string runWithRetry(Run&& run, bool isSelect) {
    const bool retries = singleAttempts == 0;
    for (int attempt = 1;; ++attempt) {
        if (beforeAttempt) beforeAttempt(attempt);
        try {
            run();
            if (attempt > 1) LogService::info(TS::lArgs(kRetriedOk, {attempt - 1}));
            return "";
        } catch (const std::exception& e) {
            const std::string error = e.what();
            std::string message =
                TS::lArgs(isSelect ? kSelectError : kExecuteError, {attempt, SqliteService::kMaxAttempts, error});
            const bool locked = StringTools::contains(error, kLocked);
            if (retries && locked && attempt < SqliteService::kMaxAttempts) {
                LogService::info(message);
                pause();
                continue;
            }
            // A lock left to the level that retries is that level's to report.
            if (locked && !retries) LogService::info(message);
            else LogService::error(message + "\n" + error);
            return message;
        }
    }
}

// Read at the open, with its wait for a passing lock.
bool hasTables(SqliteConnection& c) {
    return whileLocked([&c] {
        SQLite::Statement st(c.db, "SELECT count(*) FROM sqlite_master WHERE type = 'table'");
        return st.executeStep() && st.getColumn(0).getInt64() > 0;
    });
}

bool inTransactionOn(SqliteConnection& c) { return !sqlite3_get_autocommit(c.db.getHandle()); }

void rollback(SqliteConnection& c) {
    if (!inTransactionOn(c)) return;  // the engine may have rolled back already
    try {
        c.db.exec("ROLLBACK");
    } catch (const std::exception& e) {
        LogService::error(std::string("ROLLBACK failed: ") + e.what());
    }
}

// BEGIN IMMEDIATE on each connection, work, COMMIT on each (the last one first), with the retry
// while locked (see runInTransaction). A connection already inside a transaction is joined:
// that transaction decides for it.
std::string transaction(const std::function<std::string()>& work, const std::vector<SqliteConnection*>& all) {
    // A scope's read transaction is no transaction to join: it ends before BEGIN IMMEDIATE.
    for (SqliteConnection* c : all) endRead(*c);
    std::vector<SqliteConnection*> own;
    for (SqliteConnection* c : all)
        if (!inTransactionOn(*c)) own.push_back(c);
    if (own.empty()) {
        try {
            return work();
        } catch (const std::exception& e) {
            return e.what();
        }
    }
    // Only a transaction that holds all its connections is run again whole: a joined one keeps
    // what the failed attempt wrote.
    const bool whole = own.size() == all.size();
    // Such a transaction is the one level that retries: the statements of its work meet a lock
    // once, and the whole runs again.
    const bool retries = whole && singleAttempts == 0;
    std::optional<SqliteService::SingleAttempt> once;
    if (retries) once.emplace();
    for (int attempt = 1;; ++attempt) {
        if (beforeAttempt) beforeAttempt(attempt);
        // What this attempt asks for after the commit goes with its rollback.
        const size_t asked = afterWork.onCommit.size();
        const size_t noted = afterWork.changes.size();
        std::string error;
        bool fromWork = false;
        size_t committed = 0;
        try {
            for (SqliteConnection* c : own) c->db.exec("BEGIN IMMEDIATE");
            fromWork = true;
            error = work();
            if (error.empty()) {
                fromWork = false;
                for (auto it = own.rbegin(); it != own.rend(); ++it) {
                    (*it)->db.exec("COMMIT");
                    ++committed;
                }
                if (attempt > 1) LogService::info(TS::lArgs(kRetriedOk, {attempt - 1}));
                return "";
            }
        } catch (const std::exception& e) {
            error = e.what();
        }
        for (SqliteConnection* c : own) rollback(*c);
        afterWork.onCommit.resize(asked);
        // The commits ran from the last connection back: those that did keep their rows.
        const std::vector<SqliteConnection*> undone(own.begin(), own.end() - static_cast<std::ptrdiff_t>(committed));
        auto& changes = afterWork.changes;
        changes.erase(std::remove_if(changes.begin() + static_cast<std::ptrdiff_t>(noted), changes.end(),
                                     [&undone](const NotedChange& n) {
                                         return std::find(undone.begin(), undone.end(), n.connection) != undone.end();
                                     }),
                      changes.end());
        std::string message = TS::lArgs(kExecuteError, {attempt, SqliteService::kMaxAttempts, error});
        const bool locked = StringTools::contains(error, kLocked);
        // Once one connection has committed, running the work again would write it twice.
        if (retries && locked && committed == 0 && attempt < SqliteService::kMaxAttempts) {
            LogService::info(message);
            pause();
            continue;
        }
        if (whole && !retries && locked) {
            LogService::info(message);
            return fromWork ? error : message;
        }
        // The work's own failure is its caller's text, already logged where it arose, except a
        // lock that its statements left to this level.
        if (fromWork) {
            if (retries && locked) LogService::error(message + "\n" + error);
            return error;
        }
        LogService::error(message + "\n" + error);
        return message;
    }
}

// A transaction counted for afterCommit / afterTransaction: the outermost one of this thread
// runs what waited for it.
std::string tracked(const std::function<std::string()>& work, const std::vector<SqliteConnection*>& connections) {
    ++afterWork.depth;
    std::string result = transaction(work, connections);
    if (--afterWork.depth == 0) afterWork.flush(result.empty());
    return result;
}

// The number at the start of a text (after blanks and a "+"), 0 when there is none; "." is the
// decimal mark whatever the process locale says.
template <typename T>
T leadingNumber(std::string_view s) {
    while (!s.empty() && std::string_view(" \t\n\r\f\v").find(s.front()) != std::string_view::npos) s.remove_prefix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    T value{};
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() ? value : T{};
}


}  // namespace

// --- Rows ---

SqlRow::SqlRow(std::shared_ptr<const Columns> columns, std::vector<DynValue> values)
    : columns_(std::move(columns)), values_(std::move(values)) {}

const DynValue* SqlRow::find(std::string_view column) const {
    auto it = columns_->index.find(column);
    if (it == columns_->index.end() || it->second >= values_.size()) return nullptr;
    return &values_[it->second];
}

const DynValue* SqlRow::find(std::string_view column, size_t& next) const {
    // A repeated name answers its first column, which only the search knows.
    const bool distinct = columns_->index.size() == columns_->names.size();
    if (distinct && next < columns_->names.size() && next < values_.size() && columns_->names[next] == column)
        return &values_[next++];
    auto it = columns_->index.find(column);
    if (it == columns_->index.end() || it->second >= values_.size()) return nullptr;
    next = it->second + 1;
    return &values_[it->second];
}

std::optional<size_t> SqlRow::position(std::string_view column, size_t& next) const {
    const DynValue* v = find(column, next);
    if (!v) return std::nullopt;
    return static_cast<size_t>(v - values_.data());
}

std::string SqlRow::text(std::string_view column) const {
    const DynValue* v = find(column);
    if (!v) return "";
    if (v->isString()) return v->asString();
    if (v->isInt()) return std::to_string(v->asInt());
    if (v->isDouble()) return NumericTools::formatShortest(v->asDouble());
    return "";
}

int64_t SqlRow::integer(std::string_view column) const {
    const DynValue* v = find(column);
    if (!v) return 0;
    if (v->isInt()) return v->asInt();
    if (v->isDouble()) return static_cast<int64_t>(v->asDouble());
    if (v->isString()) return leadingNumber<int64_t>(v->asString());
    return 0;
}

double SqlRow::real(std::string_view column) const {
    const DynValue* v = find(column);
    if (!v) return 0.0;
    if (v->isDouble()) return v->asDouble();
    if (v->isInt()) return static_cast<double>(v->asInt());
    if (v->isString()) return leadingNumber<double>(v->asString());
    return 0.0;
}

// --- Opening and closing ---

bool SqliteService::open(const std::string& dbName) {
    if (isOpen() && engine.dbName == dbName) return true;
    if (!isOpen() && !keeperGone.load() && FileTools::isPlainName(dbName)) {
        const std::string mainPath = (FileTools::getDbDir(dbName) / (dbName + ".db")).string();
        std::optional<KeptPair> kept;
        uint64_t generation = 0;
        {
            std::lock_guard lock(keeper().mutex);
            auto& pairs = keeper().pairs;
            auto it = std::find_if(pairs.begin(), pairs.end(), [&](const KeptPair& p) { return p.mainPath == mainPath; });
            if (it != pairs.end()) {
                kept = std::move(*it);
                pairs.erase(it);
                generation = keeper().generation;
            }
        }
        // A pair whose files were replaced is closed here and the folder opened afresh.
        if (kept && !hasMoved(*kept->main) && !hasMoved(*kept->local)) {
            engine.main = std::move(kept->main);
            engine.local = std::move(kept->local);
            engine.dbName = dbName;
            engine.mainPath = mainPath;
            engine.generation = generation;
            setDbReady(true);
            lastError.clear();
            return true;
        }
    }
    return openNew(dbName);
}

bool SqliteService::openNew(const std::string& dbName) {
    configureTheEngine();
    // One pair per thread: the previous folder's pair goes first (the kept ones with it).
    if (isOpen()) close();
    const uint64_t generation = currentGeneration();
    try {
        if (!FileTools::isPlainName(dbName))
            throw std::invalid_argument("the folder name must be a plain name");
        const fs::path dir = FileTools::getDbDir(dbName);
        const fs::path mainPath = dir / (dbName + ".db");
        const fs::path localPath = dir / (dbName + "-local.db");
        const bool mainExisted = fs::exists(mainPath);
        setDbReady(mainExisted);

        // A file without any table is new, also when an earlier open created it and then failed:
        // the tables of one file are created all at once or not at all.
        std::unique_ptr<SqliteConnection> db;
        if (mainExisted) db = std::make_unique<SqliteConnection>(mainPath.string());
        const bool mainIsNew = !db || !hasTables(*db);
        if (mainIsNew) setDbReady(false);
        std::unique_ptr<SqliteConnection> dbLocal;
        if (mainIsNew && fs::exists(localPath)) {
            // The main file lost or emptied while the local one holds tables is a damaged folder,
            // not a new one: made afresh, its first login would make a user with any password.
            // Refused before the main file is created or written.
            dbLocal = std::make_unique<SqliteConnection>(localPath.string());
            if (hasTables(*dbLocal)) throw std::runtime_error(TS::lArgs(kMainDbLost, {dbName}));
        }
        if (!db) db = std::make_unique<SqliteConnection>(mainPath.string());
        if (!dbLocal) dbLocal = std::make_unique<SqliteConnection>(localPath.string());
        execPragmas(*db);
        execPragmas(*dbLocal);
        const bool localIsNew = !hasTables(*dbLocal);
        if (mainIsNew || localIsNew) {
            std::string e = createTables(mainIsNew ? db.get() : nullptr, localIsNew ? dbLocal.get() : nullptr);
            if (!e.empty()) throw std::runtime_error(e);
        }
        // The status indicator asks twice a second whether a run goes on: the index keeps that
        // ask short however many runs the folder kept. Without it the ask still answers, only slower.
        try {
            dbLocal->db.exec(
                "CREATE INDEX IF NOT EXISTS [idx_Synchronization_running] ON [Synchronization] ([type], [status], [lastUpdate])");
        } catch (const std::exception&) {
        }
        // The synchronisation screen lists the runs newest first, a page at a time.
        try {
            dbLocal->db.exec("CREATE INDEX IF NOT EXISTS [idx_Synchronization_start] ON [Synchronization] ([start])");
        } catch (const std::exception&) {
        }
        // The order computation replaces one item's ordering records at a time.
        try {
            dbLocal->db.exec("CREATE INDEX IF NOT EXISTS [idx_itemorder_item_id] ON [ItemOrder] ([item_id])");
        } catch (const std::exception&) {
        }
        // The review pages the lines to order in item, colour and warehouse order: walked in the
        // index, a page stops after its cards instead of sorting every line first.
        try {
            dbLocal->db.exec(
                "CREATE INDEX IF NOT EXISTS [idx_itemorder_to_order] ON [ItemOrder] ([isRowToOrder], [itemId], [colorId], "
                "[warehouseCode])");
        } catch (const std::exception&) {
        }

        engine.main = std::move(db);
        engine.local = std::move(dbLocal);
        engine.dbName = dbName;
        engine.mainPath = mainPath.string();
        engine.generation = generation;

        if (mainIsNew) {
            // Logged by the settings service; a lost mark only repeats the work at the next open.
            ignoreError(FolderHooks::saveSettingIsolate("sqlite_schema_version", DynValue(kSchemaVersion)));
            // A new folder is indexed at once rather than at its next open; only the first
            // import from the server, which writes faster into bare tables, defers them.
            bool indexed = !initialImportRunning() && createIndexes().empty();
            // Logged by the settings service; a lost mark only repeats the work at the next open.
            ignoreError(FolderHooks::saveSettingIsolate("sqlite_create_index", DynValue(!indexed)));
        } else {
            DynValue pending = FolderHooks::settingIsolate("sqlite_create_index", DynValue(false));
            if (pending.isBool() && pending.asBool() && !initialImportRunning()) {
                // A failed build stays pending, so that the next open tries again.
                if (createIndexes().empty())
                    // Logged by the settings service; a lost mark only repeats the work at the next open.
                    ignoreError(FolderHooks::saveSettingIsolate("sqlite_create_index", DynValue(false)));
            }
            // A folder of an older generation gets the indexes added since (the first import
            // still runs into bare tables, as above).
            DynValue version = FolderHooks::settingIsolate("sqlite_schema_version", DynValue(0));
            if (version.isInt() && version.asInt() < kSchemaVersion && !initialImportRunning()) {
                // Columns first: the new indexes may be on them.
                if (addMissingColumns().empty() && createIndexes().empty())
                    // Logged by the settings service; a lost mark only repeats the work at the next open.
                    ignoreError(FolderHooks::saveSettingIsolate("sqlite_schema_version", DynValue(kSchemaVersion)));
            }
        }

        setDbReady(true);
        lastError.clear();
        return true;
    } catch (const std::exception& e) {
        lastError = "Error SqliteService.open('" + dbName + "') : " + e.what() + "\nat SqliteService::openNew";
        close();
        return false;
    }
}

void SqliteService::close() {
    endThreadReads();
    // No checkpoint holds the files meanwhile: the last connection to leave them merges the log.
    const WalCheckpointer::Hold hold;
    engine.main.reset();
    engine.local.reset();
    engine.dbName.clear();
    engine.mainPath.clear();
    endGeneration();
}

void SqliteService::release() {
    if (!isOpen()) return;
    endThreadReads();
    KeptPair pair{std::move(engine.mainPath), std::move(engine.main), std::move(engine.local)};
    const uint64_t generation = engine.generation;
    engine.dbName.clear();
    engine.mainPath.clear();
    // Threads that cannot share a connection keep none.
    if (keeperGone.load() || afterWork.depth > 0 || sqlite3_threadsafe() == 0) return;
    if (!resetForNextJob(*pair.main) || !resetForNextJob(*pair.local)) return;
    std::lock_guard lock(keeper().mutex);
    if (generation == keeper().generation && keeper().pairs.size() < kMaxKeptPairs)
        keeper().pairs.push_back(std::move(pair));
    // Else the pair closes as it leaves, after the lock's release (declared before it).
}

bool SqliteService::isOpen() { return engine.main && engine.local; }

const std::string& SqliteService::dbName() { return engine.dbName; }

// The session holds the flag, so that its readers and the engine never disagree.
bool SqliteService::isDbReady() { return SessionService::isDbReady(); }
void SqliteService::setDbReady(bool ready) { SessionService::setDbReady(ready); }

SqliteConnection& SqliteService::get(bool isLocal) {
    if (isLocal) return getLocal();
    if (!engine.main) throw std::runtime_error("Sqlite database was not opened");
    return *engine.main;
}

SqliteConnection& SqliteService::getLocal() {
    if (!engine.local) throw std::runtime_error("Sqlite database local was not opened");
    return *engine.local;
}

bool SqliteService::isLocalTable(const DicTable& table) { return table.apiName.empty(); }

Result<SqliteService::TableWriteMark> SqliteService::tableWriteMark(std::string_view table, bool isLocal) {
    if (!isOpen()) return failure(TS::l(kNotOpen));
    try {
        SqliteConnection& connection = get(isLocal);
        TableWriteMark mark;
        mark.connection = connection.serial;
        mark.rowChanges = connection.watchedOf(table).count;
        mark.rollbacks = connection.rollbacks;
        const SqliteConnection::Raw prepared = connection.preparedRaw("PRAGMA data_version");
        sqlite3_stmt* st = prepared.statement();
        sqlite3_reset(st);
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) mark.dataVersion = sqlite3_column_int64(st, 0);
        sqlite3_reset(st);
        if (rc != SQLITE_ROW) return failure(std::string(sqlite3_errstr(rc)));
        return mark;
    } catch (const std::exception& e) {
        return failure(std::string(e.what()));
    }
}

std::optional<std::vector<int64_t>> SqliteService::rowsChangedSince(const TableWriteMark& mark, std::string_view table,
                                                                    bool isLocal, TableWriteMark& now) {
    Result<TableWriteMark> current = tableWriteMark(table, isLocal);
    if (!current.ok()) return std::nullopt;
    now = current.value();
    if (now.connection != mark.connection || now.rollbacks != mark.rollbacks || now.dataVersion != mark.dataVersion ||
        now.rowChanges < mark.rowChanges || now.rowChanges - mark.rowChanges > kRecentRowChanges)
        return std::nullopt;
    const SqliteConnection::Watched& w = get(isLocal).watchedOf(table);
    std::vector<int64_t> ids;
    for (uint64_t k = mark.rowChanges + 1; k <= now.rowChanges; ++k) ids.push_back(w.recent[k % kRecentRowChanges]);
    return ids;
}

// --- Statements ---

Result<SqlRows> SqliteService::trySelectSqlSync(const std::string& sql, const SqlValues& values, bool isLocal) {
    lastError.clear();
    if (!isOpen()) {
        lastError = TS::l(kNotOpen);
        return failure(lastError);
    }
    SqliteConnection& c = get(isLocal);
    SqlRows rows;
    std::string e = runWithRetry([&] { rows = select(c, sql, values); }, true);
    if (!e.empty()) {
        lastError = e;
        return failure(e);
    }
    return rows;
}

std::string SqliteService::tryExecuteSqlSync(const std::string& sql, const SqlValues& values, bool isLocal) {
    if (!isOpen()) return TS::l(kNotOpen);
    SqliteConnection& c = get(isLocal);
    return runWithRetry([&] { execute(c, sql, values); }, false);
}

std::string SqliteService::tryExecuteViewsSync(const std::string& sql, const SqlValueViews& values, bool isLocal) {
    if (!isOpen()) return TS::l(kNotOpen);
    SqliteConnection& c = get(isLocal);
    if (values.empty()) return runWithRetry([&] { executeAll(c, sql); }, false);
    return runWithRetry([&] { executeViews(c, sql, values); }, false);
}

std::string SqliteService::tryExecuteViewsSync(const std::string& sql, const SqlValueViews& values, bool isLocal,
                                               const std::function<void(const SqlCursor&)>& eachRow) {
    if (!isOpen()) return TS::l(kNotOpen);
    SqliteConnection& c = get(isLocal);
    return runWithRetry([&] { executeViewsRows(c, sql, values, eachRow); }, false);
}

std::string SqliteService::tryScanSqlSync(const std::string& sql, const SqlValues& values,
                                          const std::function<void()>& restart,
                                          const std::function<void(const SqlCursor&)>& eachRow, bool isLocal) {
    if (!isOpen()) return TS::l(kNotOpen);
    SqliteConnection& c = get(isLocal);
    bool first = true;
    return runWithRetry(
        [&] {
            if (!first && restart) restart();
            first = false;
            scan(c, sql, values, eachRow);
        },
        true);
}

SqliteService::IdSet::IdSet(const std::vector<int64_t>& ids) : ids_(ids), outer_(currentIdSet) {
    // A bit per id costs less than a search once the ids fill more than a sixty-fourth of their span.
    if (!ids.empty() && ids.front() >= 0 && ids.back() < (int64_t{1} << 26) &&
        static_cast<uint64_t>(ids.back()) / 64 <= ids.size()) {
        bits_.assign(static_cast<size_t>(ids.back()) / 64 + 1, 0);
        for (int64_t id : ids) bits_[static_cast<size_t>(id) / 64] |= uint64_t{1} << (id % 64);
    }
    currentIdSet = this;
}

SqliteService::IdSet::~IdSet() { currentIdSet = outer_; }

bool SqliteService::IdSet::has(int64_t id) const {
    if (bits_.empty()) return std::binary_search(ids_.begin(), ids_.end(), id);
    const auto at = static_cast<uint64_t>(id);
    return at / 64 < bits_.size() && ((bits_[at / 64] >> (at % 64)) & 1) != 0;
}

int64_t SqliteService::lastInsertRowId(bool isLocal) { return sqlite3_last_insert_rowid(get(isLocal).db.getHandle()); }

std::string SqliteService::tryReadSqlSync(const std::string& sql, const SqlValues& values,
                                          const std::function<void()>& restart,
                                          const std::function<bool(const SqlCursor&)>& eachRow, bool isLocal) {
    lastError.clear();
    if (!isOpen()) {
        lastError = TS::l(kNotOpen);
        return lastError;
    }
    SqliteConnection& c = get(isLocal);
    bool first = true;
    std::string e = runWithRetry(
        [&] {
            if (!first && restart) restart();
            first = false;
            stepRows(c, sql, values, eachRow);
        },
        true);
    if (!e.empty()) lastError = e;
    return e;
}

std::string SqliteService::tryExecuteSql(const std::string& sql) { return tryExecuteSqlSync(sql, {}, false); }

std::string SqliteService::tryExecuteSqlOpenedDb(const std::string& sql, SqliteConnection& db,
                                                 const SqlValues& values) {
    return runWithRetry([&] { execute(db, sql, values); }, false);
}

std::string SqliteService::runInTransaction(const std::function<std::string()>& work, bool isLocal) {
    if (!isOpen()) return TS::l(kNotOpen);
    return tracked(work, {&get(isLocal)});
}

std::string SqliteService::runInFolderTransaction(const std::function<std::string()>& work) {
    if (!isOpen()) return TS::l(kNotOpen);
    return tracked(work, {engine.main.get(), engine.local.get()});
}

bool SqliteService::inTransaction() { return afterWork.depth > 0; }

void SqliteService::afterCommit(std::function<void()> action, const std::string& key) {
    if (afterWork.depth == 0) {
        AfterWork::run(action);
        return;
    }
    if (!key.empty()) {
        for (const auto& pending : afterWork.onCommit)
            if (pending.first == key) return;
    }
    afterWork.onCommit.emplace_back(key, std::move(action));
}

void SqliteService::afterTransaction(std::function<void()> action) {
    if (afterWork.depth == 0) {
        AfterWork::run(action);
        return;
    }
    afterWork.onEnd.push_back(std::move(action));
}

// --- Change announcements ---

namespace {

void note(const std::string& table, bool isLocal, int64_t id, bool whole) {
    if (!SqliteService::isOpen()) return;
    const SqliteConnection* connection = &SqliteService::get(isLocal);
    for (const auto& [name, local] : afterWork.wholeTables) {
        if (name == table && local == isLocal) {
            whole = true;
            break;
        }
    }
    if (whole) id = 0;
    if (afterWork.depth == 0) {
        AfterWork::run([&] { ChangeFeed::publish(changeSetOf({{connection, table, id, whole}})); });
        return;
    }
    auto& changes = afterWork.changes;
    // A bulk page notes its table once.
    if (whole && !changes.empty() && changes.back().whole && changes.back().connection == connection &&
        changes.back().table == table)
        return;
    changes.push_back({connection, table, id, whole});
}

}  // namespace

void ChangeNotes::row(const std::string& table, int64_t id, bool isLocal) { note(table, isLocal, id, false); }

bool ChangeNotes::writtenInTransaction(const std::string& table, int64_t id, bool isLocal) {
    if (afterWork.depth == 0 || !SqliteService::isOpen()) return false;
    const SqliteConnection* connection = &SqliteService::get(isLocal);
    for (const auto& [name, local] : afterWork.wholeTables)
        if (name == table && local == isLocal) return true;
    for (auto it = afterWork.changes.rbegin(); it != afterWork.changes.rend(); ++it)
        if (it->connection == connection && (it->whole || it->id == id) && it->table == table) return true;
    return false;
}

void ChangeNotes::inserted(const std::string& table, bool isLocal) {
    if (!SqliteService::isOpen()) return;
    note(table, isLocal, sqlite3_last_insert_rowid(SqliteService::get(isLocal).db.getHandle()), false);
}

void ChangeNotes::wholeTable(const std::string& table, bool isLocal) { note(table, isLocal, 0, true); }

ChangeNotes::AsWholeTable::AsWholeTable(const std::string& table, bool isLocal) {
    afterWork.wholeTables.emplace_back(table, isLocal);
}

ChangeNotes::AsWholeTable::~AsWholeTable() { afterWork.wholeTables.pop_back(); }

// --- About ---

std::string SqliteService::getVersion() {
    if (!isOpen()) return "DB not open";
    auto rows = trySelectSqlSync("PRAGMA user_version");
    if (!rows.ok() || rows->empty()) return "Error getting version: " + rows.error();
    return rows->front().text("user_version");
}

std::string SqliteService::libraryDescription() {
    return std::string("libVersion: ") + sqlite3_libversion() + ", sourceId: " + sqlite3_sourceid() +
           ", versionNumber: " + std::to_string(sqlite3_libversion_number());
}

bool SqliteService::keyIsTableNameId(std::string_view tableName) {
    static const std::unordered_set<std::string_view> others = {
        "AdminCompany", "AdminLog",      "AdminReseller", "AnalyticsStructure", "Analytics", "BatchSerial",
        "Color",        "CustomField",   "CustomTable",   "Inventory",          "ItemComponent", "ItemMinStock",
        "ItemOrder",    "Loyalty",       "ProcessBL",     "ProcessData",        "Status",    "Synchronization",
    };
    return others.find(tableName) == others.end();
}

void SqliteService::setInitialImportCheck(bool (*isInitialImportRunning)()) {
    initialImportCheck.store(isInitialImportRunning);
}

SqliteService::ReadScope::ReadScope() : turn_(readTurn) { ++readScopes; }

SqliteService::ReadScope::~ReadScope() {
    // A scope let go at a wait: the thread counts it no more, and its transactions ended then.
    if (turn_ != readTurn) return;
    if (--readScopes == 0) endThreadReads();
}

bool SqliteService::ReadScope::isOpen() { return readScopes > 0; }

bool SqliteService::ReadScope::holdsReadTransaction(bool isLocal) {
    const std::unique_ptr<SqliteConnection>& c = isLocal ? engine.local : engine.main;
    return c && c->read.open && !sqlite3_get_autocommit(c->db.getHandle());
}

namespace {

// Ends the thread's read transactions and lets go of the scopes still open: true when there were.
bool letGoOfThreadScopes() {
    endThreadReads();
    if (readScopes == 0) return false;
    readScopes = 0;
    ++readTurn;
    return true;
}

}  // namespace

void SqliteService::ReadScope::beforeWait(std::string_view what) {
    const bool open = letGoOfThreadScopes();
#ifndef NDEBUG
    if (open)
        throw std::logic_error("A read scope of the store is open across " + std::string(what) +
                               ": a piece of work's reads must end before it waits");
#else
    (void)open;
    (void)what;
#endif
}

void SqliteService::ReadScope::atIdle() {
    if (!letGoOfThreadScopes()) return;
    try {
        LogService::error("A read scope of the store was open while the thread waited for events: a piece of "
                          "work's reads must end before it waits");
    } catch (...) {
        // The event loop that called must go on: the scope is let go all the same.
    }
}

void SqliteService::ReadScope::setClockForTest(std::function<std::chrono::steady_clock::time_point()> now) {
    readClock = std::move(now);
}

SqliteService::SingleAttempt::SingleAttempt() { ++singleAttempts; }
SqliteService::SingleAttempt::~SingleAttempt() { --singleAttempts; }

void SqliteService::setBeforeAttemptForTest(std::function<void(int attempt)> hook) { beforeAttempt = std::move(hook); }
void SqliteService::setRetryPauseForTest(std::function<void(int ms)> pauseMs) { retryPause = std::move(pauseMs); }
void SqliteService::setPlanRecorderForTest(
    std::function<void(const std::string& sql, const std::string& plan)> recorder) {
    planRecorder = std::move(recorder);
}

}  // namespace neska
