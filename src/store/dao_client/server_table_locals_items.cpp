// The local side of the item tables on the server (items, prices, components, minimum stocks,
// barcodes, batch and serial numbers, stock), filled in when the library loads.

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "store/dao/barcode_dao.h"
#include "store/dao/batch_serial_dao.h"
#include "store/dao/inventory_dao.h"
#include "store/dao/item_component_dao.h"
#include "store/dao/item_dao.h"
#include "store/dao/item_min_stock_dao.h"
#include "store/dao/item_price_dao.h"
#include "store/dao/server_table_import.h"
#include "base/tools/record_id.h"
#include "store/dao_client/barcode_ldao.h"
#include "store/dao_client/batch_serial_ldao.h"
#include "store/dao_client/inventory_ldao.h"
#include "store/dao_client/item_component_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/item_min_stock_ldao.h"
#include "store/dao_client/item_price_ldao.h"
#include "store/dao_client/server_table_locals.h"
#include "base/services/translation_service.h"

namespace neska {
namespace {

using StockKey = std::tuple<std::string, std::string, std::string, std::string>;

StockKey stockKeyOf(const Inventory& r) { return {r.itemId, r.colorId, r.warehouseCode, r.batchSerialNumber}; }

// A page of stock positions from a full import: each one goes under the local position of its
// key, deleted or not, and a key met twice keeps only its last record, so that a key never gets
// a second row (the engine matches a page against the table as it was before the page, and not
// at all while the table was empty). A deleted server record that no local position holds is
// dropped: there is nothing to delete.
std::string saveStockPageByKey(std::vector<Inventory>& page) {
    std::vector<Inventory> merged;
    std::map<StockKey, size_t> byKey;
    std::map<int64_t, size_t> byId;
    for (Inventory& record : page) {
        if (isNewRecordId(record.id)) {
            Result<std::optional<Inventory>> local = InventoryLDAO::getLocalObject(record);
            if (!local.ok()) return local.error();
            if (local.value()) record.id = local.value()->id;
        }
        if (record.deleted && isNewRecordId(record.id)) continue;
        const StockKey key = stockKeyOf(record);
        auto same = byKey.find(key);
        if (same == byKey.end() && !isNewRecordId(record.id)) {
            auto sameId = byId.find(record.id);
            if (sameId != byId.end()) same = byKey.find(stockKeyOf(merged[sameId->second]));
        }
        if (same != byKey.end()) {
            Inventory& earlier = merged[same->second];
            if (isNewRecordId(record.id)) record.id = earlier.id;
            earlier = std::move(record);
            byKey[key] = same->second;
            if (!isNewRecordId(earlier.id)) byId[earlier.id] = same->second;
            continue;
        }
        byKey[key] = merged.size();
        if (!isNewRecordId(record.id)) byId[record.id] = merged.size();
        merged.push_back(std::move(record));
    }
    if (merged.empty()) return "";
    return InventoryLDAO::justSaveAllSync(merged);
}

// Whether the folder's unique index on live numbered barcodes holds the barcode, once its
// number is set from its text.
bool isNumbered(const Barcode& b) { return !b.deleted && b.number > 1 && b.barcode == std::to_string(b.number); }

// Two live barcodes never share a number: a second one from the server is a conflict, the first
// one (stored before, or earlier in the page) is kept. A local barcode that a record of the page
// replaces no longer counts.
std::string barcodeImportConflict(const Barcode& imported, const std::vector<Barcode>& pending) {
    Barcode b = imported;
    BarcodeLDAO::setBarcodeNumber(b);
    if (!isNumbered(b)) return "";
    const bool replacesLocal = !isNewRecordId(b.id);
    auto conflictWith = [&](const Barcode& kept) {
        return TS::lArgs("3616^barcode '{0}' has the number of barcode '{1}' kept here: it is not imported",
                         {DynValue(imported.toString()), DynValue(kept.toString())});
    };
    for (const Barcode& p : pending) {
        Barcode other = p;
        BarcodeLDAO::setBarcodeNumber(other);
        if (!isNumbered(other) || other.number != b.number) continue;
        if (replacesLocal && other.id == b.id) continue;
        return conflictWith(other);
    }
    Result<std::vector<Barcode>> live = BarcodeLDAO::getListFilter(0, {{"number", b.number}, {"deleted", false}});
    if (!live.ok()) server_import::failLocal("getListFilter", live.error());
    for (const Barcode& held : live.value()) {
        if (!isNumbered(held) || (replacesLocal && held.id == b.id)) continue;
        const bool replaced = std::any_of(pending.begin(), pending.end(), [&](const Barcode& p) {
            return !isNewRecordId(p.id) && p.id == held.id;
        });
        if (!replaced) return conflictWith(held);
    }
    return "";
}

[[maybe_unused]] const bool installedItems = [] {
    ItemDAO::descriptor().local = localOpsOf<Item, ItemLDAO>();
    // Every distinct unit of the imported items is checked, not only the first one met.
    ItemDAO::descriptor().beforeSave = [](Item& imported, const std::optional<Item>&) {
        if (std::string e = ItemLDAO::importBeforeSave(imported); !e.empty())
            server_import::failLocal("importBeforeSave", e);
    };
    ItemPriceDAO::descriptor().local = localOpsOf<ItemPrice, ItemPriceLDAO>();
    ItemComponentDAO::descriptor().local = localOpsOf<ItemComponent, ItemComponentLDAO>();
    ItemMinStockDAO::descriptor().local = localOpsOf<ItemMinStock, ItemMinStockLDAO>();
    BarcodeDAO::descriptor().local = localOpsOf<Barcode, BarcodeLDAO>();
    BarcodeDAO::descriptor().importConflict = &barcodeImportConflict;
    BatchSerialDAO::descriptor().local = localOpsOf<BatchSerial, BatchSerialLDAO>();

    // Stock is never posted (local movements are not marked for export) and its pages are kept
    // to one row per key.
    LocalTableOps<Inventory> stock = localOpsOf<Inventory, InventoryLDAO>();
    stock.justSaveAllSync = [](std::vector<Inventory>& page) { return saveStockPageByKey(page); };
    InventoryDAO::descriptor().local = std::move(stock);
    return true;
}();

}  // namespace
}  // namespace neska
