/*
 * Prepares a list of follow-up actions in a demo folder and offers it as two screen states, one
 * narrow and one wide enough for a preview. Each state pairs a builder, which opens the folder,
 * stores the actions and pushes the list page, with a check that waits for the cards. Failures
 * while building are thrown as exceptions, while the check reports its own as text.
 */
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "base/tools/date_time.h"
#include "base/tools/result.h"
#include "model/om_api/action.h"
#include "screen_state.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/action_ldao.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"

namespace neska {
namespace action_states {

// The values of one stored action. The entries are written with designated initializers, which
// must follow the order of declaration, so moving a field here means reordering the entries too.
// The defaults let an entry leave out what it does not need.
struct Shown {
    std::string key;
    std::string type;
    std::string subject;
    std::string status;
    std::string body;
    std::string raw{};
    std::string journal{};
    std::int64_t number = 0;
    std::optional<DateTime> start{};
    bool toSynchronize = false;
    std::string syncError{};
};

// Starts from the action that create() delivers and overwrites the fields of the entry. Errors are
// thrown because the builder calling this returns a widget and has no other way to report them.
void store(const Shown& s) {
    Result<Action> made = ActionLDAO::create();
    if (!made.ok()) throw std::runtime_error("a new action: " + made.error());
    Action a = made.value();
    a.actionId = s.key;
    a.actionTypeId = s.type;
    a.subject = s.subject;
    a.status = s.status;
    // An empty body or raw text leaves what create() put there. The fields below are overwritten
    // in any case: an entry without number or start stores 0 and no date.
    if (!s.body.empty()) a.body = s.body;
    if (!s.raw.empty()) a.bodyInRawText = s.raw;
    a.docJournalId = s.journal;
    a.docNumber = s.number;
    a.startDate = s.start;
    a.isToSynchronize = s.toSynchronize;
    a.synchronizeError = s.syncError;
    if (std::string e = ActionLDAO::justSaveSync(a); !e.empty()) throw std::runtime_error("an action: " + e);
}

// Two Peppol sendings (one refused with the access point's answers), calls and visits of every
// status, one of an unknown status, two waiting for the server (one refused by it).
std::function<std::unique_ptr<QWidget>()> actionsOpen(int width) {
    // The width is captured by value because the builder runs after actionsOpen has returned. The
    // folder comes first, since the actions are saved into it, and the window last, so that the
    // list page finds them stored.
    return [width]() -> std::unique_ptr<QWidget> {
        if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
        store({.key = "A0001", .type = "PEPPOL", .subject = "error", .status = "KO",
               .body = "Refused by the access point",
               .raw = "status: error\n"
                      "code: PEPPOL-EN16931-R010\n"
                      "message: Buyer electronic address MUST be provided\n"
                      "code: BR-CO-15\n"
                      "message: Invoice total amount with VAT = total without VAT + VAT amount",
               .journal = "FAC", .number = 7, .start = DateTime::local(2024, 3, 5, 10, 12)});
        store({.key = "A0002", .type = "PEPPOL", .subject = "delivered", .status = "OK",
               .journal = "FAC", .number = 8, .start = DateTime::local(2024, 3, 6, 9, 40)});
        store({.key = "A0003", .type = "CALL", .subject = "Call Atelier Peeters about the delivery",
               .status = "TODO", .body = "Ask whether Thursday morning suits them"});
        store({.key = "A0004", .type = "VISIT", .subject = "Visit Garage Dupont", .status = "WAIT",
               .body = "Waiting for their new floor plan"});
        store({.key = "A0005", .type = "CALL", .subject = "Quote 2024-031 follow-up", .status = "HOLD"});
        store({.key = "A0006", .type = "CALL", .subject = "Call Fleurs Janssens back", .status = "TODO",
               .toSynchronize = true});
        store({.key = "A0007", .type = "VISIT", .subject = "Bakery oven check", .status = "OK",
               .body = "Oven replaced, customer satisfied", .toSynchronize = true,
               .syncError = "The server refused the action"});
        auto window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(width, 700);
        GenListArguments args;
        args.tableName = GenListForms::action;
        // If this throws, the unique_ptr destroys the window already made.
        if (!window->pageStack()->pushNamed("/gen_list", args)) throw std::runtime_error("no list page");
        return window;
    };
}

}  // namespace action_states

std::vector<ScreenState> actionStates() {
    using namespace action_states;
    // The 7 matches the seven actions stored by the builder. The check accepts that many or more,
    // so when an action is added the number must rise with it, or the wait may end before the last
    // card is there. Just the wide state passes true, and so also waits for the preview page.
    return {
        {"actions-list", "the follow-up actions: two Peppol sendings titled by date, journal and number, calls and "
                         "visits with their bodies, status buttons in their colours, two waiting for the server",
         actionsOpen(560), [](QWidget& w) { return waitForShownCards(w, 7); }},
        {"action-preview", "the same list 1200 wide with the preview of the refused Peppol sending: Edit, Delete and "
                           "the access point's answers",
         actionsOpen(1200), [](QWidget& w) { return waitForShownCards(w, 7, true); }},
    };
}

}  // namespace neska
