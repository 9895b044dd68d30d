// The action type screen: a view of the imported types.

#include "screens/ui_gen/master_data/ui_gen_action_type.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "logic/services/count.h"
#include "model/dictionary/tables/dic_action_type.h"
#include "model/om_api/action_type.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_dictionary.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/ui_tools.h"
#include "store/dao_client/action_type_ldao.h"

namespace neska {

// Shows the imported action types as cards and as a form whose fields are all read-only. Each
// list, card, form or drop-down request reads through ActionTypeLDAO again, so no record is held
// between calls. List and single card both go through _getCard and so look alike. Save and delete
// touch no storage: they put a message in lastError and return 0.
UiGenActionType::UiGenActionType() : GenListForm(GenListForms::actionType) {
    // Nothing typed could be stored, and no type is ever made here.
    listAdd = false;
}

Task<std::string> UiGenActionType::genListGetTitle(GenRequest) { co_return TS::l("160^Action type"); }

// A type may have no names at all, and front() on an empty vector is undefined, so the body is
// then an empty string.
GenCardPtr UiGenActionType::_getCard(const ActionType& type) {
    return Field::card(type, type.code, {.body = type.names.empty() ? std::string() : type.names.front()});
}

Task<GenCards> UiGenActionType::genListGetCards(GenRequest r) {
    // No deleted filter here: "deleted" is searched like any text.
    Result<std::vector<ActionType>> page = ActionTypeLDAO::getList(r.count, r.filter, r.offset);
    // A failed read is shown as error cards; a page with no rows is no error and gives an empty
    // list.
    if (!page.ok()) co_return getErrorCards(page.error());
    GenCards cards;
    cards.reserve(page->size());
    for (const ActionType& type : page.value()) cards.push_back(_getCard(type));
    co_return cards;
}

Task<GenCardPtr> UiGenActionType::genListGetCard(GenRequest r) {
    Result<std::optional<ActionType>> found = ActionTypeLDAO::get(r.objectId);
    if (!found.ok()) co_return getErrorCard(found.error());
    // A read can go well and still find no row, so this is tested apart from a failed read and
    // names the id that was asked for.
    if (!found.value())
        co_return getErrorCard(tableName + ".genListGetCard: actionType id " + std::to_string(r.objectId) +
                               " not found");
    co_return _getCard(*found.value());
}

// Id 0 picks "Add" and any other id "Modify". That word is translated first and then fills {0} of
// the translated sentence.
Task<std::string> UiGenActionType::genFormGetTitle(GenRequest r) {
    const std::string mode = r.objectId == 0 ? TS::l("114^Add") : TS::l("115^Modify");
    co_return TS::lArgs("162^{0} action type", {DynValue(mode)});
}

Task<GenControls> UiGenActionType::genFormGetControls(GenRequest r) {
    // genFormSave and genFormDelete leave "not implemented" here, which must not linger when the
    // form is built again.
    lastError.clear();
    // Also for 0: no type is made here.
    Result<std::optional<ActionType>> found = ActionTypeLDAO::get(r.objectId);
    if (!found.ok()) co_return getErrorControls(found.error());
    if (!found.value())
        co_return UiTools::genFormError(TS::lArgs("163^actionType id {0} not found", {DynValue(r.objectId)}));
    // Declared before fields, which takes its address, so the record is alive for as long as
    // controls are made from it.
    ActionType type = std::move(*found.value());
    DicActionType dic;
    FieldDictionary fields(dic, &type);
    GenControls controls;
    // A view: nothing typed could be stored.
    const auto readOnly = [&](GenControlPtr c) {
        // The flag is set before the move, as c is empty afterwards.
        c->isReadOnly = true;
        controls.push_back(std::move(c));
    };
    const auto add = [&](const char* name) { readOnly(fields.control(name)); };
    Field::beginStick(controls);
    add("code");
    // The number of name fields follows a count looked up at run time, so they come from a loop
    // and not from add with a fixed name.
    for (GenControlPtr& name : fields.controlsLanguage(static_cast<int>(Count::get("USER_LANG")), "COMPANY_LANG"))
        readOnly(std::move(name));
    Field::finishStick(controls);
    Field::beginStick(controls);
    add("itemId");
    add("travelItemId");
    Field::finishStick(controls);
    Field::beginStick(controls);
    for (const char* name : {"hideAction", "hideBilling", "hideDescription", "hideLinkedDocuments",
                             "hideStartStopWatch", "isChangeUserIdNotified", "hideThirdParty", "hideTimesheet"})
        add(name);
    Field::finishStick(controls);
    add("fieldSettings");
    Field::beginRow(controls);
    // The buttons are pushed directly, not through readOnly, and so keep their own state.
    controls.push_back(GenControl::buttonSave());
    controls.push_back(GenControl::buttonCancel());
    Field::finishRow(controls);
    co_return controls;
}

Task<std::int64_t> UiGenActionType::genFormSave(GenRequest) {
    lastError = "not implemented";
    co_return 0;
}

Task<std::int64_t> UiGenActionType::genFormDelete(GenRequest) {
    lastError = "not implemented";
    co_return 0;
}

// Failures come back as the display text itself; lastError is not changed here.
Task<std::string> UiGenActionType::genGetDropdownDisplay(GenRequest r) {
    Result<std::optional<ActionType>> found = ActionTypeLDAO::get(r.objectId);
    if (!found.ok()) co_return found.error();
    if (!found.value()) co_return TS::lArgs("161^ActionType id {0} not found", {DynValue(r.objectId)});
    co_return found.value()->code;
}

}  // namespace neska
