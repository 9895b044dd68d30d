/*
 * Answers document lists from the object database: filtered lists, journal pages, lists of given
 * ids, base amount sums and the Peppol work lists. Pages in date order go through newestFirst,
 * which walks the date index downwards, completes the last date of the page, then sorts and cuts;
 * its callers supply a filter and, where a date bounds the answer, a range. Given ids are read one
 * by one and sorted in memory. Work list conditions come from DocListSDAO's helpers, and their
 * check runs before any read.
 */
#include "store/objectdb_dao/doc_list_idao.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/dictionary/filter_grammar.h"
#include "model/dictionary/tables/dic_doc.h"
#include "model/om_api/record_schema.h"
#include "store/dao_sqlite/sqlite_record_map.h"
#include "store/objectdb_dao/object_db.h"
#include "store/objectdb_dao/object_db_filter.h"

namespace neska {

namespace {

// The index the pages newest first walk.
constexpr const char* kDocDateIndex = "date";
// The heads marked for Peppol by technical status, then by date: the work lists' count.
constexpr const char* kDocPeppolIndex = "isToSendToPeppol_peppolTechnicalStatus_date";

const std::vector<std::string>& docListIdSearchFields() {
    static const std::vector<std::string> f = {"thirdPartyCode", "thirdPartyName", "yourReference"};
    return f;
}
const std::vector<std::string>& docListJournalSearchFields() {
    static const std::vector<std::string> f = {"thirdPartyCode", "thirdPartyName", "yourReference", "agentCode"};
    return f;
}

// The OR group of the search text in those fields (ASCII case folded, "%" and "_" as typed);
// none for an empty text.
std::optional<ObjectDbFilter> docListSearch(const std::string& search, const std::vector<std::string>& fields) {
    if (search.empty()) return std::nullopt;
    std::vector<ObjectDbFilter> anyOf;
    for (const FilterCondition& c : FilterGrammar::searchConditions(search, fields))
        anyOf.push_back(ObjectDbFilter::fromCondition(c));
    // Without conditions there is no search filter at all, instead of an OR group with no
    // alternative.
    if (anyOf.empty()) return std::nullopt;
    return ObjectDbFilter::orGroup(std::move(anyOf));
}

// A null value is accepted too: getDocumentsAfterSync passes one to ask for undated documents.
ObjectDbFilter docListEqual(const char* field, DynValue value) {
    return ObjectDbFilter::where({field, ObjectDbOp::equal, std::move(value), true});
}

// Newest first: the later date, an undated document last, then the later local id.
bool docListNewer(const Doc& a, const Doc& b) {
    // When just one of the two has a date, that one comes first; two undated documents fall
    // through to the local id.
    if (a.date.has_value() != b.date.has_value()) return a.date.has_value();
    if (a.date && a.date->epochMicros() != b.date->epochMicros()) return a.date->epochMicros() > b.date->epochMicros();
    return a.id > b.id;
}

// Whether the documents' dates are the same (both undated too).
bool docListSameDate(const std::optional<DateTime>& a, const std::optional<DateTime>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || a->epochMicros() == b->epochMicros();
}

// Cuts one page out of a sorted list. A count of 0 or less takes everything from the offset on,
// and a negative offset counts as 0. With 25 documents, count 10 and offset 20 give the last five;
// offset 25 gives none.
std::vector<Doc> docListPage(std::vector<Doc> docs, int64_t count, int64_t offset) {
    const size_t from = static_cast<size_t>(std::max<int64_t>(0, offset));
    if (from >= docs.size()) return {};
    const size_t to = count > 0 ? std::min(docs.size(), from + static_cast<size_t>(count)) : docs.size();
    return {std::make_move_iterator(docs.begin() + static_cast<std::ptrdiff_t>(from)),
            std::make_move_iterator(docs.begin() + static_cast<std::ptrdiff_t>(to))};
}

}  // namespace

DocListIDAO::DocListIDAO() : BaseIDAO(std::make_shared<DicDoc>()) {}

// Brings heads read one by one through ObjectDb::get to the state of a finished read: lists
// fitted, then the schema's afterRead hook if it has one. It stops at the first head whose lists
// can't be fitted and returns that error; "" means all are done.
std::string DocListIDAO::asRead(std::vector<Doc>& docs) const {
    RecordReadBatch batch;
    for (Doc& doc : docs) {
        if (std::string e = fitLists(doc); !e.empty()) return e;
        if (recordSchema().afterRead) recordSchema().afterRead(doc);
    }
    return "";
}

Result<std::vector<Doc>> DocListIDAO::getListFilterSync(const SqlListQuery& query) const {
    const std::vector<SqlSortProperty>& sort = query.sortProperties;
    auto is = [&](size_t i, const char* property, SqlSort order) {
        return sort.size() > i && sort[i].property == property && sort[i].sort == order;
    };
    // Two orders are served here: date descending, alone or with id descending as tie-break, and
    // id descending alone. Another order, such as date descending with id ascending, goes to the
    // generic store, as does a query without sort.
    const bool newest = is(0, "date", SqlSort::desc) && (sort.size() == 1 || (sort.size() == 2 && is(1, "id", SqlSort::desc)));
    const bool latestId = sort.size() == 1 && is(0, "id", SqlSort::desc);
    if (!newest && !latestId) return BaseIDAO::getListFilterSync(query);
    ObjectDbFilter filter;
    if (std::string e = ObjectDbFilter::fromFilters(query.filters, query.search, query.listSearchProperties,
                                                    recordSchema(), filter);
        !e.empty())
        return failure(e);
    if (newest) return newestFirst("getListFilterSync", IndexRange{}, filter, query.count, query.offset);
    Result<std::vector<Doc>> found = attempt<std::vector<Doc>>("getListFilterSync", [&] {
        ObjectDb& database = db();
        // This takes the ids of the whole collection, without filter, and reads them from the
        // back. Heads are loaded one at a time, so a short page of recent documents ends the loop
        // early.
        const std::vector<int64_t> ids = database.ids(collection(), ObjectDbQuery{});
        // The offset counts only together with a count. It is used up on matching documents, after
        // the filter, so with offset 2 the first two matches are passed over, not the first two
        // ids.
        int64_t skip = query.count > 0 ? std::max<int64_t>(0, query.offset) : 0;
        std::vector<Doc> out;
        for (auto id = ids.rbegin(); id != ids.rend(); ++id) {
            Doc doc;
            if (!database.get(collection(), *id, doc) || !filter.matches(doc)) continue;
            if (skip > 0) {
                --skip;
                continue;
            }
            out.push_back(std::move(doc));
            if (query.count > 0 && static_cast<int64_t>(out.size()) >= query.count) break;
        }
        return out;
    });
    if (!found.ok()) return found;
    // Runs after the page is complete, so skipped and refused documents cost no list fitting.
    if (std::string e = asRead(found.value()); !e.empty()) return failure(e);
    return found;
}

Result<std::vector<Doc>> DocListIDAO::getOpenDeliveriesSync(const SqlFilterMap& selectFilter) const {
    if (std::string e = DocListSDAO::workListKindError(selectFilter); !e.empty()) return failure(e);
    return getListFilterSync({.filters = DocListSDAO::openDeliveriesFilters(selectFilter),
                              .sortProperties = {SqlSortProperty::asc("date")}});
}

Result<std::vector<Doc>> DocListIDAO::getOpenOrdersSync(const SqlFilterMap& selectFilter) const {
    if (std::string e = DocListSDAO::workListKindError(selectFilter); !e.empty()) return failure(e);
    return getListFilterSync(
        {.filters = DocListSDAO::openOrdersFilters(selectFilter), .sortProperties = {SqlSortProperty::asc("date")}});
}

// Reads the whole list first, then hands over one sum per document, so a failed read reports no
// sums at all. The return value is the number of documents handed over.
Result<int64_t> DocListIDAO::forEachBaseSumSync(const SqlFilterMap& filters, const std::function<void()>& restart,
                                                const std::function<void(const DocBaseSum&)>& each) const {
    // Called once, before the read, so the caller's totals start afresh even when the read then
    // fails.
    if (restart) restart();
    Result<std::vector<Doc>> docs = getListFilterSync({.filters = filters});
    if (!docs.ok()) return failure(docs.error());
    int64_t count = 0;
    for (const Doc& doc : docs.value()) {
        DocBaseSum sum;
        sum.date = doc.date;
        sum.journalType = doc.journalType;
        for (double base : doc.totalBaseAmounts) sum.bases += base;
        ++count;
        each(sum);
    }
    return count;
}

Result<std::vector<Doc>> DocListIDAO::getListIdsSync(int64_t count, const std::vector<int64_t>& ids, int64_t offset,
                                                     const std::string& search) const {
    // Unlike the other pages, a count of 0 or less gives an empty list here, not an unlimited one.
    if (ids.empty() || count <= 0) return std::vector<Doc>{};
    const std::optional<ObjectDbFilter> text = docListSearch(search, docListIdSearchFields());
    Result<std::vector<Doc>> found = attempt<std::vector<Doc>>("getListIdsSync", [&] {
        ObjectDb& database = db();
        std::vector<Doc> out;
        // The set drops repeated ids, so a document asked twice is listed once. Ids without a
        // stored document are passed over, and deleted documents are not filtered out.
        for (const int64_t id : std::set<int64_t>(ids.begin(), ids.end())) {
            Doc doc;
            if (!database.get(collection(), id, doc)) continue;
            if (text && !text->matches(doc)) continue;
            out.push_back(std::move(doc));
        }
        return out;
    });
    if (!found.ok()) return found;
    if (std::string e = asRead(found.value()); !e.empty()) return failure(e);
    // The ids arrive in no date order, so all matches are read and sorted before the page is cut.
    std::sort(found->begin(), found->end(), docListNewer);
    return docListPage(std::move(found).value(), count, offset);
}

// Returns an AND group whose first member asks for live documents. getDocumentsAfterSync appends
// its own conditions to the children, so the outer group must stay an AND.
ObjectDbFilter DocListIDAO::journalListFilter(const DocJournalIds& journalIds, const std::string& search) const {
    std::vector<ObjectDbFilter> all{docListEqual("deleted", DynValue(false))};
    // No journalIds value means every journal. Callers answer an empty list of journals
    // themselves, before building this filter.
    if (journalIds) {
        std::vector<ObjectDbFilter> anyOf;
        for (const std::string& id : *journalIds) anyOf.push_back(docListEqual("journalId", DynValue(id)));
        all.push_back(ObjectDbFilter::orGroup(std::move(anyOf)));
    }
    if (std::optional<ObjectDbFilter> text = docListSearch(search, docListJournalSearchFields()))
        all.push_back(std::move(*text));
    return ObjectDbFilter::andGroup(std::move(all));
}

// Reads one page in the order of docListNewer. Index and direction are set here, so callers fill
// in only the bounds of the range.
Result<std::vector<Doc>> DocListIDAO::newestFirst(const char* operation, IndexRange range, const ObjectDbFilter& filter,
                                                  int64_t count, int64_t offset) const {
    range.index = kDocDateIndex;
    range.descending = true;
    // The walk must also cover the skipped documents: count 20 and offset 40 read up to 60 heads,
    // of which the last 20 are returned. Without a count both offset and limit are 0 and
    // everything is read.
    const int64_t skip = count > 0 ? std::max<int64_t>(0, offset) : 0;
    ObjectDbQuery walk = ObjectDbQuery::walk(range);
    walk.filter = filter;
    // The walk gives the documents of one date by the later local id first, the list's order;
    // the last date of the page is read whole all the same, then the page is put in that order.
    walk.limit = count > 0 ? skip + count : 0;
    Result<std::vector<Doc>> docs = typed(findRecords(operation, walk));
    if (!docs.ok() || docs->empty()) return docs;
    // Fewer documents than the limit mean the walk reached its end, so no date can be cut in two.
    // A full walk may have stopped in the middle of a date.
    if (walk.limit > 0 && static_cast<int64_t>(docs->size()) == walk.limit) {
        // Copied, because the documents of this date are erased from the list below.
        const std::optional<DateTime> last = docs->back().date;
        IndexRange sameDate = range;
        // Both bounds are replaced by that single date, or by null for undated documents, which is
        // why notNull must be off as well. The caller's filter still applies, so a page after a
        // given document doesn't get back the ones before it.
        sameDate.from = last ? DynValue(*last) : DynValue();
        sameDate.fromInclusive = true;
        sameDate.to = sameDate.from;
        sameDate.toInclusive = true;
        sameDate.notNull = false;
        ObjectDbQuery ties = ObjectDbQuery::walk(sameDate);
        ties.filter = filter;
        Result<std::vector<Doc>> group = typed(findRecords(operation, ties));
        if (!group.ok()) return group;
        // The partial group goes out before the complete one comes in; otherwise documents found
        // by both walks would appear twice. The list may now be longer than the limit, which the
        // final cut corrects.
        std::erase_if(docs.value(), [&](const Doc& d) { return docListSameDate(d.date, last); });
        for (Doc& d : group.value())
            if (docListSameDate(d.date, last)) docs->push_back(std::move(d));
    }
    std::stable_sort(docs->begin(), docs->end(), docListNewer);
    return docListPage(std::move(docs).value(), count, skip);
}

Result<std::vector<Doc>> DocListIDAO::getDocumentsSync(int64_t count, int64_t offset, const DocJournalIds& journalIds,
                                                       const std::string& search) const {
    // An empty list of journals matches nothing, whereas an absent one matches all.
    if (journalIds && journalIds->empty()) return std::vector<Doc>{};
    return newestFirst("getDocumentsSync", IndexRange{}, journalListFilter(journalIds, search), count, offset);
}

Result<std::vector<Doc>> DocListIDAO::getDocumentsAfterSync(int64_t count, const std::optional<DateTime>& afterDate,
                                                            int64_t afterId, const DocJournalIds& journalIds,
                                                            const std::string& search) const {
    if (journalIds && journalIds->empty()) return std::vector<Doc>{};
    ObjectDbFilter filter = journalListFilter(journalIds, search);
    const ObjectDbFilter earlierId = ObjectDbFilter::where({"id", ObjectDbOp::less, DynValue(afterId), true});
    IndexRange range;
    if (afterDate) {
        // From the key's date down: an earlier date, or the same date and an earlier local id.
        range.upper(DynValue(*afterDate));
        // With a key of 5 March and id 12, this accepts any document of 4 March, id 11 of 5 March
        // and undated ones, but not id 12 itself. Undated documents need their own branch because
        // they sort last.
        filter.children.push_back(ObjectDbFilter::orGroup(
            {ObjectDbFilter::where({"date", ObjectDbOp::less, DynValue(*afterDate), true}),
             ObjectDbFilter::where({"date", ObjectDbOp::equal, DynValue(), true}),
             ObjectDbFilter::andGroup({docListEqual("date", DynValue(*afterDate)), earlierId})}));
    } else {
        // After an undated document come only the undated ones of an earlier local id.
        range.upper(DynValue());
        filter.children.push_back(docListEqual("date", DynValue()));
        filter.children.push_back(earlierId);
    }
    // The offset is 0 because the key already marks where the page starts.
    return newestFirst("getDocumentsAfterSync", range, filter, count, 0);
}

// --- Peppol work lists ---

Result<std::vector<Doc>> DocListIDAO::getDocToSendOrCheckPeppolSync(const SqlFilterMap& conditions, bool /*isToSend*/,
                                                                    int64_t count, int64_t offset) const {
    if (std::string e = DocListSDAO::workListKindError(conditions); !e.empty()) return failure(e);
    SqlFilterMap filters = DocListSDAO::peppolFilters(conditions, true);
    IndexRange range;
    // A single start date moves from the filter to the lower bound of the walk, so older documents
    // aren't read. The value is taken before erase removes the entry it points to. A list stays in
    // the filter.
    if (const SqlFilterValue* start = filters.find("date>="); start && !start->isList()) {
        range.lower(start->value());
        filters.erase("date>=");
    }
    ObjectDbFilter filter;
    if (std::string e = ObjectDbFilter::fromFilters(filters, "", {}, recordSchema(), filter); !e.empty())
        return failure(e);
    return newestFirst("getDocToSendOrCheckPeppolSync", range, filter, count, offset);
}

Result<int64_t> DocListIDAO::countDocToSendOrCheckPeppolSync(const SqlFilterMap& conditions, bool /*isToSend*/) const {
    if (std::string e = DocListSDAO::workListKindError(conditions); !e.empty()) return failure(e);
    SqlFilterMap filters = DocListSDAO::peppolFilters(conditions, false);
    // Kept apart from the filter, so both ways of counting below must set it as their lower bound.
    std::optional<DynValue> start;
    if (const SqlFilterValue* s = filters.find("date>="); s && !s->isList()) {
        start = s->value();
        filters.erase("date>=");
    }
    ObjectDbFilter filter;
    if (std::string e = ObjectDbFilter::fromFilters(filters, "", {}, recordSchema(), filter); !e.empty())
        return failure(e);
    // The statuses asked, each once: the filter asks the heads marked for Peppol (always) with
    // one of them.
    std::set<int64_t> statuses;
    // The index by status is usable only when the condition is a list of integers alone; otherwise
    // the date index serves the count. An empty list takes the status way and counts 0.
    bool byStatus = false;
    if (const SqlFilterValue* s = filters.find("peppolTechnicalStatus"); s && s->isList()) {
        byStatus = std::all_of(s->list().begin(), s->list().end(), [](const DynValue& v) { return v.isInt(); });
        for (const DynValue& v : s->list())
            if (v.isInt()) statuses.insert(v.asInt());
    }
    return attempt<int64_t>("countDocToSendOrCheckPeppolSync", [&] {
        ObjectDbQuery q;
        q.filter = filter;
        if (!byStatus) {
            // Older documents are never read: the walk starts at the start date.
            if (start) q.range = IndexRange::equalTo(kDocDateIndex).lower(*start);
            return db().count(collection(), q);
        }
        // Only the marked heads of each status are read, from the start date on.
        int64_t n = 0;
        // A head has one technical status, so the counts of different statuses add up without
        // overlap. The set matters here: a list of 1, 1, 2 would otherwise count the heads of
        // status 1 twice. The full filter still applies in each walk.
        for (const int64_t status : statuses) {
            IndexRange range = IndexRange::equalTo(kDocPeppolIndex, {DynValue(true), DynValue(status)});
            if (start) range.lower(*start);
            q.range = std::move(range);
            n += db().count(collection(), q);
        }
        return n;
    });
}

}  // namespace neska
