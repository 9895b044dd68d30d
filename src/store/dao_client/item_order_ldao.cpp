#include "store/dao_client/item_order_ldao.h"

#include <unordered_map>
#include <unordered_set>

#include "base/services/folder_hooks.h"
#include "base/tools/list_tools.h"
#include "base/tools/string_tools.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/inventory_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/item_min_stock_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_client/unit_of_work.h"
#include "store/dao_sqlite/item_sdao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/services/change_feed.h"
#include "store/services/sqlite_service.h"

namespace neska {

namespace {

// The table's statements of its own, over its store.
class ItemOrderStore : public ItemOrderSDAO {
public:
    // "" or the error text; nothing is logged here.
    std::string deleteWhere(const std::string& condition, const SqlValues& values) const {
        std::string e = SqliteService::tryExecuteSqlSync("DELETE FROM " + quotedTable() + condition, values, isLocal());
        if (e.empty()) ChangeNotes::wholeTable(tableName(), isLocal());
        return e;
    }

    // The filtered page, with each analytics code required as a whole element of the stored
    // list ("X" is not found in "XX"), which a plain contains test cannot tell.
    Result<std::vector<ItemOrder>> orderList(const SqlListQuery& query, const std::vector<std::string>& codes) const {
        SqlStatement where, order;
        if (std::string e = filter()._getWhereClause(query.filters, query.search, query.listSearchProperties, where);
            !e.empty())
            return failure(e);
        if (std::string e = filter()._getOrderBy(query.sortProperties, order); !e.empty()) return failure(e);
        std::string sql = "SELECT * FROM " + quotedTable() + " " + where.sql;
        SqlValues values = where.params;
        bool hasWhere = !where.sql.empty();
        for (const std::string& code : codes) {
            sql += hasWhere ? " AND " : "WHERE ";
            hasWhere = true;
            sql += "('|' || IFNULL([analyticsIds], '') || '|') LIKE ? ESCAPE '\\'";
            values.emplace_back("%|" + likeEscaped(code) + "|%");
        }
        const SqlStatement limit = SqlFilter::getLimit(query.count, query.offset);
        for (const SqlStatement* part : std::initializer_list<const SqlStatement*>{&order, &limit}) {
            if (part->sql.empty()) continue;
            sql += " " + part->sql;
            values.insert(values.end(), part->params.begin(), part->params.end());
        }
        return toRecords(selectRows(sql, values));
    }

    Result<ItemOrderStockCounts> stockCounts() const {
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

private:
    // As stored in a list (a bar kept escaped), then with the LIKE wildcards taken literally.
    static std::string likeEscaped(const std::string& code) {
        std::string out;
        for (char ch : StringTools::replaceAll(code, "|", "&#124;")) {
            if (ch == '%' || ch == '_' || ch == '\\') out += '\\';
            out += ch;
        }
        return out;
    }
};

// The item codes of every item that getByItemIdSync finds (not deleted), read at once: the
// computation list resolves tens of thousands of codes, one lookup each would be as many queries.
class ItemCodeStore : public ItemSDAO {
public:
    Result<std::unordered_map<std::string, int64_t>> idsByCode() const {
        Result<SqlRows> rows =
            selectRows("SELECT [id], [itemId] FROM " + quotedTable() + " WHERE [deleted] = 0 ORDER BY [id]", {});
        if (!rows.ok()) return failure(rows.error());
        std::unordered_map<std::string, int64_t> out;
        out.reserve(rows->size());
        // The first stored of two items under one code, as the lookup by code takes it.
        for (const SqlRow& row : rows.value()) out.emplace(row.text("itemId"), row.integer("id"));
        return out;
    }
};

struct ItemOrderOps : TableLDAO<ItemOrderOps, ItemOrder, ItemOrderStore> {
    static constexpr const char* kClassName = "ItemOrderLDAO";

    static std::vector<SqlSortProperty> fixedSort() {
        return {BaseLDAO::sqlSortAsc("itemId"), BaseLDAO::sqlSortAsc("colorId"), BaseLDAO::sqlSortAsc("warehouseCode")};
    }
};

struct ItemCodeOps : TableLDAO<ItemCodeOps, Item, ItemCodeStore> {
    static constexpr const char* kClassName = "ItemOrderLDAO";
};

// The ids in order of first appearance, each once.
class IdList {
public:
    void add(int64_t id) {
        if (id >= 1 && seen_.insert(id).second) ids_.push_back(id);
    }
    std::vector<int64_t> take() { return std::move(ids_); }

private:
    std::vector<int64_t> ids_;
    std::unordered_set<int64_t> seen_;
};

std::string countLine(size_t count, const char* what) { return "-> " + std::to_string(count) + what; }

}  // namespace

Result<std::vector<ItemOrder>> ItemOrderLDAO::getListSync() { return ItemOrderOps::getListFilter(0, {}); }

Result<std::vector<ItemOrder>> ItemOrderLDAO::getListByItemSync(int64_t item_id, const std::string& colorId) {
    SqlFilterMap filters{{"item_id", item_id}};
    if (!colorId.empty()) filters.set("colorId", colorId);
    return ItemOrderOps::list("getListByItemSync", [&](const ItemOrderStore& s) {
        return s.getListFilterSync({.filters = filters,
                                    .sortProperties = {BaseLDAO::sqlSortAsc("colorId"),
                                                       BaseLDAO::sqlSortAsc("warehouseCode")}});
    });
}

Result<std::optional<ItemOrder>> ItemOrderLDAO::getSync(int64_t id) {
    Result<std::optional<ItemOrder>> found = ItemOrderOps::getSync(id);
    if (!found.ok() || !found.value()) return found;
    if (std::string e = resizeSync(*found.value()); !e.empty()) return failure(e);
    return found;
}

std::string ItemOrderLDAO::resizeSync(ItemOrder& line) {
    int64_t count = 0;
    if (FolderHooks::use("SIZE")) {
        count = FolderHooks::count("SIZE");
        if (line.item_id >= 1) {
            Result<std::optional<Item>> item = ItemLDAO::getSync(line.item_id);
            if (!item.ok()) return item.error();
            if (item.value()) {
                Result<int64_t> sizes = SizeGridLDAO::countSizeSync(item.value()->sizeGridId);
                if (!sizes.ok()) return sizes.error();
                count = sizes.value();
            }
        }
    }
    line.customerBOqtys = ListTools<double>::resize(line.customerBOqtys, count, 0.0);
    line.supplierBOqtys = ListTools<double>::resize(line.supplierBOqtys, count, 0.0);
    line.orderQtys = ListTools<double>::resize(line.orderQtys, count, 0.0);
    return "";
}

std::string ItemOrderLDAO::saveSync(ItemOrder& line) { return ItemOrderOps::justSaveSync(line); }

std::string ItemOrderLDAO::saveListSync(std::vector<ItemOrder>& lines, std::optional<int64_t> item_id) {
    if (!SessionService::isSqlite()) return objectDbUnavailable(ItemOrderOps::kClassName, "saveListSync");
    // The old lines go only together with the new ones being stored.
    std::string error = UnitOfWork::run([&]() -> std::string {
        const ItemOrderStore store;
        if (item_id && *item_id > 0) {
            if (std::string e = store.deleteWhere(" WHERE [item_id] = ?", {*item_id}); !e.empty()) return e;
        }
        if (lines.empty()) return "";
        return store.justSaveAllSync(lines);
    });
    if (!error.empty()) LogService::error(std::string(ItemOrderOps::kClassName) + ".saveListSync: " + error);
    return error;
}

std::string ItemOrderLDAO::deleteAllSync() {
    if (!SessionService::isSqlite()) return objectDbUnavailable(ItemOrderOps::kClassName, "deleteAllSync");
    std::string error = ItemOrderStore().deleteWhere("", {});
    if (!error.empty()) LogService::error(std::string(ItemOrderOps::kClassName) + ".deleteAllSync: " + error);
    return error;
}

Result<std::vector<int64_t>> ItemOrderLDAO::getListItem_idToCompute() {
    Perf perf;
    IdList ids;
    Result<std::vector<int64_t>> withMin = ItemLDAO::getListIdWithStockMin({1, 3, 4, 5});
    if (!withMin.ok()) return failure(withMin.error());
    for (int64_t id : withMin.value()) ids.add(id);
    perf.print(countLine(withMin->size(), " items"));

    Result<std::unordered_map<std::string, int64_t>> idsByCode = ItemCodeOps::guarded<
        std::unordered_map<std::string, int64_t>>("getListItem_idToCompute",
                                                  [](const ItemCodeStore& s) { return s.idsByCode(); });
    if (!idsByCode.ok()) return failure(idsByCode.error());
    auto addCodes = [&](const Result<std::vector<std::string>>& codes, const char* what) -> std::string {
        if (!codes.ok()) return codes.error();
        for (const std::string& code : codes.value()) {
            if (code.empty()) continue;
            auto it = idsByCode->find(code);
            if (it != idsByCode->end()) ids.add(it->second);
        }
        perf.print(countLine(codes->size(), what));
        return "";
    };
    if (std::string e = addCodes(InventoryLDAO::getListItemIdInInventorySync(), " inventorys"); !e.empty())
        return failure(e);
    if (std::string e = addCodes(DocRowLDAO::getListItemIdInBackOrdersSync({"CO", "SO", "FO"}), " rows");
        !e.empty())
        return failure(e);
    if (std::string e = addCodes(ItemMinStockLDAO::getListItemIdInMinStocksSync(), " stock min/max"); !e.empty())
        return failure(e);
    return ids.take();
}

std::vector<std::string> ItemOrderLDAO::getSupplierList(const std::vector<ItemOrder>& lines) {
    std::vector<std::string> out;
    std::unordered_set<std::string> seen;
    for (const ItemOrder& line : lines) {
        if (!line.supplierThirdPartyId.empty() && seen.insert(line.supplierThirdPartyId).second)
            out.push_back(line.supplierThirdPartyId);
    }
    return out;
}

Result<std::vector<ItemOrder>> ItemOrderLDAO::getListOrderToSupplier(const ItemOrderQuery& query) {
    // Only the line that is ordered: a warehouse line and the sum over its warehouses must never
    // both reach the order.
    SqlFilterMap filters{{"isRowToOrder", true}};
    if (!query.itemIdFrom.empty()) filters.set("itemId>=", query.itemIdFrom);
    if (!query.itemIdTo.empty()) filters.set("itemId<=", query.itemIdTo);
    if (!query.familyCodes.empty()) filters.set("familyCode", query.familyCodes);
    if (!query.supplierThirdPartyIds.empty()) filters.set("supplierThirdPartyId", query.supplierThirdPartyIds);
    // Empty entries dropped; the first four codes left count.
    std::vector<std::string> codes;
    for (const std::string& code : query.analyticsIds) {
        if (!code.empty() && codes.size() < 4) codes.push_back(code);
    }
    if (query.onlyToOrder) filters.set("toOrderQty>", 0.0);
    return ItemOrderOps::list("getListOrderToSupplier", [&](const ItemOrderStore& s) {
        return s.orderList({.count = query.count,
                            .filters = filters,
                            .listSearchProperties = {"itemId", "colorId", "warehouseCode"},
                            .offset = query.offset,
                            .search = query.filter,
                            .sortProperties = ItemOrderOps::fixedSort()},
                           codes);
    });
}

Result<ItemOrderStockCounts> ItemOrderLDAO::getStockCountsSync() {
    return ItemOrderOps::guarded<ItemOrderStockCounts>("getStockCountsSync",
                                                       [](const ItemOrderStore& s) { return s.stockCounts(); });
}

}  // namespace neska
