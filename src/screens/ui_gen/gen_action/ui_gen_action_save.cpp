// Saving the edit form: the four fields it shows are written into the action, which the data
// layer checks and stores (and, in a cloud folder, exports).

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "base/services/log_service.h"
#include "base/tools/result.h"
#include "model/dictionary/tables/dic_action.h"
#include "model/om_api/action.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/field/field_dictionary.h"
#include "screens/ui_gen/gen_action/ui_gen_action.h"
#include "store/dao_client/action_ldao.h"

namespace neska {

std::int64_t UiGenActionSave::save(GenListForm& screen, const GenRequest& r) {
    screen.lastError.clear();
    const auto refuse = [&screen](std::string message, bool log) -> std::int64_t {
        screen.lastError = std::move(message);
        if (log) LogService::error(screen.lastError);
        return 0;
    };
    std::optional<Action> action;
    if (r.objectId == 0) {
        Result<Action> made = ActionLDAO::create();
        if (!made.ok()) return refuse(made.error(), true);
        action = std::move(made).value();
        action->status = kNewStatus;
    } else {
        Result<std::optional<Action>> found = ActionLDAO::get(r.objectId);
        if (!found.ok()) return refuse(found.error(), true);
        if (!found.value())
            return refuse("ERROR: UiGenActionSave.genFormSave - action id '" + std::to_string(r.objectId) +
                              "' not found",
                          true);
        action = std::move(*found.value());
    }
    DicAction dic;
    FieldDictionary fields(dic, &*action);
    if (std::string e = fields.saveControlsToObj(r.controls); !e.empty()) return refuse(e, true);
    // The rights, the mandatory type and subject: the user reads why in the form, which stays.
    if (std::string e = ActionLDAO::save(*action); !e.empty()) return refuse(e, false);
    return action->id;
}

}  // namespace neska
