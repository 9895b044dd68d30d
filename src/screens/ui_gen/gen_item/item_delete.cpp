// Deleting an item: the data layer's soft delete. A card can be stale (the item was deleted
// elsewhere meanwhile): deleting it again leaves it deleted, and only an explicit undelete
// brings it back.

#include <memory>
#include <optional>
#include <string>

#include "model/om_api/item.h"
#include "screens/ui_gen/gen_item/item.h"
#include "store/dao_client/item_ldao.h"

namespace neska {

namespace {

bool itemDeleteIsUndelete(const GenRequest& r) {
    if (!r.args) return false;
    auto it = r.args->find(UiGenItem::kArgUndelete);
    return it != r.args->end() && it->second.isBool() && it->second.asBool();
}

}  // namespace

Task<std::int64_t> UiGenItem::genFormDelete(GenRequest r) {
    lastError.clear();
    Result<std::optional<Item>> found = ItemLDAO::get(r.objectId);
    if (!found.ok()) {
        lastError = found.error();
        co_return 0;
    }
    if (!found.value()) {
        lastError = "ERROR genDelete: the item id " + std::to_string(r.objectId) + " does not exist";
        co_return 0;
    }
    Item item = std::move(*found.value());
    // Asked to delete, already deleted (or asked to undelete, not deleted): nothing to do.
    if (item.deleted != itemDeleteIsUndelete(r)) co_return item.id;
    if (item.externalIntId != 0) {
        // The server deletes it first: no network wait on the window thread. The screen stays
        // while the job runs, even if the folder closes meanwhile.
        std::shared_ptr<GenListForm> keep = shared_from_this();
        lastError = co_await r.context.background<std::string>([item]() mutable { return ItemLDAO::delete_(item); });
    } else {
        lastError = ItemLDAO::delete_(item);
    }
    co_return lastError.empty() ? item.id : 0;
}

}  // namespace neska
