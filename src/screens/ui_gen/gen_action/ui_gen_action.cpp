// The follow-up action screen: its flags, and each operation handed to the part that owns it.

#include "screens/ui_gen/gen_action/ui_gen_action.h"

#include <cstdint>
#include <string>
#include <utility>

#include "screens/ui_gen/gen_list_forms.h"

namespace neska {

// The flags switch on the operations this screen overrides below; a flag and its override should
// change together.
UiGenAction::UiGenAction() : GenListForm(GenListForms::action) {
    listSearch = true;
    listPreview = true;
    listAdd = true;
    listForm = true;
    formDelete = true;
    formSave = true;
    listMaxWidth = 1000;
    formMaxWidth = 1000;
}

Task<std::string> UiGenAction::genListGetTitle(GenRequest) { co_return UiGenActionList::title(); }

Task<GenControls> UiGenAction::genListFirstControls(GenRequest) { co_return UiGenActionList::firstControls(); }

Task<GenCards> UiGenAction::genListGetCards(GenRequest r) { co_return UiGenActionList::cards(r); }

// The inherited tableName goes along so that an error card can name the operation.
Task<GenCardPtr> UiGenAction::genListGetCard(GenRequest r) { co_return UiGenActionCard::cardOf(tableName, r.objectId); }

Task<GenControls> UiGenAction::genPreviewGetControls(GenRequest r) { co_return UiGenActionPreview::controls(r); }

Task<std::string> UiGenAction::genFormGetTitle(GenRequest r) { co_return UiGenActionForm::title(r.objectId); }

Task<GenControls> UiGenAction::genFormGetControls(GenRequest r) { co_return UiGenActionForm::controls(*this, r); }

// The screen itself is passed because the save reports failure through its lastError, with 0 as
// the id. It runs to its end without suspending, unlike the delete.
Task<std::int64_t> UiGenAction::genFormSave(GenRequest r) { co_return UiGenActionSave::save(*this, r); }

Task<std::int64_t> UiGenAction::genFormDelete(GenRequest r) {
    // shared_from_this requires the screen to be owned by a shared_ptr; the extra owner keeps it
    // alive while the job is awaited.
    const std::int64_t id = co_await UiGenActionDelete::remove(shared_from_this(), std::move(r));
    co_return id;
}

}  // namespace neska
