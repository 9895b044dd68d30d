#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "screens/simple_form_generator/gen_list_form.h"

namespace neska {

struct Doc;

// The suspended tickets of the point of sale ("OpenTickets"): a card per ticket with a check box,
// oldest first, and "Delete selected". A tap on a card makes that ticket the current one. The form
// keeps no state: the tickets are read again for every build, check and delete.
class UiGenPosOpenTicket : public GenListForm {
public:
    UiGenPosOpenTicket();

    // "787^Open Tickets".
    Task<std::string> genFormGetTitle(GenRequest r) override;
    // Its request is ignored: the stick of ticket cards, then "btnDeleteAll".
    Task<GenControls> genFormGetControls(GenRequest r) override;

    // The card control "ticket" + id: the ticket's centre texts; a tap takes the ticket back.
    GenControlPtr getGenCard(const Doc& ticket);
    // The check box "select" + id shown beside the card; its validator is switchSelection.
    static GenControlPtr getCheckBox(const Doc& ticket);

    // The check box validator: "btnDeleteAll" shows while a ticket is checked, with their number.
    static std::string switchSelection(const GenControls& controls);
    // Deletes the checked tickets but the current one, all or none, with their stock given back:
    // "{CMD:GO_BACK_REFRESH}" or why none was deleted.
    static std::string deleteSelected(const GenControls& controls);
    // Takes the ticket back as the current one, read again from the store: "{CMD:CLOSE_FORM}" or
    // why not (gone, deleted or terminated meanwhile; the current ticket could not be deleted).
    static std::string takeBack(std::int64_t ticketId);

    // Why a ticket may not be left suspended: the open list would not show it (nothing to pay, no
    // line), so its moved stock would hide there. "" when it may.
    static std::string suspendRefusal(const Doc& ticket);

    static constexpr const char* kTicketPrefix = "ticket";
    static constexpr const char* kSelectPrefix = "select";
    static constexpr const char* kBtnDeleteAll = "btnDeleteAll";
    static constexpr const char* kNothingToPay =
        "A ticket with nothing to pay cannot be suspended: it would not be listed among the open tickets.";
    static constexpr const char* kNoLine = "A ticket without lines cannot be suspended.";
    static constexpr const char* kGoneMeanwhile = "This ticket was deleted or terminated meanwhile.";
};

}  // namespace neska
