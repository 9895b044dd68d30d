/*
 * Sets the list and form switches of the item screen and gives its other operations the record
 * class name and a weak handle to the screen.
 */
#include "screens/ui_gen/gen_item/item.h"

#include <memory>

#include "model/om_api/item.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/master_data/master_data_flow.h"

namespace neska {

UiGenItem::UiGenItem() : GenListForm(GenListForms::item), shown_(std::make_shared<MasterDataShown>()) {
    isFolderSpecific = true;
    listSearch = true;
    listPreview = true;
    listAdd = true;
    listForm = true;
    listMaxWidth = 1000;
    formDelete = true;
    formSave = true;
    formMaxWidth = 1000;
    lastError.clear();
}

std::string UiGenItem::recordClassName() const { return Item::recordSchema().className; }

std::weak_ptr<UiGenItem> UiGenItem::self() {
    // The result is empty when no shared_ptr owns the screen, so a holder must lock and test it.
    return std::static_pointer_cast<UiGenItem>(weak_from_this().lock());
}

}  // namespace neska
