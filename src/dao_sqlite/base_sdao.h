#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "dao_sqlite/sql_filter.h"
#include "services/sqlite_service.h"

namespace neska {

class BaseConvert;
class DicTable;
struct RecordSchema;

// A reading statement of a store could not run (the database is closed, or an error other than
// a lock persisted), or the table lacks what the operation needs. what() is the text to show;
// the data-access classes catch it at their edge.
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
    const std::string& tableName() const;
    // The business key column ("itemId" for Item), or "" for a table that has none.
    const std::string& keyField() const { return keyField_; }
    bool isLocal() const { return isLocal_; }

    // --- Writing ---

    // A physical delete; a failure is only logged.
    void deleteSync(int64_t id) const;
    void deleteAllSync() const;

    // --- Questions and numbers (SqlStoreError when the statement cannot run) ---

    // Deleted rows count; false also when the statement cannot run.
    virtual bool idExists(const std::string& key) const;
    bool sysUIdExists(const std::string& sysUId) const;
    // The local id of the row with that key (deleted rows included), 0 when none.
    virtual int64_t get_idFromKeySync(const std::string& key) const;
    // The key of the row with that id; "" when none or when the key is not a text.
    virtual std::string getKeyFrom_idSync(int64_t id) const;
    int64_t countAllSync() const;
    // Non-deleted rows still to send to the server (main database).
    virtual int64_t countIsToSynchronizeSync() const;
    // The highest server id, 0 when none (main database).
    int64_t getLastExternalIntIdSync() const;
    // Server ids of the non-deleted rows (main database).
    std::vector<int64_t> getExternalIds() const;
    // The highest local id, 0 when none.
    int64_t getLastIdSync() const;
    // Rows matching the filter map; 0 (logged) when the statement cannot run.
    int64_t getCountFilterSync(const SqlFilterMap& filters, int64_t count = 0) const;

    int64_t countAll() const { return countAllSync(); }
    int64_t getLastExternalIntId() const { return getLastExternalIntIdSync(); }

    // --- Settings, kept as lookup codes of lookup table 1 (main database) ---
    // None of them fails: an error goes to the debug output and reads as absent.

    // The trimmed comment when not blank; else element 1 of the text values (at least two).
    static std::optional<std::string> getSettingsString(const std::string& code);
    // Element 1 of the text values read as a number, truncated.
    static std::optional<int64_t> getSettingsCount(const std::string& code);
    // Element 1 of the text values of the option's full key ("USE_STOCK", "CRM_USE_..."):
    // ".T." true, ".F." false, anything else absent.
    static std::optional<bool> getSettingsUse(const std::string& fullKey);

protected:
    // The table is the dictionary's, whose records must be of the class that recordSchema
    // describes; throws std::logic_error when they are not.
    BaseSDAOCore(std::shared_ptr<const DicTable> dicTable, const RecordSchema& recordSchema);

    // "[Table]".
    const std::string& quotedTable() const { return quotedTable_; }
    // "[key]"; throws SqlStoreError(operation + " is not overridden for " + table) without one.
    const std::string& quotedKey(const char* operation) const;
    // The rows of one statement on the table's database (or the main one); SqlStoreError with
    // the engine's last error when it cannot run.
    SqlRows selectRows(const std::string& sql, const SqlValues& values, bool onMain = false) const;
    std::optional<SqlRow> selectFirst(const std::string& sql, const SqlValues& values, bool onMain = false) const;
    int64_t selectNumber(const std::string& sql, const SqlValues& values, const char* column,
                         bool onMain = false) const;

    // The filter grammar of this table, built on first use.
    const SqlFilter& filter() const;
    // The rows of a list search; empty (logged) when it cannot run.
    SqlRows listRows(const SqlListQuery& query) const;
    // Non-deleted rows whose key starts with one of the prefixes (main database).
    SqlRows keyStartsWithRows(const std::vector<std::string>& prefixes,
                              const std::vector<SqlSortProperty>& sortProperties) const;
    // Another non-deleted row with the record's key.
    std::optional<SqlRow> sameKeyRow(const BaseConvert& record, int64_t id) const;

    std::string saveRecord(BaseConvert& record, bool updateObjectId) const;
    // Saves count records, at(i) giving each, in one transaction; nothing stays of a failed
    // batch, and a batch that met a lock is run again as a whole.
    std::string saveRecords(size_t count, const std::function<BaseConvert&(size_t)>& at) const;

    // Failure of a reading statement, with the engine's text.
    [[noreturn]] static void fail();

private:
    std::shared_ptr<const DicTable> dicTable_;
    std::string keyField_;
    std::string quotedTable_;
    std::string quotedKey_;
    bool isLocal_ = false;
    mutable std::unique_ptr<SqlFilter> filter_;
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
    std::string justSaveSync(T& record, bool updateObjectId = true) const {
        return saveRecord(record, updateObjectId);
    }
    // All records in one transaction, or none of them; new ids are not written back.
    std::string justSaveAllSync(std::vector<T>& records) const {
        return saveRecords(records.size(), [&records](size_t i) -> BaseConvert& { return records[i]; });
    }

    // --- One record (SqlStoreError when the statement cannot run) ---

    std::optional<T> getSync(int64_t id) const {
        return first("SELECT * FROM " + quotedTable() + " WHERE [id] = ?", {id});
    }
    // Deleted rows are ignored.
    virtual std::optional<T> getByKeySync(const std::string& key) const {
        return first("SELECT * FROM " + quotedTable() + " WHERE " + quotedKey("getByKeySync") +
                         " = ? AND [deleted] = 0 LIMIT 1",
                     {key});
    }
    std::optional<T> getByExternalIdSync(int64_t externalIntId) const {
        return first("SELECT * FROM " + quotedTable() + " WHERE [externalIntId] = ? LIMIT 1", {externalIntId});
    }
    std::optional<T> getBySysUIdSync(const std::string& sysUId) const {
        return first("SELECT * FROM " + quotedTable() + " WHERE [sysUId] = ? LIMIT 1", {sysUId});
    }
    // The row with the highest local id, deleted or not.
    std::optional<T> getLastObject() const {
        return first("SELECT * FROM " + quotedTable() + " ORDER BY [id] DESC LIMIT 1", {});
    }
    // Another non-deleted record with the same business key.
    virtual std::optional<T> getSameKeyObjectSync(const T& record) const {
        if (auto row = sameKeyRow(record, record.id)) return toRecord(*row);
        return std::nullopt;
    }

    // --- Lists ---

    // The records of a list search; empty when it cannot run (logged).
    std::vector<T> getListFilterSync(const SqlListQuery& query = {}) const { return toRecords(listRows(query)); }
    // Non-deleted records still to send to the server.
    virtual std::vector<T> getListIsToSynchronizeSync() const {
        return toRecords(selectRows("SELECT * FROM " + quotedTable() + " WHERE [isToSynchronize] = 1 AND [deleted] = 0",
                                    {}, true));
    }
    // Non-deleted records whose key starts with one of the prefixes (taken as plain texts, ASCII
    // letters in either case), by key unless sorted.
    std::vector<T> getListKeyStartsWith(const std::vector<std::string>& prefixes,
                                        const std::vector<SqlSortProperty>& sortProperties = {}) const {
        return toRecords(keyStartsWithRows(prefixes, sortProperties));
    }

    // The names the callers of the asynchronous forms use.
    std::optional<T> getByExternalId(int64_t externalIntId) const { return getByExternalIdSync(externalIntId); }
    std::optional<T> getSameKeyObject(const T& record) const { return getSameKeyObjectSync(record); }
    std::vector<T> getListFilter(int64_t count, SqlFilterMap filters, int64_t offset = 0,
                                 std::vector<SqlSortProperty> sortProperties = {}) const {
        return getListFilterSync(
            {.count = count, .filters = std::move(filters), .offset = offset, .sortProperties = std::move(sortProperties)});
    }

protected:
    T toRecord(const SqlRow& row) const {
        T record = newObject_();
        SqliteService::getObj(record, row, dicTable());
        return record;
    }
    std::vector<T> toRecords(const SqlRows& rows) const {
        std::vector<T> out;
        out.reserve(rows.size());
        for (const SqlRow& row : rows) out.push_back(toRecord(row));
        return out;
    }
    std::optional<T> first(const std::string& sql, const SqlValues& values) const {
        if (auto row = selectFirst(sql, values)) return toRecord(*row);
        return std::nullopt;
    }

private:
    NewObject newObject_;
};

}  // namespace neska
