#include "store/objectdb_dao/doc_row_idao.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "model/dictionary/tables/dic_doc_row.h"
#include "store/objectdb_dao/object_db.h"
#include "store/objectdb_dao/object_db_filter.h"

namespace neska {

template class BaseIDAO<DocRow>;

namespace {

constexpr const char* kRowsOfDoc = "doc_id_rowOrder";
constexpr const char* kRowsOfItem = "itemId_journalType_status";

ObjectDbFilter rowIs(const char* field, DynValue value) {
    return ObjectDbFilter::where({field, ObjectDbOp::equal, std::move(value), true});
}

ObjectDbFilter rowNotDeleted() { return rowIs("deleted", DynValue(false)); }

// Any of the codes (an empty list matches nothing: the callers answer it before).
ObjectDbFilter rowAnyOf(const char* field, const std::vector<std::string>& codes) {
    std::vector<ObjectDbFilter> anyOf;
    anyOf.reserve(codes.size());
    for (const std::string& code : codes) anyOf.push_back(rowIs(field, DynValue(code)));
    return ObjectDbFilter::orGroup(std::move(anyOf));
}

// The dates from..to, both included, to the millisecond as SQLite keeps them: a row of the last
// millisecond of `to` is in.
std::vector<ObjectDbFilter> rowDatedWithin(const DateTime& from, const DateTime& to) {
    const DateTime first = DateTime::fromEpochMicros(from.millisecondsSinceEpoch() * 1000);
    const DateTime last = DateTime::fromEpochMicros(to.millisecondsSinceEpoch() * 1000 + 999);
    return {ObjectDbFilter::where({"date", ObjectDbOp::greaterOrEqual, DynValue(first), true}),
            ObjectDbFilter::where({"date", ObjectDbOp::lessOrEqual, DynValue(last), true})};
}

IndexRange rowsOfDocRange(int64_t docId) { return IndexRange::equalTo(kRowsOfDoc, {DynValue(docId)}); }

ObjectDbQuery rowsOfDocQuery(int64_t docId) {
    ObjectDbQuery q = ObjectDbQuery::walk(rowsOfDocRange(docId));
    q.filter = ObjectDbFilter::andGroup({rowNotDeleted()});
    return q;
}

// The rows of journals in a date range (none asked for no journal).
ObjectDbQuery rowsForJournalsQuery(const std::vector<std::string>& journals, const DateTime& from,
                                   const DateTime& to) {
    ObjectDbQuery q;
    std::vector<ObjectDbFilter> all{rowNotDeleted(), rowAnyOf("journalId", journals)};
    for (ObjectDbFilter& f : rowDatedWithin(from, to)) all.push_back(std::move(f));
    q.filter = ObjectDbFilter::andGroup(std::move(all));
    return q;
}

// The rows of an item: through its index on the item alone.
ObjectDbQuery rowsOfItemQuery(const std::string& itemId) {
    ObjectDbQuery q = ObjectDbQuery::walk(IndexRange::equalTo(kRowsOfItem, {DynValue(itemId)}));
    q.filter = ObjectDbFilter::andGroup({rowNotDeleted()});
    return q;
}

// Whether a row of that date follows the head's: to the millisecond, as SQLite stores it.
bool rowDateFollowsHead(const std::optional<DateTime>& rowDate, const std::optional<DateTime>& date) {
    if (date.has_value() != rowDate.has_value()) return false;
    // The same wall clock to the millisecond is the same instant without the time zone's rules
    // (a conversion reads them); only another needs the instants.
    return !date ||
           (date->isUtc() == rowDate->isUtc() &&
            DateTime::floorDiv(date->wallMicros(), 1000) == DateTime::floorDiv(rowDate->wallMicros(), 1000)) ||
           date->millisecondsSinceEpoch() == rowDate->millisecondsSinceEpoch();
}

// Whether the row follows the head: the date, the texts.
bool rowFollowsHead(const DocRow& row, const std::optional<DateTime>& date, const std::string& journalType,
                    const std::string& thirdPartyId) {
    return rowDateFollowsHead(row.date, date) && row.journalType == journalType && row.thirdPartyId == thirdPartyId;
}

// The count of a document's live rows that the last walk of this thread found, with the committed
// state of the database it was taken in (read before the walk: a commit in between makes it
// stale, never wrong). While nothing is committed it is still the count: a row added to a
// document asks for it just after the totals walked the same rows.
struct KnownRowCount {
    std::pair<uint64_t, uint64_t> state{};
    int64_t docId = 0;
    int64_t count = -1;
};
thread_local KnownRowCount knownRowCount;

void keepRowCount(const std::optional<std::pair<uint64_t, uint64_t>>& state, int64_t docId, int64_t count) {
    if (state) knownRowCount = {*state, docId, count};
}

// The totals of the document that the last walk of this thread summed, for the committed state
// they hold in (DocRowIDAO::KnownTotals).
thread_local DocRowIDAO::KnownTotals knownTotals;

}  // namespace

DocRowIDAO::DocRowIDAO() : BaseIDAO(std::make_shared<DicDocRow>()) {}

Result<std::vector<DocRow>> DocRowIDAO::rowsOfDoc(const char* operation, int64_t docId, bool fit) const {
    return typed(findRecords(operation, rowsOfDocQuery(docId), fit));
}

Result<std::vector<DocRow>> DocRowIDAO::getListOfDocSync(int64_t docId) const {
    return rowsOfDoc("getListOfDocSync", docId, true);
}

Result<std::vector<DocRow>> DocRowIDAO::getByDocRowId2Sync(const std::string& docRowId) const {
    ObjectDbQuery q = ObjectDbQuery::walk(IndexRange::equalTo("docRowId2", {DynValue(docRowId)}));
    q.filter = ObjectDbFilter::andGroup({rowNotDeleted()});
    return typed(findRecords("getByDocRowId2Sync", q));
}

Result<int64_t> DocRowIDAO::countSync(int64_t docId) const {
    return attempt<int64_t>("countSync", [&] {
        // None inside a write transaction of this thread: its reads see what it has not committed.
        const std::optional<std::pair<uint64_t, uint64_t>> state = db().committedState();
        if (state && knownRowCount.count >= 0 && knownRowCount.state == *state && knownRowCount.docId == docId)
            return knownRowCount.count;
        // Each row's deletion mark alone is read, where it lies in its index entry.
        int64_t n = 0;
        db().scanCarried(collection(), rowsOfDocRange(docId), {"deleted"}, [&](const ObjectDb::CarriedEntry& e) {
            if (!e.flag(0)) ++n;
            return true;
        });
        keepRowCount(state, docId, n);
        return n;
    });
}

Result<bool> DocRowIDAO::isEmptySync(int64_t docId) const {
    return attempt<bool>("isEmptySync", [&] {
        ObjectDbQuery q = rowsOfDocQuery(docId);
        q.limit = 1;
        return db().ids(collection(), q).empty();
    });
}

Result<std::optional<DocRow>> DocRowIDAO::getByIndexSync(int64_t docId, int64_t position) const {
    ObjectDbQuery q = ObjectDbQuery::walk(IndexRange::equalTo(kRowsOfDoc, {DynValue(docId), DynValue(position)}));
    q.filter = ObjectDbFilter::andGroup({rowNotDeleted()});
    q.limit = 1;
    Result<std::vector<DocRow>> found = typed(findRecords("getByIndexSync", q));
    if (!found.ok()) return failure(found.error());
    if (found->empty()) return std::nullopt;
    return std::move(found->front());
}

Result<std::vector<DocRow>> DocRowIDAO::getFirstRowsSync(int64_t docId, int64_t count) const {
    ObjectDbQuery q = ObjectDbQuery::walk(IndexRange::equalTo(kRowsOfDoc, {DynValue(docId)}));
    q.filter = ObjectDbFilter::andGroup(
        {rowNotDeleted(), ObjectDbFilter::where({"name", ObjectDbOp::notEqual, DynValue(std::string()), true}),
         ObjectDbFilter::orGroup({ObjectDbFilter::where({"qty", ObjectDbOp::greater, DynValue(kZeroQty), true}),
                                  ObjectDbFilter::where({"qty", ObjectDbOp::less, DynValue(-kZeroQty), true})})});
    if (count <= 0) return std::vector<DocRow>{};
    q.limit = count;
    return typed(findRecords("getFirstRowsSync", q));
}

Result<std::vector<std::string>> DocRowIDAO::getListRowId2(int64_t docId) const {
    return attempt<std::vector<std::string>>("getListRowId2", [&] {
        ObjectDbQuery q = rowsOfDocQuery(docId);
        q.filter.children.push_back(
            ObjectDbFilter::where({"docRowId2", ObjectDbOp::notEqual, DynValue(std::string()), true}));
        // By local id, as SQLite lists them: the ids and the keys of one walk.
        const std::vector<int64_t> ids = db().ids(collection(), q);
        const std::vector<FieldValue> keys = db().values(collection(), q, "docRowId2");
        std::vector<std::pair<int64_t, std::string>> byId;
        for (size_t i = 0; i < ids.size() && i < keys.size(); ++i)
            if (const std::string* key = std::get_if<std::string>(&keys[i])) byId.emplace_back(ids[i], *key);
        std::sort(byId.begin(), byId.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::string> out;
        out.reserve(byId.size());
        for (auto& [id, key] : byId) out.push_back(std::move(key));
        return out;
    });
}

Result<std::vector<DocRow>> DocRowIDAO::getItemBackOrdersSync(const std::string& itemId,
                                                              const std::string& journalType,
                                                              const std::string& colorId,
                                                              const std::vector<std::string>& journals,
                                                              const std::vector<std::string>& warehouses) const {
    // The open rows of the item and type: the three components of the index, the status empty.
    ObjectDbQuery q = ObjectDbQuery::walk(
        IndexRange::equalTo(kRowsOfItem, {DynValue(itemId), DynValue(journalType), DynValue(std::string())}));
    std::vector<ObjectDbFilter> all{rowNotDeleted()};
    if (!colorId.empty()) all.push_back(rowIs("colorId", DynValue(colorId)));
    if (!warehouses.empty()) all.push_back(rowAnyOf("warehouseCode", warehouses));
    if (!journals.empty()) all.push_back(rowAnyOf("journalId", journals));
    q.filter = ObjectDbFilter::andGroup(std::move(all));
    return typed(findRecords("getItemBackOrdersSync", q));
}

Result<std::vector<std::string>> DocRowIDAO::getListItemIdInBackOrdersSync(
    const std::vector<std::string>& types) const {
    if (types.empty()) return std::vector<std::string>{};
    return attempt<std::vector<std::string>>("getListItemIdInBackOrdersSync", [&] {
        ObjectDbQuery q;
        q.filter = ObjectDbFilter::andGroup({rowNotDeleted(), rowIs("status", DynValue(std::string())),
                                             ObjectDbFilter::where({"itemId", ObjectDbOp::notEqual,
                                                                    DynValue(std::string()), true}),
                                             rowAnyOf("journalType", types)});
        std::set<std::string> codes;
        for (const FieldValue& v : db().values(collection(), q, "itemId"))
            if (const std::string* code = std::get_if<std::string>(&v)) codes.insert(*code);
        return std::vector<std::string>(codes.begin(), codes.end());
    });
}

Result<std::vector<DocRow>> DocRowIDAO::getDocRowsByItemIdSync(const std::string& itemId, bool sortByColorId) const {
    ObjectDbQuery q = rowsOfItemQuery(itemId);
    if (sortByColorId) q.sort.push_back({"colorId", false});
    q.sort.push_back({"date", true});
    return typed(findRecords("getDocRowsByItemIdSync", q));
}

Result<std::vector<DocRow>> DocRowIDAO::getItemHistorySync(const std::string& itemId) const {
    return getDocRowsByItemIdSync(itemId, true);
}

Result<int64_t> DocRowIDAO::scanItemHistorySync(const std::string& itemId, const std::function<void()>& restart,
                                                const std::function<void(const HistoryRow&)>& eachRow) const {
    if (restart) restart();
    ObjectDbQuery q = rowsOfItemQuery(itemId);
    q.sort = {{"colorId", false}, {"date", true}};
    // As stored: the quantities per size are the row's own.
    Result<std::vector<DocRow>> rows = typed(findRecords("scanItemHistorySync", q, false));
    if (!rows.ok()) return failure(rows.error());
    HistoryRow h;
    for (const DocRow& row : rows.value()) {
        h.colorId = row.colorId;
        h.date = row.date;
        h.journalId = row.journalId;
        h.number = row.number;
        h.size = row.size;
        h.qty = row.qty;
        h.warehouseCode = row.warehouseCode;
        h.qtys = row.qtys;
        eachRow(h);
    }
    return static_cast<int64_t>(rows->size());
}

Result<std::map<std::string, double>> DocRowIDAO::getItemOpenQtyByTypeSync(const std::string& itemId,
                                                                           const std::vector<std::string>& types,
                                                                           const std::string& colorId) const {
    if (types.empty()) return std::map<std::string, double>{};
    ObjectDbQuery q = rowsOfItemQuery(itemId);
    q.filter.children.push_back(rowIs("status", DynValue(std::string())));
    q.filter.children.push_back(rowAnyOf("journalType", types));
    if (!colorId.empty()) q.filter.children.push_back(rowIs("colorId", DynValue(colorId)));
    Result<std::vector<DocRow>> rows = typed(findRecords("getItemOpenQtyByTypeSync", q, false));
    if (!rows.ok()) return failure(rows.error());
    std::map<std::string, double> out;
    for (const DocRow& row : rows.value()) {
        double& open = out[row.journalType];
        if (row.qty > row.dlv) open += row.qty - row.dlv;
    }
    return out;
}

Result<std::vector<DocRow>> DocRowIDAO::getListForJournalsSync(const std::vector<std::string>& journals,
                                                               const DateTime& from, const DateTime& to) const {
    if (journals.empty()) return std::vector<DocRow>{};
    return typed(findRecords("getListForJournalsSync", rowsForJournalsQuery(journals, from, to)));
}

Result<int64_t> DocRowIDAO::scanForJournalsSync(const std::vector<std::string>& journals, const DateTime& from,
                                                const DateTime& to, const std::function<void()>& restart,
                                                const std::function<bool(DocRow&)>& eachRow) const {
    if (restart) restart();
    if (journals.empty()) return int64_t{0};
    ObjectDbQuery q = rowsForJournalsQuery(journals, from, to);
    q.sort = {{"doc_id", false}};
    Result<std::vector<DocRow>> rows = typed(findRecords("scanForJournalsSync", q));
    if (!rows.ok()) return failure(rows.error());
    int64_t n = 0;
    for (DocRow& row : rows.value()) {
        ++n;
        if (!eachRow(row)) break;
    }
    return n;
}

Result<int64_t> DocRowIDAO::scanColumnsForJournalsSync(const std::vector<std::string>& journals,
                                                       const DateTime& from, const DateTime& to,
                                                       const std::vector<std::string>& /*columns*/,
                                                       const std::function<void()>& restart,
                                                       const std::function<bool(DocRow&)>& eachRow) const {
    return scanForJournalsSync(journals, from, to, restart, eachRow);
}

Result<int64_t> DocRowIDAO::scanByItemSync(const std::vector<std::string>& journalTypes, bool sortByColorId,
                                           const std::function<void()>& restart,
                                           const std::function<bool(DocRow&)>& eachRow) const {
    if (journalTypes.empty()) return int64_t{0};
    if (restart) restart();
    ObjectDbQuery q;
    q.filter = ObjectDbFilter::andGroup({rowNotDeleted(), rowAnyOf("journalType", journalTypes)});
    q.sort.push_back({"itemId", false});
    if (sortByColorId) q.sort.push_back({"colorId", false});
    q.sort.push_back({"date", true});
    // Ties by local id upwards, as the SQLite store states them.
    q.sort.push_back({"id", false});
    Result<std::vector<DocRow>> rows = typed(findRecords("scanByItemSync", q));
    if (!rows.ok()) return failure(rows.error());
    int64_t n = 0;
    for (DocRow& row : rows.value()) {
        ++n;
        if (!eachRow(row)) break;
    }
    return n;
}

Result<DocRowIDAO::RowsAndItems> DocRowIDAO::getItemIdsForJournalsSync(const std::vector<std::string>& journals,
                                                                        const DateTime& from,
                                                                        const DateTime& to) const {
    if (journals.empty()) return RowsAndItems{};
    return attempt<RowsAndItems>("getItemIdsForJournalsSync", [&] {
        RowsAndItems out;
        std::set<std::string, std::less<>> ids;
        for (const FieldValue& v : db().values(collection(), rowsForJournalsQuery(journals, from, to), "itemId")) {
            ++out.rowCount;
            if (const std::string* id = std::get_if<std::string>(&v); id && !id->empty()) ids.insert(*id);
        }
        out.itemIds.assign(ids.begin(), ids.end());
        return out;
    });
}

Result<int64_t> DocRowIDAO::countForJournalsSync(const std::vector<std::string>& journals, const DateTime& from,
                                                 const DateTime& to) const {
    if (journals.empty()) return int64_t{0};
    return attempt<int64_t>("countForJournalsSync",
                            [&] { return db().count(collection(), rowsForJournalsQuery(journals, from, to)); });
}

Result<std::vector<DocRow>> DocRowIDAO::getDocUsingItemSync(const std::string& itemId, int64_t count) const {
    // The item's rows come by local id within its index key: the first of each document
    // (journal, number) until count.
    if (count <= 0) return std::vector<DocRow>{};
    Result<std::vector<DocRow>> rows = typed(findRecords("getDocUsingItemSync", rowsOfItemQuery(itemId)));
    if (!rows.ok()) return failure(rows.error());
    std::sort(rows->begin(), rows->end(), [](const DocRow& a, const DocRow& b) { return a.id < b.id; });
    std::set<std::pair<std::string, int64_t>> seen;
    std::vector<DocRow> out;
    for (DocRow& row : rows.value()) {
        if (!seen.insert({row.journalId, row.number}).second) continue;
        out.push_back(std::move(row));
        if (static_cast<int64_t>(out.size()) >= count) break;
    }
    return out;
}

// --- The aggregate reads ---

Result<DocRowIDAO::RowTotals> DocRowIDAO::getRowTotalsSync(int64_t docId, const std::optional<DateTime>& date,
                                                           const std::string& journalType,
                                                           const std::string& thirdPartyId) const {
    // The rows come by rowOrder, then local id: the first occurrence of a pair is its first row.
    // Only the properties the totals need are read of each, where they lie in its index entry.
    return attempt<RowTotals>("getRowTotalsSync", [&] {
        // A row of a local head's instant to the millisecond follows it (its wall clock is the
        // head's, or the head's lies in a skipped hour and the row's is its one reading): its
        // date-time is then not built.
        const std::optional<int64_t> headMs =
            date && !date->isUtc() ? std::optional<int64_t>(date->millisecondsSinceEpoch()) : std::nullopt;
        auto dateFollows = [&](const ObjectDb::CarriedEntry& e) {
            const std::optional<int64_t> micros = e.epochMicros(6);
            if (micros.has_value() != date.has_value()) return false;
            if (!micros || (headMs && DateTime::floorDiv(*micros, 1000) == *headMs)) return true;
            return rowDateFollowsHead(DateTime::fromEpochMicros(*micros), date);
        };
        const std::vector<std::string> carried{"deleted",       "vatCode",           "vatPc",
                                               "amount",        "amountVatIncluded", "rowOrder",
                                               "date",          "journalType",       "thirdPartyId"};
        auto sumEntry = [&](KnownTotals& k, const ObjectDb::CarriedEntry& e) {
            const int64_t rowOrder = e.integer(5);
            k.lastRowOrder = rowOrder;
            k.lastId = e.id();
            k.maxId = std::max(k.maxId, e.id());
            k.any = true;
            if (e.flag(0)) return;
            k.groups.add(e.text(1), e.decimal(2), e.decimal(3), e.decimal(4), static_cast<double>(rowOrder));
            // In the walk's order the places are 1..n exactly when each row's rowOrder is its place.
            ++k.position;
            if (k.inPlace &&
                (rowOrder != k.position || e.text(7) != journalType || e.text(8) != thirdPartyId || !dateFollows(e)))
                k.inPlace = false;
        };
        // None inside a write transaction of this thread: its reads see what it has not committed.
        const std::optional<std::pair<uint64_t, uint64_t>> state = db().committedState();
        std::optional<KnownTotals> sums;
        if (state && knownTotals.state.first == state->first &&
            knownTotals.sameQuestion(docId, date, journalType, thirdPartyId)) {
            if (knownTotals.state == *state) sums = knownTotals;
            else sums = followOwnCommit(knownTotals, carried, sumEntry);
        }
        if (!sums) {
            sums.emplace();
            sums->docId = docId;
            sums->date = date;
            sums->journalType = journalType;
            sums->thirdPartyId = thirdPartyId;
            db().scanCarried(collection(), rowsOfDocRange(docId), carried, [&](const ObjectDb::CarriedEntry& e) {
                sumEntry(*sums, e);
                return true;
            });
        }
        // Kept for the state read before the walk, when no commit came in between.
        if (state && db().committedState() == state) {
            sums->state = *state;
            knownTotals = *sums;
        }
        keepRowCount(state, docId, sums->position);
        RowTotals out;
        out.inPlace = sums->inPlace;
        out.vatSums = sums->groups.take();
        return out;
    });
}

std::optional<DocRowIDAO::KnownTotals> DocRowIDAO::followOwnCommit(
    const KnownTotals& known, const std::vector<std::string>& carried,
    const std::function<void(KnownTotals&, const ObjectDb::CarriedEntry&)>& sumEntry) const {
    // Only rows that this thread's commit just after the known state added to the document's
    // end: each new to it (a local id above every one it had) and after its last row in the
    // walk's order, so that summing them after the others gives what a walk of all gives.
    const std::optional<std::vector<int64_t>> written = db().idsOfOwnCommitSince(known.state, collection());
    if (!written) return std::nullopt;
    size_t added = 0;
    for (const int64_t id : *written) {
        if (id <= known.maxId) return std::nullopt;
        DocRow row;
        try {
            if (db().get(collection(), id, row) && row.doc_id == known.docId) ++added;
        } catch (const std::exception&) {
            return std::nullopt;  // a record that cannot be read: the whole walk answers as it always did
        }
    }
    KnownTotals k = known;
    if (added == 0) return k;
    IndexRange tail = rowsOfDocRange(known.docId);
    if (known.any) tail.lower(DynValue(known.lastRowOrder));
    size_t met = 0;
    bool follows = true;
    db().scanCarried(collection(), tail, carried, [&](const ObjectDb::CarriedEntry& e) {
        const int64_t rowOrder = e.integer(5);
        if (known.any && (rowOrder < known.lastRowOrder || (rowOrder == known.lastRowOrder && e.id() <= known.lastId)))
            return true;
        if (e.id() <= known.maxId) {
            follows = false;
            return false;
        }
        ++met;
        sumEntry(k, e);
        return true;
    });
    if (!follows || met != added) return std::nullopt;
    return k;
}

Result<std::vector<DocRowIDAO::VatSum>> DocRowIDAO::getVatSumsSync(int64_t docId) const {
    Result<RowTotals> totals = getRowTotalsSync(docId, std::nullopt, "", "");
    if (!totals.ok()) return failure(totals.error());
    return std::move(totals->vatSums);
}

Result<std::vector<std::pair<std::string, double>>> DocRowIDAO::getQtyByItemSync(int64_t docId) const {
    return attempt<std::vector<std::pair<std::string, double>>>("getQtyByItemSync", [&] {
        // Summed in the rows' order, as SQLite's TOTAL adds them; each row's item and quantity
        // alone are read.
        std::map<std::string, double> sums;
        DocRow row;
        db().scanMatches(collection(), rowsOfDocQuery(docId), {"itemId", "qty"}, row, [&](BaseConvert&) {
            if (row.qty != 0.0) sums[row.itemId] += row.qty;
            return true;
        });
        std::vector<std::pair<std::string, double>> out;
        out.reserve(sums.size());
        for (const auto& [item, sum] : sums) out.emplace_back(item, sum);
        return out;
    });
}

Result<std::vector<DocRow>> DocRowIDAO::getLineFieldsSync(int64_t docId) const {
    Result<std::vector<DocRow>> rows = rowsOfDoc("getLineFieldsSync", docId, false);
    if (!rows.ok()) return failure(rows.error());
    std::vector<DocRow> out;
    out.reserve(rows->size());
    for (const DocRow& r : rows.value()) {
        DocRow& line = out.emplace_back();
        line.doc_id = docId;
        line.itemId = r.itemId;
        line.name = r.name;
        line.comment = r.comment;
        line.qty = r.qty;
        line.unitPrice = r.unitPrice;
        line.discountPc = r.discountPc;
        line.amount = r.amount;
        line.vatCode = r.vatCode;
        line.vatPc = r.vatPc;
        line.rowOrder = r.rowOrder;
    }
    return out;
}

Result<std::vector<DocRowIDAO::RowToAlign>> DocRowIDAO::getRowsToAlignSync(int64_t docId,
                                                                           const std::optional<DateTime>& date,
                                                                           const std::string& journalType,
                                                                           const std::string& thirdPartyId) const {
    Result<std::vector<DocRow>> rows = rowsOfDoc("getRowsToAlignSync", docId, true);
    if (!rows.ok()) return failure(rows.error());
    std::vector<RowToAlign> out;
    int64_t position = 0;
    for (DocRow& row : rows.value()) {
        ++position;
        if (row.rowOrder == position && rowFollowsHead(row, date, journalType, thirdPartyId)) continue;
        out.push_back({std::move(row), position});
    }
    return out;
}

}  // namespace neska
