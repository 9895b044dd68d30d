#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/date_time.h"
#include "base/tools/result.h"
#include "model/om_api/item.h"
#include "model/om_api/item_price.h"
#include "model/om_api/journal.h"
#include "store/dao_sqlite/sql_filter.h"

namespace neska {

// The price list (specific prices, discounts and tariffs per item or family, and the discounted
// price of an item), and the price of an item for a document row.
//
// A size index is 0-based (-1: none); a document row passes its indexOfSize minus one.
//
// Pricing keeps, per thread, what does not change while rows are priced: the two bounds of the
// discounted-price period, whether each size grid keeps prices per size, and each item's
// discounted-price entry. It is dropped with the session caches, by every write of a price
// (on any thread), and by clearCache (a size-grid change).
class ItemPriceLDAO {
public:
    static constexpr const char* kDiscountedPriceFrom = "DISCOUNTED_PRICE_FROM";
    static constexpr const char* kDiscountedPriceTo = "DISCOUNTED_PRICE_TO";
    static constexpr int64_t kTypeDiscountedPrice = 7;

    // --- Prices for documents ---

    // The price of the item for a document of that journal (none: a document without journal):
    // the final price, else the sale price, without journal; the final price in a customer
    // journal with prices VAT included, else the sale price; the purchase price in a supplier
    // journal; 0 in any other journal.
    static Result<double> getPrice(const Item& item, const Journal* journal, int64_t sizeIndex = -1);
    // The running discounted price when there is one, else the item's final price.
    static Result<double> getFinalPrice(const Item& item, int64_t sizeIndex);
    // The discounted price while its period runs (both bounds included), else 0.
    static Result<double> getDiscountedPrice(const Item& item);
    static Result<double> getSalePrice(const Item& item, int64_t sizeIndex);
    // Reads every discounted-price entry in one query and keeps each code's first: the
    // discounted price of any item then asks nothing more of this thread's pricing (until the
    // next write of a price). A run that prices many items calls it first; "" or the error.
    static std::string preloadDiscountedPrices();
    static Result<double> getPurchasePrice(const Item& item, int64_t sizeIndex = -1);

    // --- Lists ---

    struct ListOptions {
        std::string filter{};  // a text the item or family code contains
        bool isDeleted = false;
        int64_t offset = 0;
        std::string thirdPartyId{};  // "": every third party
    };
    // The entries of that item or family code ("": every code) and type (0: the kinds 1 to 6 of
    // the price list, the discounted prices left out), by type, code, quantity from, date from
    // and local id; count below 1: all. The same on both engines.
    static Result<std::vector<ItemPrice>> getListSync(int64_t count, const std::string& itemIdFamilyCode, int64_t type,
                                                      const ListOptions& options);
    static Result<std::vector<ItemPrice>> getListSync(int64_t count, const std::string& itemIdFamilyCode, int64_t type) {
        return getListSync(count, itemIdFamilyCode, type, ListOptions{});
    }
    static Result<std::vector<ItemPrice>> getList(const std::string& itemIdFamilyCode, int64_t type, int64_t count,
                                                  const ListOptions& options) {
        return getListSync(count, itemIdFamilyCode, type, options);
    }
    static Result<std::vector<ItemPrice>> getList(const std::string& itemIdFamilyCode, int64_t type, int64_t count = 0) {
        return getListSync(count, itemIdFamilyCode, type, ListOptions{});
    }

    // --- The operation set ---

    // A new unsaved entry: sysUId and itemPriceId from the session (not tested), sized.
    static ItemPrice create();
    static void resize(ItemPrice& price);
    // As stored, not sized.
    static Result<std::optional<ItemPrice>> get(int64_t id);
    static Result<std::optional<ItemPrice>> getByItemPriceIdSync(const std::string& itemPriceId);
    static Result<std::optional<ItemPrice>> getByExternalIdSync(int64_t externalIntId);
    static Result<std::optional<ItemPrice>> getLocalObject(const ItemPrice& imported);
    [[nodiscard]] static std::string justSaveSync(ItemPrice& price);
    [[nodiscard]] static std::string justSaveAllSync(std::vector<ItemPrice>& prices);
    // The rights check, then the itemPriceId must be given.
    [[nodiscard]] static std::string canSave(const ItemPrice& price);
    // Checked, stamped, stored, and in a cloud folder marked and exported ("price").
    [[nodiscard]] static std::string save(ItemPrice& price, bool callCanSave = true, bool isToSynchronize = true);
    static Result<std::optional<ItemPrice>> getSameKeyObject(const ItemPrice& price);
    // Network: may call the server; run it as a background job.
    [[nodiscard]] static std::string delete_(ItemPrice& price);
    [[nodiscard]] static std::string cloudDelete(const ItemPrice& price);
    [[nodiscard]] static std::string undelete(ItemPrice& price);
    [[nodiscard]] static std::string canRecreateOnCloud(const ItemPrice& price);
    static Result<int64_t> countAll();
    static Result<int64_t> countToSynchronize();
    static Result<std::vector<ItemPrice>> getToSynchronize();
    static Result<int64_t> getLastExternalIntId();
    static Result<std::vector<int64_t>> getExternalIds();
    // By type and code; count 0: all.
    static Result<std::vector<ItemPrice>> getListFilter(int64_t count, const SqlFilterMap& filters, int64_t offset = 0);
    static Result<int64_t> getCountFilter(const SqlFilterMap& filters);
    static void deleteAllSync();

    // Drops the pricing caches of every thread (each drops its copy at its next use).
    static void clearCache();
    // Test seam: the clock of the discounted-price period; empty restores the real one.
    static void setClockForTest(std::function<DateTime()> now);
};

}  // namespace neska
