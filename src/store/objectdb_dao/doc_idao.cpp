#include "store/objectdb_dao/doc_idao.h"

#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "base/services/log_service.h"
#include "base/tools/dyn_value.h"
#include "base/tools/record_id.h"
#include "model/dictionary/dic_table.h"
#include "model/dictionary/tables/dic_doc.h"
#include "store/objectdb_dao/object_db.h"
#include "store/objectdb_dao/object_db_filter.h"
#include "store/services/store_faults.h"

namespace neska {

template class BaseIDAO<Doc>;

namespace {

// The heads' dictionary of this thread, shared by the stores made on it (the data access makes
// one for each call): made again when a new one would differ, once the thread's field maps are
// dropped or not yet completed (login, logout, a change of language) or the language changed.
std::shared_ptr<const DicDoc> docIdaoDictionary() {
    thread_local std::shared_ptr<const DicDoc> kept;
    thread_local std::string keptLanguage;
    if (!kept || !kept->fieldsReady() || keptLanguage != DicTable::uiLanguage()) {
        kept = std::make_shared<const DicDoc>();
        keptLanguage = DicTable::uiLanguage();
    }
    return kept;
}

}  // namespace

DocIDAO::DocIDAO() : BaseIDAO(docIdaoDictionary()) {}

namespace {

ObjectDbFilter docIdaoIs(const char* field, DynValue value) {
    return ObjectDbFilter::where({field, ObjectDbOp::equal, std::move(value), true});
}

ObjectDbFilter docIdaoLive() { return docIdaoIs("deleted", DynValue(false)); }

// The heads to send: marked, neither being edited nor deleted, through the flag's index.
ObjectDbQuery docIdaoToSend() {
    ObjectDbQuery q = ObjectDbQuery::walk(IndexRange::equalTo("isToSynchronize", {DynValue(true)}));
    q.filter = ObjectDbFilter::andGroup({docIdaoIs("isEditing", DynValue(false)), docIdaoLive()});
    return q;
}

// The lookups' queries: the walk of one index with the values the call sets (placeholders here),
// the live heads only where asked, one head.
ObjectDbQuery docIdaoLookup(const char* index, std::vector<DynValue> equal, bool liveOnly) {
    ObjectDbQuery q = ObjectDbQuery::walk(IndexRange::equalTo(index, std::move(equal)));
    if (liveOnly) q.filter = docIdaoLive();
    q.limit = 1;
    return q;
}
ObjectDbQuery docIdaoByKey() { return docIdaoLookup("docId", {DynValue(std::string())}, true); }
ObjectDbQuery docIdaoByExternalId() { return docIdaoLookup("externalIntId", {DynValue(int64_t{0})}, false); }
ObjectDbQuery docIdaoByJournalNumber() {
    return docIdaoLookup("journalId_number", {DynValue(std::string()), DynValue(int64_t{0})}, true);
}

// The query of a lookup of one head, made once per thread and given its values at each call:
// its index name, value list and filter cost about as much to make as the rest of the work above
// the walk. A lookup made while the thread's query is in use (from inside the read) makes its own.
struct DocIdaoKeptState {
    ObjectDbQuery query;
    bool busy = false;
};

template <ObjectDbQuery (*Make)()>
DocIdaoKeptState& docIdaoKeptState() {
    thread_local DocIdaoKeptState kept{Make()};
    return kept;
}

class DocIdaoKeptQuery {
public:
    DocIdaoKeptQuery(DocIdaoKeptState& kept, ObjectDbQuery (*make)())
        : kept_(kept), own_(kept.busy), query_(own_ ? fresh_ : kept.query) {
        if (own_) fresh_ = make();
        else kept_.busy = true;
    }
    ~DocIdaoKeptQuery() {
        if (!own_) kept_.busy = false;
    }
    DocIdaoKeptQuery(const DocIdaoKeptQuery&) = delete;
    DocIdaoKeptQuery& operator=(const DocIdaoKeptQuery&) = delete;
    // The query's values of the walk, set by the caller.
    std::vector<DynValue>& equal() { return query_.range->equal; }
    const ObjectDbQuery& query() const { return query_; }

private:
    DocIdaoKeptState& kept_;
    const bool own_;
    ObjectDbQuery fresh_;
    ObjectDbQuery& query_;
};

template <ObjectDbQuery (*Make)()>
class DocIdaoLookupQuery : public DocIdaoKeptQuery {
public:
    DocIdaoLookupQuery() : DocIdaoKeptQuery(docIdaoKeptState<Make>(), Make) {}
};

}  // namespace

Result<std::optional<Doc>> DocIDAO::getSync(int64_t id) const {
    Result<std::optional<Doc>> found = BaseIDAO::getSync(id);
    // The working state a head builds from its stored fields (its deposits), as after any read.
    if (found.ok() && found.value() && Doc::recordSchema().afterRead) Doc::recordSchema().afterRead(*found.value());
    return found;
}

Result<std::optional<Doc>> DocIDAO::firstOfQuery(const char* operation, const ObjectDbQuery& query) const {
    return firstMatch(operation, query);
}

Result<std::optional<Doc>> DocIDAO::getByKeySync(const std::string& docId) const {
    DocIdaoLookupQuery<&docIdaoByKey> kept;
    kept.equal()[0] = DynValue(docId);
    return firstOfQuery("getByKeySync", kept.query());
}

Result<std::optional<Doc>> DocIDAO::getByExternalIdSync(int64_t externalIntId) const {
    DocIdaoLookupQuery<&docIdaoByExternalId> kept;
    kept.equal()[0] = DynValue(externalIntId);
    return firstOfQuery("getByExternalIdSync", kept.query());
}

Result<int64_t> DocIDAO::lastNumber(const char* operation, const std::string& journalId, bool withDeleted) const {
    return attempt<int64_t>(operation, [&]() -> int64_t {
        // The journal's entries from the highest number down: the first (live) one holds it.
        ObjectDbQuery q = ObjectDbQuery::walk(IndexRange::equalTo("journalId_number", {DynValue(journalId)}).downwards());
        if (!withDeleted) q.filter = docIdaoLive();
        q.limit = 1;
        const std::vector<FieldValue> top = db().values(collection(), q, "number");
        if (top.empty()) return 0;
        const int64_t* n = std::get_if<int64_t>(&top.front());
        // MAX of the SQLite store: a journal whose highest number is below 0 answers it.
        return n ? *n : 0;
    });
}

Result<int64_t> DocIDAO::getLastNumberSync(const std::string& journalId) const {
    return lastNumber("getLastNumberSync", journalId, false);
}

Result<int64_t> DocIDAO::getLastNumberWithDeletedSync(const std::string& journalId) const {
    return lastNumber("getLastNumberWithDeletedSync", journalId, true);
}

Result<std::optional<Doc>> DocIDAO::getByJournalIdNumberSync(const std::string& journalId, int64_t number) const {
    DocIdaoLookupQuery<&docIdaoByJournalNumber> kept;
    std::vector<DynValue>& equal = kept.equal();
    equal[0] = DynValue(journalId);
    equal[1] = DynValue(number);
    return firstOfQuery("getByJournalIdNumberSync", kept.query());
}

Result<std::optional<Doc>> DocIDAO::getFirstInJournalIdSync(const std::string& journalId) const {
    ObjectDbQuery q = ObjectDbQuery::walk(IndexRange::equalTo("journalId_number", {DynValue(journalId)}));
    q.filter = docIdaoLive();
    q.limit = 1;
    return firstOfQuery("getFirstInJournalIdSync", q);
}

Result<std::optional<DateTime>> DocIDAO::dateBound(const char* operation, IndexRange range) const {
    return attempt<std::optional<DateTime>>(operation, [&]() -> std::optional<DateTime> {
        // The date index walked from the bound: heads without date hold no entry value there.
        ObjectDbQuery q = ObjectDbQuery::walk(std::move(range));
        q.filter = docIdaoLive();
        q.limit = 1;
        const std::vector<FieldValue> top = db().values(collection(), q, "date");
        if (top.empty()) return std::nullopt;
        const DateTime* d = std::get_if<DateTime>(&top.front());
        if (!d) return std::nullopt;
        return *d;
    });
}

Result<std::optional<DateTime>> DocIDAO::getFirstDateSync(const std::optional<DateTime>& after) const {
    IndexRange range = IndexRange::equalTo("date");
    if (after) range.lower(DynValue(*after), false);
    else range.withValue();
    return dateBound("getFirstDateSync", std::move(range));
}

Result<std::optional<DateTime>> DocIDAO::getLastDateSync() const {
    return dateBound("getLastDateSync", IndexRange::equalTo("date").withValue().downwards());
}

Result<int64_t> DocIDAO::countIsToSynchronizeSync() const {
    return attempt<int64_t>("countIsToSynchronizeSync", [&] { return db().count(collection(), docIdaoToSend()); });
}

Result<std::vector<Doc>> DocIDAO::getListIsToSynchronizeSync() const {
    return typed(findRecords("getListIsToSynchronizeSync", docIdaoToSend()));
}

Result<std::optional<Doc>> DocIDAO::getSameKeyObjectSync(const Doc& doc) const {
    const std::vector<ObjectDbFilter> others{docIdaoLive(), otherThan(doc.id)};
    ObjectDbQuery byKey = ObjectDbQuery::walk(IndexRange::equalTo("docId", {DynValue(doc.docId)}));
    byKey.filter = ObjectDbFilter::andGroup(others);
    byKey.limit = 1;
    Result<std::optional<Doc>> same = firstOfQuery("getSameKeyObject", byKey);
    if (!same.ok() || same.value() || doc.number == 0) return same;
    ObjectDbQuery byNumber =
        ObjectDbQuery::walk(IndexRange::equalTo("journalId_number", {DynValue(doc.journalId), DynValue(doc.number)}));
    byNumber.filter = ObjectDbFilter::andGroup(others);
    byNumber.limit = 1;
    return firstOfQuery("getSameKeyObject", byNumber);
}

std::string DocIDAO::deleteByIdSync(int64_t id) const {
    try {
        db().remove(collection(), id);
        return "";
    } catch (const std::exception& e) {
        LogService::error("deleteByIdSync in " + collection() + ": " + e.what());
        return e.what();
    }
}

std::string DocIDAO::deleteEverySync() const {
    try {
        db().clear(collection());
        return "";
    } catch (const std::exception& e) {
        LogService::error("deleteEverySync in " + collection() + ": " + e.what());
        return e.what();
    }
}

std::string DocIDAO::setSelectedAllSync(const std::vector<int64_t>& ids, bool selected) const {
    if (ids.empty()) return "";
    try {
        ObjectDb& database = db();
        return database.write([&]() -> std::string {
            for (const int64_t id : ids) {
                // The stored head, not the caller's copy: only the tick changes.
                Doc stored;
                if (!database.get(collection(), id, stored)) continue;
                if (stored.isSelected == selected) continue;
                stored.isSelected = selected;
                if (std::string fault = StoreFaults::putFault(collection(), stored, false); !fault.empty()) return fault;
                database.put(stored);
            }
            return "";
        });
    } catch (const std::exception& e) {
        LogService::error("setSelectedSync in " + collection() + ": " + e.what());
        return e.what();
    }
}

std::string DocIDAO::setSelectedSync(int64_t id, bool selected) const { return setSelectedAllSync({id}, selected); }

Result<std::vector<Doc>> DocIDAO::getListLinkedToSync(const std::string& journalId2, int64_t number2) const {
    // No index of the heads holds the link: a filter over the collection, by local id.
    ObjectDbQuery q;
    q.filter = ObjectDbFilter::andGroup(
        {docIdaoIs("journalId2", DynValue(journalId2)), docIdaoIs("number2", DynValue(number2)), docIdaoLive()});
    return typed(findRecords("getListLinkedToSync", q));
}

}  // namespace neska
