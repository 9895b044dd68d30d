/*
 * Reads lists of documents from the document table: open deliveries and orders, journal pages with
 * or without a searched text, documents picked by id, and the Peppol work lists. Work lists are
 * first checked by workListKindError, then turned into a filter map for the base class's filter
 * queries. Journal pages, by offset or after a key, build their own WHERE and hand it to
 * searchedPageSync, which tries progressively costlier ways to find a text. The paged lists share
 * the order newest date first, then highest id, and both the key paging and the bounded walk are
 * written against that order. SQL text and bound values are built side by side, so each value must
 * be added in the order of its "?".
 */
#include "store/dao_sqlite/doc_list_sdao.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/tools/dyn_value.h"
#include "base/tools/numeric_tools.h"
#include "model/dictionary/filter_grammar.h"
#include "model/dictionary/tables/dic_doc.h"
#include "store/dao_sqlite/sqlite_record_map.h"
#include "store/dao_sqlite/sqlite_schema.h"

namespace neska {

namespace {

// Up to this many ids are bound one "?" each; a longer list goes as one JSON array, so that
// the engine's bound-variable limit never cuts the list and one statement keeps the order,
// the limit and the offset of the whole answer.
constexpr size_t kDocListIdsInline = 500;

// How far down the order a searched page is looked for before the text index is asked.
constexpr int64_t kDocTextWalk = 500;

const std::vector<std::string>& docListIdSearchColumns() {
    static const std::vector<std::string> c = {"thirdPartyCode", "thirdPartyName", "yourReference"};
    return c;
}
// searchedPageSync compares this list with the text index's columns, order included. Changing it
// here alone does not break the search, but sends it past the index to the full pass.
const std::vector<std::string>& docListJournalSearchColumns() {
    static const std::vector<std::string> c = {"thirdPartyCode", "thirdPartyName", "yourReference", "agentCode"};
    return c;
}
// The id settles ties between documents of one date, which makes the order total. The comparisons
// on date and id in searchedPageSync and getDocumentsAfterSync assume exactly this order and must
// change with it.
const std::vector<SqlSortProperty>& docListNewestFirst() {
    static const std::vector<SqlSortProperty> s = {SqlSortProperty::desc("date"), SqlSortProperty::desc("id")};
    return s;
}

// The optional entries of the selection map, added to an open list's own conditions.
void addSelectEntries(const SqlFilterMap& select, SqlFilterMap& filters) {
    // An absent key, a list and a value of another kind all read as empty text, and an empty text
    // adds no condition below. Wrong kinds are thus dropped silently here, which is why callers
    // run workListKindError first.
    auto text = [&](std::string_view key) -> std::string {
        const SqlFilterValue* v = select.find(key);
        return v != nullptr && !v->isList() && v->value().isString() ? v->value().asString() : std::string();
    };
    // The pointer leads into the caller's map, so it is only good while that map is alive and
    // unchanged.
    auto date = [&](std::string_view key) -> const DynValue* {
        const SqlFilterValue* v = select.find(key);
        return v != nullptr && !v->isList() && v->value().isDateTime() ? &v->value() : nullptr;
    };
    if (std::string j = text("journalId"); !j.empty()) filters.set("journalId", j);
    if (std::string t = text("thirdPartyId"); !t.empty()) filters.set("thirdPartyId", t);
    if (const DynValue* from = date("dateFrom")) filters.set("date>=", *from);
    if (const DynValue* to = date("dateTo")) filters.set("date<=", *to);
    const SqlFilterValue* selected = select.find("showSelectedOnly");
    // False adds nothing: it means selected and unselected alike, not the unselected ones alone.
    if (selected != nullptr && !selected->isList() && selected->value().isBool() && selected->value().asBool())
        filters.set("isSelected", true);
}

// Writes a JSON array for json_each: the ids 3 and 7 give "[3,7]", and no ids give "[]".
std::string joinedIds(const std::vector<int64_t>& ids) {
    std::string out = "[";
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i > 0) out += ',';
        out += std::to_string(ids[i]);
    }
    return out + "]";
}

// An unset journalIds adds no journal condition, so documents of every journal match. That differs
// from a list that is set but empty. A single id is passed as a plain value instead of a list of
// one.
SqlFilterMap journalListFilters(const DocJournalIds& journalIds) {
    SqlFilterMap filters;
    // An empty list selects nothing.
    if (journalIds && journalIds->size() == 1) filters.set("journalId", journalIds->front());
    else if (journalIds) filters.set("journalId", *journalIds);
    filters.set("deleted", false);
    return filters;
}

}  // namespace

DocListSDAO::DocListSDAO() : BaseSDAO(std::make_shared<DicDoc>(), [] { return Doc(); }) {}

// A terminated document has a number above 0 and is not being edited. Deliveries, orders and the
// Peppol lists all take the rule from here.
void DocListSDAO::addTerminatedEntries(SqlFilterMap& filters) {
    filters.set("number>", 0);
    filters.set("isEditing", false);
}

SqlFilterMap DocListSDAO::openDeliveriesFilters(const SqlFilterMap& selectFilter) {
    // The flags as booleans: the object database compares a flag with a boolean only.
    SqlFilterMap filters = {{"journalType", "CD"}, {"isClosed", 0},    {"deleted", false}, {"posOperation", ""},
                            {"journalId2", ""}};
    addTerminatedEntries(filters);
    addSelectEntries(selectFilter, filters);
    return filters;
}

SqlFilterMap DocListSDAO::openOrdersFilters(const SqlFilterMap& selectFilter) {
    SqlFilterMap filters = {{"journalType", "CO"}, {"isClosed", 0}, {"deleted", false}};
    addTerminatedEntries(filters);
    addSelectEntries(selectFilter, filters);
    return filters;
}

Result<std::vector<Doc>> DocListSDAO::getOpenDeliveriesSync(const SqlFilterMap& selectFilter) const {
    // Refused before any query: a dateFrom given as text would otherwise be skipped by
    // addSelectEntries, and the list would come back wider than asked without an error.
    if (std::string e = workListKindError(selectFilter); !e.empty()) return failure(e);
    RecordReadBatch batch;
    return getListFilterSync(
        {.filters = openDeliveriesFilters(selectFilter), .sortProperties = {SqlSortProperty::asc("date")}});
}

Result<std::vector<Doc>> DocListSDAO::getOpenOrdersSync(const SqlFilterMap& selectFilter) const {
    if (std::string e = workListKindError(selectFilter); !e.empty()) return failure(e);
    RecordReadBatch batch;
    return getListFilterSync(
        {.filters = openOrdersFilters(selectFilter), .sortProperties = {SqlSortProperty::asc("date")}});
}

// Streams the matching rows to the callback instead of building Docs, and returns how many were
// handed over. Rows may already have reached the callback when a failure comes back, so a caller
// that adds up must discard its totals on failure, and also whenever restart is called.
Result<int64_t> DocListSDAO::forEachBaseSumSync(const SqlFilterMap& filters, const std::function<void()>& restart,
                                                const std::function<void(const DocBaseSum&)>& each) const {
    SqlStatement where;
    if (std::string e = filter()._getWhereClause(filters, "", {}, where); !e.empty()) return failure(e);
    int64_t count = 0;
    std::string bad;
    // One object is refilled for every row, so the callback must copy whatever it keeps beyond its
    // own call.
    DocBaseSum doc;
    const std::string error = scanRows(
        "SELECT [date], [journalType], [totalBaseAmounts] FROM " + quotedTable() + " " + where.sql, where.params,
        [&] {
            // When the scan starts over, the rows come again from the first one. Without this
            // reset they would be counted twice, and an unreadable amount from the abandoned pass
            // would fail the new one.
            count = 0;
            bad.clear();
            if (restart) restart();
        },
        [&](const SqlCursor& c) {
            // The row callback returns nothing and so cannot stop the scan. After the first
            // unreadable amount the remaining rows are passed over, and that first message is the
            // one reported.
            if (!bad.empty()) return;
            // Stored as the record store writes them: milliseconds since 1970 (0: no date), and
            // the bases joined by "|" with "." as decimal mark.
            const int64_t ms = c.integer(0);
            // The stored milliseconds become microseconds: 1500 is passed on as 1500000.
            doc.date = ms == 0 ? std::nullopt : std::optional<DateTime>(DateTime::fromEpochMicros(ms * 1000));
            doc.journalType = c.text(1);
            doc.bases = 0.0;
            std::string_view list = c.text(2);
            // Cuts the text at each bar, trims the part and adds it up. "10| 2.5 ||4" gives 10,
            // 2.5, an empty part that is skipped, and 4, so bases ends at 16.5. An empty text
            // leaves it at 0.
            while (!list.empty()) {
                const size_t bar = list.find('|');
                std::string_view part = list.substr(0, bar);
                list = bar == std::string_view::npos ? std::string_view() : list.substr(bar + 1);
                auto blank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; };
                while (!part.empty() && blank(part.front())) part.remove_prefix(1);
                while (!part.empty() && blank(part.back())) part.remove_suffix(1);
                if (part.empty()) continue;
                const std::optional<double> v = NumericTools::parseDouble(part);
                if (!v) {
                    bad = "a base amount that is not a number: \"" + std::string(part) + "\"";
                    return;
                }
                doc.bases += *v;
            }
            ++count;
            each(doc);
        });
    // An error of the scan itself is reported ahead of an unreadable amount.
    if (!error.empty()) return failure(error);
    if (!bad.empty()) return failure(bad);
    return count;
}

// Returns one page of the given documents, newest first and not in the order of ids. An id given
// twice still yields one row, since IN only tests membership. No condition on the deleted flag is
// added, so the ids alone decide, together with the search.
Result<std::vector<Doc>> DocListSDAO::getListIdsSync(int64_t count, const std::vector<int64_t>& ids, int64_t offset,
                                                     const std::string& search) const {
    if (ids.empty() || count <= 0) return std::vector<Doc>{};
    std::string sql = "SELECT * FROM " + quotedTable() + " WHERE [id] IN (";
    SqlValues values;
    if (ids.size() <= kDocListIdsInline) {
        // One mark and one value per id, in step: three ids give "?, ?, ?".
        for (size_t i = 0; i < ids.size(); ++i) {
            sql += i > 0 ? ", ?" : "?";
            values.emplace_back(ids[i]);
        }
    } else {
        // Here the whole list is a single bound value, so 501 ids or 50000 take one "?".
        sql += "SELECT [value] FROM json_each(?)";
        values.emplace_back(joinedIds(ids));
    }
    sql += ")";
    if (!search.empty()) {
        // The typed text is escaped: "%" and "_" match themselves.
        const std::string pattern = FilterGrammar::likePattern(FilterOp::contains, search);
        // The group is wrapped in parentheses when joined, because AND binds tighter than OR:
        // without them a match on the second or third column would bring in documents outside the
        // id list. The pattern is bound once per column.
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
    // A negative offset is taken as 0. Count and offset are added last because their marks close
    // the statement.
    values.emplace_back(offset > 0 ? offset : int64_t{0});
    RecordReadBatch batch;
    return toRecords(selectRows(sql, values));
}

// SQL promises no order for an IN list, so the documents are read first and then lined up again by
// id. The ids must be distinct, since each Doc is moved out when its id comes up. The walk covers
// about kDocTextWalk documents at most, which keeps the number of marks small.
Result<std::vector<Doc>> DocListSDAO::docsInOrder(const std::vector<int64_t>& ids) const {
    if (ids.empty()) return std::vector<Doc>{};
    std::string marks;
    SqlValues values;
    for (int64_t id : ids) {
        marks += marks.empty() ? "?" : ", ?";
        values.emplace_back(id);
    }
    // Each filled straight from the engine's row, with the read's plan kept for the next page.
    Result<std::vector<Doc>> read = records("SELECT * FROM " + quotedTable() + " WHERE [id] IN (" + marks + ")", values);
    if (!read.ok()) return read;
    // The pointers lead into the vector just read, which must not grow or shrink until the loop
    // below has emptied it.
    std::unordered_map<int64_t, Doc*> byId;
    for (Doc& d : read.value()) byId.emplace(d.id, &d);
    std::vector<Doc> out;
    out.reserve(ids.size());
    // A document removed in between is simply missing.
    for (int64_t id : ids)
        if (auto at = byId.find(id); at != byId.end()) out.push_back(std::move(*at->second));
    return out;
}

// Returns one page of the documents that match where, newest first. With a text it tries three
// ways in turn: a walk over the newest documents, the text index, then a pass over everything
// matching. The where must be a non-empty clause starting with "WHERE", because further conditions
// are appended with AND, and whereValues must follow the order of its marks.
Result<std::vector<Doc>> DocListSDAO::searchedPageSync(const std::string& where, const SqlValues& whereValues,
                                                       const std::string& search, int64_t count,
                                                       int64_t offset) const {
    SqlStatement order;
    if (std::string e = filter()._getOrderBy(docListNewestFirst(), order); !e.empty()) return failure(e);
    const SqlStatement limit = SqlFilter::getLimit(count, offset);
    const std::string tail = " " + order.sql + (limit.sql.empty() ? "" : " " + limit.sql);
    if (search.empty()) {
        SqlValues values = whereValues;
        values.insert(values.end(), limit.params.begin(), limit.params.end());
        return toRecords(selectRows("SELECT * FROM " + quotedTable() + " " + where + tail, values));
    }
    SqlStatement text;
    if (std::string e = filter()._getWhereClause({}, search, docListJournalSearchColumns(), text); !e.empty())
        return failure(e);
    // The clause arrives with its own leading "WHERE ". Those six characters are cut off so that
    // the bare condition can follow an AND or stand inside another statement.
    const std::string textCondition = text.sql.substr(std::string("WHERE ").size());
    // Each statement that uses this ends with the text condition followed by the tail, so the
    // text's values and then the limit's go after whatever the statement bound before them.
    auto withText = [&](SqlValues values) {
        values.insert(values.end(), text.params.begin(), text.params.end());
        values.insert(values.end(), limit.params.begin(), limit.params.end());
        return values;
    };
    // The walk is only worth trying for a limited page: its result is accepted when it holds
    // exactly count documents, which means nothing without a count.
    if (count > 0) {
        // A text many documents hold fills the page among the newest ones: the walk down the
        // order goes no further than the kDocTextWalk-th document and stops at the page's last
        // one holding the text, then the page's documents alone are read.
        SqlValues boundValues = whereValues;
        // Offsets start at 0, so 499 lands on the 500th document. When there is no such row the
        // list is shorter than the walk, and it is walked whole without a bound.
        boundValues.emplace_back(kDocTextWalk - 1);
        Result<std::optional<SqlRow>> bound = selectFirst(
            "SELECT [date], [id] FROM " + quotedTable() + " " + where + " " + order.sql + " LIMIT 1 OFFSET ?", boundValues);
        if (!bound.ok()) return failure(bound.error());
        Result<SqlRows> walked = failure(std::string());
        const DynValue* boundDate = bound.value() ? bound.value()->find("date") : nullptr;
        // An integer date on the bound row allows a comparison on date and id. A bound row with a
        // NULL date does not, since no comparison with NULL is ever true, and the other branch
        // then cuts by LIMIT instead.
        if (!bound.value() || (boundDate != nullptr && boundDate->isInt())) {
            std::string bounded = where;
            SqlValues values = whereValues;
            if (bound.value()) {
                // A date left NULL sorts last: the documents before a bound with a date have one.
                bounded += " AND [date] >= ? AND ([date] > ? OR [id] >= ?)";
                // The date fills two marks and the id the third. With a bound of date 1000 and id
                // 7, a document of date 1001 passes whatever its id, one of date 1000 passes from
                // id 7 up, and one of date 999 fails. The first test alone already gives an index
                // on the date a range to start from.
                values.emplace_back(boundDate->asInt());
                values.emplace_back(boundDate->asInt());
                values.emplace_back(bound.value()->integer("id"));
            }
            walked = selectRows("SELECT [id] FROM " + quotedTable() + " " + bounded + " AND " + textCondition + tail,
                                withText(std::move(values)));
        } else {
            // The walk reaches documents without a date: their searched columns, then the text.
            std::string narrow = "[id], [date]";
            for (const std::string& column : docListJournalSearchColumns()) narrow += ", [" + column + "]";
            SqlValues values = whereValues;
            values.emplace_back(kDocTextWalk);
            walked = selectRows("SELECT [id] FROM (SELECT " + narrow + " FROM " + quotedTable() + " " + where + " " +
                                    order.sql + " LIMIT ?) WHERE " + textCondition + tail,
                                withText(std::move(values)));
        }
        if (!walked.ok()) return failure(walked.error());
        // A full page is final, because the walk took the newest documents and no match further
        // down could precede these. A short one proves nothing: if 12 of 50 are found, the others
        // may lie beyond the walk, so the search goes on below.
        if (static_cast<int64_t>(walked->size()) == count) {
            std::vector<int64_t> ids;
            ids.reserve(walked->size());
            for (const SqlRow& row : walked.value()) ids.push_back(row.integer("id"));
            return docsInOrder(ids);
        }
    }
    // A rarer text: the text index names the documents holding it (and some more, as it folds
    // more than ASCII case); the conditions still decide, so the answer is the plain pass's.
    const std::optional<SqliteSchema::TextIndex> index = SqliteSchema::textIndex(tableName());
    // The index serves only if it covers the same columns as the text condition and can handle
    // this text. Otherwise the full pass answers.
    if (index && index->columns == docListJournalSearchColumns() && SqliteSchema::textIndexServes(search)) {
        // A declared index may not exist in this database, so its table is looked up before a
        // statement names it.
        Result<std::optional<SqlRow>> built = selectFirst(
            "SELECT 1 AS [n] FROM sqlite_master WHERE [type] = 'table' AND [name] = ?", {DynValue(index->name)});
        if (built.ok() && built.value()) {
            const std::string fts = SqliteSchema::quote(index->name);
            // The phrase comes first because its MATCH stands in the subselect, ahead of the marks
            // of where. The subselect names its column textId, which leaves a bare [id] in where
            // referring to the document table alone.
            SqlValues values{DynValue(SqliteSchema::textIndexPhrase(search))};
            values.insert(values.end(), whereValues.begin(), whereValues.end());
            // The matches drive the join: each is then read by its id.
            Result<std::vector<Doc>> indexed = toRecords(selectRows(
                "SELECT " + quotedTable() + ".* FROM (SELECT rowid AS [textId] FROM " + fts + " WHERE " + fts +
                    " MATCH ?) AS [matched] CROSS JOIN " + quotedTable() + " ON " + quotedTable() +
                    ".[id] = [matched].[textId] " + where + " AND " + textCondition + tail,
                withText(std::move(values))));
            // Without a usable index (its build failed, logged) the pass below still answers.
            if (indexed.ok()) return indexed;
        }
    }
    return toRecords(selectRows("SELECT * FROM " + quotedTable() + " " + where + " AND " + textCondition + tail,
                                withText(whereValues)));
}

// Pages by offset: documents added or removed between two calls shift the following pages.
// getDocumentsAfterSync continues from a document instead.
Result<std::vector<Doc>> DocListSDAO::getDocumentsSync(int64_t count, int64_t offset,
                                                       const DocJournalIds& journalIds,
                                                       const std::string& search) const {
    SqlStatement where;
    if (std::string e = filter()._getWhereClause(journalListFilters(journalIds), "", {}, where); !e.empty())
        return failure(e);
    RecordReadBatch batch;
    return searchedPageSync(where.sql, where.params, search, count, offset);
}

// Continues a newest-first list after the document whose date and id are given, that document
// excluded. Since the place is found by comparing and not by counting, newer documents stored in
// the meantime do not shift the page. Documents with a date value are read first, then those with
// NULL, as two searches.
Result<std::vector<Doc>> DocListSDAO::getDocumentsAfterSync(int64_t count, const std::optional<DateTime>& afterDate,
                                                            int64_t afterId,
                                                            const DocJournalIds& journalIds,
                                                            const std::string& search) const {
    SqlStatement where;
    if (std::string e = filter()._getWhereClause(journalListFilters(journalIds), "", {}, where); !e.empty())
        return failure(e);

    // The store writes a missing date as 0, so the key's stored value is that. The "<=" bound
    // lets the (journalId, date) or (date) index start at the key; the rest only sorts out the
    // documents of that same date.
    SqlValues values = where.params;
    // The date goes through the filter's own conversion so that it is compared in the form the
    // column holds. The conversion yields a list, of which a single date needs the first entry.
    const DynValue at = afterDate ? SqlFilter::_getValue(SqlFilterValue(*afterDate)).front() : DynValue(0);
    // With a key of date 2000 and id 15, a document of date 2000 and id 14 is next in line, id 15
    // itself is left out, and date 1999 passes with any id.
    values.insert(values.end(), {at, at, afterId});
    RecordReadBatch batch;
    Result<std::vector<Doc>> page =
        searchedPageSync(where.sql + " AND [date] <= ? AND ([date] < ? OR [id] < ?)", values, search, count, 0);
    if (!page.ok()) return page;
    // A full page needs no undated rows, as they come after all of its documents. Past this line a
    // limited page still has at least one place left.
    if (count > 0 && static_cast<int64_t>(page->size()) >= count) return page;
    // Rows with a NULL date (not written by this store) sort after every value.
    SqlValues nullValues = where.params;
    std::string condition = " AND [date] IS NULL";
    if (!afterDate) {
        condition += " AND [id] < ?";
        nullValues.emplace_back(afterId);
    }
    // Only the remaining places are asked for: with a count of 50 and 30 documents found, 20. The
    // offset stays 0 because the conditions already mark where to begin.
    Result<std::vector<Doc>> undated = searchedPageSync(
        where.sql + condition, nullValues, search, count > 0 ? count - static_cast<int64_t>(page->size()) : 0, 0);
    if (!undated.ok()) return undated;
    for (Doc& d : undated.value()) page->push_back(std::move(d));
    return page;
}

// --- Peppol work lists ---

namespace {

// Names the kind of a value for the messages of workListKindError. Whatever passes none of the
// tests is called a date-time, so a further kind of value would need its own line here.
const char* docListKindName(const DynValue& v) {
    if (v.isNull()) return "null";
    if (v.isBool()) return "a boolean";
    if (v.isInt()) return "an integer";
    if (v.isDouble()) return "a decimal";
    if (v.isString()) return "a text";
    return "a date-time";
}

}  // namespace

// Returns an empty text when every known key holds a value of its kind, otherwise a message about
// the first misfit in the order of the table. Keys that the table does not name are not looked at,
// so a new selection key has to be entered here to be checked.
std::string DocListSDAO::workListKindError(const SqlFilterMap& conditions) {
    enum class Kind { text, integer, dateTime, boolean };
    struct Key {
        const char* name;
        Kind kind;
        bool list;  // a list of that kind is taken too
    };
    static const Key keys[] = {
        {"journalTypes", Kind::text, true},      {"statuses", Kind::integer, true},
        {"startDate", Kind::dateTime, false},    {"checkDate", Kind::dateTime, false},
        {"journalId", Kind::text, false},        {"thirdPartyId", Kind::text, false},
        {"dateFrom", Kind::dateTime, false},     {"dateTo", Kind::dateTime, false},
        {"showSelectedOnly", Kind::boolean, false}, {"peppolTechnicalStatus", Kind::integer, false},
        {"peppolBusinessStatus", Kind::integer, false},
    };
    // Kinds must match exactly and nothing is converted: a status given as the text "3" is
    // refused, not read as a number.
    auto fits = [](Kind kind, const DynValue& v) {
        switch (kind) {
            case Kind::text: return v.isString();
            case Kind::integer: return v.isInt();
            case Kind::dateTime: return v.isDateTime();
            case Kind::boolean: return v.isBool();
        }
        return false;
    };
    auto kindName = [](Kind kind) {
        switch (kind) {
            case Kind::text: return "a text";
            case Kind::integer: return "an integer";
            case Kind::dateTime: return "a date-time";
            case Kind::boolean: return "a boolean";
        }
        return "";
    };
    for (const Key& key : keys) {
        const SqlFilterValue* v = conditions.find(key.name);
        if (v == nullptr) continue;
        const std::string expected = std::string(kindName(key.kind)) + (key.list ? " or a list of them" : "");
        if (v->isList()) {
            // For example, a list under journalId gives: The work-list value "journalId" is a
            // list, not a text.
            if (!key.list) return "The work-list value \"" + std::string(key.name) + "\" is a list, not " + expected;
            for (const DynValue& e : v->list())
                if (!fits(key.kind, e))
                    return "The work-list value \"" + std::string(key.name) + "\" holds " + docListKindName(e) +
                           ", not " + kindName(key.kind);
            // A list has been judged by its entries, so the test for a single value below must not
            // run on it. An empty list passes, while a null entry does not.
            continue;
        }
        // A single null is let through, and peppolFilters and addSelectEntries then treat the
        // selection's single keys as if they were absent.
        if (!v->value().isNull() && !fits(key.kind, v->value()))
            return "The work-list value \"" + std::string(key.name) + "\" is " + docListKindName(v->value()) +
                   ", not " + expected;
    }
    return "";
}

// Builds the conditions shared by the Peppol page and its count. With withChoices false, the
// statuses and selection picked by the user are left out, so the count covers the whole work list
// while the page may show only part of it.
SqlFilterMap DocListSDAO::peppolFilters(const SqlFilterMap& c, bool withChoices) {
    auto single = [&](std::string_view key) -> const DynValue* {
        const SqlFilterValue* v = c.find(key);
        return v != nullptr && !v->isList() && !v->value().isNull() ? &v->value() : nullptr;
    };
    // A single value becomes a list of one. An absent key becomes an empty list, which matches no
    // document, so a missing journalTypes gives an empty answer and not documents of every type.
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
    // A chosen technical status takes the place of the statuses list: with statuses 1 and 2 and a
    // choice of 2, only 2 is asked for. Without a choice the whole list applies.
    const DynValue* technical = withChoices ? single("peppolTechnicalStatus") : nullptr;
    if (technical != nullptr)
        filters.set("peppolTechnicalStatus", *technical);
    else
        filters.set("peppolTechnicalStatus", list("statuses"));
    if (withChoices) {
        if (const DynValue* business = single("peppolBusinessStatus")) filters.set("peppolBusinessStatus", *business);
        // The selection's journal, third party, dates (both included) and selected flag.
        addSelectEntries(c, filters);
    }
    addTerminatedEntries(filters);
    filters.set("isToSendToPeppol", true);
    filters.set("deleted", false);
    return filters;
}

Result<std::vector<Doc>> DocListSDAO::getDocToSendOrCheckPeppolSync(const SqlFilterMap& conditions,
                                                                    bool /*isToSend*/, int64_t count,
                                                                    int64_t offset) const {
    // Checked first because peppolFilters skips a start date or check date of the wrong kind,
    // which would widen the list without a word.
    if (std::string e = workListKindError(conditions); !e.empty()) return failure(e);
    return getListFilterSync({.count = count,
                              .filters = peppolFilters(conditions, true),
                              .offset = offset,
                              .sortProperties = docListNewestFirst()});
}

Result<int64_t> DocListSDAO::countDocToSendOrCheckPeppolSync(const SqlFilterMap& conditions, bool /*isToSend*/) const {
    if (std::string e = workListKindError(conditions); !e.empty()) return failure(e);
    return getCountFilterSync(peppolFilters(conditions, false));
}

}  // namespace neska
