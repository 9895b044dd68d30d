/*
 * Answers stock questions from the position records, mostly through one composite index. Both
 * public totals only build their conditions and hand them to sumOf, which walks the item's entries
 * and adds up the quantities. The lookup of a single position walks the same index on all three of
 * its parts, and the item list filters the collection without naming an index. Deleted positions
 * are excluded by each read except that lookup.
 */
#include "store/objectdb_dao/inventory_idao.h"

#include <memory>
#include <set>

#include "model/dictionary/tables/dic_inventory.h"

namespace neska {

// Pairs with the extern declaration in the header: other units rely on this instantiation to link.
template class BaseIDAO<Inventory>;

namespace {

// Values given to a walk must follow this field order; giving fewer widens the walk to all entries
// sharing those first values.
constexpr const char* kStockIndex = "itemId_colorId_warehouseCode";

ObjectDbFilter inventoryEquals(const char* field, DynValue value) {
    return ObjectDbFilter::where({field, ObjectDbOp::equal, std::move(value), true});
}

}  // namespace

InventoryIDAO::InventoryIDAO() : BaseIDAO(std::make_shared<DicInventory>()) {}

Result<std::vector<std::string>> InventoryIDAO::getListItemIdInInventorySync() const {
    return attempt<std::vector<std::string>>("getListItemIdInInventorySync", [&] {
        ObjectDbQuery q;
        q.filter = inventoryEquals("deleted", DynValue(false));
        std::vector<std::string> out;
        // The set only detects repeats while the vector keeps the order of arrival: codes B, A, B
        // give B, A.
        std::set<std::string, std::less<>> seen;
        for (const FieldValue& v : db().values(collection(), q, "itemId"))
            if (const std::string* text = std::get_if<std::string>(&v); text && seen.insert(*text).second)
                out.push_back(*text);
        return out;
    });
}

Result<double> InventoryIDAO::sumOf(const char* operation, const std::string& itemId,
                                    const std::vector<ObjectDbFilter>& filters) const {
    return attempt<double>(operation, [&] {
        // The item's positions through the stock index, the rest filtered on them; only the
        // quantity is read.
        ObjectDbQuery q = ObjectDbQuery::walk(IndexRange::equalTo(kStockIndex, {DynValue(itemId)}));
        // Added here for both totals, so callers pass only their own conditions.
        std::vector<ObjectDbFilter> all{inventoryEquals("deleted", DynValue(false))};
        all.insert(all.end(), filters.begin(), filters.end());
        q.filter = ObjectDbFilter::andGroup(std::move(all));
        double total = 0;
        // Only values held as double count; with no match the total stays 0, which is a success
        // and not a failure.
        for (const FieldValue& v : db().values(collection(), q, "stockQty"))
            if (const double* qty = std::get_if<double>(&v)) total += *qty;
        return total;
    });
}

Result<double> InventoryIDAO::getStockQuantitySum(const std::string& itemId, const std::string& colorId,
                                                  const std::string& warehouseCode) const {
    // Both conditions are always applied, so an empty colorId does not widen the sum to all
    // colours as it does in getItemStockSum.
    return sumOf("getStockQuantitySum", itemId,
                 {inventoryEquals("colorId", DynValue(colorId)), inventoryEquals("warehouseCode", DynValue(warehouseCode))});
}

Result<double> InventoryIDAO::getItemStockSum(const std::string& itemId, const std::string& colorId,
                                              const std::vector<std::string>& warehouseCodes) const {
    std::vector<ObjectDbFilter> filters;
    if (!colorId.empty()) filters.push_back(inventoryEquals("colorId", DynValue(colorId)));
    // The warehouses are alternatives inside one group, which is then joined with the other
    // conditions: for A and B, a position counts when its code is A or B. An empty list adds no
    // group, leaving the warehouse unrestricted.
    if (!warehouseCodes.empty()) {
        std::vector<ObjectDbFilter> anyOf;
        for (const std::string& code : warehouseCodes) anyOf.push_back(inventoryEquals("warehouseCode", DynValue(code)));
        filters.push_back(ObjectDbFilter::orGroup(std::move(anyOf)));
    }
    return sumOf("getItemStockSum", itemId, filters);
}

Result<std::optional<Inventory>> InventoryIDAO::getByItemColorWarehouseBatchSerialSync(
    const std::string& itemId, const std::string& colorId, const std::string& warehouseCode,
    const std::string& batchSerialNumber) const {
    // The walk of the stock index on its three texts, the batch or serial number tested on its
    // few entries (deleted positions included): the query the filter map gives, built directly,
    // since a document's stock moves ask it once a row.
    ObjectDbQuery q = ObjectDbQuery::walk(
        IndexRange::equalTo(kStockIndex, {DynValue(itemId), DynValue(colorId), DynValue(warehouseCode)}));
    // There is deliberately no condition on deleted here, so a caller must check that flag on the
    // position it receives.
    q.filter = ObjectDbFilter::andGroup({inventoryEquals("batchSerialNumber", DynValue(batchSerialNumber))});
    q.limit = 1;
    Result<std::vector<Inventory>> found = typed(findRecords("getByItemColorWarehouseBatchSerialSync", q));
    if (!found.ok()) return failure(found.error());
    if (found->empty()) return std::nullopt;
    return std::move(found->front());
}

}  // namespace neska
