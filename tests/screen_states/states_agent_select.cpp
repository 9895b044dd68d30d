/*
 * Shows the choice of an agent at several window sizes and plays the keyboard steps that follow
 * choosing one with a password. A builder stores three agents and opens the list as the window's
 * page; a drive function then finds a card, presses Enter and waits for the modal pop-up. The
 * refused case continues from that point with a wrong password. The steps depend on one another,
 * as each key goes to the widget that the step before brought up.
 */
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "base/services/session_service.h"
#include "model/om_api/agent_pos.h"
#include "screen_state.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/agent_pos_ldao.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"
#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"
#include "ui/simple_form_generator/gen/ui/control_widget/popup_form.h"

namespace neska {
namespace agent_select_states {

// Saves one agent and returns the numeric id of the record, which is distinct from the text id
// passed in.
std::int64_t agentStored(const std::string& id, const std::string& code, const std::string& name,
                         const std::string& password) {
    Result<AgentPos> made = AgentPosLDAO::create();
    if (!made.ok()) throw std::runtime_error("a new agent: " + made.error());
    AgentPos agent = made.value();
    agent.agentPosId = id;
    agent.agentCode = code;
    agent.name = name;
    agent.password = password;
    if (std::string e = AgentPosLDAO::justSaveSync(agent); !e.empty()) throw std::runtime_error("an agent: " + e);
    // The session gets its own copy, made after the save so that it includes whatever the save
    // changed in the agent. ANN is the code that decides who is current; renaming her in the
    // builder without changing this leaves the session's agent unset here.
    if (code == "ANN") SessionService::setAgentPos(std::make_shared<const AgentPos>(agent));
    return agent.id;
}

// The selection as the first screen of a till: Ann the current agent, JOHN_D without name, Bob
// with a password; in a window of that size.
std::unique_ptr<QWidget> agentSelectOpen(int width, int height) {
    // The folder must be open before the agents are saved, and the agents saved before the list
    // page is created to show them.
    if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
    agentStored("A1", "ANN", "Ann", "");
    agentStored("A2", "JOHN_D", "", "");
    agentStored("A3", "BOB", "Bob", "1234");
    auto window = std::make_unique<MainPage>(InitAppData{"/login"});
    window->resize(width, height);
    GenListArguments args;
    args.tableName = GenListForms::agentSelect;
    args.hideMenu = true;
    // The only page, as after the login.
    if (!window->pageStack()->replaceAll(RouteSettings{"/gen_list", args})) throw std::runtime_error("no list page");
    return window;
}

// Enter on Bob's card: his password pop-up opens over the list.
std::string agentSelectDrive(QWidget& window) {
    // Three cards are expected, one for each agent stored by the builder.
    if (std::string e = waitForShownCards(window, 3); !e.empty()) return e;
    GenListPage* page = shownListPage(window);
    CardListView* cards = page && page->list() && page->list()->list() ? page->list()->list()->cardView() : nullptr;
    if (!cards) return "the window shows no cards";
    int bob = -1;
    // Bob is looked up by his label, so the order in which the list sorts the agents does not
    // matter. If his card is the second, row 1 is kept; if no card matches, bob stays -1 and is
    // reported below.
    for (int row = 0; row < cards->cardModel()->cardCount(); ++row) {
        const GenCardPtr card = cards->cardModel()->cardAt(row);
        // The label is read from the first control of the second column. The tests before it make
        // both index accesses valid, and a card with another number of columns is passed over.
        if (card && !card->columns.empty() && card->columns.size() == 2 && !card->columns[1].controls.empty() &&
            card->columns[1].controls[0]->label == "Bob")
            bob = row;
    }
    if (bob < 0) return "no card for Bob";
    // The view needs the focus and Bob's row as its current one before the key is sent, as Return
    // acts on the current card.
    cards->setFocus(Qt::TabFocusReason);
    cards->setCurrentIndex(cards->model()->index(bob, 0));
    QTest::keyClick(cards, Qt::Key_Return);
    // The pop-up is looked for from here, after keyClick has returned, so it has to open without
    // blocking the key handler. The cast keeps another modal dialog from being taken for it.
    if (!QTest::qWaitFor([] { return qobject_cast<PopUpFormDialog*>(QApplication::activeModalWidget()) != nullptr; },
                         5000))
        return "Bob's password pop-up did not open";
    QTest::qWait(200);
    return "";
}

// A wrong PIN typed in Bob's pop-up and Enter; the message closed by Enter: the pop-up again, the
// keyboard back in its emptied password field.
std::string agentSelectRefused(QWidget& window) {
    if (std::string e = agentSelectDrive(window); !e.empty()) return e;
    auto* popup = qobject_cast<PopUpFormDialog*>(QApplication::activeModalWidget());
    // The typing goes to whatever widget has the focus, so that widget must lie inside the pop-up;
    // otherwise the digits would end up elsewhere. 9999 differs from the 1234 stored for Bob,
    // which is what makes it a wrong password.
    QWidget* keys = popup ? QApplication::focusWidget() : nullptr;
    if (!keys || !popup->isAncestorOf(keys)) return "the password field has no focus";
    QTest::keyClicks(keys, "9999");
    QTest::keyClick(keys, Qt::Key_Return);
    // Filled by the polling lambda and used after it. The pop-up itself is a modal widget too, so
    // the wait ends just when a different one is active.
    QWidget* message = nullptr;
    if (!QTest::qWaitFor([&] {
            message = QApplication::activeModalWidget();
            return message && message != popup;
        }, 5000))
        return "no message for the wrong password";
    QTest::qWait(100);
    // Without a window manager the message's window is made the active one by hand.
    QApplication::setActiveWindow(message);
    // Return goes to the focused widget if it belongs to the message, and to the message itself
    // otherwise, so a focus left in the pop-up does not receive the key.
    QTest::keyClick(QApplication::focusWidget() && message->isAncestorOf(QApplication::focusWidget())
                        ? QApplication::focusWidget()
                        : message,
                    Qt::Key_Return);
    // Comparing with the earlier pointer asks for the same pop-up to be active again, not a newly
    // opened one.
    if (!QTest::qWaitFor([&] { return QApplication::activeModalWidget() == popup; }, 5000))
        return "the pop-up did not come back";
    // The pop-up is activated by hand like the message, because focusWidget() reports the focus of
    // the active window.
    QApplication::setActiveWindow(popup);
    if (!QTest::qWaitFor([&] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr; }, 3000))
        return "the password field did not take the keyboard back";
    QTest::qWait(200);
    return "";
}

}  // namespace agent_select_states

std::vector<ScreenState> agentSelectStates() {
    using namespace agent_select_states;
    // The lambdas put off opening the folder and window until a state is built. The first three
    // differ in window size and share one drive function.
    return {
        {"agent-select",
         "the agent selection as a till's first screen: Ann, the current agent, in blue; JOHN_D without name shown "
         "as John d; Bob's password pop-up open",
         [] { return agentSelectOpen(900, 700); }, agentSelectDrive},
        {"agent-select-1280", "the same selection with Bob's password pop-up in a window of 1280 by 800",
         [] { return agentSelectOpen(1280, 800); }, agentSelectDrive},
        {"agent-select-400", "the same selection with Bob's password pop-up in a window 400 pixels wide",
         [] { return agentSelectOpen(400, 800); }, agentSelectDrive},
        {"agent-select-refused",
         "a wrong PIN for Bob and the message closed: his pop-up again, the keyboard back in the emptied field",
         [] { return agentSelectOpen(900, 700); }, agentSelectRefused},
    };
}

}  // namespace neska
