#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/services/maps.h"
#include "screens/simple_form_generator/gen_list_form.h"

namespace neska {

struct Doc;
struct DocRow;
struct Item;

// The dropdown searches of the point of sale (one or two, from the point-of-sale settings), numbered
// from 1. Per thread like every screen static: the window thread is the only one that uses them.
class Dropdowns {
public:
    // Reads the settings when never read or when asked again: every code empty then.
    static void init(bool reInitialize = false);
    // 0, 1 or 2 after init; below 0 before.
    static int count();
    // Code and items of dropdown i; "" and none outside 1..count.
    static std::string getCode(int i);
    static Maps::CodeLabels getMap(int i);
    static std::vector<std::string> codes();
    // Stores the code; a following dropdown that is the child of its previous one is emptied and
    // reloaded under the new code.
    static void setCode(int i, const std::string& code);
};

// The point of sale ("Pos"): the item searches and cards of the list, the current ticket beside
// them (the preview) or on a page of its own (the form, on a narrow screen), and the forms that
// work on the ticket (its row form, the payment, the open tickets) opened over it.
//
// One object per login, registered with the folder's screens; window thread only. The open
// tickets and the payment reach it through registered().
class UiGenPos : public GenListForm {
public:
    UiGenPos();
    ~UiGenPos() override;

    // The registered point-of-sale screen; null when none (before a login).
    static std::shared_ptr<UiGenPos> registered();

    // --- The current ticket ---

    // The ticket itself (the holder's object, never a copy). When none is held a sale of the
    // session's point-of-sale journal and agent is made (or an empty one taken back). Null, with the
    // reason in lastError, when the session has no point-of-sale journal or the sale cannot be made.
    std::shared_ptr<Doc> newDoc();
    // The held ticket without making one; null when none.
    std::shared_ptr<Doc> heldDoc() const;
    // Replaces the current ticket (taking back an open ticket); null clears it, so that the next
    // read starts a new sale (after a terminate). Logged by ids.
    void setNewDoc(std::shared_ptr<Doc> doc);
    // Reads the held ticket again from the store, whole, into the held object: "" or the error
    // (the ticket is kept as it was then). Nothing to do while none is held or it was never stored.
    std::string refreshNewDoc();
    // Suspends the current ticket as it is stored and holds a new sale: "" or why not.
    std::string startNewTicket();

    // Whether the dropdowns (rather than the search field) are shown while the full-text search is
    // hidden; unset until first read, then (Dropdowns::count() > 0).
    bool isDropDownVisibleGet();
    void isDropDownVisibleSet(bool visible);

    // --- List side ---

    // The list shows items.
    std::vector<std::string> listTables() const override;
    // "800^New ticket", " #" and the ticket's local id once stored.
    Task<std::string> genListGetTitle(GenRequest r) override;
    // The header: the ticket card on a narrow screen, the dropdowns and the search field.
    Task<GenControls> genListFirstControls(GenRequest r) override;
    // The items of the item list filtered by the dropdowns and the search; a tap chooses the item.
    Task<GenCards> genListGetCards(GenRequest r) override;
    // The card of one item as the list shows it (code and first name), for the refresh of a
    // changed item.
    Task<GenCardPtr> genListGetCard(GenRequest r) override;

    // --- Ticket side ---

    // "800^New ticket".
    Task<std::string> genFormGetTitle(GenRequest r) override;
    // The ticket: journal, agent, customer, lines, totals and buttons (showTicket).
    Task<GenControls> genFormGetControls(GenRequest r) override;
    Task<GenControls> genPreviewGetControls(GenRequest r) override;

    // The ticket's control list.
    GenControls showTicket();
    // One card control per line of the ticket; the number of lines.
    int addRows(GenControls& controls, const Doc& ticket);
    GenControlPtr getControlGenCard(const Doc& ticket, const DocRow& row);

    // The ticket card ("card": journal and agent, customer, the last lines and the total) and,
    // withBtnPay, the pay button "btnCardPay". The payment form asks for both false.
    GenControls headerTicketCard(bool withBtnPay = true, bool withChildTable = true);

    // Opens a form of the ticket on "/gen_form" (parent table "Pos", parent id the ticket's id) and
    // waits for it; a ticket never stored is stored first, and its refusal is the answer (no form
    // opens). "context not mounted" when the page went meanwhile.
    static Task<std::string> openForm(std::weak_ptr<UiGenPos> weak, PageRef context, std::string tableName,
                                      std::string title, std::int64_t objectId,
                                      std::optional<GenArgs> args = std::nullopt);

    // The card tap of the list: the item chosen by its local id.
    static Task<std::string> selectItem(std::weak_ptr<UiGenPos> weak, PageRef context, std::int64_t itemId);
    // The confirmed search text: a barcode scan of six digits or more. An added row answers
    // "{CMD:REFRESH_PREVIEW}{CMD:FOCUS=search}": the ticket is drawn again, the item cards stay.
    static Task<std::string> scan(std::weak_ptr<UiGenPos> weak, PageRef context, std::string text);

    // Whether the item has a price for the ticket's journal, so that a tap adds it at once.
    static bool hasPrice(const Doc* ticket, const Item& item);
    // The quantity of the ticket that its summary and pay button show.
    static double totalQty(const std::vector<DocRow>& rows);
    // The summary of the ticket card: the last four lines (with "..." above when there are four or
    // more), then the total line; "" for no row.
    static std::string rowSummary(const Doc& ticket, const std::vector<DocRow>& rows);
    static std::string rowSummaryOf(const Doc& ticket, const std::vector<DocRow>& rows, double totalQty);

    static constexpr const char* kCard = "card";
    static constexpr const char* kSearch = "search";
    static constexpr const char* kBtnSearch = "btnSearch";
    static constexpr const char* kBtnCardPay = "btnCardPay";
    static constexpr const char* kDropdown = "dropdown";
    static constexpr const char* kJournalId = "journalId";
    static constexpr const char* kBtnAgent = "btnAgent";
    static constexpr const char* kThirdPartyId = "thirdPartyId";
    static constexpr const char* kBtnPay = "btnPay";
    static constexpr const char* kBtnSuspend = "btnSuspend";
    static constexpr const char* kBtnGetOpenTicket = "btnGetOpenTicket";
    // What a scan that adds nothing tells, naming the code.
    static constexpr const char* kScanNoMatch = "No item found for the code '{0}'";
    static constexpr const char* kScanRefused = "The code '{0}' was not added: {1}";

private:
    struct State;
    // What openForm did: opened (the pop result in answer), or not (why in answer).
    struct Opened {
        bool opened = false;
        std::string answer;
    };
    std::weak_ptr<UiGenPos> self();
    static Task<Opened> openFormChecked(std::weak_ptr<UiGenPos> weak, PageRef context, std::string tableName,
                                        std::string title, std::int64_t objectId, std::optional<GenArgs> args);
    // The validator of "search": one confirmed entry is one scan.
    static Task<std::string> scanControls(std::weak_ptr<UiGenPos> weak, PageRef context, GenControls controls);
    // The answer after a button's form closed: back to the list on a narrow screen.
    static std::string afterTicketForm(const PageRef& context);
    // The actions of the controls, each a flow of its own over the screen it was built by.
    static Task<std::optional<std::string>> onSearchChanged(std::weak_ptr<UiGenPos> weak, GenControls controls);
    static Task<std::string> onSearchToggle(std::weak_ptr<UiGenPos> weak, GenControls controls);
    static Task<std::optional<std::string>> onItemCard(std::weak_ptr<UiGenPos> weak, PageRef context,
                                                       std::int64_t itemId);
    static Task<std::string> onCardPay(std::weak_ptr<UiGenPos> weak, PageRef context);
    // The payment form of the current ticket: none once it was opened, else the answer to show.
    static Task<std::optional<std::string>> openPaymentForm(std::weak_ptr<UiGenPos> weak, PageRef context);
    static Task<std::optional<std::string>> onLineTap(std::weak_ptr<UiGenPos> weak, PageRef context,
                                                      std::int64_t rowId);
    static Task<std::string> onPay(std::weak_ptr<UiGenPos> weak, PageRef context);
    static Task<std::string> onSuspend(std::weak_ptr<UiGenPos> weak, PageRef context);
    static Task<std::string> onOpenTickets(std::weak_ptr<UiGenPos> weak, PageRef context);

    std::shared_ptr<Doc> newDoc_;
    std::optional<bool> dropDownVisible_;
    std::unique_ptr<State> state_;
};

}  // namespace neska
