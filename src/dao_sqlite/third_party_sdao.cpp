#include "dao_sqlite/third_party_sdao.h"

#include <unordered_map>

#include "dao_sqlite/sqlite_schema.h"
#include "dictionary/tables/dic_third_party.h"
#include "tools/string_tools.h"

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
        // The lower bound alone lets the index start at the key.
        base.push_back("([name] >= ? AND ([name] > ? OR ([name] = ? AND [id] > ?)))");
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
    Result<SqlRows> idRows = SqlRows{};
    bool found = false;
    if (!text.sql.empty() && query.type != ThirdPartyType::warehouse && (query.after || query.offset == 0)) {
        // A common text fills the page from the first names of the role.
        SqlValues walkValues = baseValues;
        walkValues.emplace_back(kThirdPartyTextWalk);
        thirdPartyAppend(walkValues, text.params);
        thirdPartyAppend(walkValues, limit.params);
        idRows = selectRows(std::string("SELECT [id] FROM (SELECT ") + kThirdPartyTextColumns + " FROM " + quotedTable() +
                                " WHERE " + baseWhere + kThirdPartyOrder + " LIMIT ?) WHERE " + text.sql +
                                kThirdPartyOrder + " " + limit.sql,
                            walkValues);
        found = idRows.ok() && static_cast<int64_t>(idRows->size()) == query.count;
    }
    // The warehouses' own index holds so few rows that their pass is the quickest.
    if (!found && !text.sql.empty() && query.type != ThirdPartyType::warehouse) {
        if (std::optional<SqlStatement> indexed = textIndexCondition(query.search, searchProperties())) {
            // Few rows hold the text: those rows, sorted. Many: the role's index in name order,
            // each entry looked up among them (the "+" keeps SQLite from reading them by id and
            // sorting them all), so that only the rows of the page are read.
            const std::optional<SqliteSchema::TextIndex> index = SqliteSchema::textIndex(tableName());
            Result<int64_t> holding =
                index ? selectNumber("SELECT count(*) AS [n] FROM (SELECT rowid FROM " + SqliteSchema::quote(index->name) +
                                         " WHERE " + SqliteSchema::quote(index->name) + " MATCH ? LIMIT " +
                                         std::to_string(kThirdPartyTextSort + 1) + ")",
                                     indexed->params, "n")
                      : Result<int64_t>(int64_t{0});
            const bool many = holding.ok() && holding.value() > kThirdPartyTextSort;
            SqlValues textValues = indexed->params;
            thirdPartyAppend(textValues, whereValues);
            thirdPartyAppend(textValues, limit.params);
            idRows = selectRows("SELECT [id] FROM " + quotedTable() + " WHERE " + (many ? "+" : "") + indexed->sql +
                                    " AND " + where + (many ? kThirdPartyOrder : kThirdPartyOrderByScan) + " " + limit.sql,
                                textValues);
            found = idRows.ok();
        }
    }
    if (!found) {
        SqlValues pageValues = whereValues;
        thirdPartyAppend(pageValues, limit.params);
        idRows = selectRows("SELECT [id] FROM " + quotedTable() + " WHERE " + where +
                                (text.sql.empty() ? order : kThirdPartyOrderByScan) + " " + limit.sql,
                            pageValues);
        if (!idRows.ok()) return failure(idRows.error());
    }
    if (idRows->empty()) return std::vector<ThirdParty>{};
    std::unordered_map<int64_t, size_t> place;
    SqlValues ids;
    std::vector<std::string> marks;
    for (const SqlRow& row : idRows.value()) {
        place.emplace(row.integer("id"), ids.size());
        ids.emplace_back(row.integer("id"));
        marks.emplace_back("?");
    }
    Result<std::vector<ThirdParty>> read = toRecords(selectRows(
        "SELECT * FROM " + quotedTable() + " WHERE [id] IN (" + StringTools::join(marks, ", ") + ")", ids));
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
