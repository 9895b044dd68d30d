// The edit form of one action: type and folder, subject and body, built from the dictionary.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "base/tools/result.h"
#include "model/dictionary/tables/dic_action.h"
#include "model/om_api/action.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_dictionary.h"
#include "screens/ui_gen/gen_action/ui_gen_action.h"
#include "screens/ui_gen/master_data/master_data_flow.h"
#include "screens/ui_gen/ui_tools.h"
#include "store/dao_client/action_ldao.h"

namespace neska {

std::string UiGenActionForm::title(std::int64_t objectId) {
    // Id 0 stands for an action not stored yet, so there is nothing to read for its title.
    if (objectId == 0) return MasterDataCommon::formTitle(0, "");
    Result<std::optional<Action>> found = ActionLDAO::getSync(objectId);
    if (!found.ok()) {
        // The title can only be text, so a failed read is logged here and leaves it empty;
        // controls() does its own read and shows its error in the form.
        LogService::error(found.error());
        return "";
    }
    if (!found.value()) return "";
    return MasterDataCommon::formTitle(objectId, TS::l("922^action"));
}

GenControls UiGenActionForm::controls(GenListForm& screen, const GenRequest& r) {
    screen.lastError.clear();
    std::optional<Action> action;
    if (r.objectId == 0) {
        // Add: a new action, stored by Save.
        Result<Action> made = ActionLDAO::create();
        if (!made.ok()) return GenListForm::getErrorControls(made.error());
        action = std::move(made).value();
        // This object only fills the controls. For id 0, Save creates another action and sets the
        // same status on it, as the status is not among the fields shown.
        action->status = UiGenActionSave::kNewStatus;
    } else {
        Result<std::optional<Action>> found = ActionLDAO::get(r.objectId);
        if (!found.ok()) return GenListForm::getErrorControls(found.error());
        if (!found.value()) return UiTools::genFormError(TS::lArgs("923^action id {0} not found", {DynValue(r.objectId)}));
        // The action is moved out of the read's result, so both branches leave it in the same
        // local variable.
        action = std::move(*found.value());
    }
    DicAction dic;
    // The dictionary is given a pointer to the local action, which must therefore be declared
    // before it and outlive it.
    FieldDictionary fields(dic, &*action);
    GenControls controls;
    Field::beginRow(controls);
    controls.push_back(fields.control("actionTypeId"));
    controls.push_back(fields.control("actionFolderId"));
    Field::finishRow(controls);
    // Save goes through the same DicAction and FieldDictionary to write the controls back, so a
    // field added here is bound by its dictionary name there too.
    controls.push_back(fields.control("subject"));
    controls.push_back(fields.control("body"));
    Field::beginRow(controls);
    controls.push_back(GenControl::buttonSave());
    controls.push_back(GenControl::buttonCancel());
    Field::finishRow(controls);
    return controls;
}

}  // namespace neska
