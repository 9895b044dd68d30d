#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/tools/dyn_value.h"
#include "base/tools/result.h"
#include "model/om_api/record_schema.h"
#include "store/dao_sqlite/sql_filter.h"
#include "store/objectdb_dao/object_db.h"
#include "store/objectdb_dao/object_db_filter.h"
#include "store/services/store_faults.h"

namespace neska {

class BaseConvert;
class DicTable;
struct CollectionDescriptor;

// The work of the generic store of one collection of the object database, for any record class:
// the twin of BaseSDAOCore, with its operations under the same names and arguments and the same
// selections, so that one call site of the data access serves either engine. BaseIDAO<T> adds
// only the typed records.
//
// Every operation takes the thread's database from SyncAndStoreService at its call and answers
// like the SQLite store: a Result whose error is the database's text (a closed database, a
// record that cannot be read whole), never a made-up "none"; saves answer "" or the text. Where
// the two engines could differ, this one answers as SQLite does:
// - the counts and lists to send leave deleted records out (the deletions to post are asked
//   apart), getByExternalIdSync and getBySysUIdSync find deleted records;
// - a list value of a filter map that has no element selects nothing;
// - an offset counts only with a count, as in SqlFilter::getLimit;
// - a filter map that names a field the records do not have is refused with the SQLite text;
// - a list read back holds at least the folder's count of elements (padded with empty ones), as
//   the SQLite reader fits it.
// Equalities of a filter map and a sort that an index of the collection serves walk that index
// (a page of a sorted list stops at its last record); anything else filters the collection.
class BaseIDAOCore {
public:
    virtual ~BaseIDAOCore();

    const DicTable& dicTable() const { return *dicTable_; }
    const RecordSchema& recordSchema() const { return *schema_; }
    const std::string& collection() const;
    // The business key field ("userId" for User), or "" for a collection that has none.
    const std::string& keyField() const { return keyField_; }

    // --- Writing ---

    // Removes the record for good; a failure is only logged.
    void deleteSync(int64_t id) const;
    void deleteAllSync() const;

    // --- Questions and numbers ---

    // Deleted records count.
    virtual Result<bool> idExists(const std::string& key) const;
    Result<bool> sysUIdExists(const std::string& sysUId) const;
    // The local id of the record with that key (deleted records included), 0 when none.
    virtual Result<int64_t> get_idFromKeySync(const std::string& key) const;
    // The key of the record with that id; "" when none or when the key is not a text.
    virtual Result<std::string> getKeyFrom_idSync(int64_t id) const;
    Result<int64_t> countAllSync() const;
    // Non-deleted records still to send to the server.
    virtual Result<int64_t> countIsToSynchronizeSync() const;
    // Deleted records still to send that the server holds.
    Result<int64_t> countDeletedToSynchronizeSync() const;
    // The highest server id, 0 when none.
    Result<int64_t> getLastExternalIntIdSync() const;
    // Server ids of the non-deleted records, by server id.
    Result<std::vector<int64_t>> getExternalIds() const;
    // The highest local id, 0 when none.
    Result<int64_t> getLastIdSync() const;
    // Records matching the filter map (the count argument limits nothing, as on SQLite).
    Result<int64_t> getCountFilterSync(const SqlFilterMap& filters, int64_t count = 0) const;

    Result<int64_t> countAll() const { return countAllSync(); }
    Result<int64_t> getLastExternalIntId() const { return getLastExternalIntIdSync(); }

    // The query of a list search: the conditions of the map and the search, the sort, the page,
    // with an index walk where one serves (see the class comment); the SQLite text for a field
    // the records do not have. extra joins the conditions.
    Result<ObjectDbQuery> listQuery(const SqlListQuery& query, const std::vector<ObjectDbFilter>& extra = {}) const;

protected:
    // The table is the dictionary's, whose records must be of the class that recordSchema
    // describes; throws std::logic_error when they are not or the database has no such collection.
    BaseIDAOCore(std::shared_ptr<const DicTable> dicTable, const RecordSchema& recordSchema);

    // The thread's database; throws ObjectDbError when none is open.
    static ObjectDb& db();
    // The read f() with every exception turned into its text (logged with the operation).
    template <typename R, typename F>
    Result<R> attempt(const char* operation, F&& f) const {
        if (std::string fault = StoreFaults::readFault(collection()); !fault.empty()) return failure(fault);
        try {
            return Result<R>(f());
        } catch (const std::exception& e) {
            return failure(failed(operation, e.what()));
        }
    }
    std::string failed(const char* operation, const std::string& text) const;

    // The records of a query, read whole; fitted (fitLists) unless asked for as stored, as the
    // settings readers ask (a count is itself a setting: fitting its code would ask it again).
    Result<std::vector<std::unique_ptr<BaseConvert>>> findRecords(const char* operation, const ObjectDbQuery& query,
                                                                  bool fit = true) const;
    // The first match of an unsorted query of one record (limit 1; a logic error otherwise) read
    // straight into `into`, a record fresh from its constructor, then fitted and given its working
    // state as findRecords gives them; false when none. moveInto(into, record) takes a match that
    // the query had to read whole itself.
    Result<bool> findFirstInto(const char* operation, const ObjectDbQuery& query, BaseConvert& into,
                               void (*moveInto)(BaseConvert&, BaseConvert&), bool fit = true) const;
    // The key as a value of the key field's kind (a number field takes the text's number).
    DynValue keyValue(const std::string& key) const;
    // The record's lists brought to at least the folder's counts, as a SQLite read leaves them.
    [[nodiscard]] std::string fitLists(BaseConvert& record) const;

    [[nodiscard]] std::string saveRecord(BaseConvert& record, bool updateObjectId) const;
    // Saves count records, at(i) giving each, in one transaction; nothing stays of a failed batch.
    // New ids are not written back, as on SQLite.
    [[nodiscard]] std::string saveRecords(size_t count, const std::function<BaseConvert&(size_t)>& at) const;

private:
    // A record read from the store made as a SQLite read leaves it: fitted (unless not asked, with
    // the counts of the read's RecordReadBatch) and with the working state it builds from its
    // stored fields.
    void finishRead(BaseConvert& record, bool fit) const;

    std::shared_ptr<const DicTable> dicTable_;
    const RecordSchema* schema_;
    const CollectionDescriptor* descriptor_;
    std::string keyField_;
};

// The generic store of one collection whose records are of class T: the twin of BaseSDAO<T>.
// Per-collection stores (objectdb_dao/<record>_idao.h) derive from it.
template <typename T>
class BaseIDAO : public BaseIDAOCore {
public:
    using Record = T;

    explicit BaseIDAO(std::shared_ptr<const DicTable> dicTable) : BaseIDAOCore(std::move(dicTable), T::recordSchema()) {}

    T newObject() const { return T(); }

    // --- Writing ---

    // Puts the record (a new one takes the collection's next id, written back with
    // updateObjectId); "" or the error text, which is also logged.
    [[nodiscard]] std::string justSaveSync(T& record, bool updateObjectId = true) const {
        return saveRecord(record, updateObjectId);
    }
    // All records in one transaction, or none of them; new ids are not written back.
    [[nodiscard]] std::string justSaveAllSync(std::vector<T>& records) const {
        return saveRecords(records.size(), [&records](size_t i) -> BaseConvert& { return records[i]; });
    }

    // --- One record (none when none qualifies; the error when it cannot be read) ---

    Result<std::optional<T>> getSync(int64_t id) const {
        Result<std::optional<T>> found =
            attempt<std::optional<T>>("getSync", [&] { return db().template get<T>(id); });
        if (found.ok() && found.value()) {
            if (std::string e = fitLists(*found.value()); !e.empty()) return failure(e);
        }
        return found;
    }
    // Deleted records are ignored.
    virtual Result<std::optional<T>> getByKeySync(const std::string& key) const {
        if (keyField().empty()) return failure(std::string("getByKeySync is not overridden for ") + collection());
        return firstOf("getByKeySync", {.count = 1, .filters = {{keyField(), keyValue(key)}, {"deleted", false}}});
    }
    Result<std::optional<T>> getByExternalIdSync(int64_t externalIntId) const {
        return firstOf("getByExternalIdSync", {.count = 1, .filters = {{"externalIntId", externalIntId}}});
    }
    Result<std::optional<T>> getBySysUIdSync(const std::string& sysUId) const {
        return firstOf("getBySysUIdSync", {.count = 1, .filters = {{"sysUId", sysUId}}});
    }
    // The record with the highest local id, deleted or not.
    Result<std::optional<T>> getLastObject() const {
        Result<int64_t> last = getLastIdSync();
        if (!last.ok()) return failure(last.error());
        if (last.value() == 0) return std::nullopt;
        return getSync(last.value());
    }
    // Another non-deleted record with the same business key.
    virtual Result<std::optional<T>> getSameKeyObjectSync(const T& record) const {
        if (keyField().empty()) return failure(std::string("getSameKeyObject is not overridden for ") + collection());
        const FieldInfo* field = recordSchema().find(keyField());
        const FieldValue value = field ? field->get(record) : FieldValue{};
        const std::string* text = std::get_if<std::string>(&value);
        return firstOf("getSameKeyObject",
                       {.count = 1, .filters = {{keyField(), text ? *text : std::string()}, {"deleted", false}}},
                       {otherThan(record.id)});
    }

    // --- Lists (the error when the search cannot run or a record cannot be read) ---

    Result<std::vector<T>> getListFilterSync(const SqlListQuery& query = {},
                                             const std::vector<ObjectDbFilter>& extra = {}) const {
        Result<ObjectDbQuery> q = listQuery(query, extra);
        if (!q.ok()) return failure(q.error());
        return typed(findRecords("getListFilterSync", q.value()));
    }
    // The records of the same search handed one by one to eachRecord; it answers false to stop.
    // The number of records handed, or the error.
    Result<int64_t> scanListFilterSync(const SqlListQuery& query, const std::function<void()>& restart,
                                       const std::function<bool(T&)>& eachRecord) const {
        if (restart) restart();
        Result<std::vector<T>> all = getListFilterSync(query);
        if (!all.ok()) return failure(all.error());
        int64_t count = 0;
        for (T& record : all.value()) {
            ++count;
            if (!eachRecord(record)) break;
        }
        return count;
    }
    // Non-deleted records still to send to the server.
    virtual Result<std::vector<T>> getListIsToSynchronizeSync() const {
        return getListFilterSync({.filters = {{"isToSynchronize", true}, {"deleted", false}}});
    }
    // Deleted records still to send that the server holds.
    Result<std::vector<T>> getListDeletedToSynchronizeSync() const {
        return getListFilterSync({.filters = {{"isToSynchronize", true}, {"deleted", true}, {"externalIntId>", 0}}});
    }
    // Non-deleted records whose key starts with one of the prefixes (ASCII letters in either
    // case), by key unless sorted.
    Result<std::vector<T>> getListKeyStartsWith(const std::vector<std::string>& prefixes,
                                                const std::vector<SqlSortProperty>& sortProperties = {}) const {
        return keyStartsWith("getListKeyStartsWith", prefixes, sortProperties, std::nullopt, 0);
    }
    Result<std::vector<T>> getPageKeyStartsWith(const std::vector<std::string>& prefixes,
                                                const std::optional<std::string>& afterKey, int64_t count) const {
        return keyStartsWith("getPageKeyStartsWith", prefixes, {}, afterKey, count);
    }
    Result<int64_t> getCountKeyStartsWith(const std::vector<std::string>& prefixes) const {
        Result<std::vector<T>> all = keyStartsWith("getCountKeyStartsWith", prefixes, {}, std::nullopt, 0);
        if (!all.ok()) return failure(all.error());
        return static_cast<int64_t>(all->size());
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
    // Any local id but this one.
    static ObjectDbFilter otherThan(int64_t id) {
        return ObjectDbFilter::where({"id", ObjectDbOp::notEqual, DynValue(id), true});
    }
    Result<std::vector<T>> typed(Result<std::vector<std::unique_ptr<BaseConvert>>> records) const {
        if (!records.ok()) return failure(records.error());
        std::vector<T> out;
        out.reserve(records->size());
        for (auto& r : records.value()) out.push_back(std::move(static_cast<T&>(*r)));
        return out;
    }
    Result<std::optional<T>> firstOf(const char* operation, const SqlListQuery& query,
                                     const std::vector<ObjectDbFilter>& extra = {}, bool fit = true) const {
        Result<ObjectDbQuery> q = listQuery(query, extra);
        if (!q.ok()) return failure(q.error());
        return firstMatch(operation, q.value(), fit);
    }
    // The query's first match, read as findRecords reads it; an unsorted query of one record is
    // read straight into the answer.
    Result<std::optional<T>> firstMatch(const char* operation, const ObjectDbQuery& query, bool fit = true) const {
        // A record class without a constructor of no arguments is made by the collection.
        if constexpr (std::is_default_constructible_v<T>) {
            if (query.sort.empty() && query.limit == 1) return firstInto(operation, query, fit);
        }
        Result<std::vector<T>> found = typed(findRecords(operation, query, fit));
        if (!found.ok()) return failure(found.error());
        if (found->empty()) return std::nullopt;
        return std::move(found->front());
    }
    // The answer made first and the match read into it: every return gives that same answer, so
    // that it is never moved.
    Result<std::optional<T>> firstInto(const char* operation, const ObjectDbQuery& query, bool fit) const {
        Result<std::optional<T>> out = std::optional<T>();
        out.value().emplace();
        const Result<bool> found = findFirstInto(operation, query, *out.value(), &moveRecord, fit);
        if (!found.ok()) out = failure(found.error());
        else if (!found.value()) out.value().reset();
        return out;
    }
    static void moveRecord(BaseConvert& into, BaseConvert& record) {
        static_cast<T&>(into) = std::move(static_cast<T&>(record));
    }
    Result<std::vector<T>> keyStartsWith(const char* operation, const std::vector<std::string>& prefixes,
                                         const std::vector<SqlSortProperty>& sortProperties,
                                         const std::optional<std::string>& afterKey, int64_t count) const {
        if (keyField().empty()) return failure(std::string(operation) + " is not overridden for " + collection());
        if (prefixes.empty()) return std::vector<T>{};
        std::vector<ObjectDbFilter> anyOf;
        for (const std::string& prefix : prefixes)
            anyOf.push_back(
                ObjectDbFilter::where({keyField(), ObjectDbOp::startsWith, DynValue(prefix), false, true}));
        std::vector<ObjectDbFilter> extra{ObjectDbFilter::orGroup(std::move(anyOf))};
        if (afterKey) extra.push_back(ObjectDbFilter::where({keyField(), ObjectDbOp::greater, DynValue(*afterKey), true}));
        SqlListQuery query{.count = count, .filters = {{"deleted", false}}, .sortProperties = sortProperties};
        if (query.sortProperties.empty()) query.sortProperties = {SqlSortProperty::asc(keyField())};
        Result<ObjectDbQuery> q = listQuery(query, extra);
        if (!q.ok()) return failure(q.error());
        return typed(findRecords(operation, q.value()));
    }
};

}  // namespace neska
