// Deleting an item: the data layer's soft delete, which undeletes an item already deleted. A
// form can be stale (the item was deleted elsewhere meanwhile, or its delete was pressed twice):
// only the state that the form showed is changed, so a delete never undeletes and an undelete
// never deletes.

#include <memory>
#include <optional>
#include <string>

#include "model/om_api/item.h"
#include "screens/ui_gen/gen_item/item.h"
#include "screens/ui_gen/master_data/master_data_flow.h"
#include "store/dao_client/item_ldao.h"

namespace neska {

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
    // Changed since its form was shown: nothing to do, and the list shows it as it is. The
    // preview's Undelete says so itself: on a live item (undeleted meanwhile) it does nothing.
    const bool undelete = r.args && MasterDataCommon::argInteger(*r.args, kArgUndelete) != 0;
    if (undelete ? !item.deleted : !shown_->check(item.id, item.deleted, "item").empty()) co_return item.id;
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
