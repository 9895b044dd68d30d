/*
 * Reads, creates, saves, deletes and checks items, and answers what their sizes, colours, batch
 * numbers and prices allow. Most store access goes through ItemOps, which adapts the shared table
 * operations to items; the public methods largely forward to it. New items, items read by local id
 * and items being saved pass through resizeSync, so that their per-size lists fit the size grid.
 * The option tests such as isSize and isColor combine the item's own data with the folder's
 * options, and check builds on them to accept or refuse a document row.
 */
#include "dao_client/item_ldao.h"

#include <algorithm>
#include <chrono>

#include "dao/item_dao.h"
#include "dao_client/batch_serial_ldao.h"
#include "dao_client/doc_row_ldao.h"
#include "dao_client/lookup_code_ldao.h"
#include "dao_client/size_grid_ldao.h"
#include "dao_client/table_ldao.h"
#include "dao_sqlite/table_sdaos.h"
#include "dictionary/tables/dic_item.h"
#include "services/base/folder_hooks.h"

namespace neska {

namespace {

// The functions declared here take the place of the shared ones of the same name when called
// through ItemOps, so getSync and save include the sizing of the lists.
struct ItemOps : TableLDAO<ItemOps, Item, ItemSDAO> {
    static constexpr const char* kClassName = "ItemLDAO";
    static constexpr const char* kCollection = "items";

    static Result<std::optional<Item>> getSync(int64_t id) {
        // A failed read and a missing item are handed back as they are; a found item is returned
        // only once its lists are sized, and an error in the sizing makes the whole read fail.
        Result<std::optional<Item>> found = read("getSync", [&](const ItemSDAO& s) { return s.getSync(id); });
        if (!found.ok() || !found.value()) return found;
        if (std::string e = ItemLDAO::resizeSync(*found.value()); !e.empty()) return failure(e);
        return found;
    }
    static Result<std::optional<Item>> getLocalByKey(const Item& imported) {
        return ItemLDAO::getByItemIdSync(imported.itemId);
    }
    static std::string canSave(const Item& item) {
        // The user's right is tested first, so someone who may not save gets that answer even when
        // the item code is missing too.
        if (std::string m = RightService::canSaveObj(item); !m.empty()) return m;
        if (item.itemId.empty()) return DicItem().required("itemId");
        return "";
    }
    // As every table's save, with the lists sized between the stamp and the store.
    static std::string save(Item& item, bool callCanSave, bool isToSynchronize) {
        if (callCanSave) {
            if (std::string m = canSave(item); !m.empty()) return m;
        }
        // The item is stamped before it is sized and stored. An error in either later step
        // therefore leaves the caller's object with its new stamp although this call reports that
        // the save failed.
        SessionService::updateTimeStamp(item, isToSynchronize);
        if (std::string e = ItemLDAO::resizeSync(item); !e.empty()) return e;
        if (std::string e = justSaveSync(item); !e.empty()) return e;
        // Requested only after the store has accepted the item, so that a failed save asks for no
        // export.
        if (isToSynchronize) UnitOfWork::requestExport(Item::recordSchema().serverTable);
        return "";
    }
    static std::string tableRefusals(const Item& item) {
        // Documents that cannot be read must not let the delete through.
        Result<std::string> used = DocRowLDAO::getDocUsingItem(item);
        if (!used.ok()) return used.error();
        if (used.value().empty()) return "";
        // The documents shown are the short text of getDocUsingItem: three at most, then ", ..."
        // when there are more.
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
    // The test for an empty list is needed because front() on an empty vector is undefined
    // behaviour.
    static std::string serverName(const Item& server) { return server.names.empty() ? "" : server.names.front(); }
    static std::string sameKeyOnServerMessage(const std::string& inner) {
        return TS::lArgs("1194^Another item with the same key already exists on the server.\n{0}", {inner});
    }
    static void serverDeleteOne(const Item& item) { ItemDAO::deleteOne(item); }
};

// The document row checks log each refusal before handing it back.
std::string refuse(const std::string& text) {
    LogService::error("       -> " + text);
    return text;
}

// How a journal of that type moves stock: out, in, or not at all.
int itemJournalStockCoefficient(const std::string& type) {
    // "CI" gives -1 and "SI" gives 1. A type in neither list, such as "CO", gives 0, and check
    // then accepts a row without a batch or serial number.
    static const char* const out[] = {"CD", "CI", "SC", "KT"};
    static const char* const in[] = {"CC", "SD", "SI", "FD", "KM", "KI"};
    for (const char* t : out)
        if (type == t) return -1;
    for (const char* t : in)
        if (type == t) return 1;
    return 0;
}

// Whether a sale journal neither deleted nor hidden has its prices with (or without) VAT.
Result<bool> itemSaleJournalExists(bool isVatIncluded) {
    try {
        // The list under "type" selects journals of any of the four types. Only the existence
        // matters, so the result is reduced to whether the count is above 0.
        Result<int64_t> n = JournalSDAO().getCountFilterSync({{"deleted", false},
                                                              {"isHidden", false},
                                                              {"type", {"CO", "CD", "CI", "CC"}},
                                                              {"isVatIncluded", isVatIncluded}},
                                                             1);
        if (!n.ok()) return failure(n.error());
        return n.value() > 0;
    } catch (const std::exception& e) {
        // An exception becomes a failed Result, so callers have one way of handling errors here.
        return failure(e.what());
    }
}

// One entry of a colour list: "code-name-rgb"; none without a "-".
std::optional<ItemColor> readColorEntry(const std::string& line) {
    // "R-Red-FF0000" gives the code "R" and the name "Red"; what follows the second dash is
    // dropped. With a single dash, as in "R-Red", the code is "R" and the name stays empty.
    const size_t dash = line.find('-');
    if (line.empty() || dash == std::string::npos) return std::nullopt;
    ItemColor color{line.substr(0, dash), ""};
    const size_t second = line.find('-', dash + 1);
    if (second != std::string::npos) color.name = line.substr(dash + 1, second - dash - 1);
    return color;
}

}  // namespace

// --- New records ---

Result<Item> ItemLDAO::create() {
    // The base record has no sized lists yet, so a new item is sized before it is handed out, just
    // as a stored one is in getSync.
    Result<Item> made = ItemOps::createBase();
    if (!made.ok()) return made;
    if (std::string e = resizeSync(made.value()); !e.empty()) return failure(e);
    return made;
}

Result<Item> ItemLDAO::createSync() {
    // A bare item that gets its unique id from the session and sized lists; it does not go through
    // createBase.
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
        // The count stays 0 without the "SIZE" option. With it, an item without a grid, or whose
        // grid is not found, has one size; a grid that cannot be read is an error and leaves the
        // item untouched.
        count = 1;
        if (!item.sizeGridId.empty()) {
            Result<std::optional<SizeGrid>> found = SizeGridLDAO::getBySizeGridIdSync(item.sizeGridId);
            if (!found.ok()) return found.error();
            grid = std::move(found).value();
            if (grid) count = SizeGridLDAO::countSizeOf(*grid);
        }
    }
    // The lists get their length first, because the copies below write into existing slots and add
    // none.
    if (std::string e = DicItem().resize(item, {{"SIZE", count}}); !e.empty()) return e;
    // Without a grid both kinds of price are copied. With one, a per-size flag means that the list
    // holds its own prices, which a copy would overwrite.
    const bool copyPurchase = !grid || !grid->isPurchasePricePerSize;
    const bool copySale = !grid || !grid->isSalePricePerSize;
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
        // With 3 sizes, a sale price of 10 and no per-size sale prices, salePrices becomes 10, 10,
        // 10. The final prices follow the sale flag. Each index is also compared with the list's
        // own length, so a list shorter than the count is not written past its end.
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

Result<std::optional<Item>> ItemLDAO::getByItemIdSync(const std::string& itemId) {
    // An empty code is no key: the answer is none, without a read. Unlike getSync, this method
    // does not call resizeSync on what it finds.
    if (itemId.empty()) return std::optional<Item>{};
    return ItemOps::read("getByItemIdSync", [&](const ItemSDAO& s) { return s.getByKeySync(itemId); });
}

Result<int64_t> ItemLDAO::get_idFromItemIdSync(const std::string& itemId) {
    // 0 stands for no id, which getItemIdFrom_idSync in turn answers with an empty code.
    if (itemId.empty()) return int64_t{0};
    return ItemOps::number("get_idFromItemIdSync", [&](const ItemSDAO& s) { return s.get_idFromKeySync(itemId); });
}

Result<std::string> ItemLDAO::getItemIdFrom_idSync(int64_t id) {
    if (id == 0) return std::string();
    Result<std::optional<Item>> item = getSync(id);
    if (!item.ok()) return failure(item.error());
    // An id without an item gives an empty code as well; only a failed read gives a failure.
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
    // A deleted item or one without a unit needs no unit code. For the others the unit is created
    // when it does not exist, and the error text of that step is passed on.
    if (item.deleted || item.unit.empty()) return "";
    return LookupCodeLDAO("UNIT", false).createIfNotExist(item.unit, "");
}

// --- Saving ---

std::string ItemLDAO::justSaveSync(Item& item) { return ItemOps::justSaveSync(item); }
std::string ItemLDAO::justSaveAllSync(std::vector<Item>& items) { return ItemOps::justSaveAllSync(items); }
std::string ItemLDAO::canSave(const Item& item) { return ItemOps::canSave(item); }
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
    return ItemOps::list("getListFilter", [&](const ItemSDAO& s) {
        // The default order by item code replaces only an absent sort list; an empty list is
        // passed on as it is.
        return s.getListFilterSync({.count = count,
                                    .filters = filters,
                                    .offset = offset,
                                    .sortProperties = sortProperties.value_or(
                                        std::vector<SqlSortProperty>{BaseLDAO::sqlSortAsc("itemId")})});
    });
}

Result<int64_t> ItemLDAO::getCountFilter(const SqlFilterMap& filters) { return ItemOps::getCountFilter(filters); }

Result<std::vector<Item>> ItemLDAO::getList(const ItemListQuery& query) {
    return ItemOps::list("getList", [&](const ItemSDAO& s) { return s.getListSync(query); });
}

Result<std::vector<Item>> ItemLDAO::getListItemIdStartsWith(const std::vector<std::string>& prefixes) {
    return ItemOps::list("getListItemIdStartsWith", [&](const ItemSDAO& s) {
        // Sorting by supplier, then grid, then code puts items of one supplier with the same grid
        // next to each other.
        return s.getListKeyStartsWith(prefixes, {BaseLDAO::sqlSortAsc("supplierThirdPartyId"),
                                                 BaseLDAO::sqlSortAsc("sizeGridId"), BaseLDAO::sqlSortAsc("itemId")});
    });
}

Result<std::vector<int64_t>> ItemLDAO::getListIdWithStockMin(const std::vector<int64_t>& stockMethods) {
    return ItemOps::guarded<std::vector<int64_t>>(
        "getListIdWithStockMin", [&](const ItemSDAO& s) { return s.getListIdWithStockMinSync(stockMethods); });
}

Result<std::optional<Item>> ItemLDAO::getLastItem() {
    return ItemOps::read("getLastItem", [](const ItemSDAO& s) { return s.getLastItemSync(); });
}

Result<std::optional<Item>> ItemLDAO::getLastItemAddedFromSupplier(const std::string& supplierThirdPartyId) {
    return ItemOps::read("getLastItemAddedFromSupplier",
                         [&](const ItemSDAO& s) { return s.getLastItemAddedFromSupplier(supplierThirdPartyId); });
}

Result<int64_t> ItemLDAO::countItemsWithSizeGridId(const std::string& sizeGridId) {
    return ItemOps::number("countItemsWithSizeGridId", [&](const ItemSDAO& s) {
        // Deleted items do not count, so a grid used by them alone gives 0.
        return s.getCountFilterSync({{"sizeGridId", sizeGridId}, {"deleted", false}});
    });
}

// --- Options ---

bool ItemLDAO::isSize(const Item& item) { return !item.sizeGridId.empty() && FolderHooks::use("SIZE"); }

bool ItemLDAO::isColor(const Item& item) {
    // All four conditions are needed: the option, a colour grid code, a list that is present and a
    // list that is not empty. getColors does not ask for the grid code, so it can return colours
    // for an item that fails this test.
    return FolderHooks::use("COLOR") && !item.colorGridId.empty() && item.colorList && !item.colorList->empty();
}

// Methods 3 on one side and 4 or 5 on the other exclude each other, so an item is never both batch
// and serial. Without the "LOTSER" option it is neither.
bool ItemLDAO::isBatch(const Item& item) { return item.stockMethod == 3 && FolderHooks::use("LOTSER"); }

bool ItemLDAO::isSerial(const Item& item) {
    return (item.stockMethod == 4 || item.stockMethod == 5) && FolderHooks::use("LOTSER");
}

// --- Sizes ---

Result<int64_t> ItemLDAO::countSize(const Item* item) {
    // A null item is treated like one without a size grid.
    return SizeGridLDAO::countSizeSync(item ? item->sizeGridId : std::string());
}

Result<std::optional<std::vector<std::string>>> ItemLDAO::getSizesSync(const Item& item) {
    LogService::verbose("      getItemSizes('" + item.itemId + "'):");
    using Sizes = std::optional<std::vector<std::string>>;
    // No value means that the item has no sizes to choose from, whether for lack of a grid, of the
    // option or of the grid's record. A failed read is reported apart.
    if (item.sizeGridId.empty() || !FolderHooks::use("SIZE")) return Sizes{};
    Result<std::optional<SizeGrid>> grid = SizeGridLDAO::getBySizeGridIdSync(item.sizeGridId);
    if (!grid.ok()) return failure(grid.error());
    if (!grid.value()) return Sizes{};
    // Works on a copy, as empty names are cut from its end. "S", "M", "", "" becomes "S", "M",
    // while an empty name between two others stays, so that the remaining positions still match
    // the grid.
    std::vector<std::string> sizes = grid.value()->sizes;
    while (!sizes.empty() && sizes.back().empty()) sizes.pop_back();
    return Sizes{std::move(sizes)};
}

Result<std::string> ItemLDAO::getSize(const Item* item, int64_t index) {
    if (!item || index < 0) return std::string();
    Result<std::optional<std::vector<std::string>>> sizes = getSizesSync(*item);
    if (!sizes.ok()) return failure(sizes.error());
    // An index past the last named size gives an empty name, like a negative index or a null item,
    // and is not an error.
    if (!sizes.value() || index >= static_cast<int64_t>(sizes.value()->size())) return std::string();
    return sizes.value()->at(static_cast<size_t>(index));
}

int64_t ItemLDAO::getSizeIndex(const Item& item, const std::string& size) {
    const std::string head = "getSizeIndex() Item '" + item.itemId + "'";
    // -1 covers every case without a position, and the reason goes to the log. An item without a
    // grid and without a size is the one silent case, since nothing is wrong there. The "SIZE"
    // option is not consulted here.
    if (item.sizeGridId.empty()) {
        if (!size.empty()) LogService::error(head + " does not require a size");
        return -1;
    }
    if (size.empty()) {
        LogService::error(head + " requires a size");
        return -1;
    }
    Result<std::optional<SizeGrid>> grid = SizeGridLDAO::getBySizeGridIdSync(item.sizeGridId);
    if (!grid.ok()) {
        LogService::error(head + " : sizeGrid '" + item.sizeGridId + "' cannot be read: " + grid.error());
        return -1;
    }
    if (!grid.value()) {
        LogService::error(head + " : sizeGrid '" + item.sizeGridId + "' not found");
        return -1;
    }
    const std::vector<std::string>& sizes = grid.value()->sizes;
    // The position is the one in the grid's full list, counted from 0: with "S", "M", "L", the
    // size "M" gives 1. A name that occurs twice gives its first position.
    const auto at = std::find(sizes.begin(), sizes.end(), size);
    if (at == sizes.end()) {
        LogService::error(head + " : sizeGrid '" + item.sizeGridId + "' does not contains the size '" + size + "'");
        return -1;
    }
    return at - sizes.begin();
}

Result<Maps::CodeLabels> ItemLDAO::getSizesMap(const Item& item) {
    Maps::CodeLabels out;
    // An item without sizes gives an empty map, and so does one whose grid is not found.
    if (!isSize(item)) return out;
    Result<std::optional<std::vector<std::string>>> sizes = getSizesSync(item);
    if (!sizes.ok()) return failure(sizes.error());
    if (!sizes.value()) return out;
    for (const std::string& size : *sizes.value()) {
        // A name met again keeps its first place.
        if (std::none_of(out.begin(), out.end(), [&](const auto& p) { return p.first == size; }))
            out.emplace_back(size, size);
    }
    return out;
}

// --- Colours ---

std::optional<std::vector<ItemColor>> ItemLDAO::getColors(const Item& item) {
    LogService::info("      getItemColors('" + item.itemId + "'):");
    // No value means that colours do not apply to the item. A list that is filled but has no
    // readable entry gives an empty vector instead.
    if (!FolderHooks::use("COLOR") || !item.colorList || item.colorList->empty()) return std::nullopt;
    std::vector<ItemColor> colors;
    std::string rest = *item.colorList;
    while (!rest.empty()) {
        // Entries end with a carriage return, and the last one needs none. "R-Red-1\r\nB-Blue-2"
        // is read as "R-Red-1" and then "B-Blue-2". The rest gets shorter at each pass, so the
        // loop ends.
        const size_t cr = rest.find('\r');
        std::string line;
        if (cr == std::string::npos) {
            line = std::move(rest);
            rest.clear();
        } else {
            line = rest.substr(0, cr);
            // The line feed after the carriage return is skipped unless the pair ends the list.
            rest = cr + 2 < rest.size() ? rest.substr(cr + 2) : rest.substr(cr + 1);
        }
        // An entry without a dash is skipped. This also drops the lone line feed that remains when
        // the list ends with a carriage return and line feed.
        if (std::optional<ItemColor> color = readColorEntry(line)) colors.push_back(std::move(*color));
    }
    return colors;
}

Maps::CodeLabels ItemLDAO::getColorsMap(const Item& item) {
    Maps::CodeLabels out;
    if (!isColor(item)) return out;
    std::optional<std::vector<ItemColor>> colors = getColors(item);
    if (!colors) return out;
    for (const ItemColor& c : *colors) {
        // A code met again keeps its first place in the map but takes the later name.
        auto at = std::find_if(out.begin(), out.end(), [&](const auto& p) { return p.first == c.colorId; });
        if (at == out.end()) out.emplace_back(c.colorId, c.name);
        else at->second = c.name;
    }
    return out;
}

// --- Document rows ---

std::string ItemLDAO::check(const std::string& batchSerialNumber, const std::string& colorId, const Item& item,
                            const Journal& journal, const std::string& size) {
    // The first tests only compare what the row gives with what the item needs: a value must be
    // there when required and absent when not. Whether the colour and size exist is looked up
    // later, so a simple omission is refused without reading the size grid. The first refusal ends
    // the check.
    const bool color = isColor(item);
    if (color && colorId.empty()) return refuse("ERROR: item '" + item.itemId + "' requires a colorId");
    if (!color && !colorId.empty()) return refuse("ERROR: item '" + item.itemId + "' does not require a color");

    const bool sized = isSize(item);
    if (sized && size.empty()) return refuse("ERROR: Item '" + item.itemId + "' requires a size");
    if (!sized && !size.empty()) return refuse("ERROR: Item '" + item.itemId + "' does not require a size");

    if (isBatchSerial(item)) {
        // The number is required only when the journal moves stock: type "CD" asks for it, while
        // "CO" accepts the row without one. A number that is given is not looked up here.
        if (itemJournalStockCoefficient(journal.type) != 0 && batchSerialNumber.empty())
            return refuse("ERROR: Item '" + item.itemId + "' requires a batch or serial number");
    } else if (!batchSerialNumber.empty()) {
        return refuse("ERROR: Item '" + item.itemId + "' does not require a batch or serial number");
    }

    if (FolderHooks::use("COLOR") && !colorId.empty()) {
        const std::optional<std::vector<ItemColor>> colors = getColors(item);
        // Colour codes are compared exactly, case included, and a missing list counts as not
        // having the colour.
        const bool known = colors && std::any_of(colors->begin(), colors->end(),
                                                 [&](const ItemColor& c) { return c.colorId == colorId; });
        if (!known)
            return refuse(TS::lArgs("1196^ERROR: Item '{0}' does not have the color '{1}'", {item.itemId, colorId}));
    }

    // The size "*" is accepted without a lookup, but only for an item that has sizes, as the
    // earlier test refuses it for the others.
    if (FolderHooks::use("SIZE") && !size.empty() && size != "*") {
        Result<std::optional<std::vector<std::string>>> sizes = getSizesSync(item);
        // A grid that cannot be read cannot vouch for the size.
        if (!sizes.ok()) return refuse(sizes.error());
        const bool known =
            sizes.value() && std::find(sizes.value()->begin(), sizes.value()->end(), size) != sizes.value()->end();
        if (!known) return refuse(TS::lArgs("1197^ERROR: Item '{0}' does not have the size '{1}'", {item.itemId, size}));
    }
    return "";
}

Result<std::optional<std::vector<std::string>>> ItemLDAO::getBatchSerialNumbers(const Item& item,
                                                                                 const std::string& colorId) {
    LogService::info("      getItemBatchSerialNumbers('" + item.itemId + "', '" + colorId + "'):");
    using Numbers = std::optional<std::vector<std::string>>;
    // An item without batch or serial numbers gives no value, which differs from an item that has
    // them but none recorded, where the list is empty.
    if (!isBatchSerial(item)) return Numbers{};
    // For an item with colours the search is made per colour, so a missing colour is a failure
    // here and not an empty list.
    if (isColor(item) && colorId.empty()) return failure(refuse("ERROR: Item '" + item.itemId + "' requires a color"));
    Result<std::vector<std::string>> numbers =
        BatchSerialLDAO::getByItemIdColorIdSearchOnBatchSerialNumber(item.itemId, colorId, "");
    if (!numbers.ok()) return failure(numbers.error());
    return Numbers{std::move(numbers).value()};
}

// --- Prices shown ---

Result<std::pair<bool, bool>> ItemLDAO::isSalePriceFinalPrice() {
    const bool sale = FolderHooks::use("ART_SALE_PRICE");
    const bool final = FolderHooks::use("ART_FINAL_PRICE");
    // The pair is sale price, then final price. When either option is set the options decide
    // alone, and the journals are not read.
    if (sale || final) return std::pair{sale, final};
    // Without options the sale journals decide, those without VAT first. A folder with both kinds
    // therefore shows the sale price only, one with VAT journals alone shows the final price, and
    // one with neither kind falls back to the sale price.
    Result<bool> withoutVat = itemSaleJournalExists(false);
    if (!withoutVat.ok()) return failure(withoutVat.error());
    if (withoutVat.value()) return std::pair{true, false};
    Result<bool> withVat = itemSaleJournalExists(true);
    if (!withVat.ok()) return failure(withVat.error());
    if (withVat.value()) return std::pair{false, true};
    return std::pair{true, false};
}

Result<bool> ItemLDAO::isFinalPriceDisplayed() {
    Result<std::pair<bool, bool>> shown = isSalePriceFinalPrice();
    if (!shown.ok()) return failure(shown.error());
    // When the final price is the only one shown, the answer is yes. In the other cases, both
    // prices shown included, it depends on whether the session is a POS one.
    if (!shown.value().first && shown.value().second) return true;
    return SessionService::isPos();
}

}  // namespace neska
