#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_client/item_order.h"
#include "store/dao_sqlite/item_order_lines_sdao.h"

namespace neska {

// The conditions of the order screens and of the order generation; empty ones select all.
struct ItemOrderQuery {
    std::string filter{};      // searched in the item, colour and warehouse codes
    std::string itemIdFrom{};  // both bounds included, text order
    std::string itemIdTo{};
    std::vector<std::string> familyCodes{};
    std::vector<std::string> supplierThirdPartyIds{};
    // Empty entries dropped; each of the first four left must be among the line's codes.
    std::vector<std::string> analyticsIds{};
    bool onlyToOrder = false;  // quantity to order above 0
    int64_t offset = 0;
    int64_t count = 0;  // 0: no limit
};

// The lines of the order-to-supplier computation, kept in the local-only database (on the object
// engine in the folder's object database): what it has
// to compute, the replacement of an item's lines, and what the order screens and the order
// generation read. Reads answer a Result; saves and deletes "" or the store's error text.
class ItemOrderLDAO {
public:
    // Every line, by item, colour and warehouse.
    static Result<std::vector<ItemOrder>> getListSync();
    // The lines of the item, of that colour unless the colour is empty; by colour, warehouse.
    static Result<std::vector<ItemOrder>> getListByItemSync(int64_t item_id, const std::string& colorId);
    // The line, its per-size back orders and order quantities sized.
    static Result<std::optional<ItemOrder>> getSync(int64_t id);
    // Sizes the per-size back orders and order quantities to the item's grid (none with the
    // option "SIZE" off); "" or why the item or its grid could not be read.
    [[nodiscard]] static std::string resizeSync(ItemOrder& line);

    [[nodiscard]] static std::string saveSync(ItemOrder& line);
    // With an item id above 0, that item's lines are removed first; all in one transaction.
    [[nodiscard]] static std::string saveListSync(std::vector<ItemOrder>& lines, std::optional<int64_t> item_id);
    [[nodiscard]] static std::string deleteAllSync();

    // The local ids of the items to compute, each once, in order of first appearance: those
    // with a minimum stock, then those named by the stock, the open back orders and the
    // minimum-stock entries. Unknown and empty codes add nothing.
    static Result<std::vector<int64_t>> getListItem_idToCompute();
    // The suppliers of the lines, each once, in order of first appearance; empty ones skipped.
    static std::vector<std::string> getSupplierList(const std::vector<ItemOrder>& lines);
    // The lines to order (the summed line of an item when back orders are not per warehouse,
    // never both it and its warehouse lines) that pass the query, in the fixed order.
    static Result<std::vector<ItemOrder>> getListOrderToSupplier(const ItemOrderQuery& query = {});
    // The counts over the lines getListOrderToSupplier() gives, in one read.
    static Result<ItemOrderStockCounts> getStockCountsSync();
};

}  // namespace neska
