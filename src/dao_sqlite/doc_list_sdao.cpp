/*
 * Reads lists of documents: open deliveries and orders, pages taken by id list, by offset or from
 * a key, and the Peppol work lists with their count. Most methods turn the caller's choices into
 * an SqlFilterMap and leave the SQL to the generic list search or count. getListIdsSync and
 * getDocumentsAfterSync write their own statement, so they must push the bound values in the order
 * in which the question marks appear in the text. The paged methods share one order, newest date
 * first and then highest id, and the key condition of getDocumentsAfterSync depends on it.
 */
#include "dao_sqlite/doc_list_sdao.h"

#include <string_view>

#include "dao_sqlite/sqlite_record_map.h"
#include "dictionary/filter_grammar.h"
#include "dictionary/tables/dic_doc.h"

namespace neska {

namespace {

// Up to this many ids are bound one "?" each; a longer list goes as one JSON array, so that
// the engine's bound-variable limit never cuts the list and one statement keeps the order,
// the limit and the offset of the whole answer.
constexpr size_t kDocListIdsInline = 500;

// These names are written into the SQL text by getListIdsSync, not bound, so they must stay fixed
// column names of the table.
const std::vector<std::string>& docListIdSearchColumns() {
    static const std::vector<std::string> c = {"thirdPartyCode", "thirdPartyName", "yourReference"};
    return c;
}
// Shared by offset paging and key paging, so that the same search text finds the same documents in
// both.
const std::vector<std::string>& docListJournalSearchColumns() {
    static const std::vector<std::string> c = {"thirdPartyCode", "thirdPartyName", "yourReference", "agentCode"};
    return c;
}
// The id settles the order of documents with equal dates. Without it a page boundary inside one
// day could repeat or skip documents. The comparison in getDocumentsAfterSync must change together
// with this order.
const std::vector<SqlSortProperty>& docListNewestFirst() {
    static const std::vector<SqlSortProperty> s = {SqlSortProperty::desc("date"), SqlSortProperty::desc("id")};
    return s;
}

// The optional entries of the selection map, added to an open list's own conditions.
void addSelectEntries(const SqlFilterMap& select, SqlFilterMap& filters) {
    // An absent key, a list or a value that is not a string reads as "", which the callers below
    // take as no choice.
    auto text = [&](std::string_view key) -> std::string {
        const SqlFilterValue* v = select.find(key);
        return v != nullptr && !v->isList() && v->value().isString() ? v->value().asString() : std::string();
    };
    // The pointer refers into the selection map itself and holds only while that map is unchanged.
    auto date = [&](std::string_view key) -> const DynValue* {
        const SqlFilterValue* v = select.find(key);
        return v != nullptr && !v->isList() && v->value().isDateTime() ? &v->value() : nullptr;
    };
    if (std::string j = text("journalId"); !j.empty()) filters.set("journalId", j);
    if (std::string t = text("thirdPartyId"); !t.empty()) filters.set("thirdPartyId", t);
    // Both bounds are inclusive, so equal from and to values select that exact moment.
    if (const DynValue* from = date("dateFrom")) filters.set("date>=", *from);
    if (const DynValue* to = date("dateTo")) filters.set("date<=", *to);
    const SqlFilterValue* selected = select.find("showSelectedOnly");
    if (selected != nullptr && !selected->isList() && selected->value().isBool() && selected->value().asBool())
        filters.set("isSelected", true);
}

// The ids 7 and 12 give "[7,12]"; whole numbers need no JSON escaping.
std::string joinedIds(const std::vector<int64_t>& ids) {
    std::string out = "[";
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i > 0) out += ',';
        out += std::to_string(ids[i]);
    }
    return out + "]";
}

// The deleted condition is set in every case, so the resulting clause has at least one condition.
// An empty journalId that is present still becomes a filter, unlike in addSelectEntries.
SqlFilterMap journalListFilters(const std::optional<std::string>& journalId) {
    SqlFilterMap filters;
    if (journalId) filters.set("journalId", *journalId);
    filters.set("deleted", false);
    return filters;
}

}  // namespace

DocListSDAO::DocListSDAO() : BaseSDAO(std::make_shared<DicDoc>(), [] { return Doc(); }) {}

Result<std::vector<Doc>> DocListSDAO::getOpenDeliveriesSync(const SqlFilterMap& selectFilter) const {
    // The caller's entries use other keys than these, so they cannot replace a fixed condition.
    SqlFilterMap filters = {{"journalType", "CD"}, {"isClosed", 0},    {"deleted", 0},    {"posOperation", ""},
                            {"journalId2", ""},    {"number>", 0},     {"isEditing", 0}};
    addSelectEntries(selectFilter, filters);
    RecordReadBatch batch;
    return getListFilterSync({.filters = filters, .sortProperties = {SqlSortProperty::asc("date")}});
}

Result<std::vector<Doc>> DocListSDAO::getOpenOrdersSync(const SqlFilterMap& selectFilter) const {
    SqlFilterMap filters = {{"journalType", "CO"}, {"isClosed", 0}, {"deleted", 0}, {"number>", 0}, {"isEditing", 0}};
    addSelectEntries(selectFilter, filters);
    RecordReadBatch batch;
    return getListFilterSync({.filters = filters, .sortProperties = {SqlSortProperty::asc("date")}});
}

Result<std::vector<Doc>> DocListSDAO::getListIdsSync(int64_t count, const std::vector<int64_t>& ids, int64_t offset,
                                                     const std::string& search) const {
    // SQLite reads a negative LIMIT as no limit, so such a count has to end here.
    if (ids.empty() || count <= 0) return std::vector<Doc>{};
    std::string sql = "SELECT * FROM " + quotedTable() + " WHERE [id] IN (";
    SqlValues values;
    // With 500 ids the statement holds 500 question marks; with 501 it holds a single one, bound
    // to the JSON text.
    if (ids.size() <= kDocListIdsInline) {
        for (size_t i = 0; i < ids.size(); ++i) {
            sql += i > 0 ? ", ?" : "?";
            values.emplace_back(ids[i]);
        }
    } else {
        sql += "SELECT [value] FROM json_each(?)";
        values.emplace_back(joinedIds(ids));
    }
    sql += ")";
    if (!search.empty()) {
        // The typed text is escaped: "%" and "_" match themselves.
        const std::string pattern = FilterGrammar::likePattern(FilterOp::contains, search);
        // The parentheses are needed because AND binds tighter than OR: without them a match in a
        // later column would bypass the id condition. The pattern is bound once per column, after
        // the ids and before count and offset.
        std::string group;
        for (const std::string& column : docListIdSearchColumns()) {
            if (!group.empty()) group += " OR ";
            group += "[" + column + "] LIKE ? ESCAPE '\\'";
            values.emplace_back(pattern);
        }
        sql += " AND (" + group + ")";
    }
    sql += " ORDER BY [date] DESC, [id] DESC LIMIT ? OFFSET ?";
    values.emplace_back(count);
    values.emplace_back(offset > 0 ? offset : int64_t{0});
    RecordReadBatch batch;
    return toRecords(selectRows(sql, values));
}

Result<std::vector<Doc>> DocListSDAO::getDocumentsSync(int64_t count, int64_t offset,
                                                       const std::optional<std::string>& journalId,
                                                       const std::string& search) const {
    RecordReadBatch batch;
    return getListFilterSync({.count = count,
                              .filters = journalListFilters(journalId),
                              .listSearchProperties = docListJournalSearchColumns(),
                              .offset = offset,
                              .search = search,
                              .sortProperties = docListNewestFirst()});
}

// Continues after the document with the given date and id, instead of counting rows from the
// newest one. A count of 0 or less means no limit here, whereas getListIdsSync returns nothing for
// it.
Result<std::vector<Doc>> DocListSDAO::getDocumentsAfterSync(int64_t count, const std::optional<DateTime>& afterDate,
                                                            int64_t afterId,
                                                            const std::optional<std::string>& journalId,
                                                            const std::string& search) const {
    SqlStatement where;
    if (std::string e =
            filter()._getWhereClause(journalListFilters(journalId), search, docListJournalSearchColumns(), where);
        !e.empty())
        return failure(e);
    SqlStatement order;
    if (std::string e = filter()._getOrderBy(docListNewestFirst(), order); !e.empty()) return failure(e);
    // The trailing AND relies on a non-empty WHERE clause, which journalListFilters ensures
    // through its deleted condition.
    const std::string head = "SELECT * FROM " + quotedTable() + " " + where.sql + " AND ";
    const std::string tail = " " + order.sql + (count > 0 ? " LIMIT ?" : "");

    // The store writes a missing date as 0, so the key's stored value is that. The "<=" bound
    // lets the (journalId, date) or (date) index start at the key; the rest only sorts out the
    // documents of that same date.
    SqlValues values = where.params;
    const DynValue at = afterDate ? SqlFilter::_getValue(SqlFilterValue(*afterDate)).front() : DynValue(0);
    // The filter's own parameters come first, then the date twice and the id, then the limit, as
    // in the text of the statement.
    values.insert(values.end(), {at, at, afterId});
    if (count > 0) values.emplace_back(count);
    RecordReadBatch batch;
    // With a key of date D and id 40, id 39 of date D qualifies and id 41 does not, while an
    // earlier date qualifies with any id.
    Result<std::vector<Doc>> page = toRecords(selectRows(head + "[date] <= ? AND ([date] < ? OR [id] < ?)" + tail, values));
    if (!page.ok()) return page;
    if (count > 0 && static_cast<int64_t>(page->size()) >= count) return page;
    // Rows with a NULL date (not written by this store) sort after every value.
    SqlValues nullValues = where.params;
    std::string condition = "[date] IS NULL";
    // After a dated key all rows with a NULL date are still to come, so the id must not restrict
    // them.
    if (!afterDate) {
        condition += " AND [id] < ?";
        nullValues.emplace_back(afterId);
    }
    // If 20 were asked for and 15 found, 5 remain. The result is at least 1, since a full page has
    // already returned.
    if (count > 0) nullValues.emplace_back(count - static_cast<int64_t>(page->size()));
    Result<std::vector<Doc>> undated = toRecords(selectRows(head + condition + tail, nullValues));
    if (!undated.ok()) return undated;
    for (Doc& d : undated.value()) page->push_back(std::move(d));
    return page;
}

// --- Peppol work lists ---

namespace {

// The filters of a Peppol work list; the user's choices only when `withChoices`.
SqlFilterMap docListPeppolFilters(const SqlFilterMap& c, bool withChoices) {
    auto single = [&](std::string_view key) -> const DynValue* {
        const SqlFilterValue* v = c.find(key);
        return v != nullptr && !v->isList() && !v->value().isNull() ? &v->value() : nullptr;
    };
    // A lone value becomes a list of one and an absent key an empty list, so both filters below
    // are set in every case.
    auto list = [&](std::string_view key) -> SqlFilterValue {
        const SqlFilterValue* v = c.find(key);
        if (v == nullptr) return SqlFilterValue(std::vector<DynValue>{});
        return v->isList() ? *v : SqlFilterValue(std::vector<DynValue>{v->value()});
    };
    SqlFilterMap filters;
    filters.set("journalType", list("journalTypes"));
    if (const DynValue* start = single("startDate"); start != nullptr && start->isDateTime())
        filters.set("date>=", *start);
    if (const DynValue* check = single("checkDate"); check != nullptr && check->isDateTime())
        filters.set("dateSentToPeppol>=", *check);
    // A chosen technical status takes the place of the whole "statuses" list; it is not added to
    // it.
    const DynValue* technical = withChoices ? single("peppolTechnicalStatus") : nullptr;
    if (technical != nullptr)
        filters.set("peppolTechnicalStatus", *technical);
    else
        filters.set("peppolTechnicalStatus", list("statuses"));
    if (withChoices) {
        if (const DynValue* business = single("peppolBusinessStatus")) filters.set("peppolBusinessStatus", *business);
        if (const DynValue* selected = single("showSelectedOnly"); selected != nullptr && selected->isBool() &&
                                                                   selected->asBool())
            filters.set("isSelected", true);
    }
    filters.set("number>", 0);
    filters.set("isEditing", false);
    filters.set("isToSendToPeppol", true);
    filters.set("deleted", false);
    return filters;
}

}  // namespace

Result<std::vector<Doc>> DocListSDAO::getDocToSendOrCheckPeppolSync(const SqlFilterMap& conditions,
                                                                    bool /*isToSend*/) const {
    return getListFilterSync({.filters = docListPeppolFilters(conditions, true),
                              .sortProperties = docListNewestFirst()});
}

Result<int64_t> DocListSDAO::countDocToSendOrCheckPeppolSync(const SqlFilterMap& conditions, bool /*isToSend*/) const {
    // The user's choices are left out, so the count covers the whole work list and may exceed the
    // number of documents that getDocToSendOrCheckPeppolSync returns for the same conditions.
    return getCountFilterSync(docListPeppolFilters(conditions, false));
}

}  // namespace neska
