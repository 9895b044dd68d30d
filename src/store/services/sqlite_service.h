#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/tools/dyn_value.h"
#include "base/tools/result.h"

namespace neska {

class BaseConvert;
class DicTable;

// An open SQLite connection; what it wraps stays inside the engine.
class SqliteConnection;

// Values bound to the "?" placeholders of a statement, in order. Texts, integers and decimals
// are bound as they are, a boolean as 1 or 0, a date-time as its milliseconds since 1970-01-01
// UTC, and null as NULL.
using SqlValues = std::vector<DynValue>;

// A value bound to a placeholder as it is, without a copy: a text is a view that must stay valid
// until the statement has run. For the writes that bind many values at once (a record's columns).
struct SqlValueView {
    enum class Type : uint8_t { null, integer, real, text };
    Type type = Type::null;
    int64_t integer = 0;
    double real = 0.0;
    std::string_view text;

    static SqlValueView ofInteger(int64_t v) { return {Type::integer, v, 0.0, {}}; }
    static SqlValueView ofReal(double v) { return {Type::real, 0, v, {}}; }
    static SqlValueView ofText(std::string_view v) { return {Type::text, 0, 0.0, v}; }
    bool isNull() const { return type == Type::null; }
};
using SqlValueViews = std::vector<SqlValueView>;

// One result row: its values by position and by column name. A value is null, an integer, a
// decimal or a text (a blob reads as a text of its bytes).
class SqlRow {
public:
    struct Columns {
        std::vector<std::string> names;
        std::map<std::string, size_t, std::less<>> index;
    };

    SqlRow(std::shared_ptr<const Columns> columns, std::vector<DynValue> values);

    const std::vector<std::string>& columnNames() const { return columns_->names; }
    size_t size() const { return values_.size(); }
    bool has(std::string_view column) const { return find(column) != nullptr; }
    // Null when the row has no such column.
    const DynValue* find(std::string_view column) const;
    // The same answer, looking first at position `next` (then moved past the column found): a
    // reader that asks for the columns in their selected order finds each without a search.
    const DynValue* find(std::string_view column, size_t& next) const;
    // The position of the value that find(column, next) answers (with the same move of next).
    std::optional<size_t> position(std::string_view column, size_t& next) const;
    const DynValue& at(size_t index) const { return values_.at(index); }

    // Lenient reads: a missing column or NULL gives "", 0 or 0.0; a number read as text gives its
    // text form; a text read as a number gives its leading number, else 0.
    std::string text(std::string_view column) const;
    int64_t integer(std::string_view column) const;
    double real(std::string_view column) const;

private:
    std::shared_ptr<const Columns> columns_;
    std::vector<DynValue> values_;
};
using SqlRows = std::vector<SqlRow>;

// The current row of a statement being stepped, read by column position without copying: for
// the scans that fold many rows into a few figures. Valid only during the call that receives it.
class SqlCursor {
public:
    enum class Type { Integer, Real, Text, Blob, Null };
    // What a reader worked out from a statement's columns (which column goes where), kept with
    // the prepared statement for its next runs.
    struct Memo {
        std::shared_ptr<const void> value;
        // The engine's count of the statement's preparations when value was kept: a statement
        // prepared again (its tables changed) may have other columns.
        int preparedAt = 0;
    };
    explicit SqlCursor(void* statement, Memo* memo = nullptr) : statement_(statement), memo_(memo) {}
    Type type(int column) const;
    bool isNull(int column) const { return type(column) == Type::Null; }
    // The engine's conversions: NULL gives 0, 0.0 or "".
    int64_t integer(int column) const;
    double real(int column) const;
    std::string_view text(int column) const;
    // The column's type and its value of that type at once (a blob's bytes as its text).
    struct Value {
        Type type = Type::Null;
        int64_t integer = 0;
        double real = 0.0;
        std::string_view text;
    };
    Value value(int column) const;
    int columnCount() const;
    // The column's name as the statement gives it.
    std::string_view columnName(int column) const;
    // The row as a result row holds it: the columns' names (the first of a name wins), and the
    // values (a blob's bytes as its text).
    std::shared_ptr<const SqlRow::Columns> rowColumns() const;
    std::vector<DynValue> rowValues() const;
    // What was kept for the statement while its columns stayed the same; null when nothing was or
    // it has been prepared again since.
    std::shared_ptr<const void> memo() const;
    // The same as it is kept with the statement, without a copy (for a reader that asks at every
    // row): valid while the statement is being stepped and nothing is kept in its place.
    const std::shared_ptr<const void>* keptMemo() const;
    // Keeps value with the statement (nothing when the statement keeps nothing).
    void keepMemo(std::shared_ptr<const void> value) const;
    // The engine's statement, for the engine's own readers (sqlite_cursor_value.h).
    void* statement() const { return statement_; }

private:
    void* statement_;
    Memo* memo_;
};

// The local database engine: the two SQLite databases of the open company folder.
//
// A folder has a main database "<dbName>.db" (every table the server also keeps, and the
// administration log) and a local one "<dbName>-local.db" (the tables whose dictionary has no
// server name), both in FileTools::getDbDir(dbName). Every thread has its own pair of
// connections: a background worker opens the folder again and never sees the window thread's
// connections; the threads meet only in the files. A pair a background job hands back at its end
// (release) may serve the next thread that opens the same folder, one thread at a time.
//
// Statements for the stores:
//   - trySelectSqlSync(sql, values, isLocal): the rows, or the error (also in lastError);
//   - tryExecuteSqlSync(sql, values, isLocal): "" on success, else the error message;
//   - runInTransaction(work, isLocal): work inside BEGIN IMMEDIATE / COMMIT.
// Every value reaches SQL as a bound "?" parameter; table and column names come only from the
// dictionary and are written quoted ([name]). Without bound values an execute may hold several
// statements separated by ";"; with values, and for a select, the text is one statement.
// A statement (the open's too) that meets "database is locked" (another connection holds it) runs
// again, at most 10 times, 200 ms apart; no busy timeout is set, so a lock surfaces at once. Only one
// level retries: inside a transaction that runs again whole, its statements meet a lock once.
class SqliteService {
public:
    static constexpr int kMaxAttempts = 10;
    static constexpr int kRetryPauseMs = 200;

    // The message of the last failed open or of the last failed select (a select empties it
    // when it starts); empty after a successful open. Per thread.
    static thread_local std::string lastError;

    // --- Opening and closing ---

    // true at once, touching nothing, when this folder is already open on this thread; else,
    // when nothing is open on this thread, the pair another thread released for the same files
    // (unless they were moved or replaced since); else openNew(dbName).
    static bool open(const std::string& dbName);
    // Opens (creating them when absent) both databases of the folder, whose name must be a plain
    // name; a new file gets its tables and the main one also its indexes. A main file that is
    // missing or without tables beside a local file with tables is refused (a damaged folder is
    // never made new) and nothing is created. false on failure, with
    // lastError saying why and the engine closed; the files this open created are removed again,
    // so that the next open starts afresh instead of finding a file without tables.
    static bool openNew(const std::string& dbName);
    // Also closes the pairs released and not yet taken, and keeps a pair opened before from
    // being kept when it is released: a closed or switched folder is never served.
    static void close();
    // Ends this thread's use of its pair, as a background job does at its end: the pair is kept
    // for the next open of the same folder on another thread when no transaction is open on it
    // (its statements are reset, so the next user reads what was committed before it began) and
    // no close came on any thread since it was opened or taken; else it is closed. A few are kept.
    static void release();
    // Both connections are present.
    static bool isOpen();
    // The folder open on this thread ("" when none).
    static const std::string& dbName();

    // A folder's main database exists and has been opened on this thread: false before the first
    // open and while a new folder's main database is being created; closing keeps it. The
    // dictionary applies the folder's field sizes only once it is true.
    static bool isDbReady();
    static void setDbReady(bool ready);

    // The local connection when isLocal, else the main one; throws std::runtime_error
    // "Sqlite database was not opened" ("Sqlite database local was not opened") when absent.
    static SqliteConnection& get(bool isLocal = false);
    static SqliteConnection& getLocal();
    // Whether the table lives in the local database (its dictionary has no server name).
    static bool isLocalTable(const DicTable& table);

    // Where the rows of a table stand, for a reader that keeps what it read of them: two marks of
    // the same table are equal only when, between them, this thread's connection changed none of
    // its rows (its own statements and triggers), rolled nothing back, and no other connection
    // committed to the database. The row changes are counted from the first mark asked of the
    // table on the connection, as the engine reports them: every row a statement or trigger
    // inserts, updates or deletes, but not a table emptied whole by a DELETE without WHERE on a
    // table without triggers, nor a rollback to a savepoint (nothing here uses savepoints).
    struct TableWriteMark {
        uint64_t connection = 0;  // which connection, among all the process opened
        uint64_t rowChanges = 0;
        uint64_t rollbacks = 0;
        int64_t dataVersion = 0;  // the other connections' commits (PRAGMA data_version)
        bool operator==(const TableWriteMark&) const = default;
    };
    static Result<TableWriteMark> tableWriteMark(std::string_view table, bool isLocal = false);
    // The ids of the rows of the table changed on this connection since that mark, in the order
    // of the changes (an id again for each change), with the mark now in `now`; none when they
    // cannot be told: another connection, a rollback or another connection's commit since, or
    // more than kRecentRowChanges changes.
    static constexpr size_t kRecentRowChanges = 32;
    static std::optional<std::vector<int64_t>> rowsChangedSince(const TableWriteMark& mark, std::string_view table,
                                                                bool isLocal, TableWriteMark& now);

    // --- Local ids tested inside a statement ---

    // While an IdSet lives, the statements of this thread may test "neska_id_in_set(x)": 1 when
    // the integer x is among the ids given, else 0 (NULL for NULL). An index walked with it hands
    // back only its entries among them, instead of each entry for the caller to look up. Outside
    // every set, the function is an error; sets nest, the innermost one answers. The function
    // serves only a statement's own text, never a view, trigger or index.
    class IdSet {
    public:
        static constexpr const char* kFunction = "neska_id_in_set";
        // The ids ascending, kept by the caller while the set lives.
        explicit IdSet(const std::vector<int64_t>& ids);
        ~IdSet();
        IdSet(const IdSet&) = delete;
        IdSet& operator=(const IdSet&) = delete;
        bool has(int64_t id) const;

    private:
        const std::vector<int64_t>& ids_;
        // A bit per id from 0 to the highest, where the ids are dense enough; else ids_ searched.
        std::vector<uint64_t> bits_;
        const IdSet* outer_;
    };

    // --- Statements, with the retry while the database is locked ---

    static Result<SqlRows> trySelectSqlSync(const std::string& sql, const SqlValues& values = {},
                                            bool isLocal = false);
    [[nodiscard]] static std::string tryExecuteSqlSync(const std::string& sql, const SqlValues& values = {},
                                                       bool isLocal = false);
    // The same with the values bound in place (see SqlValueView); one statement with values.
    [[nodiscard]] static std::string tryExecuteViewsSync(const std::string& sql, const SqlValueViews& values,
                                                         bool isLocal = false);
    // The same for a statement that answers rows (RETURNING): each is handed to eachRow, again
    // after a lock's re-run.
    [[nodiscard]] static std::string tryExecuteViewsSync(const std::string& sql, const SqlValueViews& values,
                                                         bool isLocal,
                                                         const std::function<void(const SqlCursor&)>& eachRow);
    // Steps the statement and hands each row to eachRow; "" or the engine's error. A run repeated
    // after a lock calls restart first, so that what the rows were folded into starts afresh.
    [[nodiscard]] static std::string tryScanSqlSync(const std::string& sql, const SqlValues& values,
                                      const std::function<void()>& restart,
                                      const std::function<void(const SqlCursor&)>& eachRow, bool isLocal = false);
    // The same for a reader that may stop: eachRow answers false to leave the rows after it
    // unread. Like a select, it empties lastError when it starts and leaves its error there.
    [[nodiscard]] static std::string tryReadSqlSync(const std::string& sql, const SqlValues& values,
                                                    const std::function<void()>& restart,
                                                    const std::function<bool(const SqlCursor&)>& eachRow,
                                                    bool isLocal = false);
    // The same on the main connection without bound values.
    static std::string tryExecuteSql(const std::string& sql);
    // The same on a connection that is not (yet) the engine's own; does not ask whether the
    // engine is open.
    [[nodiscard]] static std::string tryExecuteSqlOpenedDb(const std::string& sql, SqliteConnection& db,
                                             const SqlValues& values = {});

    // Runs work between BEGIN IMMEDIATE and COMMIT on the chosen connection and answers "" when
    // both work and COMMIT succeed. A failure text or an exception of work, or a failed COMMIT,
    // rolls everything back and is the answer. When the failure is a lock, the whole transaction
    // is rolled back and run again (work included, so it must be safe to repeat), within the
    // usual 10 attempts. Called while a transaction is already open on that connection, work
    // just runs inside it.
    [[nodiscard]] static std::string runInTransaction(const std::function<std::string()>& work, bool isLocal = false);

    // The same on both connections of the folder at once (the main one and the local one): one
    // failure rolls back both, the local one commits first. A connection already inside a
    // transaction is joined; a lock re-runs the work only when neither was.
    [[nodiscard]] static std::string runInFolderTransaction(const std::function<std::string()>& work);

    // Whether a transaction of runInTransaction is open on this thread (on either connection).
    static bool inTransaction();
    // What must happen only once the work is in the files (an export, a message): at once when
    // no transaction is open on this thread, else after the outermost one has committed, in the
    // order asked; dropped when it rolls back (a lock's re-run asks again). A non-empty key is
    // kept once per transaction: a second request with the same key is ignored.
    static void afterCommit(std::function<void()> action, const std::string& key = "");
    // What must happen whatever the outcome (a log line of the failure): at once when no
    // transaction is open on this thread, else once the outermost one has ended, committed or
    // rolled back.
    static void afterTransaction(std::function<void()> action);

    // --- About ---

    // The main database's "PRAGMA user_version" ("0" for a database made here; the schema
    // generation is the setting "sqlite_schema_version"), "DB not open", or
    // "Error getting version: " and the error.
    static std::string getVersion();
    // The library's version description: "libVersion: 3.45.1, sourceId: ..., versionNumber: 3045001".
    static std::string libraryDescription();
    // false for the tables whose business key is not the table name followed by "Id".
    static bool keyIsTableNameId(std::string_view tableName);

    // --- Schema, built from the dictionary ---

    // Creates every registered table with a server name on db and every other one on dbLocal
    // (either may be null). "" when done, else "Error SqliteService.createTables() : " and the
    // first failure; the tables before it stay.
    [[nodiscard]] static std::string createTables(SqliteConnection* db, SqliteConnection* dbLocal);
    // The table's CREATE TABLE IF NOT EXISTS on that connection; "" or the error text.
    [[nodiscard]] static std::string createTable(SqliteConnection& db, const DicTable& table);
    // The indexes of every registered table of the main database, in registry order; "" or the
    // first error text (the tables after it are not indexed in this run). Needs the engine open.
    [[nodiscard]] static std::string createIndexes();
    // The common indexes of the table, then its own; stops at the first error text.
    [[nodiscard]] static std::string createIndex(const DicTable& table);
    [[nodiscard]] static std::string createCommonIndexes(const DicTable& table);
    // Every dictionary column that a table of an older folder lacks, added with its default
    // (ALTER TABLE ... ADD COLUMN), each file in one transaction; "" or the error text (logged).
    [[nodiscard]] static std::string addMissingColumns();
    // One plain index "idx_<table>_<columns>" (lower case) on the main database.
    [[nodiscard]] static std::string createOneIndex(const std::string& table, const std::vector<std::string>& columns);

    // --- Records and rows ---

    // Inserts the record when it has no stored row, else updates the columns that changed (an
    // unchanged record runs nothing). With updateObjectId a new row's id goes into the record.
    // "" on success, else the message (already logged).
    [[nodiscard]] static std::string saveObj(BaseConvert& record, const DicTable& table, bool updateObjectId);
    // The rowid of the last row inserted by a statement of this thread's connection (0 when none).
    static int64_t lastInsertRowId(bool isLocal = false);
    // Fills the record from one row (fields the row lacks keep their values). "" when every
    // column was read, else the error naming the table, column and row (logged); the record is
    // then partly filled and must be thrown away, never saved.
    [[nodiscard]] static std::string getObj(BaseConvert& record, const SqlRow& row, const DicTable& table);
    // The same from the current row of a statement being stepped, read in place: the columns are
    // matched to the fields once per statement and kept with it (SqlCursor::memo).
    // The table is held with the plan, so that a plan is never taken for the fields of another.
    [[nodiscard]] static std::string getObj(BaseConvert& record, const SqlCursor& row,
                                            const std::shared_ptr<const DicTable>& table);

    // Whether the first full import from the server is running: a new folder's indexes then wait
    // for a later open. The import installs its check at start-up, before any worker starts;
    // null (the default) means no import is running.
    static void setInitialImportCheck(bool (*isInitialImportRunning)());

    // While one lives on this thread, a statement or transaction that meets a lock gives up at
    // once instead of waiting: for writes whose caller retries already, or that are not worth a
    // wait. Retries so never stack up.
    class SingleAttempt {
    public:
        SingleAttempt();
        ~SingleAttempt();
        SingleAttempt(const SingleAttempt&) = delete;
        SingleAttempt& operator=(const SingleAttempt&) = delete;
    };

    // While one lives on this thread, the reads of one piece of work (a preview with its rows, a
    // scan's lookups, a list page with its counts, a report) share a read transaction on each of the
    // thread's connections: BEGIN, then the first read takes the snapshot that the following reads
    // answer from, and the write-ahead log's read mark is taken once for them rather than at every
    // statement. A head and its rows so come from one moment. The transaction ends
    //   - before any other statement on that connection (a write, BEGIN IMMEDIATE, a transaction of
    //     runInTransaction, a statement that is not a plain SELECT), which runs as it would without
    //     the scope; the reads after it begin a new one;
    //   - at the first read once kBound has passed since the connection began holding read
    //     transactions: that read and those of the next kBound run each on its own, as without a
    //     scope, before a transaction is begun again. So no snapshot is older than kBound when it
    //     is read, and a checkpoint and the log's new start are never held back longer than that,
    //     also for work that reads for longer or pieces of work that follow each other closely;
    //   - before a wait (the pause between two attempts after a lock, a flow's suspension: see
    //     beforeWait and atIdle), when the outermost scope ends, and when the folder is released or
    //     closed.
    // Meant for work that runs straight through on its thread, never across a co_await or a user's
    // action. Scopes nest: the outermost one holds the transactions. Durability, locking and every
    // check of a read stay as they are: a read inside a scope fails as it would outside.
    // A scope that a flow keeps open across a wait anyway (it lives in the flow's frame, and the
    // thread runs other work until the flow resumes) is let go at the wait, in every build: its
    // read transactions end, the thread no longer counts it (nor the scopes inside it), and the
    // flow's reads after the wait run each on its own, as outside a scope, until a scope opened
    // after the wait; the end of a scope let go changes nothing.
    class ReadScope {
    public:
        static constexpr std::chrono::milliseconds kBound{50};
        ReadScope();
        ~ReadScope();
        ReadScope(const ReadScope&) = delete;
        ReadScope& operator=(const ReadScope&) = delete;

        // Whether one is open on this thread.
        static bool isOpen();
        // Whether a read transaction of a scope is open on this thread's connection.
        static bool holdsReadTransaction(bool isLocal = false);
        // Where the thread's work is about to wait (what names the wait): the read transactions of
        // the thread end now, and the scopes still open are let go. Such a scope is a fault of its
        // code: a Debug build then also throws std::logic_error naming the wait (a flow that
        // suspends at a co_await with a scope open then fails there).
        static void beforeWait(std::string_view what);
        // Where the thread's event loop is about to wait for events: no piece of work runs then, so
        // a scope still open spans a wait that no beforeWait named (a flow suspended on something
        // else). The read transactions end, the scopes still open are let go, and that fault is
        // logged. Called by the window thread's event loop (see spawn); never throws.
        static void atIdle();
        // Test seam: the clock the bound is measured on (null: the steady clock), for this thread.
        static void setClockForTest(std::function<std::chrono::steady_clock::time_point()> now);

    private:
        // The thread's count of lets-go when the scope opened: a scope let go since is no longer
        // counted.
        uint64_t turn_;
    };

    // Test seam: called on this thread before each run of a statement with the attempt number.
    static void setBeforeAttemptForTest(std::function<void(int attempt)> hook);
    // Test seam: called on this thread in place of the pause between two attempts, with its length.
    static void setRetryPauseForTest(std::function<void(int ms)> pauseMs);
    // Test seam: while set, each statement with bound values that runs on this thread (a select,
    // a scan, an execute) is handed over with its query plan's details, one line per step of the
    // plan ("SEARCH Item USING INDEX ...", "SCAN Doc"), before it runs.
    static void setPlanRecorderForTest(std::function<void(const std::string& sql, const std::string& plan)> recorder);
};

}  // namespace neska
