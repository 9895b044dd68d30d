/*
 * Works out what an item costs on a document row and reads and writes the price entries behind it.
 * getPrice picks the sale, purchase or final price from the journal, and the final price gives way
 * to a running discounted price found among the entries of type 7. What pricing learns is kept in
 * a thread-local cache stamped with a global write count, and a new count makes each thread start
 * again with an empty cache. Saving, deleting, counting and synchronizing are handed to
 * ItemPriceOps, which adds the price-specific parts to TableLDAO and raises the write count after
 * each store.
 */
#include "store/dao_client/item_price_ldao.h"

#include <atomic>
#include <unordered_map>

#include "base/services/cache_service.h"
#include "base/services/folder_hooks.h"
#include "model/dictionary/tables/dic_item_price.h"
#include "store/dao/item_price_dao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/item_price_idao.h"

namespace neska {

namespace {

thread_local std::function<DateTime()> priceClockForTest;

// Counts the writes of prices (and the clears): a thread whose cache was filled before the last
// one drops it at its next use, so that no thread prices with an entry another has changed.
std::atomic<uint64_t> priceWrites{0};

// What pricing keeps between rows.
struct PricingCache {
    // The value of priceWrites when this cache was started. A new thread starts at 0 with nothing
    // cached, which is right even when no price has been written yet.
    uint64_t writes = 0;
    // A bound known to be unset; a bound that is set is kept by the settings cache.
    bool fromUnset = false;
    bool toUnset = false;
    std::unordered_map<std::string, bool> perSizeGrids;
    // The final price of each item's first discounted-price entry, 0 for none.
    std::unordered_map<std::string, double> discounted;
    // Every entry is in discounted: a code not there has none.
    bool discountedComplete = false;
};
thread_local PricingCache pricingCache;

// Gives this thread's cache, emptied first if the write count has moved. Pricing code must come
// through here rather than use pricingCache directly, or it would miss the writes of other
// threads. The object itself stays in place when it is emptied, so a reference to one of its
// members remains valid on this thread.
PricingCache& pricing() {
    // Read before any data is fetched: a write that lands during the fetch then leaves this stamp
    // behind the counter, and the next call drops what was fetched.
    const uint64_t writes = priceWrites.load(std::memory_order_acquire);
    if (pricingCache.writes != writes) {
        pricingCache = PricingCache{};
        pricingCache.writes = writes;
    }
    return pricingCache;
}

// Must run after the store, not before it: a thread that saw the new count too early could reload
// the old rows and keep them under the new stamp.
void pricesWritten() { priceWrites.fetch_add(1, std::memory_order_acq_rel); }

DateTime priceNow() { return priceClockForTest ? priceClockForTest() : DateTime::now(); }

// Passes itself to TableLDAO as the first template argument, the usual way for a base template to
// reach static functions of its derived class. The functions below that also exist in Base hide
// the Base ones.
struct ItemPriceOps : TableLDAO<ItemPriceOps, ItemPrice, ItemPriceSDAO, ItemPriceIDAO> {
    using Base = TableLDAO<ItemPriceOps, ItemPrice, ItemPriceSDAO, ItemPriceIDAO>;
    static constexpr const char* kClassName = "ItemPriceLDAO";

    // An imported entry is matched to the local one by itemPriceId, not by the local id.
    static Result<std::optional<ItemPrice>> getLocalByKey(const ItemPrice& imported) {
        return ItemPriceLDAO::getByItemPriceIdSync(imported.itemPriceId);
    }
    static std::vector<SqlSortProperty> fixedSort() {
        return {BaseLDAO::sqlSortAsc("type"), BaseLDAO::sqlSortAsc("itemIdFamilyCode")};
    }
    // An empty text means the price can be saved. The rights are tested first, so their message
    // wins when the itemPriceId is missing too.
    static std::string canSave(const ItemPrice& price) {
        if (std::string m = RightService::canSaveObj(price); !m.empty()) return m;
        if (price.itemPriceId.empty()) return "ItemPriceLDAO.save(" + price.toString() + "): itemPriceId is empty";
        return "";
    }
    static std::string sameKeyMessage(const ItemPrice& price) {
        return TS::lArgs("1430^Another itemPrice with the same key '{0}' already exists", {price.itemPriceId});
    }
    static std::optional<std::vector<ItemPrice>> serverGetList(const std::string& where) {
        return ItemPriceDAO::getList(SessionService::apiParam(), where);
    }
    static std::string sameKeyLines(const std::string& text, const ItemPrice& local, const ItemPrice& server) {
        return AttachmentLDAO::_add(text, local.itemPriceId, server.itemPriceId, "itemPriceId/priceid");
    }
    static std::string serverName(const ItemPrice& server) { return server.itemPriceId; }
    static std::string sameKeyOnServerMessage(const std::string& inner) {
        return TS::lArgs("1429^Another itemPrice with the same key already exists on the server.\n{0}", {inner});
    }
    static void serverDeleteOne(const ItemPrice& price) { ItemPriceDAO::deleteOne(price); }

    // Every store of a price goes through these (save, delete and undelete too).
    static std::string justSaveSync(ItemPrice& price) {
        std::string error = Base::justSaveSync(price);
        // Counted even when the store reports an error, which at worst costs a reload of the
        // caches.
        pricesWritten();
        return error;
    }
    static std::string justSaveAllSync(std::vector<ItemPrice>& prices) {
        std::string error = Base::justSaveAllSync(prices);
        pricesWritten();
        return error;
    }
    static void deleteAllSync() {
        Base::deleteAllSync();
        pricesWritten();
    }
};

// The entry of the per-size list at the index when the item keeps that price per size, else
// the single price; a per-size 0 stays 0.
Result<double> perSizeChoice(const Item& item, int64_t sizeIndex, double single, const std::vector<double>& perSize) {
    // This test must come before the indexing at the end. With three per-size prices, index 2
    // takes the third one, while -1 and 3 both fall back to the single price.
    if (sizeIndex < 0 || sizeIndex >= static_cast<int64_t>(perSize.size())) return single;
    if (item.sizeGridId.empty() || !FolderHooks::use("SIZE")) return single;
    std::unordered_map<std::string, bool>& grids = pricing().perSizeGrids;
    auto known = grids.find(item.sizeGridId);
    if (known == grids.end()) {
        Result<bool> perSizeGrid = SizeGridLDAO::isPricePerSize(item.sizeGridId);
        // A failed lookup is not remembered, so the next row with this grid asks again.
        if (!perSizeGrid.ok()) return failure(perSizeGrid.error());
        known = grids.emplace(item.sizeGridId, perSizeGrid.value()).first;
    }
    return known->second ? perSize[static_cast<size_t>(sizeIndex)] : single;
}

// A bound of the discounted-price period as stored; none when unset (the bound then holds the
// current moment).
Result<std::optional<DateTime>> periodBound(const char* key, bool& knownUnset) {
    // An unset bound would otherwise be looked up again for each priced row. Once it is known to
    // be unset, only the settings cache is asked, and a date found there clears the flag so that
    // later calls take the normal path.
    if (knownUnset) {
        // A bound saved since is in the settings cache.
        std::optional<DynValue> saved = CacheService::getSetting(key);
        if (!saved || !saved->isDateTime()) return std::optional<DateTime>{};
        knownUnset = false;
        return std::optional<DateTime>(saved->asDateTime());
    }
    // A UTC value: a stored bound is always read as a local one, so it can never equal it.
    static const DateTime unset = DateTime::utc(1900, 1, 1);
    // The unset marker is passed as the default, so a missing setting comes back as a value that
    // can be recognized below instead of as an error.
    Result<DynValue> value = FolderHooks::readSettingIsolate(key, DynValue(unset));
    if (!value.ok()) return failure(value.error());
    if (!value->isDateTime() || value->asDateTime() == unset) {
        knownUnset = true;
        return std::optional<DateTime>{};
    }
    return std::optional<DateTime>(value->asDateTime());
}

// The final price of the item's first discounted-price entry, 0 when none.
Result<double> discountedEntry(const std::string& itemId) {
    std::unordered_map<std::string, double>& known = pricing().discounted;
    if (auto it = known.find(itemId); it != known.end()) return it->second;
    // Tested after the map, since only a code missing from the map can be answered by the
    // completeness flag.
    if (pricing().discountedComplete) return 0.0;
    Result<std::vector<ItemPrice>> first =
        ItemPriceLDAO::getListSync(1, itemId, ItemPriceLDAO::kTypeDiscountedPrice);
    if (!first.ok()) return failure(first.error());
    // An entry whose final price is 0 counts the same as no entry. The 0 is cached as well, so an
    // item without a discount is queried once and not on each row.
    const double price = first->empty() ? 0.0 : first->front().finalPrice;
    // If another thread wrote a price during the query, this value lands in a cache with an old
    // stamp and goes away at the next call of pricing().
    known.emplace(itemId, price);
    return price;
}

}  // namespace

// --- Prices for documents ---

Result<double> ItemPriceLDAO::getSalePrice(const Item& item, int64_t sizeIndex) {
    return perSizeChoice(item, sizeIndex, item.salePrice, item.salePrices);
}

Result<double> ItemPriceLDAO::getPurchasePrice(const Item& item, int64_t sizeIndex) {
    return perSizeChoice(item, sizeIndex, item.purchasePrice, item.purchasePrices);
}

Result<double> ItemPriceLDAO::getDiscountedPrice(const Item& item) {
    // Without a code the list would answer another item's entry.
    if (item.itemId.empty()) return 0.0;
    const DateTime now = priceNow();
    Result<std::optional<DateTime>> from = periodBound(kDiscountedPriceFrom, pricing().fromUnset);
    if (!from.ok()) return failure(from.error());
    // A period from 08:00 to 18:00 gives 0 at 07:59, and the strict comparisons let exactly 08:00
    // and exactly 18:00 through. An unset bound leaves its side open, so with neither bound set
    // the discount always runs.
    if (from.value() && now < *from.value()) return 0.0;
    Result<std::optional<DateTime>> to = periodBound(kDiscountedPriceTo, pricing().toUnset);
    if (!to.ok()) return failure(to.error());
    if (to.value() && now > *to.value()) return 0.0;
    return discountedEntry(item.itemId);
}

std::string ItemPriceLDAO::preloadDiscountedPrices() {
    // Sorted as discountedEntry's query: by code, then the first of each code wins.
    Result<std::vector<ItemPrice>> entries = getListSync(0, "", kTypeDiscountedPrice);
    // On an error the completeness flag stays as it was, so items can still be looked up one by
    // one.
    if (!entries.ok()) return entries.error();
    PricingCache& cache = pricing();
    // emplace leaves an existing code alone: if a code has entries at 5.0 and then 4.0, 5.0 is
    // kept.
    for (const ItemPrice& p : entries.value()) cache.discounted.emplace(p.itemIdFamilyCode, p.finalPrice);
    cache.discountedComplete = true;
    return "";
}

Result<double> ItemPriceLDAO::getFinalPrice(const Item& item, int64_t sizeIndex) {
    Result<double> discounted = getDiscountedPrice(item);
    // A discount other than 0 applies whatever the size, ahead of any per-size final price. An
    // error is returned too, rather than being taken for "no discount".
    if (!discounted.ok() || discounted.value() != 0) return discounted;
    return perSizeChoice(item, sizeIndex, item.finalPrice, item.finalPrices);
}

Result<double> ItemPriceLDAO::getPrice(const Item& item, const Journal* journal, int64_t sizeIndex) {
    if (!journal) {
        Result<double> final = getFinalPrice(item, sizeIndex);
        // Only a document without a journal falls back to the sale price when the final price is
        // 0; in a customer journal with VAT included, a final price of 0 stays 0.
        if (!final.ok() || final.value() != 0) return final;
        return getSalePrice(item, sizeIndex);
    }
    if (JournalLDAO::isTypeCustomer(journal->type))
        return journal->isVatIncluded ? getFinalPrice(item, sizeIndex) : getSalePrice(item, sizeIndex);
    if (JournalLDAO::isTypeSupplier(journal->type)) return getPurchasePrice(item, sizeIndex);
    return 0.0;
}

// --- Lists ---

namespace {

// The price list on SQLite: the same selection and order as ItemPriceIDAO::getListSync.
Result<std::vector<ItemPrice>> priceList(const ItemPriceSDAO& s, int64_t count, const std::string& itemIdFamilyCode,
                                         int64_t type, const ItemPriceLDAO::ListOptions& o) {
    SqlFilterMap filters;
    if (!itemIdFamilyCode.empty()) filters.set("itemIdFamilyCode", itemIdFamilyCode);
    if (!o.thirdPartyId.empty()) filters.set("thirdPartyId", o.thirdPartyId);
    // Type 7 selects just the discounted prices, while type 0 becomes the range 1 to 6.
    if (type != 0) {
        filters.set("type", type);
    } else {
        // Every kind of the price list; the discounted prices are asked for by their kind.
        filters.set("type>=", int64_t{1});
        filters.set("type<=", int64_t{6});
    }
    // Set in both cases, so a list holds either deleted entries or live ones, not a mix.
    filters.set("deleted", o.isDeleted);
    // The id comes last to settle ties between equal entries. Without it, the first entry of a
    // code, which discountedEntry relies on, and the pages cut by offset could change from one
    // call to the next.
    return s.getListFilterSync({.count = count,
                                .filters = filters,
                                .listSearchProperties = {"itemIdFamilyCode"},
                                .offset = o.offset,
                                .search = o.filter,
                                .sortProperties = {BaseLDAO::sqlSortAsc("type"), BaseLDAO::sqlSortAsc("itemIdFamilyCode"),
                                                   BaseLDAO::sqlSortAsc("qtyFrom"), BaseLDAO::sqlSortAsc("dateFrom"),
                                                   BaseLDAO::sqlSortAsc("id")}});
}
Result<std::vector<ItemPrice>> priceList(const ItemPriceIDAO& s, int64_t count, const std::string& itemIdFamilyCode,
                                         int64_t type, const ItemPriceLDAO::ListOptions& o) {
    return s.getListSync(count, itemIdFamilyCode, type, o.thirdPartyId, o.isDeleted, o.filter, o.offset);
}

}  // namespace

Result<std::vector<ItemPrice>> ItemPriceLDAO::getListSync(int64_t count, const std::string& itemIdFamilyCode,
                                                          int64_t type, const ListOptions& o) {
    // The generic lambda compiles for both kinds of store, and overload resolution picks the
    // matching priceList.
    return ItemPriceOps::list("getListSync",
                              [&](const auto& s) { return priceList(s, count, itemIdFamilyCode, type, o); });
}

// --- The operation set ---

ItemPrice ItemPriceLDAO::create() {
    ItemPrice price;
    price.sysUId = SessionService::sysUId();
    price.itemPriceId = SessionService::getId();
    resize(price);
    return price;
}

void ItemPriceLDAO::resize(ItemPrice& price) {
    // A resize error is only logged, so create() still returns its price and callers get no sign
    // of the failure.
    if (std::string error = DicItemPrice().resize(price,
        {}); !error.empty()) LogService::error("ItemPriceLDAO.resize: " + error);
}

Result<std::optional<ItemPrice>> ItemPriceLDAO::get(int64_t id) { return ItemPriceOps::getSync(id); }
Result<std::optional<ItemPrice>> ItemPriceLDAO::getByItemPriceIdSync(const std::string& itemPriceId) {
    return ItemPriceOps::read("getByItemPriceIdSync", [&](const auto& s) { return s.getByKeySync(itemPriceId); });
}
Result<std::optional<ItemPrice>> ItemPriceLDAO::getByExternalIdSync(int64_t externalIntId) {
    return ItemPriceOps::getByExternalIdSync(externalIntId);
}
Result<std::optional<ItemPrice>> ItemPriceLDAO::getLocalObject(const ItemPrice& imported) {
    return ItemPriceOps::getLocalObject(imported);
}
std::string ItemPriceLDAO::justSaveSync(ItemPrice& price) { return ItemPriceOps::justSaveSync(price); }
std::string ItemPriceLDAO::justSaveAllSync(std::vector<ItemPrice>& prices) {
    return ItemPriceOps::justSaveAllSync(prices);
}
std::string ItemPriceLDAO::canSave(const ItemPrice& price) { return ItemPriceOps::canSave(price); }
std::string ItemPriceLDAO::save(ItemPrice& price, bool callCanSave, bool isToSynchronize) {
    return ItemPriceOps::save(price, callCanSave, isToSynchronize);
}
Result<std::optional<ItemPrice>> ItemPriceLDAO::getSameKeyObject(const ItemPrice& price) {
    return ItemPriceOps::getSameKeyObject(price);
}
std::string ItemPriceLDAO::delete_(ItemPrice& price) { return ItemPriceOps::delete_(price); }
std::string ItemPriceLDAO::cloudDelete(const ItemPrice& price) { return ItemPriceOps::cloudDelete(price); }
std::string ItemPriceLDAO::undelete(ItemPrice& price) { return ItemPriceOps::undelete(price); }
std::string ItemPriceLDAO::canRecreateOnCloud(const ItemPrice& price) { return ItemPriceOps::canRecreateOnCloud(price); }
Result<int64_t> ItemPriceLDAO::countAll() { return ItemPriceOps::countAll(); }
Result<int64_t> ItemPriceLDAO::countToSynchronize() { return ItemPriceOps::countToSynchronize(); }
Result<std::vector<ItemPrice>> ItemPriceLDAO::getToSynchronize() { return ItemPriceOps::getToSynchronize(); }
Result<int64_t> ItemPriceLDAO::getLastExternalIntId() { return ItemPriceOps::getLastExternalIntId(); }
Result<std::vector<int64_t>> ItemPriceLDAO::getExternalIds() { return ItemPriceOps::getExternalIds(); }
Result<std::vector<ItemPrice>> ItemPriceLDAO::getListFilter(int64_t count, const SqlFilterMap& filters,
                                                            int64_t offset) {
    return ItemPriceOps::getListFilter(count, filters, offset);
}
Result<int64_t> ItemPriceLDAO::getCountFilter(const SqlFilterMap& filters) { return ItemPriceOps::getCountFilter(filters); }
void ItemPriceLDAO::deleteAllSync() { ItemPriceOps::deleteAllSync(); }

// Touches no cache itself, since one thread cannot reach the thread-local copy of another; raising
// the count is enough to make each of them stale.
void ItemPriceLDAO::clearCache() { pricesWritten(); }

// The clock is thread-local, so it must be set on the thread that does the pricing; other threads
// keep the real time.
void ItemPriceLDAO::setClockForTest(std::function<DateTime()> now) { priceClockForTest = std::move(now); }

}  // namespace neska
