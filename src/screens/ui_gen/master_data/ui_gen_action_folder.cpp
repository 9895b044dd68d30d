// The action folder screen: a view of the imported folders.

#include "screens/ui_gen/master_data/ui_gen_action_folder.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "model/dictionary/tables/dic_action_folder.h"
#include "model/om_api/action_folder.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_dictionary.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/ui_tools.h"
#include "store/dao_client/action_folder_ldao.h"

namespace neska {

UiGenActionFolder::UiGenActionFolder() : GenListForm(GenListForms::actionFolder) {
    // Nothing typed could be stored.
    listAdd = false;
}

Task<std::string> UiGenActionFolder::genListGetTitle(GenRequest) { co_return TS::l("111^Action folder"); }

// Matching is exact and case-sensitive; an empty or unlisted status falls through to the last
// colour. The values are ARGB with a leading FF byte, so the colours are opaque.
ArgbColor UiGenActionFolder::statusColor(const std::string& status) {
    if (status == "TODO") return 0xFF2196F3;
    if (status == "WAIT") return 0xFFFFEB3B;
    if (status == "OK") return 0xFF4CAF50;
    if (status == "KO") return 0xFFF44336;
    return 0xFF9E9E9E;
}

// Both the list and the single-card lookup build their cards here, so a record looks the same in
// either. The status serves twice, as the button's text and as the key to its colour.
GenCardPtr UiGenActionFolder::_getCard(const ActionFolder& folder) {
    return Field::card(folder, folder.text1,
                       {.rightButtonText = folder.status, .rightButtonStyle = Field::buttonStyleSmall(statusColor(folder.status))});
}

Task<GenCards> UiGenActionFolder::genListGetCards(GenRequest r) {
    // No deleted filter here: "deleted" is searched like any text.
    Result<std::vector<ActionFolder>> page = ActionFolderLDAO::getList(r.count, r.filter, r.offset);
    // A failed read is answered with cards carrying the error, so the user sees a reason instead
    // of an empty list.
    if (!page.ok()) co_return getErrorCards(page.error());
    GenCards cards;
    cards.reserve(page->size());
    for (const ActionFolder& folder : page.value()) cards.push_back(_getCard(folder));
    co_return cards;
}

Task<GenCardPtr> UiGenActionFolder::genListGetCard(GenRequest r) {
    // The result has two layers: ok() tells whether the read worked, and the optional inside tells
    // whether the id exists. Both must be checked before the record is dereferenced.
    Result<std::optional<ActionFolder>> found = ActionFolderLDAO::getSync(r.objectId);
    if (!found.ok()) co_return getErrorCard(found.error());
    if (!found.value())
        co_return getErrorCard(tableName + ".genListGetCard: actionFolder id " + std::to_string(r.objectId) +
                               " not found");
    co_return _getCard(*found.value());
}

Task<std::string> UiGenActionFolder::genFormGetTitle(GenRequest r) {
    // The translated mode word fills {0} of the title, so adding and modifying share one
    // translated sentence.
    const std::string mode = r.objectId == 0 ? TS::l("114^Add") : TS::l("115^Modify");
    co_return TS::lArgs("113^{0} action folder", {DynValue(mode)});
}

// Gets a record first, then lays out its fields as read-only controls. Each failure returns early
// with controls that show the reason, so the layout code below can rely on a filled record.
Task<GenControls> UiGenActionFolder::genFormGetControls(GenRequest r) {
    lastError.clear();
    std::optional<ActionFolder> folder;
    // Zero and negative ids both take a newly created record; from 1 upwards the id is looked up.
    if (r.objectId < 1) {
        Result<ActionFolder> made = ActionFolderLDAO::create();
        if (!made.ok()) co_return getErrorControls(made.error());
        folder = std::move(made).value();
    } else {
        Result<std::optional<ActionFolder>> found = ActionFolderLDAO::getSync(r.objectId);
        if (!found.ok()) co_return getErrorControls(found.error());
        if (!found.value())
            co_return UiTools::genFormError(TS::lArgs("116^actionFolder id {0} not found", {DynValue(r.objectId)}));
        folder = std::move(*found.value());
    }
    DicActionFolder dic;
    // The dictionary is given a pointer into the local optional, so the folder must be filled
    // before this line and must not be replaced while the controls are being built.
    FieldDictionary fields(dic, &*folder);
    GenControls controls;
    // A view: nothing typed could be stored.
    const auto add = [&](const char* name) {
        GenControlPtr c = fields.control(name);
        // The flag is set on each control before it joins the list, so a field added through this
        // helper cannot be left editable by oversight.
        c->isReadOnly = true;
        controls.push_back(std::move(c));
    };
    add("status");
    add("parentId");
    // Begin and finish act on the same list as the adds between them, so the order of these calls
    // decides which fields are grouped. Budget gets a group of its own.
    Field::beginStick(controls);
    for (const char* name : {"text1", "text2", "thirdPartyId", "type", "step"}) add(name);
    Field::finishStick(controls);
    Field::beginStick(controls);
    add("budget");
    Field::finishStick(controls);
    Field::beginRow(controls);
    controls.push_back(GenControl::buttonSave());
    controls.push_back(GenControl::buttonCancel());
    Field::finishRow(controls);
    co_return controls;
}

// Errors come back as the display text itself, so a dropdown shows the reason in place of a name.
// There is no shortcut for id 0, which is looked up like any other id.
Task<std::string> UiGenActionFolder::genGetDropdownDisplay(GenRequest r) {
    Result<std::optional<ActionFolder>> found = ActionFolderLDAO::getSync(r.objectId);
    if (!found.ok()) co_return found.error();
    if (!found.value()) co_return TS::lArgs("112^ActionFolder id {0} not found", {DynValue(r.objectId)});
    co_return found.value()->text1;
}

}  // namespace neska
