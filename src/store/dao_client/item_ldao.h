#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/item.h"
#include "model/om_api/journal.h"
#include "model/om_client/item_color.h"
#include "model/services/maps.h"
#include "store/dao_sqlite/item_sdao.h"
#include "store/dao_sqlite/sql_filter.h"

namespace neska {

// The items, and what documents, the point of sale, stock and barcodes ask about one item: its
// sizes and colours, its batch or serial numbers, whether a document row fits it.
//
// Whatever get, getSync, create, createSync and save hand out has its per-size price lists as
// long as its size grid has sizes; the other reads hand records out as stored.
//
// Reads answer a Result (a read that cannot run is its error, never "no item"); saves, deletes
// and checks answer "" or the message, the store's error included.
class ItemLDAO {
public:
    // --- New records ---

    // A new unsaved item with a fresh, checked sysUId and no code, sized.
    static Result<Item> create();
    // The same without the duplicate test of the sysUId.
    static Result<Item> createSync();

    // Sizes the per-size lists to the item's grid and mirrors the single prices into those that
    // the grid does not keep per size; "" or why the grid could not be read.
    [[nodiscard]] static std::string resizeSync(Item& item);
    [[nodiscard]] static std::string resize(Item& item) { return resizeSync(item); }

    // --- One record ---

    // By local id, sized.
    static Result<std::optional<Item>> getSync(int64_t id);
    static Result<std::optional<Item>> get(int64_t id) { return getSync(id); }
    // The not-deleted item with that code; none for an empty code.
    static Result<std::optional<Item>> getByItemIdSync(const std::string& itemId);
    // The code, size grid and stock method of the not-deleted item of that code, without the
    // rest of the item; none when there is none.
    static Result<std::optional<ItemSDAO::StockFields>> getStockFieldsSync(const std::string& itemId);
    static Result<std::optional<Item>> getByItemId(const std::string& itemId) { return getByItemIdSync(itemId); }
    // The local id of the code (deleted items too), 0 when none or for an empty code.
    static Result<int64_t> get_idFromItemIdSync(const std::string& itemId);
    static Result<int64_t> get_idFromItemId(const std::string& itemId) { return get_idFromItemIdSync(itemId); }
    // The code of the local id, "" when none or for id 0.
    static Result<std::string> getItemIdFrom_idSync(int64_t id);
    static Result<std::string> getItemIdFrom_id(int64_t id) { return getItemIdFrom_idSync(id); }
    static Result<std::optional<Item>> getByExternalIdSync(int64_t externalIntId);
    static Result<std::optional<Item>> getBySysUIdSync(const std::string& sysUId);

    // --- Import ---

    // By server id (unless held under another sysUId, logged), else by code; a deleted import
    // by server id alone.
    static Result<std::optional<Item>> getLocalObject(const Item& imported);
    // Every imported item that is not deleted gets its unit as a code of the lookup table "UNIT"
    // when that code is missing; "" or why it could not be made.
    [[nodiscard]] static std::string importBeforeSave(const Item& item);

    // --- Saving ---

    [[nodiscard]] static std::string justSaveSync(Item& item);
    [[nodiscard]] static std::string justSaveAllSync(std::vector<Item>& items);
    // The rights check, then the code.
    [[nodiscard]] static std::string canSave(const Item& item);
    // Checked, stamped, sized, stored, and in a cloud folder marked and exported ("art").
    [[nodiscard]] static std::string save(Item& item, bool callCanSave = true, bool isToSynchronize = true);
    // Writes the flag "the ordering records are up to date" of the stored item alone, so that
    // a run that read the item earlier never writes back the rest of it over a later save.
    [[nodiscard]] static std::string setOrderComputedSync(int64_t id, bool computed);

    // --- Deleting ---

    // Another not-deleted item with the same code.
    static Result<std::optional<Item>> getSameKeyObject(const Item& item);
    // Soft delete, refused while documents use the item, on the server first when it has it; a
    // deleted item is undeleted.
    // Network: may call the server; run it as a background job.
    [[nodiscard]] static std::string delete_(Item& item);
    [[nodiscard]] static std::string cloudDelete(const Item& item);
    [[nodiscard]] static std::string undelete(Item& item);
    [[nodiscard]] static std::string canRecreateOnCloud(const Item& item);

    // --- Numbers and lists ---

    static Result<int64_t> countAll();
    static Result<int64_t> countToSynchronize();
    // The not-deleted items waiting for export.
    static Result<int64_t> countUnsync() { return countToSynchronize(); }
    static Result<std::vector<Item>> getToSynchronize();
    static Result<int64_t> getLastExternalIntId();
    static Result<std::vector<int64_t>> getExternalIds();
    // The items that the filter map selects, by code then local id, handed one by one to eachItem,
    // none kept (a long list reads in bounded memory); eachItem answers false to stop. restart
    // runs before a read repeated after a lock. The number handed, or the error.
    static Result<int64_t> scanFilter(const SqlFilterMap& filters, const std::function<void()>& restart,
                                      const std::function<bool(Item&)>& eachItem);
    // The same, each item read from those columns only (every one when empty; the others keep
    // their new-item values) where the engine reads by column; the object database reads them
    // whole.
    static Result<int64_t> scanColumnsFilter(const SqlFilterMap& filters, const std::vector<std::string>& columns,
                                             const std::function<void()>& restart,
                                             const std::function<bool(Item&)>& eachItem);
    // A page of the items that the filter map selects (count 0: all). No sort keys given: by
    // code; an empty list: in storage order.
    static Result<std::vector<Item>> getListFilter(
        int64_t count = 100, const SqlFilterMap& filters = {}, int64_t offset = 0,
        const std::optional<std::vector<SqlSortProperty>>& sortProperties = std::nullopt);
    // The items that the filter map selects.
    static Result<int64_t> getCountFilter(const SqlFilterMap& filters);

    // The page of the item list and the point of sale: neither hidden nor deleted, by code. The
    // caller names the fields its two search codes filter (the point-of-sale search settings).
    static Result<std::vector<Item>> getList(const ItemListQuery& query);
    // The not-deleted items whose code starts with one of the prefixes, by supplier, size grid
    // and code.
    static Result<std::vector<Item>> getListItemIdStartsWith(const std::vector<std::string>& prefixes);
    // The same items a page at a time, by code alone: the codes above afterItemId (none: from the
    // first), at most count.
    static Result<std::vector<Item>> getPageItemIdStartsWith(const std::vector<std::string>& prefixes,
                                                             const std::optional<std::string>& afterItemId,
                                                             int64_t count);
    // How many such items there are.
    static Result<int64_t> countItemIdStartsWith(const std::vector<std::string>& prefixes);
    // The local ids of the items neither deleted nor hidden with one of those stock methods and
    // a minimum or maximum stock above 0.
    static Result<std::vector<int64_t>> getListIdWithStockMin(const std::vector<int64_t>& stockMethods);
    // The not-deleted item with the highest local id.
    static Result<std::optional<Item>> getLastItem();
    // The not-deleted item of that supplier with the highest local id.
    static Result<std::optional<Item>> getLastItemAddedFromSupplier(const std::string& supplierThirdPartyId);
    // The not-deleted items of that size grid.
    static Result<int64_t> countItemsWithSizeGridId(const std::string& sizeGridId);

    // --- Options ---

    // What the item is handled by (the folder's options "SIZE", "COLOR" and "LOTSER" on):
    // sizes with a size grid; colours with a colour grid and a colour list; batch numbers with
    // stock method 3; serial numbers with stock method 4 or 5.
    static bool isSize(const Item& item);
    static bool isColor(const Item& item);
    static bool isBatch(const Item& item);
    static bool isSerial(const Item& item);
    static bool isBatchSerial(const Item& item) { return isBatch(item) || isSerial(item); }

    // --- Sizes ---

    // The sizes of the item's grid (of no grid for a null item): 0 while the option "SIZE" is
    // off, else at least 1.
    static Result<int64_t> countSize(const Item* item);
    // The size names of the item's grid without the trailing empty ones; none without a grid,
    // with the option "SIZE" off or for a grid not found.
    static Result<std::optional<std::vector<std::string>>> getSizesSync(const Item& item);
    static Result<std::optional<std::vector<std::string>>> getSizes(const Item& item) { return getSizesSync(item); }
    // The name at that place of getSizes; "" for a null item, a negative index or one past the end.
    static Result<std::string> getSize(const Item* item, int64_t index);
    // The place of the size name in the item's grid (the stored list, exact match), else -1 with
    // the reason logged; never fails otherwise.
    static int64_t getSizeIndex(const Item& item, const std::string& size);
    // Each size name mapped to itself, in order; empty unless the item is sold by size.
    static Result<Maps::CodeLabels> getSizesMap(const Item& item);

    // --- Colours ---

    // The colours of the item's colour list; none with the option "COLOR" off or no list.
    static std::optional<std::vector<ItemColor>> getColors(const Item& item);
    // Colour code to name in list order (a repeated code keeps its place, takes the later name);
    // empty unless the item is sold by colour.
    static Maps::CodeLabels getColorsMap(const Item& item);

    // --- Document rows ---

    // "" when the colour, size and batch or serial number of a row of that journal fit the item,
    // else the refusal (logged).
    [[nodiscard]] static std::string check(const std::string& batchSerialNumber, const std::string& colorId,
                                           const Item& item,
                             const Journal& journal, const std::string& size);
    // The item's not-deleted batch or serial numbers in that colour, by number; none for an item
    // without them. An item sold by colour needs the colour: without one, the refusal (logged).
    static Result<std::optional<std::vector<std::string>>> getBatchSerialNumbers(const Item& item,
                                                                                 const std::string& colorId);

    // --- Prices shown ---

    // (sale price shown, final price shown): the options "ART_SALE_PRICE" and "ART_FINAL_PRICE"
    // when one is on; else the sale price when a sale journal without VAT exists, else the final
    // price when one with VAT exists, else the sale price.
    static Result<std::pair<bool, bool>> isSalePriceFinalPrice();
    // The final price alone, or a point-of-sale session.
    static Result<bool> isFinalPriceDisplayed();
};

}  // namespace neska
