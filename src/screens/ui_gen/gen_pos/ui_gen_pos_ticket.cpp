// The ticket side of the point of sale: the current ticket with its journal, agent, customer,
// lines and buttons, the ticket card of the header, and the forms opened over the ticket.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/record_id.h"
#include "logic/services/session_caches.h"
#include "model/om_api/agent_pos.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/item.h"
#include "model/om_api/journal.h"
#include "model/om_api/third_party.h"
#include "screens/simple_form_generator/page_primitives.h"
#include "screens/ui_gen/doc/ui_gen_doc.h"
#include "screens/ui_gen/doc/ui_gen_doc_preview.h"
#include "screens/ui_gen/doc/ui_gen_doc_row.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/gen_pos/ui_gen_pos.h"
#include "screens/ui_gen/gen_pos/ui_gen_pos_state.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_codes/currency_ldao.h"
#include "store/dao_client/third_party_ldao.h"

namespace neska {

namespace {

// The top byte is the alpha, and FF makes the colour opaque.
constexpr ArgbColor kPosBlue = 0xFF1967D2;
constexpr ArgbColor kPosRed = 0xFFFF0000;
constexpr ArgbColor kPosBlack = 0xFF000000;

// "#RRGGBB" as an opaque colour; black when it is not one.
ArgbColor posColorOf(const std::string& hex) {
    // The short form is not accepted: "#FFF" has four characters and gives black.
    if (hex.size() != 7 || hex[0] != '#') return kPosBlack;
    ArgbColor value = 0;
    for (std::size_t i = 1; i < hex.size(); ++i) {
        const char c = hex[i];
        int digit = 0;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else return kPosBlack;
        // Each digit shifts the earlier ones up by four bits, so "#1967D2" grows from 0x1 to 0x19
        // and ends as 0x1967D2. The alpha byte added after the loop makes it 0xFF1967D2.
        value = value * 16 + static_cast<ArgbColor>(digit);
    }
    return 0xFF000000 | value;
}

// The order of the tests matters: a point-of-sale journal gets the cart before its type is looked
// at. A ticket without a journal gets the help icon.
std::string posJournalIcon(const Journal* journal) {
    if (!journal) return "help";
    if (JournalLDAO::isPOSsale(*journal)) return "shopping_cart";
    if (JournalLDAO::isTypeSupplier(journal->type)) return "factory";
    if (JournalLDAO::isTypeStock(journal->type)) return "warehouse";
    return "book";
}

std::string posQtyText(double qty) { return NumericTools::formatQty(qty, 0); }
std::string posAmountText(double amount) { return NumericTools::formatFixed(amount, 2); }

// This is the agent of the session, which can differ from the one stored on the ticket; it is
// empty when the session has none.
std::string posTicketAgentCode() {
    const std::shared_ptr<const AgentPos>& agent = SessionService::agentPos();
    return agent ? agent->agentCode : std::string();
}

// A ticket with a new record id has not been stored, so it can have no stored rows and the store
// is not asked.
Result<std::vector<DocRow>> posRowsOf(const Doc& ticket) {
    if (isNewRecordId(ticket.id)) return std::vector<DocRow>{};
    return DocRowLDAO::getListOfDoc(ticket);
}

}  // namespace

// Returns are subtracted, and items flagged as kept out are skipped. Rows of 2 shirts, 1 flagged
// bag and -1 shirt give 2 - 1 = 1. A row without an item id is still counted, because its empty id
// never enters the excluded set.
double UiGenPos::totalQty(const std::vector<DocRow>& rows) {
    // The items kept out of the total, read at once: a long ticket is not read item by item.
    std::vector<DynValue> itemIds;
    // A row with quantity zero cannot change the total, so its item is not worth reading.
    for (const DocRow& row : rows)
        if (row.qty != 0 && !row.itemId.empty()) itemIds.emplace_back(row.itemId);
    std::set<std::string> excluded;
    if (!itemIds.empty()) {
        Result<std::vector<Item>> flagged = ItemLDAO::getListFilter(
            0, {{"itemId", SqlFilterValue(std::move(itemIds))}, {"isNotInTotalQty", true}}, 0,
            std::vector<SqlSortProperty>{});
        // A failed read is only logged: the excluded set stays empty and the total then counts the
        // flagged items too, so the ticket can still be shown.
        if (!flagged.ok()) LogService::error("pos total quantity: " + flagged.error());
        else
            for (const Item& item : flagged.value()) excluded.insert(item.itemId);
    }
    double total = 0;
    for (const DocRow& row : rows)
        if (row.qty != 0 && !excluded.count(row.itemId)) total += row.qty;
    return total;
}

// For callers that have no total yet. Code that already has one calls rowSummaryOf directly and
// saves a second read of the items.
std::string UiGenPos::rowSummary(const Doc& ticket, const std::vector<DocRow>& rows) {
    return rowSummaryOf(ticket, rows, totalQty(rows));
}

// Walks the rows from the last one back and inserts each at the front, so the latest four appear
// in their own order. Six rows A to F give "...", then C, D, E and F, then the total line. The
// total is passed in because it covers all the rows, not just those listed.
std::string UiGenPos::rowSummaryOf(const Doc& ticket, const std::vector<DocRow>& rows, double total) {
    if (rows.empty()) return "";
    std::vector<std::string> lines;
    int listed = 0;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (listed == 4) break;
        lines.insert(lines.begin(), posQtyText(it->qty) + " " + it->itemId);
        ++listed;
    }
    if (rows.size() >= 4) lines.insert(lines.begin(), "...");
    lines.push_back(TS::lArgs("804^{0} items TOTAL {1} {2}",
                              {DynValue(posQtyText(total)), DynValue(posAmountText(ticket.amountToPay)),
                               DynValue(CurrencyLDAO::symbol(ticket.currencyCode))}));
    // Newlines go only between lines. The ticket card splits the text on them, and one at the end
    // would give it an extra empty text.
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
    return text;
}

// Builds the compact view of the ticket, with journal, agent and customer on the left and the
// latest rows on the right. The quantity total is computed once and serves both the summary and
// the pay button. Without a ticket or its rows, only error controls are returned.
GenControls UiGenPos::headerTicketCard(bool withBtnPay, bool withChildTable) {
    GenControls controls;
    std::shared_ptr<Doc> ticket = newDoc();
    if (!ticket) return getErrorControls(lastError);
    Result<std::vector<DocRow>> rows = posRowsOf(*ticket);
    if (!rows.ok()) return getErrorControls(rows.error());

    const double total = totalQty(rows.value());
    // The journal may be null here, which posJournalIcon answers with its help icon.
    const std::shared_ptr<const Journal> journal = ticket->journal();
    GenControls left = Field::iconText(posJournalIcon(journal.get()), ticket->journalId + " - " + ticket->agentCode,
                                       {.color = posColorOf(JournalLDAO::backColors(journal.get()))});
    GenControls person = Field::iconText("person", ticket->thirdPartyName, {.color = kPosBlue});
    left.insert(left.end(), person.begin(), person.end());

    GenControls right;
    if (rows->empty()) {
        right.push_back(Field::textControl(TS::l("801^Select items to add to the ticket in the list here under ..."),
                                           {.textStyle = TextStyle{.color = kPosRed}}));
    } else {
        // One text a line: a card's text shows one line.
        const std::string summary = rowSummaryOf(*ticket, rows.value(), total);
        // Cuts the summary at its newlines. For "2 A\n1 B", seven characters long, the first pass
        // takes 0 to 3 and the second 4 to 7; from then becomes 8 and the loop ends. On the last
        // line find returns npos, which min brings down to the length of the text.
        std::size_t from = 0;
        while (from <= summary.size()) {
            const std::size_t end = std::min(summary.find('\n', from), summary.size());
            right.push_back(Field::textControl(
                summary.substr(from, end - from),
                {.textStyle = TextStyle{.color = kPosBlack, .fontSize = 11, .fontWeight = 700, .fontFamily = "Consolas"}}));
            from = end + 1;
        }
    }
    GenCardPtr card = GenCard::make(
        {GenCardColumn::variableWidth(std::move(left), 50), GenCardColumn::variableWidth(std::move(right), 50)}, 1);
    GenControlPtr cardControl = GenControl::genCardControl(card, kCard);
    if (withChildTable) {
        cardControl->childTableName = GenListForms::pos;
        // The refresh reads nothing itself: whatever id it is given, it answers with the command
        // that updates the controls.
        cardControl->refresh = [](std::int64_t) -> Task<std::optional<std::string>> {
            co_return std::string("{CMD:UPDATE_CONTROLS}");
        };
    }
    controls.push_back(std::move(cardControl));

    if (withBtnPay) {
        const std::string label =
            TS::lArgs("802^Pay {0} items {1} {2}",
                      {DynValue(posQtyText(total)), DynValue(posAmountText(ticket->amountToPay)),
                       DynValue(CurrencyLDAO::symbol(ticket->currencyCode))});
        // The button holds the screen weakly, since a shared pointer in the callback would keep
        // the screen alive for as long as the button exists.
        const std::weak_ptr<UiGenPos> weak = self();
        GenControlPtr pay = GenControl::buttonFunction(
            label, [weak](GenControls, PageRef context) { return onCardPay(weak, std::move(context)); },
            {.fieldName = kBtnCardPay});
        // The button is created even for a ticket without rows, but stays hidden.
        pay->isVisible = !rows->empty();
        controls.push_back(std::move(pay));
    }
    return controls;
}

// Makes sure there is a stored ticket, then opens a form over it and waits for it to close. The
// opened flag tells the two kinds of answer apart: when false, the text is the reason why no form
// was opened; when true, it is what the form returned.
Task<UiGenPos::Opened> UiGenPos::openFormChecked(std::weak_ptr<UiGenPos> weak, PageRef context, std::string tableName,
                                                 std::string title, std::int64_t objectId,
                                                 std::optional<GenArgs> args) {
    // This shared pointer lives in the coroutine until it ends, so the screen stays alive while
    // the form is open.
    std::shared_ptr<UiGenPos> screen = weak.lock();
    if (!screen) co_return Opened{false, "context not mounted"};
    std::shared_ptr<Doc> ticket = screen->newDoc();
    if (!ticket) co_return Opened{false, screen->lastError};
    // The form receives the ticket's id as its parent, so a new ticket is stored before that id is
    // read below. If the save fails, no form is opened.
    if (isNewRecordId(ticket->id)) {
        if (std::string e = DocLDAO::save(*ticket, false, true); !e.empty()) {
            LogService::error("pos UiGenPos._openForm(" + tableName + "): the ticket could not be stored: " + e);
            co_return Opened{false, e};
        }
    }
    // The page is needed to open the form, so it is checked just before use. A ticket stored above
    // stays stored even when the opening stops here.
    if (!context.mounted()) co_return Opened{false, "context not mounted"};
    OpenFormArgs a;
    a.args = std::move(args);
    a.objectId = objectId;
    a.parentId = ticket->id;
    a.parentTableName = GenListForms::pos;
    a.title = std::move(title);
    const PageResult result = co_await GenListForm::openForm(context, std::move(tableName), std::move(a));
    // A text result is passed on as it is and a numeric id becomes its digits, so 42 gives "42".
    // Any other result leaves the answer empty, still with the opened flag true.
    std::string answer;
    if (const std::string* text = std::get_if<std::string>(&result)) answer = *text;
    else if (const std::int64_t* id = std::get_if<std::int64_t>(&result)) answer = std::to_string(*id);
    co_return Opened{true, std::move(answer)};
}

// Drops the opened flag, so the caller cannot tell a refusal from the form's own answer. Code that
// must act differently on a refusal uses openFormChecked.
Task<std::string> UiGenPos::openForm(std::weak_ptr<UiGenPos> weak, PageRef context, std::string tableName,
                                     std::string title, std::int64_t objectId, std::optional<GenArgs> args) {
    const Opened opened = co_await openFormChecked(std::move(weak), std::move(context), std::move(tableName),
                                                   std::move(title), objectId, std::move(args));
    co_return opened.answer;
}

// On a narrow screen the ticket is a page over the item list, so finishing goes back to that list
// and refreshes it. On a wide one both are side by side and everything is refreshed in place. A
// page that is no longer mounted cannot be left, so it gets the refresh as well.
std::string UiGenPos::afterTicketForm(const PageRef& context) {
    return isNarrowScreen() && context.mounted() ? "{CMD:GO_BACK_REFRESH}" : "{CMD:REFRESH_ALL}";
}

GenControlPtr UiGenPos::getControlGenCard(const Doc& ticket, const DocRow& row) {
    GenCardPtr card = UiGenDocRowCard::getGenCard(row, &ticket);
    const std::weak_ptr<UiGenPos> weak = self();
    card->select = [weak](PageRef context, std::int64_t rowId) { return onLineTap(weak, std::move(context), rowId); };
    // The row id is added to the control name so that each line has its own; the header card uses
    // the bare name.
    GenControlPtr control = GenControl::genCardControl(card, std::string(kCard) + std::to_string(row.id));
    control->refresh = [](std::int64_t) -> Task<std::optional<std::string>> {
        co_return std::string("{CMD:UPDATE_CONTROLS}");
    };
    return control;
}

// Appends one card for each row and returns how many there are, which showTicket uses to choose
// what follows. A failed read appends its error controls and returns 0.
int UiGenPos::addRows(GenControls& controls, const Doc& ticket) {
    Result<std::vector<DocRow>> rows = posRowsOf(ticket);
    if (!rows.ok()) {
        GenControls error = getErrorControls(rows.error());
        controls.insert(controls.end(), error.begin(), error.end());
        return 0;
    }
    Field::beginStick(controls);
    for (const DocRow& row : rows.value()) controls.push_back(getControlGenCard(ticket, row));
    Field::finishStick(controls);
    return static_cast<int>(rows->size());
}

namespace {

// Runs when another journal is picked. The returned string is either an error text or a command
// for the form, so each failed step ends the coroutine with its own message and the later steps
// are not tried.
Task<std::string> posJournalChanged(std::weak_ptr<UiGenPos> weak, GenControls controls) {
    LogService::infoTitle("pos journalId selected");
    std::shared_ptr<UiGenPos> screen = weak.lock();
    std::shared_ptr<Doc> ticket = screen ? screen->newDoc() : nullptr;
    // With the screen gone there is nobody to tell, so the answer is empty; with a screen but no
    // ticket, the screen's last error says why.
    if (!ticket) co_return screen ? screen->lastError : std::string();
    const std::string code = Field::dropdownGet(controls, UiGenPos::kJournalId);
    Result<std::optional<Journal>> journal = JournalLDAO::getByJournalId(code);
    if (!journal.ok()) co_return journal.error();
    if (!journal.value()) co_return TS::lArgs("197^Journal id {0} not found", {DynValue(code)});
    if (std::string e = DocLDAO::changeJournal(*ticket, std::make_shared<const Journal>(std::move(*journal.value())));
        !e.empty())
        co_return e;
    // The controls are updated because the label and the lookup table of the customer field both
    // depend on the journal.
    co_return std::string("{CMD:UPDATE_CONTROLS}");
}

// Lets the user choose an agent on another page, then copies the choice to the ticket. The page's
// result is not used: the choice is read from the session afterwards.
Task<std::string> posAgentChosen(std::weak_ptr<UiGenPos> weak, GenControls controls, PageRef context) {
    LogService::infoTitle("pos btnAgent clicked");
    const GenControlPtr button = Field::getControl(controls, UiGenPos::kBtnAgent);
    if (!button) co_return TS::l("809^btnAgent not found");
    std::shared_ptr<UiGenPos> screen = weak.lock();
    std::shared_ptr<Doc> ticket = screen ? screen->newDoc() : nullptr;
    if (!ticket) co_return screen ? screen->lastError : std::string();
    // The selection makes the chosen agent the session's and closes back onto this ticket.
    GenListArguments list;
    list.tableName = GenListForms::agentSelect;
    list.parentTableName = GenListForms::pos;
    list.parentId = ticket->id;
    list.isSelect = false;
    co_await context.push(RouteSettings{"/gen_list", std::move(list)});
    // The ticket is taken again after the wait, as the screen may hold a different one by the time
    // the selection closes. If it holds none, the handler ends with an empty answer.
    screen = weak.lock();
    ticket = screen ? screen->heldDoc() : nullptr;
    if (!ticket) co_return std::string();
    const std::string code = posTicketAgentCode();
    button->label = code.empty() ? TS::l("179^Select an agent") : code;
    // Stored only when it changes: the ticket may be a new, never-stored one.
    if (ticket->agentCode != code) {
        // The change is saved on a copy and moved into the held ticket only on success. A failed
        // save therefore leaves the ticket on screen with its old agent.
        Doc changed = *ticket;
        changed.agentCode = code;
        if (std::string e = DocLDAO::save(changed); !e.empty()) co_return e;
        *ticket = std::move(changed);
    }
    co_return std::string("{CMD:REFRESH_ALL}");
}

Task<std::string> posCustomerChanged(std::weak_ptr<UiGenPos> weak, GenControls controls) {
    LogService::infoTitle("pos thirdPartyId selected");
    const GenControlPtr control = Field::getControl(controls, UiGenPos::kThirdPartyId);
    const std::int64_t id = Field::lookupGet(controls, UiGenPos::kThirdPartyId);
    // An id of 0 means that no customer is selected, and the ticket is left as it was.
    if (!control || id == 0) co_return TS::l("810^thirdPartyId not found");
    std::shared_ptr<UiGenPos> screen = weak.lock();
    std::shared_ptr<Doc> ticket = screen ? screen->newDoc() : nullptr;
    if (!ticket) co_return screen ? screen->lastError : std::string();
    // The record is read before the ticket is touched, so a failed read or an unknown id changes
    // nothing.
    Result<std::optional<ThirdParty>> found = ThirdPartyLDAO::get(id);
    if (!found.ok()) co_return found.error();
    if (!found.value()) co_return TS::lArgs("811^Third party Id {0} not found", {DynValue(id)});
    if (std::string e = DocLDAO::changeThirdParty(*ticket, found.value()); !e.empty()) co_return e;
    // Success gives an empty answer here, where a change of journal asks for the controls to be
    // updated.
    co_return std::string();
}

}  // namespace

// Lays out the ticket from top to bottom: journal and agent, customer, lines, then the actions. A
// ticket with lines gets totals, Pay and Suspend. One without gets a hint and, if there are
// suspended tickets, a button to fetch one. The callbacks hold the screen weakly and ask it for
// the current ticket when they run, so they do not depend on the ticket shown here.
GenControls UiGenPos::showTicket() {
    std::shared_ptr<Doc> ticket = newDoc();
    if (!ticket) return getErrorControls(lastError);
    const std::weak_ptr<UiGenPos> weak = self();
    GenControls controls;

    Field::beginRow(controls);
    Field::Items journals;
    // A failed read of the journals is only logged: the dropdown then has no choices, but the rest
    // of the ticket is still built.
    Result<std::vector<std::pair<std::string, std::string>>> map = SessionCaches::mapJournals();
    if (map.ok()) journals = Field::Items(map->begin(), map->end());
    else LogService::error("pos journals: " + map.error());
    GenControlPtr journal = Field::dropdownCodeControl(ticket->journalId, kJournalId, journals, TS::l("84^Journal"));
    journal->validate = [weak](GenControls list, PageRef) { return posJournalChanged(weak, std::move(list)); };
    controls.push_back(std::move(journal));
    GenControlPtr agent = GenControl::buttonFunction(
        ticket->agentCode.empty() ? TS::l("179^Select an agent") : ticket->agentCode,
        [weak](GenControls list, PageRef context) { return posAgentChosen(weak, std::move(list), std::move(context)); },
        {.fieldName = kBtnAgent, .icon = GenIcon{.name = "person"}});
    controls.push_back(std::move(agent));
    Field::finishRow(controls, {.label = "journal-agent"});

    Field::beginRow(controls);
    const std::shared_ptr<const Journal> ticketJournal = ticket->journal();
    const std::shared_ptr<const ThirdParty> thirdParty = ticket->thirdParty();
    // The journal decides both the label and the table searched, and an id of 0 leaves the field
    // without a customer.
    GenControlPtr customer = Field::lookupControl(kThirdPartyId, thirdParty ? thirdParty->id : 0,
                                                  JournalLDAO::getThirdPartyLabel(ticketJournal.get()),
                                                  JournalLDAO::getTableName(ticketJournal.get()));
    customer->validate = [weak](GenControls list, PageRef) { return posCustomerChanged(weak, std::move(list)); };
    controls.push_back(std::move(customer));
    Field::finishRow(controls, {.label = "thirdParty-agent"});

    // The cards are added at this point of the list, so the totals and buttons below come after
    // them.
    const int lines = addRows(controls, *ticket);
    if (lines > 0) {
        UiGenDocPreview::addTotals(controls, *ticket);
        Field::beginRow(controls);
        GenControlPtr pay = GenControl::buttonFunction(
            TS::l("816^Pay"), [weak](GenControls, PageRef context) { return onPay(weak, std::move(context)); },
            {.fieldName = kBtnPay, .icon = GenIcon{.name = "payment"}});
        // The action the screen suggests.
        pay->buttonStyle = ButtonStyles::mainStyle();
        controls.push_back(std::move(pay));
        GenControlPtr suspend = GenControl::buttonFunction(
            TS::l("817^Suspend"), [weak](GenControls, PageRef context) { return onSuspend(weak, std::move(context)); },
            {.fieldName = kBtnSuspend, .icon = GenIcon{.name = "pause"}});
        controls.push_back(std::move(suspend));
        Field::finishRow(controls, {.label = "buttons"});
    } else {
        controls.push_back(Field::textControl(
            isNarrowScreen() ? TS::l("812^Select the items to add in the ticket in the previous form")
                             : TS::l("813^Select the items to add in the ticket in the left panel"),
            {.textStyle = TextStyle{.color = kPosRed, .fontWeight = 700}}));
        // Suspended tickets are read only when this ticket has no lines, which spares the query
        // while a sale is under way. If the read fails, the button is left out and the error goes
        // to the log.
        Result<std::vector<Doc>> suspended = DocLDAO::getSuspended();
        if (!suspended.ok()) {
            LogService::error("pos open tickets: " + suspended.error());
        } else if (!suspended->empty()) {
            controls.push_back(GenControl::buttonFunction(
                TS::lArgs("814^Get an open ticket ({0})", {DynValue(static_cast<std::int64_t>(suspended->size()))}),
                [weak](GenControls, PageRef context) { return onOpenTickets(weak, std::move(context)); },
                {.fieldName = kBtnGetOpenTicket, .icon = GenIcon{.name = "timelapse"}}));
        }
    }
    return controls;
}

// An empty optional means that the payment form was opened and has closed again. A string means
// that it was not opened and holds the reason, which is empty when the screen is gone. Callers
// must test the optional and not the text.
Task<std::optional<std::string>> UiGenPos::openPaymentForm(std::weak_ptr<UiGenPos> weak, PageRef context) {
    std::shared_ptr<UiGenPos> screen = weak.lock();
    if (!screen) co_return std::string();
    std::shared_ptr<Doc> held = screen->newDoc();
    if (!held) {
        // The error is copied out of the screen, so the answer does not depend on a member that
        // later calls may overwrite.
        std::string refused = screen->lastError;
        co_return refused;
    }
    const Opened opened =
        co_await openFormChecked(weak, context, GenListForms::posPayment, TS::l("803^Payment"), held->id, std::nullopt);
    if (!opened.opened) co_return opened.answer;
    co_return std::nullopt;
}

// Pay from the header card. That card stays where it is after the payment, so the answer is a full
// refresh and never a step back, unlike onPay.
Task<std::string> UiGenPos::onCardPay(std::weak_ptr<UiGenPos> weak, PageRef context) {
    LogService::infoTitle("pos btnCardPay clicked");
    std::optional<std::string> refused = co_await openPaymentForm(std::move(weak), context);
    if (refused) co_return std::move(*refused);
    co_return std::string("{CMD:REFRESH_ALL}");
}

// Opens the row form for the tapped line, with the row id as the form's object and the ticket as
// its parent. What the form returns is ignored: once it has closed, the controls are updated
// whether or not the line was changed.
Task<std::optional<std::string>> UiGenPos::onLineTap(std::weak_ptr<UiGenPos> weak, PageRef context,
                                                     std::int64_t rowId) {
    const Opened opened = co_await openFormChecked(std::move(weak), context, GenListForms::docRowPos,
                                                   TS::l("818^Modify an item of the ticket"), rowId, std::nullopt);
    if (!opened.opened) co_return opened.answer;
    co_return std::string("{CMD:UPDATE_CONTROLS}");
}

Task<std::string> UiGenPos::onPay(std::weak_ptr<UiGenPos> weak, PageRef context) {
    LogService::infoTitle("pos btnPay clicked");
    // The context is copied into the call and not moved, because afterTicketForm still needs it
    // once the payment form has closed.
    std::optional<std::string> refused = co_await openPaymentForm(std::move(weak), context);
    if (refused) co_return std::move(*refused);
    co_return afterTicketForm(context);
}

// Suspending comes down to starting a new ticket on the screen. If that fails, its error is
// returned and the page stays where it is.
Task<std::string> UiGenPos::onSuspend(std::weak_ptr<UiGenPos> weak, PageRef context) {
    LogService::infoTitle("pos btnSuspend clicked");
    std::shared_ptr<UiGenPos> screen = weak.lock();
    if (!screen) co_return std::string();
    if (std::string e = screen->startNewTicket(); !e.empty()) co_return e;
    co_return afterTicketForm(context);
}

Task<std::string> UiGenPos::onOpenTickets(std::weak_ptr<UiGenPos> weak, PageRef context) {
    LogService::infoTitle("pos btnGetOpenTicket clicked");
    // There is no single record to open, so the object id is 0. The call goes through
    // openFormChecked like the others, so a current ticket that is still new is stored before the
    // list appears.
    const Opened opened = co_await openFormChecked(std::move(weak), context, GenListForms::posOpenTickets,
                                                   TS::l("815^Open tickets"), 0, std::nullopt);
    if (!opened.opened) co_return opened.answer;
    co_return afterTicketForm(context);
}

Task<std::string> UiGenPos::genFormGetTitle(GenRequest) { co_return TS::l("800^New ticket"); }

// The request is not used, because the ticket comes from the screen itself. An exception while
// building is logged and shown as error controls, so it does not leave the coroutine.
Task<GenControls> UiGenPos::genFormGetControls(GenRequest) {
    GenControls controls;
    try {
        controls = showTicket();
    } catch (const std::exception& e) {
        LogService::error(std::string("pos UiGenPos.genFormGetControls: ") + e.what());
        controls = getErrorControls(e.what());
    }
    co_return controls;
}

// The preview is the full form, with the same working buttons, so a change to showTicket shows up
// in both.
Task<GenControls> UiGenPos::genPreviewGetControls(GenRequest r) { co_return co_await genFormGetControls(std::move(r)); }

}  // namespace neska
