/*
 * Lists the suspended tickets and lets the user take one back or delete several. The build names
 * each card and check box after its ticket's id; handlers receive only the controls or an id, so
 * they read the store again and find a box through that id. A toggled box runs switchSelection,
 * the button runs deleteSelected, and a tapped card runs takeBack, which passes the ticket to the
 * registered UiGenPos. These handlers answer with a {CMD:...} string or a text for the user.
 * suspendRefusal is a separate check on a ticket that is about to be suspended.
 */
#include "screens/ui_gen/gen_pos/ui_gen_pos_open_ticket.h"

#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/record_id.h"
#include "model/om_api/doc.h"
#include "model/om_api/third_party.h"
#include "screens/ui_gen/doc/ui_gen_doc.h"
#include "screens/ui_gen/doc/ui_gen_doc_card.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/gen_pos/ui_gen_pos.h"
#include "screens/ui_gen/ui_tools.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/unit_of_work.h"

namespace neska {

namespace {

std::string openTicketCardName(std::int64_t id) { return UiGenPosOpenTicket::kTicketPrefix + std::to_string(id); }

// The check box of a ticket: beside its card, and only while the card is there too.
GenControlPtr openTicketCheckBox(const GenControls& controls, std::int64_t id) {
    // Looking the card up first means a check box without its card counts as absent, so neither
    // the counter nor the delete acts on it.
    if (!Field::getControl(controls, openTicketCardName(id))) return nullptr;
    return Field::getControl(controls, UiGenPosOpenTicket::kSelectPrefix + std::to_string(id));
}

// The type is tested before the value is read, so a box holding anything but a bool counts as
// unchecked.
bool openTicketChecked(const GenControl& box) { return box.value.is<bool>() && box.value.get<bool>(); }

std::int64_t openTicketCurrentId() {
    std::shared_ptr<UiGenPos> pos = UiGenPos::registered();
    // Without a registered point of sale, or with one that holds nothing, the answer is
    // kNewRecordId.
    std::shared_ptr<Doc> held = pos ? pos->heldDoc() : nullptr;
    return held ? held->id : kNewRecordId;
}

}  // namespace

UiGenPosOpenTicket::UiGenPosOpenTicket() : GenListForm(GenListForms::posOpenTickets) {
    formDelete = false;
    formSave = false;
}

Task<std::string> UiGenPosOpenTicket::genFormGetTitle(GenRequest) { co_return TS::l("787^Open Tickets"); }

GenControlPtr UiGenPosOpenTicket::getGenCard(const Doc& ticket) {
    DocCardPage page;
    GenCardPtr card = GenCard::make({UiGenDocCard::getCenterColumn(ticket, UiGenDocCard::kBlack, page)}, ticket.id);
    // The tap handler captures nothing and works from the id it is passed, so the Doc the card was
    // drawn from need not outlive this call.
    card->select = [](PageRef, std::int64_t objectId) -> Task<std::optional<std::string>> {
        return ready(std::optional<std::string>(takeBack(objectId)));
    };
    return GenControl::genCardControl(std::move(card), openTicketCardName(ticket.id));
}

GenControlPtr UiGenPosOpenTicket::getCheckBox(const Doc& ticket) {
    // The box starts unchecked at each build; a rebuilt form therefore loses its selection.
    return GenControl::checkBox(kSelectPrefix + std::to_string(ticket.id), false, "",
                                {.validate = [](GenControls controls, PageRef) -> Task<std::string> {
                                     return ready(switchSelection(controls));
                                 },
                                 .widthPercentage = 8});
}

Task<GenControls> UiGenPosOpenTicket::genFormGetControls(GenRequest) {
    GenControls controls;
    Result<std::vector<Doc>> tickets = DocLDAO::getSuspended();
    if (!tickets.ok()) co_return UiTools::genFormError(tickets.error());
    Field::beginStick(controls);
    // A card is drawn, not a widget: its check box stands beside it, where it can be toggled.
    for (const Doc& ticket : tickets.value()) {
        Field::beginRow(controls);
        controls.push_back(getCheckBox(ticket));
        GenControlPtr card = getGenCard(ticket);
        // 92 for the card and 8 for the check box fill the row's 100 percent; change them
        // together.
        card->widthPercentage = 92;
        controls.push_back(std::move(card));
        Field::finishRow(controls, {.resizeWidthPc = false});
    }
    Field::finishStick(controls);
    // The delete is local and runs at once, under the page's one action: a second Enter cannot
    // come in between.
    controls.push_back(GenControl::buttonFunction(
        TS::l("788^Delete selected"),
        [](GenControls list, PageRef) -> Task<std::string> { return ready(deleteSelected(list)); },
        {.fieldName = kBtnDeleteAll}));
    co_return controls;
}

std::string UiGenPosOpenTicket::switchSelection(const GenControls& controls) {
    GenControlPtr button = Field::getControl(controls, kBtnDeleteAll);
    if (!button) return "";
    // Hidden first, then shown again by the first checked ticket in the loop, so unchecking the
    // last box makes the button disappear.
    button->isVisible = false;
    Result<std::vector<Doc>> tickets = DocLDAO::getSuspended();
    if (!tickets.ok()) return tickets.error();
    std::int64_t count = 0;
    for (const Doc& ticket : tickets.value()) {
        GenControlPtr box = openTicketCheckBox(controls, ticket.id);
        if (!box) return "";
        // Only checked boxes reach the count: with tickets 4, 7 and 9 listed and 4 and 9 checked,
        // the label ends in (2).
        if (!openTicketChecked(*box)) continue;
        LogService::info("posOpenTicket switch select ticket " + box->fieldName + " true");
        button->isVisible = true;
        ++count;
    }
    button->label = TS::lArgs("789^Delete selected ({0})", {DynValue(count)});
    return "{CMD:UPDATE_CONTROLS}";
}

std::string UiGenPosOpenTicket::deleteSelected(const GenControls& controls) {
    // Read once before the unit of work, so the whole run spares the same ticket.
    const std::int64_t current = openTicketCurrentId();
    std::vector<std::int64_t> deleted;
    // All or none: a refusal of one ticket (on the server already, attachments) keeps every
    // ticket and its stock as it was.
    const std::string error = UnitOfWork::run([&]() -> std::string {
        // Starts the list afresh whenever the callback runs, so ids of an abandoned pass cannot
        // remain in it.
        deleted.clear();
        Result<std::vector<Doc>> tickets = DocLDAO::getSuspended();
        if (!tickets.ok()) return tickets.error();
        for (Doc& ticket : tickets.value()) {
            // The current ticket is passed over without a message, even when its box is checked.
            if (ticket.id == current) continue;
            GenControlPtr box = openTicketCheckBox(controls, ticket.id);
            // A ticket suspended after the form was built has no box here and is left alone.
            if (!box || !openTicketChecked(*box)) continue;
            // Never the toggling delete: a ticket deleted meanwhile is not brought back.
            if (std::string e = DocLDAO::softDelete(ticket, true); !e.empty())
                return DocLDAO::getJnlNumber(ticket) + ": " + e;
            deleted.push_back(ticket.id);
        }
        return "";
    });
    if (!error.empty()) {
        LogService::error("posOpenTicket delete selected refused, nothing deleted");
        return error;
    }
    // Logged only once the unit of work has returned without error, so the log names no ticket
    // whose delete was refused.
    for (std::int64_t id : deleted) LogService::info("posOpenTicket deleted ticket " + std::to_string(id));
    return "{CMD:GO_BACK_REFRESH}";
}

// Everything that can fail is done before setNewDoc: each early return leaves the point of sale
// holding the ticket it had.
std::string UiGenPosOpenTicket::takeBack(std::int64_t ticketId) {
    LogService::infoTitle("posOpenTicket select ticket " + std::to_string(ticketId));
    // Read again, whole: the card may be older than the ticket.
    Result<std::optional<Doc>> read = DocLDAO::get(ticketId);
    if (!read.ok()) return read.error();
    if (!read.value()) return "Doc " + std::to_string(ticketId) + " not found";
    auto chosen = std::make_shared<Doc>(std::move(*read.value()));
    if (chosen->deleted || !chosen->isNew) return kGoneMeanwhile;
    // Both results are discarded: the calls are made so that unreadable payments or an unreadable
    // customer fail here, before the current ticket is touched.
    try {
        (void)chosen->docPayments();
        (void)chosen->thirdParty();
    } catch (const std::exception& e) {
        return e.what();
    }
    // Only the success of this read matters; the rows themselves are not used further down.
    Result<std::vector<DocRow>> rows = DocRowLDAO::getListOfDocSync(*chosen);
    if (!rows.ok()) return rows.error();
    LogService::infoTitle("posOpenTicket select ticket " + UiGenDoc::logIds(*chosen));

    std::shared_ptr<UiGenPos> pos = UiGenPos::registered();
    if (!pos) return "posOpenTicket: no point of sale";
    std::shared_ptr<Doc> current = pos->heldDoc();
    // A stored current ticket without lines goes; one with lines stays stored, among the open
    // tickets.
    if (current && current->id != chosen->id && !isNewRecordId(current->id) && !current->deleted) {
        Result<std::vector<DocRow>> currentRows = DocRowLDAO::getListOfDocSync(*current);
        if (!currentRows.ok()) return currentRows.error();
        if (currentRows.value().empty()) {
            LogService::infoTitle("posOpenTicket select ticket delete current doc " + UiGenDoc::logIds(*current));
            // The delete works on a copy, so the object the point of sale still holds is not
            // changed if the delete is refused.
            Doc gone = *current;
            if (std::string e = DocLDAO::delete_(gone); !e.empty()) return e;
        }
    }
    // Ownership passes to the point of sale here, and chosen is empty afterwards.
    pos->setNewDoc(std::move(chosen));
    return "{CMD:CLOSE_FORM}";
}

std::string UiGenPosOpenTicket::suspendRefusal(const Doc& ticket) {
    // Rounding comes first: 0.004 becomes 0.00 and is refused, 0.01 passes, and a negative amount
    // is refused too. It also spares the row read below.
    if (NumericTools::round2(ticket.amountToPay) <= 0.0) return kNothingToPay;
    Result<std::vector<DocRow>> rows = DocRowLDAO::getListOfDocSync(ticket);
    if (!rows.ok()) return rows.error();
    if (rows.value().empty()) return kNoLine;
    return "";
}

}  // namespace neska
