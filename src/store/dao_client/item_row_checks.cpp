/*
 * Decides whether a colour, a size and a batch or serial number may stand on a document row for an
 * item, and lists the batch and serial numbers to choose from. The row check first compares what
 * was given with what the item's options call for, then looks up the given colour and size among
 * the item's own. It hands back an empty string when the row passes, otherwise the first refusal,
 * already logged.
 */
#include "store/dao_client/item_ldao.h"

#include <algorithm>

#include "base/services/folder_hooks.h"
#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "store/dao_client/batch_serial_ldao.h"

// The checks of an item on a document row: colour, size, batch or serial number.

namespace neska {

namespace {

// The document row checks log each refusal before handing it back.
std::string refuse(const std::string& text) {
    LogService::error("       -> " + text);
    return text;
}

// How a journal of that type moves stock: out, in, or not at all.
int itemJournalStockCoefficient(const std::string& type) {
    // The whole type is compared, since neither letter settles the direction: CI takes stock out
    // while SI brings it in. JournalLDAO::getStockCoefficientFromType holds the same two lists, so
    // a type added here belongs there too.
    static const char* const out[] = {"CD", "CI", "SC", "KT"};
    static const char* const in[] = {"CC", "SD", "SI", "FD", "KM", "KI"};
    for (const char* t : out)
        if (type == t) return -1;
    for (const char* t : in)
        if (type == t) return 1;
    return 0;
}

}  // namespace

// --- Document rows ---

std::string ItemLDAO::check(const std::string& batchSerialNumber, const std::string& colorId, const Item& item,
                            const Journal& journal, const std::string& size) {
    const bool color = isColor(item);
    if (color && colorId.empty()) return refuse("ERROR: item '" + item.itemId + "' requires a colorId");
    if (!color && !colorId.empty()) return refuse("ERROR: item '" + item.itemId + "' does not require a color");

    const bool sized = isSize(item);
    if (sized && size.empty()) return refuse("ERROR: Item '" + item.itemId + "' requires a size");
    if (!sized && !size.empty()) return refuse("ERROR: Item '" + item.itemId + "' does not require a size");

    if (isBatchSerial(item)) {
        // A type that leaves stock alone may go without a number: an order CO gives 0 and passes,
        // a delivery CD gives -1 and is refused. A number that is given is not looked up here.
        if (itemJournalStockCoefficient(journal.type) != 0 && batchSerialNumber.empty())
            return refuse("ERROR: Item '" + item.itemId + "' requires a batch or serial number");
    } else if (!batchSerialNumber.empty()) {
        return refuse("ERROR: Item '" + item.itemId + "' does not require a batch or serial number");
    }

    if (FolderHooks::use("COLOR") && !colorId.empty()) {
        const std::optional<std::vector<ItemColor>> colors = getColors(item);
        const bool known = colors && std::any_of(colors->begin(), colors->end(),
                                                 [&](const ItemColor& c) { return c.colorId == colorId; });
        if (!known)
            return refuse(TS::lArgs("1196^ERROR: Item '{0}' does not have the color '{1}'", {item.itemId, colorId}));
    }

    // The size * is let through without a lookup in the grid. A grid that is not found makes any
    // other given size unknown.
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
    // No value means that the item carries no such numbers, which a caller can tell from an empty
    // list, where it does but none were found.
    if (!isBatchSerial(item)) return Numbers{};
    if (isColor(item) && colorId.empty()) return failure(refuse("ERROR: Item '" + item.itemId + "' requires a color"));
    Result<std::vector<std::string>> numbers =
        BatchSerialLDAO::getByItemIdColorIdSearchOnBatchSerialNumber(item.itemId, colorId, "");
    if (!numbers.ok()) return failure(numbers.error());
    return Numbers{std::move(numbers).value()};
}

}  // namespace neska
