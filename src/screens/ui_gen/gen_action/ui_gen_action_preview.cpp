// The preview of one action: its buttons, and the access point's answers kept in its raw-text body.

#include <optional>
#include <string>
#include <utility>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/result.h"
#include "model/om_api/action.h"
#include "screens/simple_form_generator/app_text_style.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/gen_style.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_action/ui_gen_action.h"
#include "store/dao_client/action_ldao.h"

namespace neska {

GenControls UiGenActionPreview::controls(const GenRequest& r) {
    // Only negative ids give an empty preview; id 0 goes on to the read like any other.
    if (r.objectId < 0) return {};
    Result<std::optional<Action>> found = ActionLDAO::getSync(r.objectId);
    if (!found.ok()) return GenListForm::getErrorControls(found.error());
    if (!found.value()) {
        // The same text goes to the log and to the page, where it is the only control.
        const std::string message =
            "ERROR genListPreview: the action id " + std::to_string(r.objectId) + " does not exist";
        LogService::error(message);
        return {GenControl::text(message)};
    }
    // This is a reference into found, not a copy, so found has to stay alive and unmoved until the
    // controls are built.
    const Action& action = *found.value();

    GenControls controls;
    Field::beginRow(controls);
    if (action.deleted) {
        // Undelete is the delete button under another label, because deleting an already deleted
        // action restores it. Edit and Select are not offered for such an action.
        GenControlPtr undelete = GenControl::buttonDelete();
        undelete->label = TS::l("75^Undelete");
        controls.push_back(std::move(undelete));
    } else {
        // Select appears only when the request asks for a choice, and comes before the other
        // buttons.
        if (r.isSelect) controls.push_back(GenControl::buttonSelect());
        controls.push_back(GenControl::buttonEdit());
        controls.push_back(GenControl::buttonDelete());
    }
    Field::finishRow(controls, {.label = "buttons"});

    // Shown only: nothing of the preview is saved.
    controls.push_back(GenControl::textField(
        kErrorsField, TS::l("925^Errors"),
        {.initialValue = GenValue(action.bodyInRawText.value_or(std::string())),
         .isMultiline = true,
         .isReadOnly = true,
         .maxLines = 20,
         .textStyle = TextStyle{.fontSize = 9, .fontFamily = std::string(kFixedFontFamily)}}));
    // An action without a raw-text body still gets the errors field, with empty text, so the
    // preview keeps the same layout.
    return controls;
}

}  // namespace neska
