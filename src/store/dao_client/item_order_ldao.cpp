/*
 * Keeps the lines of the order-to-supplier computation and finds out which items have to be
 * computed. Items are gathered from four sources into one list of local ids, with codes resolved
 * through a map read once. Computed lines then replace an item's old ones in a single transaction,
 * and the order queries read back the ones marked to be ordered. Reads and writes go through
 * templates that pass the store of the engine in use to a generic lambda, so both stores must
 * offer the methods called here.
 */
#include "store/dao_client/item_order_ldao.h"

#include <unordered_map>
#include <unordered_set>

#include "base/services/folder_hooks.h"
#include "base/tools/list_tools.h"
#include "model/om_api/item.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/inventory_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/item_min_stock_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_client/unit_of_work.h"
#include "store/dao_sqlite/item_order_lines_sdao.h"
#include "store/dao_sqlite/item_sdao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/item_idao.h"
#include "store/objectdb_dao/item_order_idao.h"

namespace neska {

namespace {

// The item codes of every item that getByItemIdSync finds (not deleted), read at once: the
// computation list resolves tens of thousands of codes, one lookup each would be as many queries.
class ItemCodeStore : public ItemSDAO {
public:
    Result<std::unordered_map<std::string, int64_t>> idsByCode() const {
        // The ORDER BY decides which item wins a shared code: emplace leaves an existing entry
        // alone, so ids 7 and 12 under one code give 7.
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

// The same on the object database: the code and deleted mark of every item in local-id order,
// in one read of those two properties (no item decoded whole).
class ItemCodeObjectStore : public ItemIDAO {
public:
    Result<std::unordered_map<std::string, int64_t>> idsByCode() const {
        return attempt<std::unordered_map<std::string, int64_t>>("idsByCode", [&] {
            std::unordered_map<std::string, int64_t> out;
            Item probe;
            // Only the named properties are requested, so reading a further one in the callback
            // means adding it to this list first. The cast relies on the records being of the type
            // of probe.
            db().scanProperties(collection(), {"deleted", "itemId"}, probe, [&](BaseConvert& record) {
                const Item& item = static_cast<const Item&>(record);
                if (!item.deleted) out.emplace(item.itemId, item.id);
                return true;
            });
            return out;
        });
    }
};

struct ItemOrderOps : TableLDAO<ItemOrderOps, ItemOrder, ItemOrderLinesSDAO, ItemOrderIDAO> {
    static constexpr const char* kClassName = "ItemOrderLDAO";

    // Also passed explicitly by getListOrderToSupplier, so a change here reorders the generated
    // orders as well.
    static std::vector<SqlSortProperty> fixedSort() {
        return {BaseLDAO::sqlSortAsc("itemId"), BaseLDAO::sqlSortAsc("colorId"), BaseLDAO::sqlSortAsc("warehouseCode")};
    }
};

// Reads items, yet carries the name of the order class, because its one use is inside
// getListItem_idToCompute.
struct ItemCodeOps : TableLDAO<ItemCodeOps, Item, ItemCodeStore, ItemCodeObjectStore> {
    static constexpr const char* kClassName = "ItemOrderLDAO";
};

// The ids in order of first appearance, each once.
class IdList {
public:
    void add(int64_t id) {
        // The insert reports true only for an id not met before, and ids below 1 never get that
        // far: adding 5, 3, 5, 0 leaves 5, 3.
        if (id >= 1 && seen_.insert(id).second) ids_.push_back(id);
    }
    // Call this last: it empties the list but not the set of seen ids, so an id added again
    // afterwards would be dropped.
    std::vector<int64_t> take() { return std::move(ids_); }

private:
    std::vector<int64_t> ids_;
    std::unordered_set<int64_t> seen_;
};

// The text must bring its own leading space: 12 and " items" give "-> 12 items".
std::string countLine(size_t count, const char* what) { return "-> " + std::to_string(count) + what; }

}  // namespace

Result<std::vector<ItemOrder>> ItemOrderLDAO::getListSync() { return ItemOrderOps::getListFilter(0, {}); }

Result<std::vector<ItemOrder>> ItemOrderLDAO::getListByItemSync(int64_t item_id, const std::string& colorId) {
    // This is the local id of the item, not its code. As the filter fixes the item, the sort below
    // needs only colour and warehouse.
    SqlFilterMap filters{{"item_id", item_id}};
    if (!colorId.empty()) filters.set("colorId", colorId);
    return ItemOrderOps::list("getListByItemSync", [&](const auto& s) {
        return s.getListFilterSync({.filters = filters,
                                    .sortProperties = {BaseLDAO::sqlSortAsc("colorId"),
                                                       BaseLDAO::sqlSortAsc("warehouseCode")}});
    });
}

Result<std::optional<ItemOrder>> ItemOrderLDAO::getSync(int64_t id) {
    Result<std::optional<ItemOrder>> found = ItemOrderOps::getSync(id);
    // A failed read and a missing line are both handed back as they are; only a line that exists
    // can be resized.
    if (!found.ok() || !found.value()) return found;
    if (std::string e = resizeSync(*found.value()); !e.empty()) return failure(e);
    return found;
}

std::string ItemOrderLDAO::resizeSync(ItemOrder& line) {
    // Stays 0 with the option off, which leaves the line without per-size values. With it on, the
    // folder's own count is the fallback for a line that has no local item id or whose item is no
    // longer found; otherwise the count of the item's grid replaces it.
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
    // All three lists get the same length, so that one index means the same size in each of them.
    // This happens after the last possible error, so a failed call leaves the line untouched.
    line.customerBOqtys = ListTools<double>::resize(line.customerBOqtys, count, 0.0);
    line.supplierBOqtys = ListTools<double>::resize(line.supplierBOqtys, count, 0.0);
    line.orderQtys = ListTools<double>::resize(line.orderQtys, count, 0.0);
    return "";
}

// Stores the line as given; the per-size lists are not resized on the way.
std::string ItemOrderLDAO::saveSync(ItemOrder& line) { return ItemOrderOps::justSaveSync(line); }

std::string ItemOrderLDAO::saveListSync(std::vector<ItemOrder>& lines, std::optional<int64_t> item_id) {
    // The old lines go only together with the new ones being stored: one transaction on either
    // engine (joining the caller's unit, so that a page of items is one).
    std::string error = UnitOfWork::run([&]() -> std::string {
        return ItemOrderOps::onEngine([&](const auto& store) -> std::string {
            // The removal has to come before the save, or it would take the new lines with it.
            // Without an id, or with one of 0 or less, nothing is removed and the lines are simply
            // stored.
            if (item_id && *item_id > 0) {
                if (std::string e = store.deleteItem_idSync(*item_id); !e.empty()) return e;
            }
            // Reached after the removal, so an item id with no lines clears that item and counts
            // as success.
            if (lines.empty()) return "";
            return store.justSaveAllSync(lines);
        });
    });
    if (!error.empty()) LogService::error(std::string(ItemOrderOps::kClassName) + ".saveListSync: " + error);
    return error;
}

std::string ItemOrderLDAO::deleteAllSync() {
    std::string error = ItemOrderOps::onEngine([](const auto& store) { return store.clearSync(); });
    if (!error.empty()) LogService::error(std::string(ItemOrderOps::kClassName) + ".deleteAllSync: " + error);
    return error;
}

// The order of the sources decides the order of the result, since an id keeps the place where it
// first turned up. If any source fails the whole call fails, so a caller never computes from a
// partial list.
Result<std::vector<int64_t>> ItemOrderLDAO::getListItem_idToCompute() {
    Perf perf;
    IdList ids;
    Result<std::vector<int64_t>> withMin = ItemLDAO::getListIdWithStockMin({1, 3, 4, 5});
    if (!withMin.ok()) return failure(withMin.error());
    for (int64_t id : withMin.value()) ids.add(id);
    perf.print(countLine(withMin->size(), " items"));

    Result<std::unordered_map<std::string, int64_t>> idsByCode = ItemCodeOps::guarded<
        std::unordered_map<std::string, int64_t>>("getListItem_idToCompute",
                                                  [](const auto& s) { return s.idsByCode(); });
    if (!idsByCode.ok()) return failure(idsByCode.error());
    // Resolves codes to ids and adds them, returning "" or the error of the read. The printed
    // number is that of the codes read, including unknown and repeated ones, not that of the ids
    // added.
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
        // Lines with suppliers S2, none, S1, S2 give S2, S1.
        if (!line.supplierThirdPartyId.empty() && seen.insert(line.supplierThirdPartyId).second)
            out.push_back(line.supplierThirdPartyId);
    }
    return out;
}

Result<std::vector<ItemOrder>> ItemOrderLDAO::getListOrderToSupplier(const ItemOrderQuery& query) {
    // Only the line that is ordered: a warehouse line and the sum over its warehouses must never
    // both reach the order.
    SqlFilterMap filters{{"isRowToOrder", true}};
    // The comparison is part of the filter key. As the bounds compare as text, a range from "A1"
    // to "A2" takes in "A10" but leaves out "A2B".
    if (!query.itemIdFrom.empty()) filters.set("itemId>=", query.itemIdFrom);
    if (!query.itemIdTo.empty()) filters.set("itemId<=", query.itemIdTo);
    if (!query.familyCodes.empty()) filters.set("familyCode", query.familyCodes);
    if (!query.supplierThirdPartyIds.empty()) filters.set("supplierThirdPartyId", query.supplierThirdPartyIds);
    // Empty entries dropped; the first four codes left count.
    std::vector<std::string> codes;
    // The codes "", "A", "B", "", "C", "D", "E" leave A, B, C and D; E is ignored. They travel
    // beside the filters as an argument of their own.
    for (const std::string& code : query.analyticsIds) {
        if (!code.empty() && codes.size() < 4) codes.push_back(code);
    }
    if (query.onlyToOrder) filters.set("toOrderQty>", 0.0);
    return ItemOrderOps::list("getListOrderToSupplier", [&](const auto& s) {
        // The sort is fixed because offset and count cut pages out of it: with a varying order, a
        // line could show up on two pages or on none.
        return s.getListOrderToSupplierSync({.count = query.count,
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
                                                       [](const auto& s) { return s.getStockCountsSync(); });
}

}  // namespace neska
