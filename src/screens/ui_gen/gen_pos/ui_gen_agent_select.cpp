/*
 * Lists the agents as cards and makes the chosen one the session's agent. A tap runs the card's
 * select callback into changeAgent, which reads the agent again and either takes it at once or
 * opens the hidden password pop-up built into that card. The pop-up's Ok button leads to
 * confirmPassword, which reads the agent once more and compares the typed text with the stored
 * password. Both ways end in takeAgent, which sets the session's agent before it leaves the page.
 * The card and its tap callback share the same pop-up controls, found by names that carry the
 * agent's id.
 */
#include "screens/ui_gen/gen_pos/ui_gen_agent_select.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>

#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/result.h"
#include "base/tools/string_tools.h"
#include "screens/simple_form_generator/app_navigator.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_value.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/task.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/first_form.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/agent_pos_ldao.h"

namespace neska {

namespace {

constexpr double kAgentIconSize = 40;

// The agent as it is now: none when it cannot be read, is gone or was deleted meanwhile; the
// message says why.
std::optional<AgentPos> agentNow(std::int64_t id, std::string& why) {
    Result<std::optional<AgentPos>> read = AgentPosLDAO::get(id);
    if (!read.ok()) {
        why = read.error();
        return std::nullopt;
    }
    // A row that exists but is marked deleted counts as missing, so an agent deleted after the
    // list was drawn can no longer be chosen.
    if (!read.value() || read.value()->deleted) {
        why = TS::l("398^AgentPos id " + std::to_string(id) + " not found");
        return std::nullopt;
    }
    return std::move(*read.value());
}

// An empty parent and id 0 open the list on its own, not as a selection for another form.
RouteSettings posListRoute() {
    GenListArguments a;
    a.tableName = GenListForms::pos;
    a.parentTableName = "";
    a.parentId = 0;
    a.isSelect = false;
    a.hideMenu = false;
    return RouteSettings{"/gen_list", a};
}

// The agent becomes the session's. Pushed over the ticket, the page closes onto it with the
// agent's id; as the first screen the session goes on to the point of sale.
void takeAgent(AgentPos agent, const PageRef& page, const std::string& parentTableName, bool afterPassword) {
    // Kept aside because the agent is moved into the session before the page is closed with this
    // id.
    const std::int64_t id = agent.id;
    LogService::info("pos agent chosen: " + agent.agentCode);
    SessionService::setAgentPos(std::make_shared<const AgentPos>(std::move(agent)));
    // The session already has its new agent here; a page that is gone only means there is nothing
    // left to close or replace.
    if (!page.mounted()) return;
    if (parentTableName == GenListForms::pos) {
        page.close(PageResult{id});
        return;
    }
    // Without a parent ticket the way in decides the next screen: after a password the first form
    // is worked out anew, after a plain tap the whole stack is replaced by the point-of-sale list.
    if (afterPassword) {
        navigateToFirstForm();
        return;
    }
    if (!AppNavigator::replaceAll(posListRoute())) LogService::warning("The point of sale could not be shown");
}

// What was typed, as typed: a password may begin or end with a blank.
std::string typedText(const GenControls& controls, const std::string& fieldName) {
    const GenControlPtr c = Field::getControl(controls, fieldName);
    // A control that is missing or holds something other than a string reads as empty text.
    return c && c->value.is<std::string>() ? c->value.get<std::string>() : std::string();
}

// Empties the control itself, which the card shares, so the text is gone from the pop-up as well
// as from this list. The previous value is cleared too, since it would otherwise still hold what
// was typed.
void dropTyped(const GenControls& controls, const std::string& fieldName) {
    if (const GenControlPtr c = Field::getControl(controls, fieldName)) {
        c->value = GenValue(std::string());
        c->previousValue = GenValue(std::string());
    }
}

// Each card of the list carries its own pop-up, so every control name ends in the agent's id: for
// agent 7 the field is "password7" and the button "btnOk7". Without the suffix a lookup by name
// could not tell the cards apart.
GenControls passwordPopup(std::int64_t n, const std::string& name, const std::string& parentTableName) {
    const std::string id = std::to_string(n);
    GenControls controls;
    controls.push_back(GenControl::popupFormBegin(UiGenAgentSelect::popupBeginName(n), name,
                                                  {.isVisible = false,
                                                   .key = UiGenAgentSelect::popupBeginName(n),
                                                   .showPopupWidgets = false}));
    controls.push_back(GenControl::text(TS::lArgs("180^Enter the password for {0}", {DynValue(name)}),
                                        {.fieldName = "text" + id}));
    controls.push_back(GenControl::textField(UiGenAgentSelect::passwordName(n), TS::l("169^Password"),
                                             {.initialValue = GenValue(std::string()), .obscureText = true}));
    GenControlPtr rowBegin = GenControl::startRow();
    rowBegin->fieldName = "row-begin" + id;
    controls.push_back(std::move(rowBegin));
    GenControlPtr ok = GenControl::buttonFunction(
        " " + TS::l("3567^Ok") + " ",
        [n, parentTableName](GenControls list, PageRef page) {
            return UiGenAgentSelect::confirmPassword(std::move(list), std::move(page), n, parentTableName);
        },
        // Enter where the password was typed confirms it, as at the login.
        {.fieldName = "btnOk" + id, .isSmall = true, .shortcut = ShortCut{.keyLabel = "Enter"}});
    ok->buttonStyle = ButtonStyles::mainStyle();
    controls.push_back(std::move(ok));
    controls.push_back(GenControl::buttonFunction(
        " " + TS::l("4^Cancel") + " ", [](GenControls, PageRef) -> Task<std::string> { co_return std::string("{CMD:CLOSE_FORM}"); },
        {.fieldName = "btnCancel" + id, .isSmall = true}));
    GenControlPtr rowEnd = GenControl::endRow();
    rowEnd->fieldName = "row-end" + id;
    controls.push_back(std::move(rowEnd));
    GenControlPtr popupEnd = GenControl::popupFormEnd();
    popupEnd->fieldName = "popup-end" + id;
    controls.push_back(std::move(popupEnd));
    return controls;
}

// Adapts changeAgent to the optional result a card's select callback must return; the optional is
// always filled here. The arguments are taken by value so that they live in the coroutine for as
// long as it is suspended.
Task<std::optional<std::string>> selectAgent(GenControls popup, PageRef page, std::int64_t id,
                                             std::string parentTableName) {
    co_return co_await UiGenAgentSelect::changeAgent(std::move(popup), std::move(page), id, std::move(parentTableName));
}

}  // namespace

// The list only serves to choose: it can be searched, but adding, previewing, opening a form,
// saving and deleting are switched off.
UiGenAgentSelect::UiGenAgentSelect() : GenListForm(GenListForms::agentSelect) {
    listSearch = true;
    listPreview = false;
    listAdd = false;
    listForm = false;
    listMaxWidth = 1000;
    formMaxWidth = 1000;
    formDelete = false;
    formSave = false;
}

Task<std::string> UiGenAgentSelect::genListGetTitle(GenRequest) { co_return TS::l("179^Select an agent"); }

Task<GenCards> UiGenAgentSelect::genListGetCards(GenRequest r) {
    // A card shows the agent's code and name; the whole agent is read again when it is chosen.
    Result<std::vector<AgentPosLDAO::Listed>> agents =
        AgentPosLDAO::getListed({.count = r.count, .filter = r.filter, .isDeleted = false, .offset = r.offset});
    // A failed read comes back as error cards, while a list without agents simply gives no cards.
    if (!agents.ok()) co_return getErrorCards(agents.error());
    GenCards cards;
    cards.reserve(agents->size());
    for (const AgentPosLDAO::Listed& agent : agents.value()) cards.push_back(agentCard(agent, r.parentTableName));
    co_return cards;
}

std::string UiGenAgentSelect::shownName(const AgentPosLDAO::Listed& agent) {
    return agent.name.empty() ? StringTools::toProper(agent.agentCode) : agent.name;
}

// Gathers every difference into one value instead of returning at the first. With "ab" typed and
// "abc" stored, three positions are compared and the missing character counts as 0.
bool UiGenAgentSelect::samePassword(std::string_view typed, std::string_view stored) {
    const std::size_t length = std::max(typed.size(), stored.size());
    // volatile: the loop must not be cut short once a difference is known.
    volatile unsigned differs = typed.size() == stored.size() ? 0u : 1u;
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned a = i < typed.size() ? static_cast<unsigned char>(typed[i]) : 0u;
        const unsigned b = i < stored.size() ? static_cast<unsigned char>(stored[i]) : 0u;
        differs = differs | (a ^ b);
    }
    return differs == 0u;
}

// Builds the card from the listed code and name alone and marks the session's present agent in
// blue. No password is involved here; whether one is needed is decided at the tap.
GenCardPtr UiGenAgentSelect::agentCard(const AgentPosLDAO::Listed& agent, const std::string& parentTableName) {
    const std::shared_ptr<const AgentPos>& current = SessionService::agentPos();
    // There may be no agent in the session yet, in which case every card gets the grey colour.
    const ArgbColor colour = current && current->id == agent.id ? kCurrentBlue : kOtherBlueGrey;
    const std::string name = shownName(agent);
    const std::int64_t n = agent.id;

    GenControls first;
    GenControlPtr icon = GenControl::iconControl(GenIcon{"person", colour});
    icon->textStyle = TextStyle{.color = colour, .fontSize = kAgentIconSize};
    icon->textAlign = GenTextAlign::right;
    first.push_back(std::move(icon));
    GenControls popup = passwordPopup(n, name, parentTableName);
    // Copies the pointers and not the controls, so what is typed on the card is also seen through
    // the list captured by the tap below.
    first.insert(first.end(), popup.begin(), popup.end());
    GenControls second{GenControl::text(name, {.textStyle = TextStyle{.color = colour}})};

    GenCardPtr card = GenCard::make({GenCardColumn::fixedWidth(std::move(first), 50),
                                     GenCardColumn::variableWidth(std::move(second), 100)},
                                    n);
    // The callback is a plain function that hands copies to the coroutine selectAgent, so nothing
    // suspended refers to the captures. The pop-up list is copied rather than moved, which lets
    // the same card be tapped again.
    card->select = [popup = std::move(popup), parentTableName](PageRef page,
                                                               std::int64_t id) -> Task<std::optional<std::string>> {
        return selectAgent(popup, std::move(page), id, parentTableName);
    };
    return card;
}

Task<std::string> UiGenAgentSelect::changeAgent(GenControls popupControls, PageRef page, std::int64_t id,
                                                std::string parentTableName) {
    std::string why;
    std::optional<AgentPos> agent = agentNow(id, why);
    if (!agent) LogService::warning("pos agent " + std::to_string(id) + ": " + why);
    // An agent that could not be read also gets the pop-up, although its password is unknown:
    // confirmPassword then reads it again and shows the reason if it still fails.
    if (!agent || !agent->password.empty()) {
        // Not awaited: the tap's flow holds the page until it ends, and the pop-up's buttons must
        // be free to act on the page while it is open.
        spawn(Field::tap(std::move(popupControls), popupBeginName(id)), [](const std::string& error) {
            LogService::error("The agent's password pop-up failed: " + error);
        });
        if (!page.mounted()) co_return std::string();
        co_return std::string("{CMD:UPDATE_CONTROLS}");
    }
    // Reached only with an agent that was read just now and has no password.
    takeAgent(std::move(*agent), page, parentTableName, false);
    co_return std::string();
}

Task<std::string> UiGenAgentSelect::confirmPassword(GenControls controls, PageRef page, std::int64_t id,
                                                    std::string parentTableName) {
    // The text is copied out first, because each way out below empties the field.
    const std::string typed = typedText(controls, passwordName(id));
    std::string why;
    // Read again so that the comparison uses the password as stored now, not as it was when the
    // pop-up opened.
    std::optional<AgentPos> agent = agentNow(id, why);
    if (!agent) {
        dropTyped(controls, passwordName(id));
        co_return why;
    }
    if (!samePassword(typed, agent->password)) {
        dropTyped(controls, passwordName(id));
        // The pop-up shows its emptied field again and stays open for another try, the keyboard
        // back in the field once the message is closed.
        co_return "{CMD:UPDATE_CONTROLS}{CMD:FOCUS=" + passwordName(id) + "}" + TS::l("181^Invalid password");
    }
    // Emptied on success too, before takeAgent closes or replaces the page.
    dropTyped(controls, passwordName(id));
    takeAgent(std::move(*agent), page, parentTableName, true);
    co_return std::string();
}

}  // namespace neska
