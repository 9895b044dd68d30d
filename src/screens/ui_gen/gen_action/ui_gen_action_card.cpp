// One card of the action list.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "base/services/translation_service.h"
#include "base/tools/date_time.h"
#include "base/tools/dyn_value.h"
#include "base/tools/result.h"
#include "model/om_api/action.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/gen_style.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_action/ui_gen_action.h"
#include "store/dao_client/action_ldao.h"

namespace neska {

namespace {

const TextStyle kActionTitle{.color = 0xFF000000, .fontSize = 16, .fontWeight = 700};

// The press alters no action. It answers with the same command text the launcher's handlers return
// to have the page's controls updated.
Task<std::string> actionStatusPressed(GenControls, PageRef) { co_return std::string("{CMD:UPDATE_CONTROLS}"); }

}  // namespace

std::string UiGenActionCard::title(const Action& action) {
    // Types other than Peppol keep the subject as it was stored, even an empty one.
    if (action.actionTypeId != Action::kPeppolActionType) return action.subject;
    // The user's day of the sending, whatever frame it was stored in.
    const std::string date = action.startDate ? action.startDate->toLocal().format("dd/MM/yy") : std::string();
    // With this English text, a start on 5 March 2024, journal V1 and number 12 read "05/03/24
    // Sending V1-12 to Peppol".
    return TS::lArgs("927^{0} Sending {1}-{2} to Peppol",
                     {DynValue(date), DynValue(action.docJournalId), DynValue(action.docNumber)});
}

// The match is exact and case-sensitive: "OK" is green, while "ok", an empty status or a new one
// falls through to opaque black.
ArgbColor UiGenActionCard::statusColor(const std::string& status) {
    if (status == "TODO") return 0xFF2196F3;
    if (status == "OK") return 0xFF4CAF50;
    if (status == "KO") return 0xFFF44336;
    if (status == "WAIT") return 0xFFFF9800;
    return 0xFF000000;
}

GenCardPtr UiGenActionCard::card(const Action& action) {
    GenControls left{Field::textControl(title(action), {.textStyle = kActionTitle})};
    // An absent body and an empty one are treated alike: neither adds a control.
    if (action.body && !action.body->empty()) left.push_back(Field::explanations(*action.body));

    GenControls right;
    if (action.isToSynchronize) right.push_back(Field::toSynchronizeIcon(action.synchronizeError));
    GenControlPtr status =
        GenControl::buttonFunction(action.status, actionStatusPressed, {.fieldName = statusButtonName(action.id), .isSmall = true});
    // The style has to be set before the next line, whose move leaves this pointer empty.
    status->buttonStyle = Field::buttonStyleSmall(statusColor(action.status));
    right.push_back(std::move(status));

    return GenCard::make({GenCardColumn::variableWidth(std::move(left), 100),
                          GenCardColumn::fixedWidth(std::move(right), 60)},
                         action.id);
}

GenCardPtr UiGenActionCard::cardOf(const std::string& tableName, std::int64_t id) {
    // Two failures are told apart: the Result fails when the read does, and the optional is empty
    // when no such action exists. Both come back as an error card, so the caller gets a card in
    // either case.
    Result<std::optional<Action>> found = ActionLDAO::getSync(id);
    if (!found.ok()) return GenListForm::getErrorCard(found.error());
    if (!found.value())
        return GenListForm::getErrorCard(tableName + ".genListGetCard: action id " + std::to_string(id) + " not found");
    return card(*found.value());
}

}  // namespace neska
