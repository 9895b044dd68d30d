/*
 * Builds and runs the SQL behind one table's record store, without knowing the class of the
 * records. A read of the table first asks StoreFaults for a fault, then goes through SqliteService
 * to the local or the main database, and its failure comes back as a value and is not thrown. List
 * and count searches get their SQL from the table's SqlFilter, which the stores of one thread
 * share. Saves go through SqliteService::saveObj, a batch inside one transaction with its text
 * index entries. Settings take a separate path: static methods fetch a lookup code's row and
 * convert its stored text.
 */
#include "store/dao_sqlite/base_sdao.h"

#include <algorithm>

#include <charconv>
#include <cmath>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/services/log_service.h"
#include "base/tools/dyn_value.h"
#include "base/tools/string_tools.h"
#include "model/dictionary/dic_table.h"
#include "model/dictionary/filter_grammar.h"
#include "model/om_api/base_convert.h"
#include "store/dao_sqlite/sqlite_record_map.h"
#include "store/dao_sqlite/sqlite_schema.h"
#include "store/dao_sqlite/text_index_batch.h"
#include "store/services/change_feed.h"
#include "store/services/store_faults.h"

namespace neska {

namespace {

constexpr int64_t kSettingsTableId = 1;
// From this many records a batch save names no ids: a list reloads what it shows.
constexpr size_t kWholeTableBatch = 200;
// The first stored code wins when a setting was stored twice.
constexpr const char* kSettingSql =
    "SELECT [valueAlphas], [valueComment] FROM [LookupCode] WHERE [lookupTableId] = ? AND [code] = ? "
    "AND [deleted] = 0 ORDER BY [id] LIMIT 1";

// The SQL is logged with its ? marks; the bound values are not passed here, so whoever reads the
// log sees the statement's shape and not what was searched.
void logStatementError(const std::string& error, const std::string& sql, const char* where) {
    LogService::error("Error executing SQL:\n" + error + "\n\n" + sql + "\n\nat " + where);
}

// The row of a setting; none when none; the error when it cannot be read.
Result<std::optional<SqlRow>> settingRow(const std::string& code) {
    auto rows = SqliteService::trySelectSqlSync(kSettingSql, {kSettingsTableId, code});
    if (!rows.ok()) return failure(rows.error());
    if (rows->empty()) return std::nullopt;
    return rows->front();
}

// Element 1 of the stored text values, when there are at least two.
std::optional<std::string> secondAlpha(std::string alphas, bool trimFirst) {
    // Trimming the whole text also drops blanks after the last element, so "A|B " gives "B". A
    // caller that passes false gets element 1 exactly as stored.
    if (trimFirst) alphas = StringTools::trim(alphas);
    if (alphas.empty()) return std::nullopt;
    std::vector<std::string> parts = StringTools::split(alphas, "|");
    if (parts.size() < 2) return std::nullopt;
    // "A|B|C" gives "B". A text without a "|" has one part and was answered as none above.
    return std::move(parts[1]);
}

// The setting's row read by read(row); a failure is logged with the setting's name.
template <typename R, typename Read>
Result<std::optional<R>> readSetting(const char* name, const std::string& code, Read read) {
    // There are three outcomes: the error when the read failed, none when no row has the code,
    // else what read makes of the row.
    auto row = settingRow(code);
    if (!row.ok()) {
        LogService::debugPrint(std::string("**** ERROR in ") + name + "(" + code + ") : " + row.error(), 5);
        return failure(row.error());
    }
    if (!row.value()) {
        // The table and the key only: a secret setting's value never reaches the log.
        LogService::verbose("LookupTable " + std::to_string(kSettingsTableId) + ": code '" + code + "' not found");
        return std::nullopt;
    }
    // read may itself answer none, so a stored but unusable value looks to the caller like a
    // missing setting. The difference shows in the log alone, where just the missing row is
    // reported.
    return read(*row.value());
}

}  // namespace

// The parameter is moved into dicTable_, which is declared first in the class and so is
// initialized first. The other initializers must read the member, because the parameter is empty
// by then. The schemas are compared by address, so an equal copy of a schema is refused too.
BaseSDAOCore::BaseSDAOCore(std::shared_ptr<const DicTable> dicTable, const RecordSchema& recordSchema)
    : dicTable_(std::move(dicTable)),
      quotedTable_(SqliteSchema::quote(dicTable_->name)),
      isLocal_(SqliteService::isLocalTable(*dicTable_)) {
    // The table, its columns and its database follow from the record class through the dictionary.
    if (&dicTable_->recordSchema() != &recordSchema)
        throw std::logic_error("The store of " + recordSchema.className + " is given the dictionary of " +
                               dicTable_->name);
    // Without a key column, keyField_, quotedKey_ and keyLookupSql_ all stay empty. quotedKey and
    // getByKeySync test for that emptiness and answer an error, so the three must be set together.
    if (SqliteService::keyIsTableNameId(dicTable_->name)) {
        keyField_ = SqliteSchema::keyColumn(dicTable_->name);
        quotedKey_ = SqliteSchema::quote(keyField_);
        keyLookupSql_ = "SELECT * FROM " + quotedTable_ + " WHERE " + quotedKey_ + " = ? AND [deleted] = 0 LIMIT 1";
    }
}

BaseSDAOCore::~BaseSDAOCore() = default;

const std::string& BaseSDAOCore::tableName() const { return dicTable_->name; }

// Methods that search by the business key call this first and pass the error on, so that no
// statement is written with an empty column name.
Result<std::string> BaseSDAOCore::quotedKey(const char* operation) const {
    if (keyField_.empty()) return failure(std::string(operation) + " is not overridden for " + tableName());
    return quotedKey_;
}

// onMain overrides the table's own database: the last argument is then false even when isLocal_ is
// true. The synchronization queries pass true for this reason.
Result<SqlRows> BaseSDAOCore::selectRows(const std::string& sql, const SqlValues& values, bool onMain) const {
    // A fault text takes the place of the engine's error, and the statement is not run.
    if (std::string fault = StoreFaults::readFault(tableName()); !fault.empty()) return failure(fault);
    return SqliteService::trySelectSqlSync(sql, values, onMain ? false : isLocal_);
}

// Has no onMain choice: the scan runs on the table's own database. eachRow cannot stop it either;
// readEachRow is the form that can.
std::string BaseSDAOCore::scanRows(const std::string& sql, const SqlValues& values,
                                   const std::function<void()>& restart,
                                   const std::function<void(const SqlCursor&)>& eachRow) const {
    if (std::string fault = StoreFaults::readFault(tableName()); !fault.empty()) return fault;
    return SqliteService::tryScanSqlSync(sql, values, restart, eachRow, isLocal_);
}

// restart must undo what eachRow has gathered, because a repeated read hands over the rows from
// the first one again.
std::string BaseSDAOCore::readEachRow(const std::string& sql, const SqlValues& values, bool onMain,
                                      const std::function<void()>& restart,
                                      const std::function<bool(const SqlCursor&)>& eachRow) const {
    if (std::string fault = StoreFaults::readFault(tableName()); !fault.empty()) return fault;
    return SqliteService::tryReadSqlSync(sql, values, restart, eachRow, onMain ? false : isLocal_);
}

// All rows of the statement are read before the first is taken, so a statement that can match many
// rows should carry its own LIMIT. An empty optional means no row, which is kept apart from the
// error.
Result<std::optional<SqlRow>> BaseSDAOCore::selectFirst(const std::string& sql, const SqlValues& values,
                                                        bool onMain) const {
    Result<SqlRows> rows = selectRows(sql, values, onMain);
    if (!rows.ok()) return failure(rows.error());
    if (rows->empty()) return std::nullopt;
    return std::move(rows->front());
}

std::optional<SqlStatement> BaseSDAOCore::textIndexCondition(const std::string& search,
                                                             const std::vector<std::string>& columns) const {
    // The cheap tests come first; the database is asked only when the text and the columns fit the
    // index.
    if (!SqliteSchema::textIndexServes(search)) return std::nullopt;
    const std::optional<SqliteSchema::TextIndex> index = SqliteSchema::textIndex(tableName());
    // The column lists are compared in order, so the same names in another order are refused as
    // well.
    if (!index || index->columns != columns) return std::nullopt;
    // A MATCH on a missing table would make the caller's whole statement fail, so the index table
    // is looked up in the schema before the condition is offered.
    Result<std::optional<SqlRow>> built = selectFirst(
        "SELECT 1 AS [n] FROM sqlite_master WHERE [type] = 'table' AND [name] = ?", {DynValue(index->name)});
    // A failed look is no answer: the caller's own pass still gives the right rows.
    if (!built.ok() || !built.value()) return std::nullopt;
    const std::string fts = SqliteSchema::quote(index->name);
    // The index's rowid is the table's [id]. In an SQLite full-text query the table's name on the
    // left of MATCH searches all its indexed columns. The phrase is bound, so the caller must add
    // this parameter at the place where it puts the condition.
    return SqlStatement{"[id] IN (SELECT rowid FROM " + fts + " WHERE " + fts + " MATCH ?)",
                        {DynValue(SqliteSchema::textIndexPhrase(search))}};
}

// Unlike textIndexCondition, this does not look whether the index table exists; when it does not,
// the scan's error is returned.
Result<std::vector<int64_t>> BaseSDAOCore::textIndexMatches(const std::string& search, int64_t atMost) const {
    const std::optional<SqliteSchema::TextIndex> index = SqliteSchema::textIndex(tableName());
    if (!index || !SqliteSchema::textIndexServes(search)) return failure(tableName() + ": no text index serves the search");
    const std::string fts = SqliteSchema::quote(index->name);
    std::vector<int64_t> ids;
    SqlValues values{DynValue(SqliteSchema::textIndexPhrase(search))};
    // Parameters are bound by position: the phrase belongs to MATCH and comes first, the limit
    // second.
    if (atMost > 0) values.emplace_back(atMost);
    // With a limit no order is asked for, since sorting would make the engine find all the matches
    // before cutting them. Without one the rows come ordered by rowid. The restart function
    // empties ids, or a repeated read would list the first ids twice.
    std::string e = scanRows("SELECT rowid FROM " + fts + " WHERE " + fts + " MATCH ?" +
                                 (atMost > 0 ? std::string(" LIMIT ?") : std::string(" ORDER BY rowid")),
                             values, [&] { ids.clear(); },
                             [&](const SqlCursor& c) { ids.push_back(c.integer(0)); });
    if (!e.empty()) return failure(e);
    // Needed for the limited read, whose rows come in no promised order. Ids already ascending
    // cost one pass and no sort.
    if (!std::is_sorted(ids.begin(), ids.end())) std::sort(ids.begin(), ids.end());
    return ids;
}

// column must be the name or alias that the statement gives its result, because the value is
// looked up by that name.
Result<int64_t> BaseSDAOCore::selectNumber(const std::string& sql, const SqlValues& values, const char* column,
                                           bool onMain) const {
    auto row = selectFirst(sql, values, onMain);
    if (!row.ok()) return failure(row.error());
    // An empty result and a NULL both become 0. SELECT [id] with no match gives no row, while
    // MAX(id) over no rows gives one row holding NULL.
    if (!row.value()) return int64_t{0};
    const DynValue* v = row.value()->find(column);
    if (!v || v->isNull()) return int64_t{0};  // no row qualified
    // A value of another type is an error and not 0, so that a damaged column is not mistaken for
    // "none".
    if (!v->isInt()) return failure(tableName() + ": " + column + " is not a number");
    return v->asInt();
}

namespace {

// The filter grammars of this thread's tables: a store is made for each call, and the grammar of
// its table (its columns) is made only when the table's fields are not those it was made from.
// Each holds its table, so that no other map of fields can stand where those stood.
struct KeptFilter {
    std::shared_ptr<const DicTable> table;
    const DicFieldMap* fields = nullptr;
    // The address alone would not show that a field was added to or removed from the same map; the
    // size does.
    size_t fieldCount = 0;
    std::shared_ptr<const SqlFilter> filter;
};
// Each thread has its own map, so no lock is needed. The key is the table's name, so a new grammar
// for a table replaces the one before it.
thread_local std::unordered_map<std::string, KeptFilter> keptFilters;

}  // namespace

const SqlFilter& BaseSDAOCore::filter() const {
    // Once set, this store's grammar stays for the store's life; the comparison with the
    // dictionary's fields happens at the first use. No lock guards filter_, so one store object is
    // for one thread at a time.
    if (filter_) return *filter_;
    const DicFieldMap& fields = dicTable_->fields();
    KeptFilter& kept = keptFilters[dicTable_->name];
    if (!kept.filter || kept.fields != &fields || kept.fieldCount != fields.size()) {
        kept = {dicTable_, &fields, fields.size(), std::make_shared<const SqlFilter>(*dicTable_)};
    }
    // The store shares ownership, so the returned reference stays valid when another store
    // replaces the thread's entry.
    filter_ = kept.filter;
    return *filter_;
}

// --- Writing ---

void BaseSDAOCore::deleteSync(int64_t id) const {
    std::string e = SqliteService::tryExecuteSqlSync("DELETE FROM " + quotedTable_ + " WHERE [id] = ?", {id}, isLocal_);
    // The change is noted after the delete succeeded. In SQLite deleting an id that has no row is
    // no error, so such a call is noted too.
    if (e.empty()) ChangeNotes::row(tableName(), id, isLocal_);
    else if (!SqliteService::isOpen()) LogService::error("deleteSync in " + tableName() + ": " + e);
}

// Removes the rows physically, those marked deleted included, and notes one change for the table
// and not one for each row.
void BaseSDAOCore::deleteAllSync() const {
    std::string e = SqliteService::tryExecuteSqlSync("DELETE FROM " + quotedTable_, {}, isLocal_);
    if (e.empty()) ChangeNotes::wholeTable(tableName(), isLocal_);
    else if (!SqliteService::isOpen()) LogService::error("deleteAllSync in " + tableName() + ": " + e);
}

// A readStamp of 0 marks a record that was not read from a row. There is nothing to compare, so it
// goes to saveObj without a transaction opened here.
std::string BaseSDAOCore::saveRecord(BaseConvert& record, bool updateObjectId) const {
    // A copy read from its row is compared with the row as stored now in the transaction that
    // writes it: no other program's save comes between.
    std::string e = record.readStamp == 0
                        ? SqliteService::saveObj(record, *dicTable_, updateObjectId)
                        : SqliteService::runInTransaction(
                              [&] { return SqliteService::saveObj(record, *dicTable_, updateObjectId); }, isLocal_);
    if (!e.empty()) LogService::error("Error saving object in " + tableName() + "\n" + e);
    return e;
}

// The function given to runInTransaction may run more than once, so at(i) must give the same
// record each time. The announcement, the index batch and the write plan are local to it, so each
// run starts with new ones. An empty text lets the transaction stand, an error text fails it.
std::string BaseSDAOCore::saveRecords(size_t count, const std::function<BaseConvert&(size_t)>& at) const {
    return SqliteService::runInTransaction(
        [&]() -> std::string {
            // A big batch (an import's page) is announced as its whole table.
            std::optional<ChangeNotes::AsWholeTable> whole;
            if (count >= kWholeTableBatch) whole.emplace(tableName(), isLocal_);
            // The text index filled once for the batch's rows, in this transaction.
            TextIndexBatch index(tableName());
            // What each field writes, worked out at the first save.
            RecordWriteBatch plan;
            for (size_t i = 0; i < count; ++i) {
                std::string e = SqliteService::saveObj(at(i), *dicTable_, false);
                // The first record that fails ends the batch; the records after it are not tried.
                if (!e.empty()) {
                    LogService::error("Error saving object in " + tableName() + "\n" + e);
                    // The rows before it keep their entries, whatever the transaction decides.
                    if (std::string f = index.finish(); !f.empty()) LogService::error(f);
                    return e;
                }
            }
            // On this path an error of the index fails the whole batch, so rows and index entries
            // stay together. After a failed save the index's error is just logged, because the
            // save's own error is the one to return.
            return index.finish();
        },
        isLocal_);
}

// --- Questions and numbers ---

namespace {

// An error passes through unchanged, so a count that could not run is not read as "does not
// exist".
Result<bool> positive(const Result<int64_t>& count) {
    if (!count.ok()) return failure(count.error());
    return count.value() > 0;
}

}  // namespace

// COUNT gives one row even when nothing matches, so a missing key arrives as 0 and becomes false.
// Rows marked deleted are counted, which means a deleted record still occupies its key.
Result<bool> BaseSDAOCore::idExists(const std::string& key) const {
    auto column = quotedKey("idExists");
    if (!column.ok()) return failure(column.error());
    return positive(selectNumber("SELECT COUNT(*) as count FROM " + quotedTable_ + " WHERE " + column.value() +
                                     " = ? LIMIT 1",
                                 {key}, "count"));
}

Result<bool> BaseSDAOCore::sysUIdExists(const std::string& sysUId) const {
    return positive(selectNumber("SELECT COUNT(*) as count FROM " + quotedTable_ + " WHERE [sysUId] = ? LIMIT 1",
                                 {sysUId}, "count"));
}

// If the row with id 7 is marked deleted, this still answers 7 for its key, while getByKeySync
// finds nothing. Use it to find the stored row, not to learn whether the record is live.
Result<int64_t> BaseSDAOCore::get_idFromKeySync(const std::string& key) const {
    auto column = quotedKey("get_idFromKeySync");
    if (!column.ok()) return failure(column.error());
    return selectNumber("SELECT [id] FROM " + quotedTable_ + " WHERE " + column.value() + " = ? LIMIT 1", {key}, "id");
}

Result<std::string> BaseSDAOCore::getKeyFrom_idSync(int64_t id) const {
    auto column = quotedKey("getKeyFrom_idSync");
    if (!column.ok()) return failure(column.error());
    auto row = selectFirst("SELECT " + column.value() + " FROM " + quotedTable_ + " WHERE [id] = ? LIMIT 1", {id});
    if (!row.ok()) return failure(row.error());
    // A missing row and a key that is not a text both give "", so an empty answer does not prove
    // that the id is absent.
    if (!row.value() || row.value()->size() == 0 || !row.value()->at(0).isString()) return std::string();
    return row.value()->at(0).asString();
}

// Rows marked deleted are counted; for the live ones use getCountFilterSync with deleted false.
Result<int64_t> BaseSDAOCore::countAllSync() const {
    return selectNumber("SELECT COUNT(id) as count FROM " + quotedTable_, {}, "count");
}

// The last argument sends the query to the main database, whatever isLocal_ says.
Result<int64_t> BaseSDAOCore::countIsToSynchronizeSync() const {
    return selectNumber("SELECT COUNT(id) as count FROM " + quotedTable_ +
                            " WHERE [isToSynchronize] = 1 AND [deleted] = 0",
                        {}, "count", true);
}

// The test on externalIntId leaves out rows the server never numbered: 0 fails it, and so does
// NULL, because a comparison with NULL is not true in SQL.
Result<int64_t> BaseSDAOCore::countDeletedToSynchronizeSync() const {
    return selectNumber("SELECT COUNT(id) as count FROM " + quotedTable_ +
                            " WHERE [isToSynchronize] = 1 AND [deleted] = 1 AND [externalIntId] > 0",
                        {}, "count", true);
}

// With no numbered row MAX gives NULL, which selectNumber turns into 0.
Result<int64_t> BaseSDAOCore::getLastExternalIntIdSync() const {
    return selectNumber("SELECT MAX(externalIntId) as maxId FROM " + quotedTable_ + " WHERE [externalIntId] > 0", {},
                        "maxId", true);
}

Result<std::vector<int64_t>> BaseSDAOCore::getExternalIds() const {
    Result<SqlRows> rows = selectRows(
        "SELECT [externalIntId] FROM " + quotedTable_ + " WHERE [deleted] = 0 AND [externalIntId] > 0", {}, true);
    if (!rows.ok()) return failure(rows.error());
    std::vector<int64_t> ids;
    ids.reserve(rows->size());
    for (const SqlRow& row : rows.value()) {
        const DynValue* v = row.find("externalIntId");
        // SQLite ranks any text above any number, so a text value can pass the "> 0" test and is
        // caught here. One such value fails the whole call, since a shortened list would look
        // complete.
        if (!v || !v->isInt()) return failure(tableName() + ": a server id is not a number");
        ids.push_back(v->asInt());
    }
    return ids;
}

Result<int64_t> BaseSDAOCore::getLastIdSync() const {
    return selectNumber("SELECT MAX(id) as maxId FROM " + quotedTable_ + " WHERE [id] > 0", {}, "maxId");
}

namespace {

// A filter that asks for the live rows alone ({"deleted": false}).
bool isLiveRowsFilter(const SqlFilterMap& filters) {
    // The filter must hold this one condition: with a second one, total less deleted would be a
    // different number.
    if (filters.size() != 1) return false;
    const FilterCondition c = FilterGrammar::condition(filters.begin()->first, filters.begin()->second);
    if (c.field != "deleted" || c.op != FilterOp::equal || c.anyOf || c.values.size() != 1) return false;
    const DynValue& v = c.value();
    // false and the integer 0 are accepted. Any other form, such as a text "0", is left to the
    // general filter.
    return (v.isBool() && !v.asBool()) || (v.isInt() && v.asInt() == 0);
}

}  // namespace

Result<int64_t> BaseSDAOCore::getCountFilterSync(const SqlFilterMap& filters, int64_t count) const {
    // Asked here because the statement goes straight to SqliteService and not through selectRows,
    // so that a failure can be logged with its SQL.
    if (std::string fault = StoreFaults::readFault(tableName()); !fault.empty()) return failure(fault);
    SqlStatement st;
    // A table of 10000 rows with 40 marked deleted gives 10000 - 40 = 9960. A count of 1 or more
    // is passed on to countStatement and so cannot take this way.
    if (count < 1 && isLiveRowsFilter(filters) && SqliteSchema::hasDeletedRowsIndex(*dicTable_)) {
        // All rows (a count of the table's pages, not of its rows) less the deleted ones, which
        // their partial index holds: the same number as "[deleted] = 0", in one read, without
        // walking a live row.
        st.sql = "SELECT (SELECT COUNT(*) FROM " + quotedTable_ + ") - (SELECT COUNT(*) FROM " + quotedTable_ +
                 " WHERE " + SqliteSchema::kDeletedRows + ") AS count";
    } else if (std::string e = filter().countStatement(filters, count, st); !e.empty()) {
        // The statement could not be written, so the log shows its plain beginning to name the
        // table.
        logStatementError(e, "SELECT COUNT(id) as count FROM " + quotedTable_, "BaseSDAO.getCountFilterSync");
        return failure(e);
    }
    auto rows = SqliteService::trySelectSqlSync(st.sql, st.params, isLocal_);
    if (!rows.ok()) {
        logStatementError(rows.error(), st.sql, "BaseSDAO.getCountFilterSync");
        return failure(rows.error());
    }
    if (rows->empty()) return int64_t{0};
    const DynValue* n = rows->front().find("count");
    if (!n || !n->isInt()) return failure(tableName() + ": the count is not a number");
    return n->asInt();
}

// --- Lists ---

std::string BaseSDAOCore::listStatement(const SqlListQuery& query, SqlStatement& st) const {
    // A fault is returned without a log entry; an unreadable query is logged below.
    if (std::string fault = StoreFaults::readFault(tableName()); !fault.empty()) return fault;
    if (std::string e = filter().listStatement(query, st); !e.empty()) {
        logStatementError(e, "SELECT * FROM " + quotedTable_, "BaseSDAO.getListFilterSync");
        return e;
    }
    return "";
}

void BaseSDAOCore::logListError(const std::string& error, const std::string& sql) const {
    logStatementError(error, sql, "BaseSDAO.getListFilterSync");
}

Result<SqlRows> BaseSDAOCore::listRows(const SqlListQuery& query) const {
    if (std::string fault = StoreFaults::readFault(tableName()); !fault.empty()) return failure(fault);
    SqlStatement st;
    if (std::string e = filter().listStatement(query, st); !e.empty()) {
        logStatementError(e, "SELECT * FROM " + quotedTable_, "BaseSDAO.getListFilterSync");
        return failure(e);
    }
    auto rows = SqliteService::trySelectSqlSync(st.sql, st.params, isLocal_);
    // The failure is logged and still returned to the caller, which must test the result.
    if (!rows.ok()) logStatementError(rows.error(), st.sql, "BaseSDAO.getListFilterSync");
    return rows;
}

std::string BaseSDAOCore::scanListRows(const SqlListQuery& query, const std::function<void()>& restart,
                                       const std::function<bool(const SqlRow&)>& eachRow) const {
    SqlStatement st;
    // No fault is asked for at this point, because scanRows asks before it runs the statement.
    if (std::string e = filter().listStatement(query, st); !e.empty()) {
        logStatementError(e, "SELECT * FROM " + quotedTable_, "BaseSDAO.scanListFilterSync");
        return e;
    }
    // The column names are taken from the first row and shared by all the rows handed out. They
    // survive a restart, since the repeated statement has the same columns.
    std::shared_ptr<const SqlRow::Columns> columns;
    bool stopped = false;
    // Kept out of the engine's retry, which would take a throw for a failed statement.
    std::exception_ptr thrown;
    const std::string error = scanRows(
        st.sql, st.params,
        [&] {
            // Both marks are cleared before the caller's restart; a stop left over from the broken
            // read would make the repeated one skip all its rows.
            stopped = false;
            thrown = nullptr;
            if (restart) restart();
        },
        [&](const SqlCursor& c) {
            // scanRows has no way to end early, so after a stop the remaining rows are still
            // stepped, but neither built nor handed over.
            if (stopped) return;
            if (!columns) columns = c.rowColumns();
            try {
                if (!eachRow(SqlRow(columns, c.rowValues()))) stopped = true;
            } catch (...) {
                thrown = std::current_exception();
                stopped = true;
            }
        });
    // The callback's exception goes before the engine's error: when both exist, the error is not
    // logged or returned.
    if (thrown) std::rethrow_exception(thrown);
    if (!error.empty()) logStatementError(error, st.sql, "BaseSDAO.scanListFilterSync");
    return error;
}

namespace {

// "([key] LIKE ? OR ...) AND [deleted] = 0", with the patterns of the prefixes.
std::string keyStartsWithCondition(const std::string& key, const std::vector<std::string>& prefixes, SqlValues& values) {
    // Two prefixes on [itemId] give two LIKE tests joined by OR and two values, added in the order
    // of their ? marks. ESCAPE names the backslash as the sign that makes a % or _ in a pattern
    // literal.
    std::vector<std::string> conditions;
    for (const std::string& prefix : prefixes) {
        conditions.push_back(key + " LIKE ? ESCAPE '\\'");
        values.emplace_back(FilterGrammar::likePattern(FilterOp::startsWith, prefix));
    }
    // AND binds tighter than OR, so without the parentheses the deleted test would apply to the
    // last prefix alone. An empty list would leave "()", which is not valid SQL; both callers
    // return before that.
    return "(" + StringTools::join(conditions, " OR ") + ") AND [deleted] = 0";
}

}  // namespace

Result<SqlRows> BaseSDAOCore::keyStartsWithRows(const std::vector<std::string>& prefixes,
                                                const std::vector<SqlSortProperty>& sortProperties,
                                                const std::optional<std::string>& afterKey, int64_t count) const {
    auto key = quotedKey("getListKeyStartsWith");
    if (!key.ok()) return failure(key.error());
    // No prefixes means no rows, not all rows.
    if (prefixes.empty()) return SqlRows{};
    SqlValues values;
    std::string where = keyStartsWithCondition(key.value(), prefixes, values);
    if (afterKey) {
        where += " AND " + key.value() + " > ?";
        // values must follow the order of the ? marks in the final text: the prefixes, then
        // afterKey, then the limit.
        values.emplace_back(*afterKey);
    }
    SqlStatement order;
    if (std::string e = filter()._getOrderBy(sortProperties, order); !e.empty()) return failure(e);
    // Paging depends on this order. For keys A1, A2, A3 and a count of 2, the first page ends at
    // A2, and asking for keys above A2 gives A3. Under another order the key test would skip or
    // repeat rows, and getPageKeyStartsWith therefore passes no sort.
    if (order.sql.empty()) order.sql = "ORDER BY " + key.value() + " ASC";
    std::string limit;
    if (count > 0) {
        limit = " LIMIT ?";
        values.emplace_back(count);
    }
    return selectRows("SELECT * FROM " + quotedTable_ + " WHERE " + where + " " + order.sql + limit, values, true);
}

Result<int64_t> BaseSDAOCore::keyStartsWithCount(const std::vector<std::string>& prefixes) const {
    auto key = quotedKey("getCountKeyStartsWith");
    if (!key.ok()) return failure(key.error());
    if (prefixes.empty()) return int64_t{0};
    SqlValues values;
    // The same condition as the list's, so the count agrees with the unpaged rows.
    const std::string where = keyStartsWithCondition(key.value(), prefixes, values);
    return selectNumber("SELECT COUNT(*) as count FROM " + quotedTable_ + " WHERE " + where, values, "count", true);
}

// The id passed in keeps a stored record from being found as its own duplicate. When no row has
// that id, the test excludes nothing.
Result<std::optional<SqlRow>> BaseSDAOCore::sameKeyRow(const BaseConvert& record, int64_t id) const {
    auto key = quotedKey("getSameKeyObject");
    if (!key.ok()) return failure(key.error());
    const DicField* field = dicTable_->field(keyField_);
    if (!field || !field->get) return failure("Field " + keyField_ + " not found in " + tableName());
    const FieldValue value = field->get(record, std::nullopt);
    // Null when the field's value is not a text; the search then runs with an empty key.
    const std::string* text = std::get_if<std::string>(&value);
    return selectFirst("SELECT * FROM " + quotedTable_ + " WHERE " + key.value() +
                           " = ? AND [deleted] = 0 AND [id] <> ? LIMIT 1",
                       {text ? *text : std::string(), id});
}

// --- Settings ---

std::optional<std::string> BaseSDAOCore::settingsStringOf(const std::string& alphas, const std::string& comment) {
    // A comment that is not blank wins: " hi " gives "hi", whatever the text values hold.
    if (std::string trimmed = StringTools::trim(comment); !trimmed.empty()) return trimmed;
    // The split must come before the unescaping. "A|x&#124;y" is cut into "A" and "x&#124;y",
    // which then becomes "x|y"; unescaped first, it would be cut into three and give "x".
    auto value = secondAlpha(alphas, true);
    // A "|" inside a stored text value is kept escaped.
    if (value) *value = StringTools::replaceAll(*value, "&#124;", "|");
    return value;
}

std::optional<int64_t> BaseSDAOCore::settingsCountOf(const std::string& alphas) {
    // "N| 12.7 " gives 12 and "N|-3.9" gives -3, as the fraction is cut toward zero. A missing or
    // blank element 1 is none, not 0.
    auto value = secondAlpha(alphas, false);
    if (!value) return std::nullopt;
    const std::string text = StringTools::trim(*value);
    if (text.empty()) return std::nullopt;
    // from_chars: the decimal point is "." whatever the process locale says.
    double number = 0.0;
    // from_chars does not accept a leading "+", so one is stepped over.
    const char* begin = text.data() + (text.front() == '+' ? 1 : 0);
    auto [end, ec] = std::from_chars(begin, text.data() + text.size(), number);
    // The number must use up the whole text, so "12a" is none and not 12. from_chars also reads
    // "inf" and "nan", which isfinite rejects. The bound 9.0e18 lies below the largest int64_t,
    // about 9.22e18, so the cast cannot overflow.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(number) || std::fabs(number) > 9.0e18)
        return std::nullopt;
    return static_cast<int64_t>(std::trunc(number));
}

std::optional<bool> BaseSDAOCore::settingsUseOf(const std::string& alphas) {
    // Taken untrimmed and compared exactly: ".T. " with a blank or ".t." is neither true nor false
    // but absent.
    auto value = secondAlpha(alphas, false);
    if (value == ".T.") return true;
    if (value == ".F.") return false;
    return std::nullopt;
}

Result<std::optional<std::string>> BaseSDAOCore::getSettingsString(const std::string& code) {
    // The column names must match those that kSettingSql selects.
    return readSetting<std::string>("getSettingsString", code, [](const SqlRow& row) {
        return settingsStringOf(row.text("valueAlphas"), row.text("valueComment"));
    });
}

Result<std::optional<int64_t>> BaseSDAOCore::getSettingsCount(const std::string& code) {
    // The fetch is kept apart from settingsCountOf, so the same reading serves values that come
    // from another store.
    return readSetting<int64_t>("getSettingsCount", code,
                                [](const SqlRow& row) { return settingsCountOf(row.text("valueAlphas")); });
}

Result<std::optional<bool>> BaseSDAOCore::getSettingsUse(const std::string& fullKey) {
    // Absent and false stay distinct, so the caller must choose its own default for an option that
    // was never stored.
    return readSetting<bool>("getSettingsUse", fullKey,
                             [](const SqlRow& row) { return settingsUseOf(row.text("valueAlphas")); });
}

}  // namespace neska
