/*
 * Works out which options apply to an item and turns its size grid and colour list into lists,
 * positions and code-to-label maps. The option tests want both the folder's setting and the
 * matching data on the item. Sizes come from the store through SizeGridLDAO, so reading them can
 * fail, whereas colours are parsed from text held in the item itself. A list without a value means
 * that the option does not apply or the grid was not found.
 */
#include "store/dao_client/item_ldao.h"

#include <algorithm>

#include "base/services/folder_hooks.h"
#include "base/services/log_service.h"
#include "store/dao_client/size_grid_ldao.h"

// What the folder options make of an item: its sizes and colours.

namespace neska {

namespace {

// One entry of a colour list: "code-name-rgb"; none without a "-".
std::optional<ItemColor> readColorEntry(const std::string& line) {
    const size_t dash = line.find('-');
    if (line.empty() || dash == std::string::npos) return std::nullopt;
    // R1-Red-FF0000 has dashes at 2 and 6, so the code is R1 and the name is the 6 - 2 - 1 = 3
    // characters Red. The last part is not kept.
    ItemColor color{line.substr(0, dash), ""};
    const size_t second = line.find('-', dash + 1);
    if (second != std::string::npos) color.name = line.substr(dash + 1, second - dash - 1);
    return color;
}

}  // namespace

// --- Options ---

bool ItemLDAO::isSize(const Item& item) { return !item.sizeGridId.empty() && FolderHooks::use("SIZE"); }

bool ItemLDAO::isColor(const Item& item) {
    return FolderHooks::use("COLOR") && !item.colorGridId.empty() && item.colorList && !item.colorList->empty();
}

bool ItemLDAO::isBatch(const Item& item) { return item.stockMethod == 3 && FolderHooks::use("LOTSER"); }

bool ItemLDAO::isSerial(const Item& item) {
    return (item.stockMethod == 4 || item.stockMethod == 5) && FolderHooks::use("LOTSER");
}

// --- Sizes ---

Result<int64_t> ItemLDAO::countSize(const Item* item) {
    return SizeGridLDAO::countSizeSync(item ? item->sizeGridId : std::string());
}

Result<std::optional<std::vector<std::string>>> ItemLDAO::getSizesSync(const Item& item) {
    LogService::verbose("      getItemSizes('" + item.itemId + "'):");
    using Sizes = std::optional<std::vector<std::string>>;
    if (item.sizeGridId.empty() || !FolderHooks::use("SIZE")) return Sizes{};
    Result<std::optional<SizeGrid>> grid = SizeGridLDAO::getBySizeGridIdSync(item.sizeGridId);
    if (!grid.ok()) return failure(grid.error());
    if (!grid.value()) return Sizes{};
    // Only blanks at the end go; those in between stay so that positions hold: S, blank, L, blank
    // becomes S, blank, L, with L still at 2. getSizeIndex searches the untrimmed grid and so
    // gives the same positions.
    std::vector<std::string> sizes = grid.value()->sizes;
    while (!sizes.empty() && sizes.back().empty()) sizes.pop_back();
    return Sizes{std::move(sizes)};
}

Result<std::string> ItemLDAO::getSize(const Item* item, int64_t index) {
    // A null item or an index outside the list gives an empty name; the error is kept for a grid
    // that could not be read.
    if (!item || index < 0) return std::string();
    Result<std::optional<std::vector<std::string>>> sizes = getSizesSync(*item);
    if (!sizes.ok()) return failure(sizes.error());
    if (!sizes.value() || index >= static_cast<int64_t>(sizes.value()->size())) return std::string();
    return sizes.value()->at(static_cast<size_t>(index));
}

// Answers -1 for each failure and logs the cause, since the return type has no room for a message.
// It goes by the grid id alone and does not ask for the folder's SIZE option.
int64_t ItemLDAO::getSizeIndex(const Item& item, const std::string& size) {
    const std::string head = "getSizeIndex() Item '" + item.itemId + "'";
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
    const auto at = std::find(sizes.begin(), sizes.end(), size);
    if (at == sizes.end()) {
        LogService::error(head + " : sizeGrid '" + item.sizeGridId + "' does not contains the size '" + size + "'");
        return -1;
    }
    return at - sizes.begin();
}

Result<Maps::CodeLabels> ItemLDAO::getSizesMap(const Item& item) {
    Maps::CodeLabels out;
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
    if (!FolderHooks::use("COLOR") || !item.colorList || item.colorList->empty()) return std::nullopt;
    std::vector<ItemColor> colors;
    std::string rest = *item.colorList;
    while (!rest.empty()) {
        // With A-Red-1, CR, LF, B-Blue-2 the CR is at 7 and the rest starts at 9. When the pair
        // ends the list, the rest is a lone LF, which has no dash and is dropped by
        // readColorEntry.
        const size_t cr = rest.find('\r');
        std::string line;
        if (cr == std::string::npos) {
            line = std::move(rest);
            // A moved-from string may hold anything; emptying it is what ends the loop.
            rest.clear();
        } else {
            line = rest.substr(0, cr);
            // The line feed after the carriage return is skipped unless the pair ends the list.
            rest = cr + 2 < rest.size() ? rest.substr(cr + 2) : rest.substr(cr + 1);
        }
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
        // A code met again keeps its first place but takes the later name.
        auto at = std::find_if(out.begin(), out.end(), [&](const auto& p) { return p.first == c.colorId; });
        if (at == out.end()) out.emplace_back(c.colorId, c.name);
        else at->second = c.name;
    }
    return out;
}

}  // namespace neska
