#include "store/dao_sqlite/item_sdao.h"

#include <unordered_map>

#include "base/tools/string_tools.h"
#include "model/dictionary/tables/dic_item.h"
#include "store/dao_sqlite/sqlite_schema.h"
#include "store/services/change_feed.h"
#include "store/services/sqlite_service.h"

namespace neska {

template class BaseSDAO<Item>;

namespace {

// Items read with a column list cannot be stored again.
void itemMarkPartial(std::vector<Item>& items, const ItemListQuery& query) {
    if (query.columns.empty()) return;
    for (Item& item : items) item.isPartial = true;
}

// Whatever the other fields hold, the list pages by code, then by local id (codes may repeat).
constexpr const char* kListOrder = " ORDER BY [itemId] ASC, [id] ASC";
// The same order without the code index: one pass through the table, then a sort of the matches.
constexpr const char* kListOrderByScan = " ORDER BY +[itemId] ASC, +[id] ASC";
// How many items, in code order, a text search looks through before it gives up the index.
constexpr int64_t kTextWalk = 500;
// What the conditions of a text search read.
constexpr const char* kTextColumns = "[id], [itemId], [deleted], [isHidden], [names], [analyticsIds], [familyCode]";
constexpr const char* kSearchColumns[] = {"itemId", "names", "analyticsIds", "familyCode"};

void appendParams(std::vector<DynValue>& to, const std::vector<DynValue>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

ItemSDAO::ItemSDAO() : BaseSDAO(std::make_shared<DicItem>(), [] { return Item(); }) {}

Result<std::vector<Item>> ItemSDAO::getListSync(const ItemListQuery& query) const {
    std::vector<std::string> conditions{"[deleted] = 0", "[isHidden] = 0"};
    SqlValues values;
    bool familyIndexed = false;  // an equality the index on family and code serves
    std::string textColumns = kTextColumns;
    for (const auto& [property, code] :
         {std::pair{&query.searchProperty1, &query.searchCode1}, std::pair{&query.searchProperty2, &query.searchCode2}}) {
        if (code->empty() || property->empty()) continue;
        if (*property == "analyticsIds") {
            // A whole element of the analytic codes is the code (A7 is not found in A70), byte
            // for byte, the code written as a stored list writes a bar.
            conditions.emplace_back("instr('|' || IFNULL([analyticsIds], '') || '|', ?) > 0");
            values.emplace_back("|" + StringTools::replaceAll(*code, "|", "&#124;") + "|");
            continue;
        }
        // Any other field equals it.
        SqlStatement c;
        if (std::string e = filter()._getFilterCondition(*property, *code, c); !e.empty()) return failure(e);
        conditions.push_back(std::move(c.sql));
        appendParams(values, c.params);
        familyIndexed = familyIndexed || *property == "familyCode";
        if (textColumns.find("[" + *property + "]") == std::string::npos) textColumns += ", [" + *property + "]";
    }
    SqlStatement textGroup;
    if (!query.search.empty()) {
        if (std::string e = filter()._getWhereClause(
                {}, query.search, std::vector<std::string>(std::begin(kSearchColumns), std::end(kSearchColumns)),
                textGroup);
            !e.empty())
            return failure(e);
        if (!textGroup.sql.empty()) {
            conditions.push_back(textGroup.sql.substr(std::string("WHERE ").size()));
            appendParams(values, textGroup.params);
        }
    }
    std::string cursor;
    SqlValues cursorValues;
    if (query.after) {
        // The lower bound alone lets the code index start at the key: the OR by itself made
        // SQLite walk the index from its first entry.
        cursor = "([itemId] >= ? AND ([itemId] > ? OR ([itemId] = ? AND [id] > ?)))";
        cursorValues = {DynValue(query.after->itemId), DynValue(query.after->itemId), DynValue(query.after->itemId),
                        DynValue(query.after->id)};
    }

    std::string columns = "*";
    if (!query.columns.empty()) {
        columns = "[id], [itemId]";
        for (const std::string& c : query.columns) {
            if (c == "id" || c == "itemId") continue;
            if (!filter().isColumn(c)) return failure("Field " + c + " not found in " + tableName());
            columns += ", [" + c + "]";
        }
    }
    std::string where = " WHERE " + StringTools::join(conditions, " AND ");
    if (!cursor.empty()) where += " AND " + cursor;
    SqlValues whereValues = values;
    appendParams(whereValues, cursorValues);
    const SqlStatement limit = SqlFilter::getLimit(query.count, query.offset);
    if (limit.sql.empty()) {
        // Every item: one pass.
        Result<std::vector<Item>> all =
            toRecords(selectRows("SELECT " + columns + " FROM " + quotedTable() + where + kListOrder, whereValues));
        if (all.ok()) itemMarkPartial(all.value(), query);
        return all;
    }

    // One page: the search and the sort carry only the local ids, then the page's rows alone are
    // read.
    Result<SqlRows> idRows = SqlRows{};
    bool found = false;
    if (!query.search.empty() && !familyIndexed) {
        // Walking the code index finds a page of common matches at once, but it reads the rows in
        // code order, one seek each: for a text few items hold, that is every row and many times
        // the cost of one pass and a sort. So the walk looks at the first items only, and the pass
        // runs when they do not fill the page.
        // The walk goes no further than the kTextWalk-th code, and stops at the page's last
        // match: a common text reads a few rows, not all of the first ones.
        const std::string byCode = " FROM " + quotedTable() + " INDEXED BY " + SqliteSchema::indexName(tableName(), {"itemId"});
        const Result<std::optional<SqlRow>> noCode =
            selectFirst("SELECT [id]" + byCode + " WHERE [itemId] IS NULL LIMIT 1", {});
        SqlValues boundValues = cursorValues;
        boundValues.emplace_back(kTextWalk - 1);
        const Result<std::optional<SqlRow>> bound =
            noCode.ok() && !noCode.value()
                ? selectFirst("SELECT [itemId], [id]" + byCode + (cursor.empty() ? "" : " WHERE " + cursor) + kListOrder +
                                  " LIMIT 1 OFFSET ?",
                              boundValues)
                : Result<std::optional<SqlRow>>(failure(std::string("codes missing")));
        if (bound.ok()) {
            std::vector<std::string> walkConditions;
            if (!cursor.empty()) walkConditions.push_back(cursor);
            SqlValues walkValues = cursorValues;
            if (bound.value()) {
                // No code is NULL here: the bound keeps the walk on the first codes.
                walkConditions.emplace_back("([itemId] <= ? AND ([itemId] < ? OR [id] <= ?))");
                const std::string code = bound.value()->text("itemId");
                walkValues.emplace_back(code);
                walkValues.emplace_back(code);
                walkValues.emplace_back(bound.value()->integer("id"));
            }
            walkConditions.insert(walkConditions.end(), conditions.begin(), conditions.end());
            appendParams(walkValues, values);
            appendParams(walkValues, limit.params);
            idRows = selectRows("SELECT [id]" + byCode + " WHERE " + StringTools::join(walkConditions, " AND ") +
                                    kListOrder + " " + limit.sql,
                                walkValues);
        } else {
            // Items without a code (sorted first): the first ones, then the conditions on them.
            SqlValues walkValues = cursorValues;
            walkValues.emplace_back(kTextWalk);
            appendParams(walkValues, values);
            appendParams(walkValues, limit.params);
            idRows = selectRows("SELECT [id] FROM (SELECT " + textColumns + byCode +
                                    (cursor.empty() ? "" : " WHERE " + cursor) + kListOrder + " LIMIT ?) WHERE " +
                                    StringTools::join(conditions, " AND ") + kListOrder + " " + limit.sql,
                                walkValues);
        }
        // Without its index (a folder being built) the pass below still answers.
        found = idRows.ok() && static_cast<int64_t>(idRows->size()) == query.count;
    }
    if (!found && !query.search.empty() && !familyIndexed) {
        // The text index names the rows holding the text; the conditions above still decide on
        // them, so that the answer stays the one of the pass below.
        const std::optional<SqlStatement> text = textIndexCondition(
            query.search, std::vector<std::string>(std::begin(kSearchColumns), std::end(kSearchColumns)));
        if (text) {
            SqlValues textValues = text->params;
            appendParams(textValues, whereValues);
            appendParams(textValues, limit.params);
            idRows = selectRows("SELECT [id] FROM " + quotedTable() + " WHERE " + text->sql + " AND " +
                                    where.substr(std::string(" WHERE ").size()) + kListOrderByScan + " " + limit.sql,
                                textValues);
            // Without the index (its build failed, logged) the pass below still answers.
            found = idRows.ok();
        }
    }
    if (!found) {
        SqlValues pageValues = whereValues;
        appendParams(pageValues, limit.params);
        const char* order = !query.search.empty() && !familyIndexed ? kListOrderByScan : kListOrder;
        idRows = selectRows("SELECT [id] FROM " + quotedTable() + where + order + " " + limit.sql, pageValues);
        if (!idRows.ok()) return failure(idRows.error());
    }
    if (idRows->empty()) return std::vector<Item>{};
    std::unordered_map<int64_t, size_t> place;
    SqlValues ids;
    std::vector<std::string> marks;
    for (const SqlRow& row : idRows.value()) {
        const int64_t id = row.integer("id");
        place.emplace(id, ids.size());
        ids.emplace_back(id);
        marks.emplace_back("?");
    }
    // Each filled straight from the engine's row, with the read's plan kept for the next page.
    Result<std::vector<Item>> read = records(
        "SELECT " + columns + " FROM " + quotedTable() + " WHERE [id] IN (" + StringTools::join(marks, ", ") + ")", ids);
    if (!read.ok()) return read;
    // Back in the order of the search; a row removed in between is simply missing.
    std::vector<std::optional<Item>> ordered(ids.size());
    for (Item& item : read.value()) {
        auto at = place.find(item.id);
        if (at != place.end()) ordered[at->second] = std::move(item);
    }
    std::vector<Item> page;
    page.reserve(ordered.size());
    for (std::optional<Item>& item : ordered)
        if (item) page.push_back(std::move(*item));
    itemMarkPartial(page, query);
    return page;
}

Result<std::vector<int64_t>> ItemSDAO::getListIdWithStockMinSync(const std::vector<int64_t>& stockMethods) const {
    std::string sql = "SELECT [id] FROM " + quotedTable() + " WHERE [deleted] = 0 AND [isHidden] = 0 AND ([minStockQty] > 0 OR [maxStockQty] > 0)";
    SqlValues values;
    if (!stockMethods.empty()) {
        std::vector<std::string> marks;
        for (int64_t m : stockMethods) {
            values.emplace_back(m);
            marks.emplace_back("?");
        }
        sql += " AND [stockMethod] IN (" + StringTools::join(marks, ", ") + ")";
    }
    Result<SqlRows> rows = selectRows(sql + " ORDER BY [id]", values);
    if (!rows.ok()) return failure(rows.error());
    std::vector<int64_t> ids;
    ids.reserve(rows->size());
    for (const SqlRow& row : rows.value()) ids.push_back(row.integer("id"));
    return ids;
}

Result<std::optional<ItemSDAO::StockFields>> ItemSDAO::getStockFieldsSync(const std::string& itemId) const {
    Result<std::optional<SqlRow>> row = selectFirst("SELECT [itemId], [sizeGridId], [stockMethod] FROM " + quotedTable() +
                                                        " WHERE [itemId] = ? AND [deleted] = 0 LIMIT 1",
                                                    {itemId});
    if (!row.ok()) return failure(row.error());
    if (!row.value()) return std::optional<StockFields>{};
    const SqlRow& r = *row.value();
    return std::optional<StockFields>{StockFields{r.text("itemId"), r.text("sizeGridId"), r.integer("stockMethod")}};
}

Result<std::optional<Item>> ItemSDAO::getLastItemSync() const {
    return first("SELECT * FROM " + quotedTable() + " WHERE [deleted] = 0 ORDER BY [id] DESC LIMIT 1", {});
}

Result<std::optional<Item>> ItemSDAO::getLastItemAddedFromSupplier(const std::string& supplierThirdPartyId) const {
    return first("SELECT * FROM " + quotedTable() +
                     " WHERE [supplierThirdPartyId] = ? AND [deleted] = 0 ORDER BY [id] DESC LIMIT 1",
                 {supplierThirdPartyId});
}

std::string ItemSDAO::setOrderComputedSync(int64_t id, bool computed) const {
    std::string e = SqliteService::tryExecuteSqlSync("UPDATE " + quotedTable() + " SET [isOrderComputed] = ? WHERE [id] = ?",
                                                     {computed, id}, isLocal());
    if (e.empty()) ChangeNotes::row(tableName(), id, isLocal());
    return e;
}

}  // namespace neska
