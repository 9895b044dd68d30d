/*
 * Reads, removes and counts the computed lines of orders to suppliers. Reads report failure
 * through Result, while the two removals run inside a database write and turn an exception into
 * its text. The listing and the counts both build on getListFilterSync of the base class.
 */
#include "store/objectdb_dao/item_order_idao.h"

#include <exception>
#include <memory>

#include "model/dictionary/tables/dic_item_order.h"
#include "store/objectdb_dao/object_db.h"

namespace neska {

ItemOrderIDAO::ItemOrderIDAO() : BaseIDAO(std::make_shared<DicItemOrder>()) {}

Result<std::optional<ItemOrder>> ItemOrderIDAO::getSync(int64_t id) const {
    return attempt<std::optional<ItemOrder>>("getSync", [&]() -> std::optional<ItemOrder> {
        // The record has no constructor without its key fields; the stored ones replace them.
        ItemOrder line(0, "", "", "");
        if (!db().get(collection(), id, line)) return std::nullopt;
        // A text from fitLists means failure; thrown here, it leaves by the same way as a database
        // error.
        if (std::string e = fitLists(line); !e.empty()) throw ObjectDbError(e);
        return line;
    });
}

std::string ItemOrderIDAO::deleteItem_idSync(int64_t item_id) const {
    try {
        ObjectDb& database = db();
        return database.write([&]() -> std::string {
            // Only the first part of the index is given, so the walk takes the item's lines of
            // every colour and warehouse. An item without lines answers "" as well.
            const ObjectDbQuery lines = ObjectDbQuery::walk(IndexRange::equalTo(kItemIndex, {DynValue(item_id)}));
            for (const int64_t id : database.ids(collection(), lines)) database.remove(collection(), id);
            return "";
        });
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::string ItemOrderIDAO::clearSync() const {
    try {
        ObjectDb& database = db();
        return database.write([&]() -> std::string {
            database.clear(collection());
            return "";
        });
    } catch (const std::exception& e) {
        return e.what();
    }
}

Result<std::vector<ItemOrder>> ItemOrderIDAO::getListOrderToSupplierSync(const SqlListQuery& query,
                                                                        const std::vector<std::string>& codes) const {
    // A list field matches an equality when one of its elements equals the value: a whole element.
    std::vector<ObjectDbFilter> extra;
    // Each code adds its own condition: with A7 and B2 a line must hold both, and without codes
    // the query stays as it came.
    for (const std::string& code : codes)
        extra.push_back(ObjectDbFilter::where({"analyticsIds", ObjectDbOp::equal, DynValue(code), true}));
    return getListFilterSync(query, extra);
}

Result<ItemOrderStockCounts> ItemOrderIDAO::getStockCountsSync() const {
    Result<std::vector<ItemOrder>> lines = getListFilterSync({.filters = {{"isRowToOrder", true}}});
    if (!lines.ok()) return failure(lines.error());
    ItemOrderStockCounts out;
    for (const ItemOrder& l : lines.value()) {
        // The tests are independent, so one line can raise several counts: available 3, future -1
        // and minimum 5 raise all three. Stock equal to the minimum is not lower.
        if (l.stockAvailableQty < l.stockMin) ++out.stockLowerMin;
        if (l.stockFutureQty < 0) ++out.futureStockLowerZero;
        if (l.stockFutureQty < l.stockMin) ++out.futureStockLowerMin;
    }
    return out;
}

}  // namespace neska
