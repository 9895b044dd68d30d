#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/tools/dyn_value.h"
#include "base/tools/result.h"
#include "model/dictionary/filter_grammar.h"
#include "store/dao_sqlite/sql_filter.h"
#include "store/dao_sqlite/sqlite_record_map.h"
#include "store/services/sqlite_service.h"

namespace neska {

class BaseConvert;
class DicTable;
struct RecordSchema;

// A writing statement of a store could not run (ProcessDataSDAO's deletes); what() is the text
// to show. Reads never throw it: they answer a Result.
class SqlStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The work of the generic record store of one table, for any record class. BaseSDAO<T> adds
// only the turning of rows into records of its class, so that the many stores stay cheap.
//
// Every statement runs on the calling thread over that thread's own connection to the table's
// database (the local one for a table without server name); every value is a bound parameter
// and every name comes from the dictionary, written quoted.
class BaseSDAOCore {
public:
    virtual ~BaseSDAOCore();

    const DicTable& dicTable() const { return *dicTable_; }
    const std::shared_ptr<const DicTable>& sharedDicTable() const { return dicTable_; }
    const std::string& tableName() const;
    // The business key column ("itemId" for Item), or "" for a table that has none.
    const std::string& keyField() const { return keyField_; }
    bool isLocal() const { return isLocal_; }

    // --- Writing ---

    // A physical delete; a failure is only logged.
    void deleteSync(int64_t id) const;
    void deleteAllSync() const;

    // --- Questions and numbers ---
    // Each answers the error text when the statement cannot run (the database is closed, a
    // table lacks the column) or the table lacks what the operation needs, never a made-up
    // "none".

    // Deleted rows count.
    virtual Result<bool> idExists(const std::string& key) const;
    Result<bool> sysUIdExists(const std::string& sysUId) const;
    // The local id of the row with that key (deleted rows included), 0 when none.
    virtual Result<int64_t> get_idFromKeySync(const std::string& key) const;
    // The key of the row with that id; "" when none or when the key is not a text.
    virtual Result<std::string> getKeyFrom_idSync(int64_t id) const;
    Result<int64_t> countAllSync() const;
    // Non-deleted rows still to send to the server (main database).
    virtual Result<int64_t> countIsToSynchronizeSync() const;
    // Deleted rows still to send that the server holds (main database).
    Result<int64_t> countDeletedToSynchronizeSync() const;
    // The highest server id, 0 when none (main database).
    Result<int64_t> getLastExternalIntIdSync() const;
    // Server ids of the non-deleted rows (main database).
    Result<std::vector<int64_t>> getExternalIds() const;
    // The highest local id, 0 when none.
    Result<int64_t> getLastIdSync() const;
    // Rows matching the filter map (an unreadable filter is an error, logged).
    Result<int64_t> getCountFilterSync(const SqlFilterMap& filters, int64_t count = 0) const;

    Result<int64_t> countAll() const { return countAllSync(); }
    Result<int64_t> getLastExternalIntId() const { return getLastExternalIntIdSync(); }

    // --- Settings, kept as lookup codes of lookup table 1 (main database) ---
    // Absent when nothing (usable) is stored; the error text when the database cannot be read.

    // The trimmed comment when not blank; else element 1 of the text values (at least two).
    static Result<std::optional<std::string>> getSettingsString(const std::string& code);
    // Element 1 of the text values read as a number, truncated.
    static Result<std::optional<int64_t>> getSettingsCount(const std::string& code);
    // Element 1 of the text values of the option's full key ("USE_STOCK", "CRM_USE_..."):
    // ".T." true, ".F." false, anything else absent.
    static Result<std::optional<bool>> getSettingsUse(const std::string& fullKey);
    // The same readings of a stored setting from its columns as the table holds them: the text
    // values joined with "|" (trailing empty ones left out, each "|" inside kept as "&#124;") and
    // the comment. The object-database store reads its settings with them too.
    static std::optional<std::string> settingsStringOf(const std::string& alphas, const std::string& comment);
    static std::optional<int64_t> settingsCountOf(const std::string& alphas);
    static std::optional<bool> settingsUseOf(const std::string& alphas);

protected:
    // The table is the dictionary's, whose records must be of the class that recordSchema
    // describes; throws std::logic_error when they are not.
    BaseSDAOCore(std::shared_ptr<const DicTable> dicTable, const RecordSchema& recordSchema);

    // "[Table]".
    const std::string& quotedTable() const { return quotedTable_; }
    // "[key]"; the error "<operation> is not overridden for <table>" for a table without one.
    Result<std::string> quotedKey(const char* operation) const;
    // The statement of getByKeySync, written once per store: the live row of a key ("" for a table
    // without a key).
    const std::string& keyLookupSql() const { return keyLookupSql_; }
    // The rows of one statement on the table's database (or the main one); the engine's error
    // when it cannot run.
    Result<SqlRows> selectRows(const std::string& sql, const SqlValues& values, bool onMain = false) const;
    // Each row of one statement handed to eachRow in place (see SqliteService::tryScanSqlSync).
    [[nodiscard]] std::string scanRows(const std::string& sql, const SqlValues& values,
                                       const std::function<void()>& restart,
                         const std::function<void(const SqlCursor&)>& eachRow) const;
    // Each row of one statement handed to eachRow in place until it answers false (see
    // SqliteService::tryReadSqlSync), on the table's database (or the main one).
    [[nodiscard]] std::string readEachRow(const std::string& sql, const SqlValues& values, bool onMain,
                                          const std::function<void()>& restart,
                                          const std::function<bool(const SqlCursor&)>& eachRow) const;
    // The list query's statement; its error logged.
    [[nodiscard]] std::string listStatement(const SqlListQuery& query, SqlStatement& st) const;
    // Logs the failure of a list query's statement.
    void logListError(const std::string& error, const std::string& sql) const;
    Result<std::optional<SqlRow>> selectFirst(const std::string& sql, const SqlValues& values,
                                              bool onMain = false) const;
    // The integer of that column of the first row; 0 when no row qualified (NULL).
    Result<int64_t> selectNumber(const std::string& sql, const SqlValues& values, const char* column,
                                 bool onMain = false) const;

    // The filter grammar of this table, built on first use.
    const SqlFilter& filter() const;
    // "[id] IN (the rows that the table's trigram text index names for the text)" with its
    // parameter, for a search over exactly the index's columns. The index folds more than ASCII
    // case, so it names a few rows more than a LIKE would: the caller keeps its own text
    // conditions beside it. None when the index cannot serve the search: a text under three
    // characters, other columns, or an index not built yet (it is built at the folder's next open).
    std::optional<SqlStatement> textIndexCondition(const std::string& search,
                                                   const std::vector<std::string>& columns) const;
    // The local ids that the text index names for the text, ascending; an error when the index
    // cannot serve it (see textIndexCondition, whose conditions must have been accepted first).
    // atMost above 0 reads no more than that many (any of them), so that a common text costs
    // little to tell.
    Result<std::vector<int64_t>> textIndexMatches(const std::string& search, int64_t atMost = 0) const;
    // The rows of a list search; an unreadable query is an error (logged).
    Result<SqlRows> listRows(const SqlListQuery& query) const;
    // The rows of a list search handed one by one to eachRow as they are stepped, none kept;
    // eachRow answers false to stop (the rows left are passed over). restart runs before a read
    // repeated after a lock. A throw of eachRow ends the scan and is thrown again after it.
    [[nodiscard]] std::string scanListRows(const SqlListQuery& query, const std::function<void()>& restart,
                                           const std::function<bool(const SqlRow&)>& eachRow) const;
    // Non-deleted rows whose key starts with one of the prefixes (main database); with afterKey
    // only the keys above it, and no more than count rows when count is above 0.
    Result<SqlRows> keyStartsWithRows(const std::vector<std::string>& prefixes,
                                      const std::vector<SqlSortProperty>& sortProperties,
                                      const std::optional<std::string>& afterKey = std::nullopt,
                                      int64_t count = 0) const;
    // How many such rows there are.
    Result<int64_t> keyStartsWithCount(const std::vector<std::string>& prefixes) const;
    // Another non-deleted row with the record's key.
    Result<std::optional<SqlRow>> sameKeyRow(const BaseConvert& record, int64_t id) const;

    [[nodiscard]] std::string saveRecord(BaseConvert& record, bool updateObjectId) const;
    // Saves count records, at(i) giving each, in one transaction; nothing stays of a failed
    // batch, and a batch that met a lock is run again as a whole.
    [[nodiscard]] std::string saveRecords(size_t count, const std::function<BaseConvert&(size_t)>& at) const;

private:
    std::shared_ptr<const DicTable> dicTable_;
    std::string keyField_;
    std::string quotedTable_;
    std::string quotedKey_;
    bool isLocal_ = false;
    std::string keyLookupSql_;
    mutable std::shared_ptr<const SqlFilter> filter_;
};

// The generic store of one table whose records are of class T. Per-table stores derive from
// it, passing the table's dictionary and a function that makes an empty record.
template <typename T>
class BaseSDAO : public BaseSDAOCore {
public:
    using Record = T;
    using NewObject = std::function<T()>;

    BaseSDAO(std::shared_ptr<const DicTable> dicTable, NewObject newObject)
        : BaseSDAOCore(std::move(dicTable), T::recordSchema()), newObject_(std::move(newObject)) {}

    T newObject() const { return newObject_(); }

    // --- Writing ---

    // Inserts a record that has no stored row (writing the new id back with updateObjectId),
    // else updates its changed columns. "" or the error text, which is also logged.
    [[nodiscard]] std::string justSaveSync(T& record, bool updateObjectId = true) const {
        return saveRecord(record, updateObjectId);
    }
    // All records in one transaction, or none of them; new ids are not written back.
    [[nodiscard]] std::string justSaveAllSync(std::vector<T>& records) const {
        return saveRecords(records.size(), [&records](size_t i) -> BaseConvert& { return records[i]; });
    }

    // --- One record (none when no row qualifies; the error when it cannot be read) ---

    Result<std::optional<T>> getSync(int64_t id) const {
        return first("SELECT * FROM " + quotedTable() + " WHERE [id] = ?", {id});
    }
    // Deleted rows are ignored.
    virtual Result<std::optional<T>> getByKeySync(const std::string& key) const {
        if (keyLookupSql().empty()) return failure(quotedKey("getByKeySync").error());
        return first(keyLookupSql(), {key});
    }
    Result<std::optional<T>> getByExternalIdSync(int64_t externalIntId) const {
        return first("SELECT * FROM " + quotedTable() + " WHERE [externalIntId] = ? LIMIT 1", {externalIntId});
    }
    Result<std::optional<T>> getBySysUIdSync(const std::string& sysUId) const {
        return first("SELECT * FROM " + quotedTable() + " WHERE [sysUId] = ? LIMIT 1", {sysUId});
    }
    // The live record whose columns hold those values, the lowest local id first when several
    // do; as getListFilterSync with those equalities, deleted false, sorted by id, one record. The
    // columns are the table's own (checked); the same columns make the same statement, which the
    // engine keeps prepared, where the filter's would be written again at every call.
    Result<std::optional<T>> getFirstLiveSync(std::initializer_list<std::pair<std::string_view, DynValue>> equal) const {
        std::string sql = "SELECT * FROM " + quotedTable() + " WHERE [deleted] = 0";
        SqlValues values;
        values.reserve(equal.size());
        for (const auto& [column, value] : equal) {
            if (!filter().isColumn(column)) return failure(FilterGrammar::unknownField(column, tableName()));
            sql.append(" AND [").append(column).append("] = ?");
            values.push_back(value);
        }
        sql += " ORDER BY [id] ASC LIMIT 1";
        return first(sql, values);
    }
    // The row with the highest local id, deleted or not.
    Result<std::optional<T>> getLastObject() const {
        return first("SELECT * FROM " + quotedTable() + " ORDER BY [id] DESC LIMIT 1", {});
    }
    // Another non-deleted record with the same business key.
    virtual Result<std::optional<T>> getSameKeyObjectSync(const T& record) const {
        return toOptional(sameKeyRow(record, record.id));
    }

    // --- Lists (the error when the search cannot run or a row cannot be read) ---

    Result<std::vector<T>> getListFilterSync(const SqlListQuery& query = {}) const {
        SqlStatement st;
        if (std::string e = listStatement(query, st); !e.empty()) return failure(e);
        // A page's records are placed at once: a record is large, and the list's growth moved
        // each of them several times.
        const size_t expected =
            query.count > 0 ? static_cast<size_t>(std::min<int64_t>(query.count, kPlacedAtOnce)) : 0;
        Result<std::vector<T>> found = records(st.sql, st.params, false, 0, expected);
        // A statement that could not run (not a row that could not be read) is logged with it.
        if (!found.ok() && found.error() == SqliteService::lastError) logListError(found.error(), st.sql);
        return found;
    }
    // The records of the same search handed one by one to eachRecord (a new record each time,
    // the caller's to keep or let go), so that a long list reads in bounded memory; eachRecord
    // answers false to stop. restart runs before a read repeated after a lock. The number of
    // records handed, or the error: a row that cannot be read whole stops the scan with its error.
    Result<int64_t> scanListFilterSync(const SqlListQuery& query, const std::function<void()>& restart,
                                       const std::function<bool(T&)>& eachRecord) const {
        RecordReadBatch batch;
        int64_t count = 0;
        std::string bad;
        const std::string error = scanListRows(
            query,
            [&] {
                count = 0;
                bad.clear();
                if (restart) restart();
            },
            [&](const SqlRow& row) {
                T record = newObject_();
                if (std::string e = SqliteService::getObj(record, row, dicTable()); !e.empty()) {
                    bad = std::move(e);
                    return false;
                }
                ++count;
                return eachRecord(record);
            });
        if (!error.empty()) return failure(error);
        if (!bad.empty()) return failure(bad);
        return count;
    }
    // Non-deleted records still to send to the server.
    virtual Result<std::vector<T>> getListIsToSynchronizeSync() const {
        return records("SELECT * FROM " + quotedTable() + " WHERE [isToSynchronize] = 1 AND [deleted] = 0", {}, true);
    }
    // Deleted records still to send that the server holds: a table without a server delete
    // sends its deletions so.
    Result<std::vector<T>> getListDeletedToSynchronizeSync() const {
        return records("SELECT * FROM " + quotedTable() +
                           " WHERE [isToSynchronize] = 1 AND [deleted] = 1 AND [externalIntId] > 0",
                       {}, true);
    }
    // Non-deleted records whose key starts with one of the prefixes (taken as plain texts, ASCII
    // letters in either case), by key unless sorted.
    Result<std::vector<T>> getListKeyStartsWith(const std::vector<std::string>& prefixes,
                                                const std::vector<SqlSortProperty>& sortProperties = {}) const {
        return toRecords(keyStartsWithRows(prefixes, sortProperties));
    }
    // A page of them by key: the keys above afterKey (none: from the first), at most count, so
    // that a long list is read a page at a time.
    Result<std::vector<T>> getPageKeyStartsWith(const std::vector<std::string>& prefixes,
                                                const std::optional<std::string>& afterKey, int64_t count) const {
        return toRecords(keyStartsWithRows(prefixes, {}, afterKey, count));
    }
    Result<int64_t> getCountKeyStartsWith(const std::vector<std::string>& prefixes) const {
        return keyStartsWithCount(prefixes);
    }

    // The names the callers of the asynchronous forms use.
    Result<std::optional<T>> getByExternalId(int64_t externalIntId) const { return getByExternalIdSync(externalIntId); }
    Result<std::optional<T>> getSameKeyObject(const T& record) const { return getSameKeyObjectSync(record); }
    Result<std::vector<T>> getListFilter(int64_t count, SqlFilterMap filters, int64_t offset = 0,
                                         std::vector<SqlSortProperty> sortProperties = {}) const {
        return getListFilterSync(
            {.count = count, .filters = std::move(filters), .offset = offset, .sortProperties = std::move(sortProperties)});
    }

protected:
    // The record of one row, whole, or the error naming the column that could not be read.
    Result<T> toRecord(const SqlRow& row) const {
        T record = newObject_();
        if (std::string e = SqliteService::getObj(record, row, dicTable()); !e.empty()) return failure(e);
        return record;
    }
    Result<std::vector<T>> toRecords(const Result<SqlRows>& rows) const {
        if (!rows.ok()) return failure(rows.error());
        // The rows were read at one moment: their list counts are asked once, not once a row.
        RecordReadBatch batch;
        std::vector<T> out;
        out.reserve(rows->size());
        // Filled in place: a record is large, and moving it twice a row shows in long lists.
        for (const SqlRow& row : rows.value()) {
            T& record = out.emplace_back(newObject_());
            if (std::string e = SqliteService::getObj(record, row, dicTable()); !e.empty()) return failure(e);
        }
        return out;
    }
    Result<std::optional<T>> toOptional(const Result<std::optional<SqlRow>>& row) const {
        if (!row.ok()) return failure(row.error());
        if (!row.value()) return std::nullopt;
        Result<T> record = toRecord(*row.value());
        if (!record.ok()) return failure(record.error());
        return std::move(record).value();
    }
    // The most records a list's growth room is made for before its rows are read: a page's.
    static constexpr int64_t kPlacedAtOnce = 1000;
    // The records of one statement, each filled in place from its row (no row is copied on the
    // way), at most limit of them when limit is above 0; the error when the statement cannot run
    // or a row cannot be read whole. Room for expected records is made before the first.
    Result<std::vector<T>> records(const std::string& sql, const SqlValues& values, bool onMain = false,
                                   size_t limit = 0, size_t expected = 0) const {
        // The rows are read at one moment: their list counts are asked once, not once a row.
        RecordReadBatch batch;
        std::vector<T> out;
        out.reserve(expected);
        std::string bad;
        const std::string error = readEachRow(
            sql, values, onMain,
            [&] {
                out.clear();
                bad.clear();
            },
            [&](const SqlCursor& row) {
                // Filled in place: a record is large, and moving it twice a row shows in long lists.
                T& record = out.emplace_back(Fresh{newObject_});
                bad = SqliteService::getObj(record, row, sharedDicTable());
                return bad.empty() && (limit == 0 || out.size() < limit);
            });
        if (!error.empty()) return failure(error);
        if (!bad.empty()) return failure(bad);
        return out;
    }
    // The record of the first row of one statement (the rows after it are not read).
    Result<std::optional<T>> first(const std::string& sql, const SqlValues& values, bool onMain = false) const {
        // Filled in place in the answer, which is handed back as it is: a record is large.
        Result<std::optional<T>> answer{std::optional<T>()};
        std::optional<T>& found = answer.value();
        std::string bad;
        const std::string error = readEachRow(
            sql, values, onMain,
            [&] {
                found.reset();
                bad.clear();
            },
            [&](const SqlCursor& row) {
                bad = SqliteService::getObj(found.emplace(Fresh{newObject_}), row, sharedDicTable());
                return false;
            });
        if (!error.empty()) answer = failure(error);
        else if (!bad.empty()) answer = failure(bad);
        return answer;
    }

private:
    // A new record, made by newObject_ straight where it is kept (in an optional or a list), with
    // no move of it on the way: a record is large.
    struct Fresh {
        const NewObject& make;
        operator T() const { return make(); }  // NOLINT: converts in place
    };
    NewObject newObject_;
};

}  // namespace neska
