/*
 * Serves reads, saves and deletes of items by forwarding the public calls to ItemOps, a file-local
 * layer over TableLDAO that adds what is particular to items. The queries written here hand a
 * generic lambda to a helper such as read, list or number, which supplies the store object `s`, so
 * one body has to fit both store classes. Control also runs back: ItemOps::getSync and
 * ItemOps::save call ItemLDAO::resizeSync, which fits the per-size lists to the item's grid. Reads
 * by code and list reads skip that step, so a caller that needs sized lists from them calls
 * resizeSync itself.
 */
#include "store/dao_client/item_ldao.h"

#include <chrono>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "base/services/folder_hooks.h"
#include "model/dictionary/tables/dic_item.h"
#include "store/dao/item_dao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/item_idao.h"
#include "base/services/session_service.h"

namespace neska {

namespace {

// TableLDAO receives ItemOps as its first template argument, so it can reach these static
// functions by name at compile time. They are not virtual, so no override check guards their names
// and signatures; keep them in step with the base when changing either.
struct ItemOps : TableLDAO<ItemOps, Item, ItemSDAO, ItemIDAO> {
    static constexpr const char* kClassName = "ItemLDAO";
    static constexpr const char* kCollection = "items";

    static Result<std::optional<Item>> getSync(int64_t id) {
        Result<std::optional<Item>> found = read("getSync", [&](const auto& s) { return s.getSync(id); });
        // A failed read and a missing item both leave here untouched; past this line the optional
        // is known to hold an item, which is then sized in place.
        if (!found.ok() || !found.value()) return found;
        // Sizing may read the size grid, so a getSync whose item was found can still answer an
        // error.
        if (std::string e = ItemLDAO::resizeSync(*found.value()); !e.empty()) return failure(e);
        return found;
    }
    static Result<std::optional<Item>> getLocalByKey(const Item& imported) {
        return ItemLDAO::getByItemIdSync(imported.itemId);
    }
    static std::string canSave(const Item& item) {
        // The rights come first, so a user without them gets that refusal even when the code is
        // empty too.
        if (std::string m = RightService::canSaveObj(item); !m.empty()) return m;
        if (item.itemId.empty()) return DicItem().required("itemId");
        return "";
    }
    // As every table's save, with the lists sized between the stamp and the store.
    static std::string save(Item& item, bool callCanSave, bool isToSynchronize) {
        if (callCanSave) {
            if (std::string m = canSave(item); !m.empty()) return m;
        }
        // The stamp and the sizing change the caller's own object. If a later step fails, nothing
        // is rolled back in memory: the item keeps its new stamp although it was not stored.
        SessionService::updateTimeStamp(item, isToSynchronize);
        if (std::string e = ItemLDAO::resizeSync(item); !e.empty()) return e;
        if (std::string e = justSaveSync(item); !e.empty()) return e;
        // Reached only after the store succeeded, so a failed save never requests an export. With
        // isToSynchronize false the item is stored without a request.
        if (isToSynchronize) UnitOfWork::requestExport(Item::recordSchema().serverTable);
        return "";
    }
    static std::string tableRefusals(const Item& item) {
        // Documents that cannot be read must not let the delete through.
        Result<std::string> used = DocRowLDAO::getDocUsingItem(item);
        if (!used.ok()) return used.error();
        // An empty text means that no document uses the item; any other text is the list of
        // documents shown in the refusal.
        if (used.value().empty()) return "";
        return TS::lArgs("1193^The item '{0}' is used in the following documents:\n{1}", {item.itemId, used.value()});
    }
    static std::string sameKeyMessage(const Item& item) {
        return TS::lArgs("1195^Another item with the same key '{0}' already exists", {item.itemId});
    }
    static std::optional<std::vector<Item>> serverGetList(const std::string& where) {
        return ItemDAO::getList(SessionService::apiParam(), where);
    }
    static std::string sameKeyLines(const std::string& text, const Item& local, const Item& server) {
        return AttachmentLDAO::_add(text, local.itemId, server.itemId, "itemId/artid");
    }
    // The test is needed because front() on an empty vector is undefined.
    static std::string serverName(const Item& server) { return server.names.empty() ? "" : server.names.front(); }
    static std::string sameKeyOnServerMessage(const std::string& inner) {
        return TS::lArgs("1194^Another item with the same key already exists on the server.\n{0}", {inner});
    }
    static void serverDeleteOne(const Item& item) { ItemDAO::deleteOne(item); }
};

}  // namespace

// --- New records ---

Result<Item> ItemLDAO::create() {
    // The base makes the record, and only the sizing is added here; createSync below fills in the
    // sysUId itself and does not go through the base.
    Result<Item> made = ItemOps::createBase();
    if (!made.ok()) return made;
    if (std::string e = resizeSync(made.value()); !e.empty()) return failure(e);
    return made;
}

Result<Item> ItemLDAO::createSync() {
    Item item;
    item.sysUId = SessionService::sysUId();
    if (std::string e = resizeSync(item); !e.empty()) return failure(e);
    return item;
}

std::string ItemLDAO::resizeSync(Item& item) {
    const auto start = std::chrono::steady_clock::now();
    // The grid is read once, for its size count and its per-size price flags.
    int64_t count = 0;
    std::optional<SizeGrid> grid;
    if (FolderHooks::use("SIZE")) {
        // The count ends as 0 with the option off, 1 with it on but no grid named or found, and
        // otherwise the grid's own number. Only a read that fails stops the method; a grid that
        // does not exist does not.
        count = 1;
        if (!item.sizeGridId.empty()) {
            Result<std::optional<SizeGrid>> found = SizeGridLDAO::getBySizeGridIdSync(item.sizeGridId);
            if (!found.ok()) return found.error();
            grid = std::move(found).value();
            if (grid) count = SizeGridLDAO::countSizeOf(*grid);
        }
    }
    // The lists must have their new length before the prices are copied, because the loop below
    // writes only into cells that exist.
    if (std::string e = DicItem().resize(item, {{"SIZE", count}}); !e.empty()) return e;
    // Without a grid nothing can be kept per size, so the single prices are copied. The sale flag
    // governs the final prices as well.
    const bool copyPurchase = !grid || !grid->isPurchasePricePerSize;
    const bool copySale = !grid || !grid->isSalePricePerSize;
    // For a grid of 3 sizes with only purchase prices per size, a sale price of 10 fills
    // salePrices with 10, 10, 10, finalPrices takes finalPrice likewise, and purchasePrices stays
    // as entered. With a count of 0 the loop does not run.
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
        if (copyPurchase && i < item.purchasePrices.size()) item.purchasePrices[i] = item.purchasePrice;
        if (copySale && i < item.salePrices.size()) item.salePrices[i] = item.salePrice;
        if (copySale && i < item.finalPrices.size()) item.finalPrices[i] = item.finalPrice;
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    LogService::verbose("resize item '" + item.itemId + "' to " + std::to_string(count) + " sizes -> " +
                        std::to_string(ms.count()) + " ms");
    return "";
}

// --- One record ---

Result<std::optional<Item>> ItemLDAO::getSync(int64_t id) { return ItemOps::getSync(id); }

Result<std::optional<ItemSDAO::StockFields>> ItemLDAO::getStockFieldsSync(const std::string& itemId) {
    return ItemOps::guarded<std::optional<ItemSDAO::StockFields>>(
        "getStockFieldsSync", [&](const auto& s) { return s.getStockFieldsSync(itemId); });
}

Result<std::optional<Item>> ItemLDAO::getByItemIdSync(const std::string& itemId) {
    // An empty code is answered without asking the store, as a valid "none" and not as an error.
    if (itemId.empty()) return std::optional<Item>{};
    return ItemOps::read("getByItemIdSync", [&](const auto& s) { return s.getByKeySync(itemId); });
}

Result<int64_t> ItemLDAO::get_idFromItemIdSync(const std::string& itemId) {
    if (itemId.empty()) return int64_t{0};
    return ItemOps::number("get_idFromItemIdSync", [&](const auto& s) { return s.get_idFromKeySync(itemId); });
}

Result<std::string> ItemLDAO::getItemIdFrom_idSync(int64_t id) {
    if (id == 0) return std::string();
    // This reads and sizes the whole item to get its code, so a grid that cannot be read makes
    // this call fail too.
    Result<std::optional<Item>> item = getSync(id);
    if (!item.ok()) return failure(item.error());
    return item.value() ? item.value()->itemId : std::string();
}

Result<std::optional<Item>> ItemLDAO::getByExternalIdSync(int64_t externalIntId) {
    return ItemOps::getByExternalIdSync(externalIntId);
}
Result<std::optional<Item>> ItemLDAO::getBySysUIdSync(const std::string& sysUId) {
    return ItemOps::getBySysUIdSync(sysUId);
}

// --- Import ---

Result<std::optional<Item>> ItemLDAO::getLocalObject(const Item& imported) { return ItemOps::getLocalObject(imported); }

std::string ItemLDAO::importBeforeSave(const Item& item) {
    // Deleted imports and items without a unit pass with "", so neither adds a code to the table.
    if (item.deleted || item.unit.empty()) return "";
    return LookupCodeLDAO("UNIT", false).createIfNotExist(item.unit, "");
}

// --- Saving ---

std::string ItemLDAO::justSaveSync(Item& item) { return ItemOps::justSaveSync(item); }
// Neither this nor justSaveSync passes through ItemOps::save, so the rights check, the sizing and
// the export request made there do not happen; the caller answers for them.
std::string ItemLDAO::justSaveAllSync(std::vector<Item>& items) { return ItemOps::justSaveAllSync(items); }
std::string ItemLDAO::canSave(const Item& item) { return ItemOps::canSave(item); }
std::string ItemLDAO::setOrderComputedSync(int64_t id, bool computed) {
    std::string e = ItemOps::onEngine([&](const auto& s) { return s.setOrderComputedSync(id, computed); });
    // The error is logged here under the method's name and still returned, so the caller must
    // handle it as well.
    if (!e.empty()) LogService::error(std::string(ItemOps::kClassName) + ".setOrderComputedSync: " + e);
    return e;
}
std::string ItemLDAO::save(Item& item, bool callCanSave, bool isToSynchronize) {
    return ItemOps::save(item, callCanSave, isToSynchronize);
}

// --- Deleting ---

Result<std::optional<Item>> ItemLDAO::getSameKeyObject(const Item& item) { return ItemOps::getSameKeyObject(item); }
std::string ItemLDAO::delete_(Item& item) { return ItemOps::delete_(item); }
std::string ItemLDAO::cloudDelete(const Item& item) { return ItemOps::cloudDelete(item); }
std::string ItemLDAO::undelete(Item& item) { return ItemOps::undelete(item); }
std::string ItemLDAO::canRecreateOnCloud(const Item& item) { return ItemOps::canRecreateOnCloud(item); }

// --- Numbers and lists ---

Result<int64_t> ItemLDAO::countAll() { return ItemOps::countAll(); }
Result<int64_t> ItemLDAO::countToSynchronize() { return ItemOps::countToSynchronize(); }
Result<std::vector<Item>> ItemLDAO::getToSynchronize() { return ItemOps::getToSynchronize(); }
Result<int64_t> ItemLDAO::getLastExternalIntId() { return ItemOps::getLastExternalIntId(); }
Result<std::vector<int64_t>> ItemLDAO::getExternalIds() { return ItemOps::getExternalIds(); }

Result<std::vector<Item>> ItemLDAO::getListFilter(int64_t count, const SqlFilterMap& filters, int64_t offset,
                                                  const std::optional<std::vector<SqlSortProperty>>& sortProperties) {
    return ItemOps::list("getListFilter", [&](const auto& s) {
        // value_or steps in only when no sort list was given; an empty list that was given is
        // passed on as it is.
        return s.getListFilterSync({.count = count,
                                    .filters = filters,
                                    .offset = offset,
                                    .sortProperties = sortProperties.value_or(
                                        std::vector<SqlSortProperty>{BaseLDAO::sqlSortAsc("itemId")})});
    });
}

Result<int64_t> ItemLDAO::scanFilter(const SqlFilterMap& filters, const std::function<void()>& restart,
                                     const std::function<bool(Item&)>& eachItem) {
    return ItemOps::number("scanFilter", [&](const auto& s) {
        // The local id settles the order of items that share a code, such as a deleted one and its
        // successor. Because a read can start again after a lock, restart must clear whatever
        // eachItem has gathered: if 40 items were counted before the lock, a counter that is not
        // reset counts them twice.
        return s.scanListFilterSync(
            {.filters = filters, .sortProperties = {BaseLDAO::sqlSortAsc("itemId"), BaseLDAO::sqlSortAsc("id")}},
            restart, eachItem);
    });
}

Result<int64_t> ItemLDAO::scanColumnsFilter(const SqlFilterMap& filters, const std::vector<std::string>& columns,
                                            const std::function<void()>& restart,
                                            const std::function<bool(Item&)>& eachItem) {
    return ItemOps::number("scanColumnsFilter", [&](const auto& s) {
        SqlListQuery query{.filters = filters, .sortProperties = {BaseLDAO::sqlSortAsc("itemId"), BaseLDAO::sqlSortAsc("id")}};
        // The lambda is compiled once per store type, and decay_t strips the const reference so
        // that the types compare equal. Only ItemSDAO gets the column list; for the other store
        // the query keeps its default, and eachItem receives whole items.
        if constexpr (std::is_same_v<std::decay_t<decltype(s)>, ItemSDAO>) query.columns = columns;
        return s.scanListFilterSync(query, restart, eachItem);
    });
}

Result<int64_t> ItemLDAO::getCountFilter(const SqlFilterMap& filters) { return ItemOps::getCountFilter(filters); }

Result<std::vector<Item>> ItemLDAO::getList(const ItemListQuery& query) {
    return ItemOps::list("getList", [&](const auto& s) { return s.getListSync(query); });
}

Result<std::vector<Item>> ItemLDAO::getListItemIdStartsWith(const std::vector<std::string>& prefixes) {
    return ItemOps::list("getListItemIdStartsWith", [&](const auto& s) {
        return s.getListKeyStartsWith(prefixes, {BaseLDAO::sqlSortAsc("supplierThirdPartyId"),
                                                 BaseLDAO::sqlSortAsc("sizeGridId"), BaseLDAO::sqlSortAsc("itemId")});
    });
}

Result<std::vector<Item>> ItemLDAO::getPageItemIdStartsWith(const std::vector<std::string>& prefixes,
                                                             const std::optional<std::string>& afterItemId,
                                                             int64_t count) {
    // Pages continue from a code, not from an offset: with codes A1, A2, A3 and a count of 2, the
    // first call gives A1 and A2, and a call with afterItemId "A2" gives A3. Items added or
    // removed before that code do not shift the next page.
    return ItemOps::list("getPageItemIdStartsWith",
                         [&](const auto& s) { return s.getPageKeyStartsWith(prefixes, afterItemId, count); });
}

Result<int64_t> ItemLDAO::countItemIdStartsWith(const std::vector<std::string>& prefixes) {
    return ItemOps::number("countItemIdStartsWith",
                           [&](const auto& s) { return s.getCountKeyStartsWith(prefixes); });
}

Result<std::vector<int64_t>> ItemLDAO::getListIdWithStockMin(const std::vector<int64_t>& stockMethods) {
    // guarded is given its result type explicitly because the answer is a list of ids, not of
    // items.
    return ItemOps::guarded<std::vector<int64_t>>(
        "getListIdWithStockMin", [&](const auto& s) { return s.getListIdWithStockMinSync(stockMethods); });
}

Result<std::optional<Item>> ItemLDAO::getLastItem() {
    return ItemOps::read("getLastItem", [](const auto& s) { return s.getLastItemSync(); });
}

Result<std::optional<Item>> ItemLDAO::getLastItemAddedFromSupplier(const std::string& supplierThirdPartyId) {
    return ItemOps::read("getLastItemAddedFromSupplier",
                         [&](const auto& s) { return s.getLastItemAddedFromSupplier(supplierThirdPartyId); });
}

Result<int64_t> ItemLDAO::countItemsWithSizeGridId(const std::string& sizeGridId) {
    return ItemOps::number("countItemsWithSizeGridId", [&](const auto& s) {
        // Only the grid and the deleted flag are filtered, so hidden items count as users of the
        // grid too.
        return s.getCountFilterSync({{"sizeGridId", sizeGridId}, {"deleted", false}});
    });
}

}  // namespace neska
