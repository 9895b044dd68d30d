#include "store/dao_sqlite/third_party_sdao.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <unordered_set>

#include "base/tools/string_tools.h"
#include "model/dictionary/tables/dic_third_party.h"
#include "store/dao_sqlite/sqlite_schema.h"

namespace neska {

template class BaseSDAO<ThirdParty>;

namespace {

// One LIKE pattern that holds the characters of the text in order with anything between and
// around them; each character of the text stands for itself ("%" and "_" included).
std::string thirdPartyVatPattern(const std::string& text) {
    std::string pattern = "%";
    for (size_t i = 0; i < text.size();) {
        size_t next = i + 1;
        // The bytes of one UTF-8 character stay together.
        while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
        const char c = text[i];
        if (next == i + 1 && (c == '%' || c == '_' || c == '\\')) pattern += '\\';
        pattern.append(text, i, next - i);
        pattern += '%';
        i = next;
    }
    return pattern;
}

// Whatever the other fields hold, the lists page by name, then by local id (names repeat).
constexpr const char* kThirdPartyOrder = " ORDER BY [name] ASC, [id] ASC";
// The same order without an index: one pass through the rows selected, then a sort of them.
constexpr const char* kThirdPartyOrderByScan = " ORDER BY +[name] ASC, +[id] ASC";
// The rows after a (name, id) in that order, bound as the name three times, then the id; the lower
// bound alone lets the index start at the key.
constexpr const char* kThirdPartyAfterKey = "([name] >= ? AND ([name] > ? OR ([name] = ? AND [id] > ?)))";
// How many third parties, in name order, a text search looks through before the text index.
constexpr int64_t kThirdPartyTextWalk = 500;
// Above that many rows holding the text, walking the name order beats sorting them.
constexpr int64_t kThirdPartyTextSort = 2000;
constexpr const char* kThirdPartyTextColumns =
    "[id], [name], [thirdPartyCode], [email], [addrCity], [addrZip], [contactFirstName], [contactName]";

// The role of a list as a condition that the role's index serves.
std::string thirdPartyRoleCondition(ThirdPartyType type) {
    switch (type) {
        case ThirdPartyType::customer:
        case ThirdPartyType::customerPos:
            return "[isCustomer] = 1";
        case ThirdPartyType::supplier:
            return "[isSupplier] = 1";
        case ThirdPartyType::warehouse:
            return "[warehouseCode] > ''";
        case ThirdPartyType::all:
            break;
    }
    return "";
}

void thirdPartyAppend(SqlValues& to, const SqlValues& from) { to.insert(to.end(), from.begin(), from.end()); }

// The name order of a role's rows (local ids), as far as the walks among a text's matches have
// read it, while the table's rows stay as they were then (SqliteService::TableWriteMark): a
// common text is then looked up among the matches here, and not entry by entry in the engine.
struct ThirdPartyNameOrder {
    std::string key;  // the role's conditions with their values
    SqliteService::TableWriteMark mark{};
    std::vector<int64_t> ids{};
    // Where the next part goes on: after the last id read, under its name (none: NULL).
    std::optional<std::string> lastName{};
    bool complete = false;
    // Where the rows stood at the last walk that found no order to keep: an order is read only
    // when the rows have stayed as they were from one search to the next, so that a folder that
    // changes between searches keeps walking in the engine.
    std::optional<SqliteService::TableWriteMark> seen{};
};
// The orders of a thread's last roles (a connection serves one thread at a time).
constexpr size_t kThirdPartyNameOrdersKept = 4;
thread_local std::vector<ThirdPartyNameOrder> thirdPartyNameOrders;
// The name order is read in parts of this many ids, doubling up to the largest.
constexpr int64_t kThirdPartyOrderPart = 4096;
constexpr int64_t kThirdPartyOrderPartMost = 65536;
// The matches of the name order are checked against the text conditions this many at a time (one
// statement text for each part, so that it is prepared once).
constexpr size_t kThirdPartyCheckPart = 64;

// The key of a role's conditions; none when a value is not a whole number (only the flags are).
std::optional<std::string> thirdPartyOrderKey(const std::string& baseWhere, const SqlValues& baseValues) {
    std::string key = baseWhere;
    for (const DynValue& v : baseValues) {
        if (!v.isInt()) return std::nullopt;
        key += '\x1f';
        key += std::to_string(v.asInt());
    }
    return key;
}

}  // namespace

ThirdPartySDAO::ThirdPartySDAO() : BaseSDAO(std::make_shared<DicThirdParty>(), [] { return ThirdParty(); }) {}

const std::vector<std::string>& ThirdPartySDAO::searchProperties() {
    static const std::vector<std::string> properties{"thirdPartyCode", "name",        "email",      "addrCity",
                                                     "addrZip",        "contactFirstName", "contactName"};
    return properties;
}

const std::vector<SqlSortProperty>& ThirdPartySDAO::sortProperties() {
    static const std::vector<SqlSortProperty> properties{SqlSortProperty::asc("name")};
    return properties;
}

Result<std::optional<ThirdParty>> ThirdPartySDAO::getByThirdPartyCodeSync(const std::string& code) const {
    return first("SELECT * FROM " + quotedTable() + " WHERE [thirdPartyCode] = ? AND [deleted] = 0 LIMIT 1", {code});
}

Result<std::optional<ThirdParty>> ThirdPartySDAO::getSameKeyObjectSync(const ThirdParty& record) const {
    Result<std::optional<ThirdParty>> byId = BaseSDAO::getSameKeyObjectSync(record);
    if (!byId.ok() || byId.value() || record.thirdPartyCode.empty()) return byId;
    return first("SELECT * FROM " + quotedTable() +
                     " WHERE [thirdPartyCode] = ? AND [isCustomer] = ? AND [isSupplier] = ? AND [deleted] = 0 AND "
                     "[id] <> ? ORDER BY [id] ASC LIMIT 1",
                 {record.thirdPartyCode, int64_t{record.isCustomer ? 1 : 0}, int64_t{record.isSupplier ? 1 : 0},
                  record.id});
}

Result<std::optional<ThirdParty>> ThirdPartySDAO::getByEmailSync(const std::string& email) const {
    return first("SELECT * FROM " + quotedTable() +
                     " WHERE [email] = ? COLLATE NOCASE AND [deleted] = 0 ORDER BY [id] ASC LIMIT 1",
                 {email});
}

Result<std::vector<ThirdParty>> ThirdPartySDAO::listWith(SqlFilterMap filters, int64_t count,
                                                         const std::string& filter, bool isDeleted, bool isHidden,
                                                         int64_t offset) const {
    SqlFilterMap all{{"deleted", isDeleted}, {"isHidden", isHidden}};
    for (const auto& [key, value] : filters) all.set(key, value);
    return getListFilterSync({.count = count,
                              .filters = std::move(all),
                              .listSearchProperties = searchProperties(),
                              .offset = offset,
                              .search = filter,
                              .sortProperties = sortProperties()});
}

Result<std::vector<ThirdParty>> ThirdPartySDAO::getListPageSync(const ThirdPartyListQuery& query) const {
    // The role and the two flags: what the role's index holds before the name.
    std::vector<std::string> base;
    if (std::string role = thirdPartyRoleCondition(query.type); !role.empty()) base.push_back(std::move(role));
    base.push_back("[deleted] = ?");
    base.push_back("[isHidden] = ?");
    SqlValues baseValues{DynValue(int64_t{query.isDeleted ? 1 : 0}), DynValue(int64_t{query.isHidden ? 1 : 0})};
    if (query.after) {
        base.push_back(kThirdPartyAfterKey);
        for (int i = 0; i < 3; ++i) baseValues.emplace_back(query.after->name);
        baseValues.emplace_back(query.after->id);
    }
    SqlStatement text;
    if (!query.search.empty()) {
        if (std::string e = filter()._getWhereClause({}, query.search, searchProperties(), text); !e.empty())
            return failure(e);
        if (!text.sql.empty()) text.sql = text.sql.substr(std::string("WHERE ").size());
    }
    const std::string baseWhere = StringTools::join(base, " AND ");
    const std::string where = text.sql.empty() ? baseWhere : baseWhere + " AND " + text.sql;
    SqlValues whereValues = baseValues;
    thirdPartyAppend(whereValues, text.params);
    // The few warehouses are sorted; every other role walks its index in name order.
    const char* order = query.type == ThirdPartyType::warehouse ? kThirdPartyOrderByScan : kThirdPartyOrder;
    const SqlStatement limit = SqlFilter::getLimit(query.count, query.after ? 0 : query.offset);
    if (limit.sql.empty())
        return toRecords(selectRows("SELECT * FROM " + quotedTable() + " WHERE " + where + order, whereValues));

    // The page's local ids first, the rows of the page alone then.
    std::vector<int64_t> pageIds;
    bool found = false;
    auto takeIds = [&](const Result<SqlRows>& rows) {
        if (!rows.ok()) return;
        pageIds.clear();
        for (const SqlRow& row : rows.value()) pageIds.push_back(row.integer("id"));
    };
    if (!text.sql.empty() && query.type != ThirdPartyType::warehouse && (query.after || query.offset == 0)) {
        // A common text fills the page from the first names of the role: the role's index is
        // walked in order up to the key of its kThirdPartyTextWalk-th name, and stops at the
        // page's last row that holds the text.
        const Result<std::optional<SqlRow>> hasNull =
            selectFirst("SELECT [id] FROM " + quotedTable() + " WHERE " + baseWhere + " AND [name] IS NULL LIMIT 1",
                        baseValues);
        SqlValues boundValues = baseValues;
        boundValues.emplace_back(kThirdPartyTextWalk - 1);
        const Result<std::optional<SqlRow>> bound =
            hasNull.ok() && !hasNull.value()
                ? selectFirst("SELECT [name], [id] FROM " + quotedTable() + " WHERE " + baseWhere + kThirdPartyOrder +
                                  " LIMIT 1 OFFSET ?",
                              boundValues)
                : Result<std::optional<SqlRow>>(failure(std::string("names missing")));
        Result<SqlRows> walked = failure(std::string());
        if (bound.ok()) {
            std::string sql = "SELECT [id] FROM " + quotedTable() + " WHERE " + baseWhere;
            SqlValues walkValues = baseValues;
            if (bound.value()) {
                // Names are never NULL here: the bound keeps the walk on the role's first names.
                sql += " AND ([name] <= ? AND ([name] < ? OR [id] <= ?))";
                const std::string name = bound.value()->text("name");
                walkValues.emplace_back(name);
                walkValues.emplace_back(name);
                walkValues.emplace_back(bound.value()->integer("id"));
            }
            thirdPartyAppend(walkValues, text.params);
            thirdPartyAppend(walkValues, limit.params);
            walked = selectRows(sql + " AND " + text.sql + kThirdPartyOrder + " " + limit.sql, walkValues);
        } else {
            // A role with rows without a name: its first names, then the text among them.
            SqlValues walkValues = baseValues;
            walkValues.emplace_back(kThirdPartyTextWalk);
            thirdPartyAppend(walkValues, text.params);
            thirdPartyAppend(walkValues, limit.params);
            walked = selectRows(std::string("SELECT [id] FROM (SELECT ") + kThirdPartyTextColumns + " FROM " +
                                    quotedTable() + " WHERE " + baseWhere + kThirdPartyOrder + " LIMIT ?) WHERE " +
                                    text.sql + kThirdPartyOrder + " " + limit.sql,
                                walkValues);
        }
        takeIds(walked);
        found = walked.ok() && static_cast<int64_t>(pageIds.size()) == query.count;
    }
    // The warehouses' own index holds so few rows that their pass is the quickest.
    if (!found && !text.sql.empty() && query.type != ThirdPartyType::warehouse) {
        if (textIndexCondition(query.search, searchProperties())) {
            if (Result<std::vector<int64_t>> matches = textIndexMatches(query.search); matches.ok()) {
                if (static_cast<int64_t>(matches->size()) > kThirdPartyTextSort) {
                    // Many rows hold the text: the role's names in order, each looked up among them.
                    Result<std::vector<int64_t>> walked = walkNamesAmong(matches.value(), baseWhere, baseValues, text,
                                                                         query.offset, query.count, query.after.has_value());
                    if (walked.ok()) {
                        pageIds = std::move(walked.value());
                        found = true;
                    }
                } else {
                    // Few: those rows, sorted; the ids already read stand for the index.
                    pageIds.clear();
                    found = true;
                    if (!matches->empty()) {
                        SqlValues textValues(matches->begin(), matches->end());
                        thirdPartyAppend(textValues, whereValues);
                        thirdPartyAppend(textValues, limit.params);
                        const std::vector<std::string> marks(matches->size(), "?");
                        const Result<SqlRows> sorted = selectRows(
                            "SELECT [id] FROM " + quotedTable() + " WHERE [id] IN (" + StringTools::join(marks, ", ") +
                                ") AND " + where + kThirdPartyOrderByScan + " " + limit.sql,
                            textValues);
                        takeIds(sorted);
                        found = sorted.ok();
                    }
                }
            }
        }
    }
    if (!found) {
        SqlValues pageValues = whereValues;
        thirdPartyAppend(pageValues, limit.params);
        const Result<SqlRows> plain = selectRows("SELECT [id] FROM " + quotedTable() + " WHERE " + where +
                                                     (text.sql.empty() ? order : kThirdPartyOrderByScan) + " " + limit.sql,
                                                 pageValues);
        if (!plain.ok()) return failure(plain.error());
        takeIds(plain);
    }
    if (pageIds.empty()) return std::vector<ThirdParty>{};
    std::unordered_map<int64_t, size_t> place;
    SqlValues ids;
    std::vector<std::string> marks;
    for (int64_t id : pageIds) {
        place.emplace(id, ids.size());
        ids.emplace_back(id);
        marks.emplace_back("?");
    }
    // Each filled straight from the engine's row, with the read's plan kept for the next page.
    Result<std::vector<ThirdParty>> read =
        records("SELECT * FROM " + quotedTable() + " WHERE [id] IN (" + StringTools::join(marks, ", ") + ")", ids);
    if (!read.ok()) return read;
    // Back in the order of the page; a row removed in between is simply missing.
    std::vector<std::optional<ThirdParty>> ordered(ids.size());
    for (ThirdParty& t : read.value()) {
        auto at = place.find(t.id);
        if (at != place.end()) ordered[at->second] = std::move(t);
    }
    std::vector<ThirdParty> page;
    page.reserve(ordered.size());
    for (std::optional<ThirdParty>& t : ordered)
        if (t) page.push_back(std::move(*t));
    return page;
}

Result<std::vector<int64_t>> ThirdPartySDAO::walkNamesAmong(const std::vector<int64_t>& matches,
                                                          const std::string& baseWhere, const SqlValues& baseValues,
                                                          const SqlStatement& text, int64_t offset, int64_t count,
                                                          bool hasAfter) const {
    // One statement walks the role's index in name order: the entries whose id is not among the
    // matches are passed over inside the engine, on the index alone; for the others the text
    // conditions on the row itself decide (the index folds more than ASCII case). The row is read
    // in a subquery, so that the walk needs nothing but the index (a condition on the walked
    // table's own columns would have each entry's id read twice). SQLite's own IN probe would
    // cost several times a step of the index, and a common text is often met far down the names.
    // A page from the start walks the name order that this thread keeps instead, in memory.
    if (!hasAfter) {
        if (Result<std::vector<int64_t>> kept = walkKeptNamesAmong(matches, baseWhere, baseValues, text, offset, count);
            kept.ok())
            return kept;
    }
    const SqliteService::IdSet among(matches);
    const SqlStatement limit = SqlFilter::getLimit(count, hasAfter ? 0 : offset);
    SqlValues values = baseValues;
    thirdPartyAppend(values, text.params);
    thirdPartyAppend(values, limit.params);
    std::vector<int64_t> ids;
    const std::string e =
        scanRows("SELECT [id] FROM " + quotedTable() + " WHERE " + baseWhere + " AND " +
                     SqliteService::IdSet::kFunction + "([id]) AND EXISTS (SELECT 1 FROM " + quotedTable() +
                     " AS [kept] WHERE [kept].[id] = " + quotedTable() + ".[id] AND " + text.sql + ")" +
                     kThirdPartyOrder + " " + limit.sql,
                 values, [&] { ids.clear(); }, [&](const SqlCursor& c) { ids.push_back(c.integer(0)); });
    if (!e.empty()) return failure(e);
    return ids;
}

Result<std::vector<int64_t>> ThirdPartySDAO::walkKeptNamesAmong(const std::vector<int64_t>& matches,
                                                              const std::string& baseWhere,
                                                              const SqlValues& baseValues, const SqlStatement& text,
                                                              int64_t offset, int64_t count) const {
    const std::optional<std::string> key = thirdPartyOrderKey(baseWhere, baseValues);
    if (!key) return failure(std::string("the role's conditions are not kept"));
    const Result<SqliteService::TableWriteMark> mark = SqliteService::tableWriteMark("ThirdParty", isLocal());
    if (!mark.ok()) return failure(mark.error());
    auto found = std::find_if(thirdPartyNameOrders.begin(), thirdPartyNameOrders.end(),
                              [&](const ThirdPartyNameOrder& o) { return o.key == *key; });
    if (found == thirdPartyNameOrders.end()) {
        if (thirdPartyNameOrders.size() >= kThirdPartyNameOrdersKept)
            thirdPartyNameOrders.erase(thirdPartyNameOrders.begin());
        thirdPartyNameOrders.push_back({*key, mark.value()});
        found = thirdPartyNameOrders.end() - 1;
    }
    ThirdPartyNameOrder& order = *found;
    if (order.mark != mark.value() || (order.ids.empty() && !order.complete)) {
        if (order.seen != mark.value()) {
            order = ThirdPartyNameOrder{*key, mark.value()};
            order.seen = mark.value();
            return failure(std::string("the third parties changed since the last search"));
        }
        order = ThirdPartyNameOrder{*key, mark.value()};
    }

    // The next part of the order, read only while the rows are still those of the parts before;
    // on any change the order is dropped, and the walk is left to the engine.
    auto readMore = [&]() -> std::string {
        const Result<SqliteService::TableWriteMark> now = SqliteService::tableWriteMark("ThirdParty", isLocal());
        if (!now.ok()) return now.error();
        if (now.value() != order.mark) {
            order = ThirdPartyNameOrder{*key, now.value()};
            return "the third parties changed during the walk";
        }
        std::string sql = "SELECT [id] FROM " + quotedTable() + " WHERE " + baseWhere;
        SqlValues values = baseValues;
        if (!order.ids.empty()) {
            const int64_t lastId = order.ids.back();
            if (order.lastName) {
                sql += std::string(" AND ") + kThirdPartyAfterKey;
                for (int i = 0; i < 3; ++i) values.emplace_back(*order.lastName);
            } else {
                // NULL names come first, in id order.
                sql += " AND (([name] IS NULL AND [id] > ?) OR [name] IS NOT NULL)";
            }
            values.emplace_back(lastId);
        }
        const int64_t part =
            std::clamp(static_cast<int64_t>(order.ids.size()), kThirdPartyOrderPart, kThirdPartyOrderPartMost);
        values.emplace_back(part);
        const size_t before = order.ids.size();
        std::string e = scanRows(
            sql + kThirdPartyOrder + " LIMIT ?", values, [&] { order.ids.resize(before); },
            [&](const SqlCursor& c) { order.ids.push_back(c.integer(0)); });
        if (e.empty() && static_cast<int64_t>(order.ids.size() - before) < part) order.complete = true;
        if (e.empty() && !order.complete) {
            std::optional<std::string> name;
            e = scanRows("SELECT [name] FROM " + quotedTable() + " WHERE [id] = ?", {order.ids.back()},
                         [&] { name.reset(); },
                         [&](const SqlCursor& c) {
                             if (!c.isNull(0)) name = std::string(c.text(0));
                         });
            order.lastName = std::move(name);
        }
        if (!e.empty()) order = ThirdPartyNameOrder{*key, order.mark};
        return e;
    };

    // The matches in name order, a part at a time, each kept when its row meets the text too.
    const SqliteService::IdSet among(matches);
    std::string checkSql = "SELECT [id] FROM " + quotedTable() + " WHERE [id] IN (";
    for (size_t i = 0; i < kThirdPartyCheckPart; ++i) checkSql += i == 0 ? "?" : ", ?";
    checkSql += ") AND " + baseWhere + " AND " + text.sql;
    std::vector<int64_t> page;
    int64_t passed = 0;
    size_t at = 0;
    std::vector<int64_t> candidates;
    while (static_cast<int64_t>(page.size()) < count) {
        candidates.clear();
        while (candidates.size() < kThirdPartyCheckPart) {
            if (at == order.ids.size()) {
                if (order.complete) break;
                if (std::string e = readMore(); !e.empty()) return failure(e);
                continue;
            }
            if (among.has(order.ids[at])) candidates.push_back(order.ids[at]);
            ++at;
        }
        if (candidates.empty()) break;
        SqlValues values;
        values.reserve(kThirdPartyCheckPart + baseValues.size() + text.params.size());
        for (size_t i = 0; i < kThirdPartyCheckPart; ++i)
            values.emplace_back(candidates[std::min(i, candidates.size() - 1)]);
        thirdPartyAppend(values, baseValues);
        thirdPartyAppend(values, text.params);
        std::unordered_set<int64_t> meets;
        if (std::string e = scanRows(checkSql, values, [&] { meets.clear(); },
                                     [&](const SqlCursor& c) { meets.insert(c.integer(0)); });
            !e.empty())
            return failure(e);
        for (int64_t id : candidates) {
            if (!meets.contains(id)) continue;
            if (passed++ < offset) continue;
            page.push_back(id);
            if (static_cast<int64_t>(page.size()) == count) break;
        }
    }
    return page;
}

Result<std::vector<ThirdParty>> ThirdPartySDAO::getListAllSync(int64_t count, const std::string& filter,
                                                               bool isDeleted, bool isHidden, int64_t offset) const {
    return listWith({}, count, filter, isDeleted, isHidden, offset);
}

Result<std::vector<ThirdParty>> ThirdPartySDAO::getListCustomersSync(int64_t count, const std::string& filter,
                                                                     bool isDeleted, bool isHidden,
                                                                     int64_t offset) const {
    return listWith({{"isCustomer", 1}}, count, filter, isDeleted, isHidden, offset);
}

Result<std::vector<ThirdParty>> ThirdPartySDAO::getListSuppliersSync(int64_t count, const std::string& filter,
                                                                     bool isDeleted, bool isHidden,
                                                                     int64_t offset) const {
    return listWith({{"isSupplier", 1}}, count, filter, isDeleted, isHidden, offset);
}

Result<std::vector<ThirdParty>> ThirdPartySDAO::getListWarehousesSync(int64_t count, const std::string& filter,
                                                                      bool isDeleted, bool isHidden,
                                                                      int64_t offset) const {
    return listWith({{"warehouseCode>", ""}}, count, filter, isDeleted, isHidden, offset);
}

Result<std::optional<ThirdParty>> ThirdPartySDAO::getByVatNumberSync(const std::string& vatCountryCode,
                                                                     const std::string& vatNumber) const {
    if (vatNumber.empty()) return std::nullopt;
    Result<std::vector<ThirdParty>> candidates = toRecords(selectRows(
        "SELECT * FROM " + quotedTable() +
            " WHERE [vatNumber] LIKE ? ESCAPE '\\' AND [vatCountryCode] = ? AND [deleted] = 0 ORDER BY [id] ASC",
        {thirdPartyVatPattern(vatNumber), vatCountryCode}));
    if (!candidates.ok()) return failure(candidates.error());
    for (ThirdParty& candidate : candidates.value()) {
        if (StringTools::removeSeparators(candidate.vatNumber) == vatNumber) return std::move(candidate);
    }
    return std::nullopt;
}

}  // namespace neska
