#include "store/dao_sqlite/item_order_lines_sdao.h"

#include <initializer_list>

#include "base/tools/string_tools.h"
#include "store/services/change_feed.h"
#include "store/services/sqlite_service.h"

namespace neska {

namespace {

// The code as a whole element of a stored list: between the bars that join the elements (a bar
// inside an element kept escaped).
std::string wholeElement(const std::string& code) { return "|" + StringTools::replaceAll(code, "|", "&#124;") + "|"; }

}  // namespace

std::string ItemOrderLinesSDAO::deleteWhere(const std::string& condition, const SqlValues& values) const {
    std::string e = SqliteService::tryExecuteSqlSync("DELETE FROM " + quotedTable() + condition, values, isLocal());
    if (e.empty()) ChangeNotes::wholeTable(tableName(), isLocal());
    return e;
}

std::string ItemOrderLinesSDAO::deleteItem_idSync(int64_t item_id) const {
    return deleteWhere(" WHERE [item_id] = ?", {item_id});
}

std::string ItemOrderLinesSDAO::clearSync() const { return deleteWhere("", {}); }

Result<std::vector<ItemOrder>> ItemOrderLinesSDAO::getListOrderToSupplierSync(
    const SqlListQuery& query, const std::vector<std::string>& codes) const {
    SqlStatement where, order;
    if (std::string e = filter()._getWhereClause(query.filters, query.search, query.listSearchProperties, where);
        !e.empty())
        return failure(e);
    if (std::string e = filter()._getOrderBy(query.sortProperties, order); !e.empty()) return failure(e);
    std::string sql = "SELECT * FROM " + quotedTable() + " " + where.sql;
    SqlValues values = where.params;
    bool hasWhere = !where.sql.empty();
    // Each code a whole element of the stored list, with its case (instr, not LIKE, which
    // ignores the case of ASCII letters), which a plain contains test cannot tell.
    for (const std::string& code : codes) {
        sql += hasWhere ? " AND " : "WHERE ";
        hasWhere = true;
        sql += "instr('|' || IFNULL([analyticsIds], '') || '|', ?) > 0";
        values.emplace_back(wholeElement(code));
    }
    const SqlStatement limit = SqlFilter::getLimit(query.count, query.offset);
    for (const SqlStatement* part : std::initializer_list<const SqlStatement*>{&order, &limit}) {
        if (part->sql.empty()) continue;
        sql += " " + part->sql;
        values.insert(values.end(), part->params.begin(), part->params.end());
    }
    return toRecords(selectRows(sql, values));
}

Result<ItemOrderStockCounts> ItemOrderLinesSDAO::getStockCountsSync() const {
    Result<SqlRows> rows = selectRows(
        "SELECT IFNULL(SUM([stockAvailableQty] < [stockMin]), 0) AS a, IFNULL(SUM([stockFutureQty] < 0), 0) AS b, "
        "IFNULL(SUM([stockFutureQty] < [stockMin]), 0) AS c FROM " +
            quotedTable() + " WHERE [isRowToOrder] = 1",
        {});
    if (!rows.ok()) return failure(rows.error());
    ItemOrderStockCounts out;
    if (rows->empty()) return out;
    out.stockLowerMin = rows->front().integer("a");
    out.futureStockLowerZero = rows->front().integer("b");
    out.futureStockLowerMin = rows->front().integer("c");
    return out;
}

}  // namespace neska
