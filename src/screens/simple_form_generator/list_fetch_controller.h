#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "screens/simple_form_generator/card_logic.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_controller.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/page_commands.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/page_primitives.h"
#include "screens/simple_form_generator/task.h"
#include "store/services/change_feed.h"

namespace neska {

// What one list of cards is made from: the body of a list page, or a `list` control inside a form.
struct ListSource {
    std::shared_ptr<GenController> controller;
    std::shared_ptr<TranslationService> translation;
    GenListArguments arguments;
    // The form the list registers in (the GenList's own, or the host form's).
    GenFormKey formKey;
    // "list_control" and the GenList's number on a page; the control's fieldName in a form.
    std::string fieldName;
    // The filter when there is no search field: the arguments' search text (page) or the control's
    // query (form).
    std::string fixedQuery;
    bool hasSearchField = true;
    // Receives (preview controls, record id): the page's preview; nothing in a form.
    CardOnPreview onPreview;
    // The host's command handler: the GenList's on a page, the host form's in a form.
    GenCommandHandler onCommand;
    // "SAVE" to the host form before "+" in a form: the saved id, 0 when it was not saved. Absent on
    // a page.
    std::function<Task<std::int64_t>()> saveHost;
    // "GET_ARGS" to the host: the control's getArgs over the host's controls; absent: none.
    CardArgsOf argsOf;
    // The hosting list control; null on a page.
    GenControlPtr control;
    // The maximum width of cards and header: listMaxWidth (page) or the form's formMaxWidth.
    double cardWidth = 1000;
    // The card shown as selected (the previewed one); -1: none.
    std::int64_t selectedId = -1;
    bool developerMode = false;
    // Passed to the cards for their layout; both false on a phone.
    bool hasPreviewPanel = false;
    bool previewShown = false;
    // The list sits inside a form.
    bool embedded = false;
    ScreenMetrics screen;
    // The width of the card area's viewport once the view knows it; the cards' columns share it.
    std::optional<double> viewportWidth;

    // The hosting control's childTableName in a form, else the arguments' tableName.
    std::string cardTable() const;
};

// The form around a `list` control, as the list's arguments are made from it.
struct ListHostForm {
    std::string tableName;
    std::string parentTableName;
    std::int64_t objectId = 0;
};

// The arguments of a list inside a form: the control's childTableName when its parentId is not 0
// (else the form's table), its parent, not a selection, no search text; getArgs are the control's
// getArgs over no controls.
GenListArguments listArgumentsOfControl(const GenControl& control, const ListHostForm& form);

// What the view is told as the list changes; each may be empty.
struct ListObserver {
    // The loaded cards were emptied (a reload from offset 0).
    std::function<void()> reset;
    // count cards were appended from row first on.
    std::function<void(std::size_t first, std::size_t count)> appended;
    // The card at row was replaced in place.
    std::function<void(std::size_t row)> changed;
    std::function<void(bool loading)> loadingChanged;
    // The header controls were replaced, or one of their values changed.
    std::function<void()> headerChanged;
    // The list itself set the search text (a drop-down's search code): the field shows it.
    std::function<void(const std::string& text)> searchTextSet;
};

// What the GenList of a list page does with a command of its list.
struct GenListCommandStep {
    bool closePage = false;
    // A new unique number: the list is built again from nothing.
    bool rebuildList = false;
    // The page's refresh callback runs as well.
    bool refreshPage = false;
    bool operator==(const GenListCommandStep&) const = default;
};
// "CLOSE_FORM" closes; any other command but one holding "UPDATE_SINGLE_GEN_CARD" and
// "REFRESH_PREVIEW" (the preview and title fetched again, the cards kept) rebuilds;
// "REFRESH_PAGE" also refreshes the page. No command: nothing.
GenListCommandStep genListCommandStep(const std::optional<std::string>& command);

// The card in front of which a dragged card lands, from the positions the view reports (for a move
// downwards the new index counts the moved card's old place); none for a drop after the last card
// or onto itself.
std::optional<std::size_t> reorderTarget(std::size_t oldIndex, std::size_t newIndex, std::size_t count);

// The paging and state of one list of cards, without any drawing: the loading sequence, pages of
// 20 cards, the search, the header controls and their handlers, "+", reordering and the refresh of
// single cards. The view keeps it in a shared_ptr and hands that to the flows.
//
// On a list page of a larger screen whose preview shows the chosen card's record, every load from
// offset 0 (the first load, a search, a filter, a reload) previews its first card, or the record
// just saved through "+" when it is found; a load that finds nothing hands an empty preview, so
// that no record the list does not show stays previewed. Further pages keep the preview.
//
// Fetches are serialised: each reset (offset 0) starts a new generation and an answer of an
// earlier one is dropped; a load-more while a fetch runs is ignored; an empty page marks the end
// until the user scrolls to the end again. A page whose last card carries a key (a screen whose
// order allows it) is followed by the page after that key, not by an offset. Once detached (the
// list left the screen) every answer is dropped and nothing more runs.
class ListFetchController : public std::enable_shared_from_this<ListFetchController> {
public:
    static constexpr int kPageSize = 20;
    // fetchCards' offset meaning "at the next offset".
    static constexpr int kContinue = -9999;

    explicit ListFetchController(ListSource source);

    const ListSource& source() const { return source_; }
    ListSource& source() { return source_; }
    void setObserver(ListObserver observer) { observer_ = std::move(observer); }
    // The page the flows run on (pushes, pop-ups).
    void setPage(PageRef page) { page_ = std::move(page); }
    const PageRef& page() const { return page_; }
    void detach() { attached_ = false; }
    bool attached() const { return attached_ && page_.mounted(); }

    // The loaded cards, in order; held in a deque so that growing never moves them.
    const std::deque<GenCardPtr>& cards() const { return cards_; }
    std::size_t size() const { return cards_.size(); }
    GenCardPtr cardAt(std::size_t row) const;
    // The row of the loaded card with that record id.
    std::optional<std::size_t> rowOf(std::int64_t objectId) const;
    const GenControls& headerControls() const { return headerControls_; }
    const std::string& searchText() const { return searchText_; }
    bool loading() const { return loading_; }
    int nextOffset() const { return nextOffset_; }
    const std::string& lastQuery() const { return lastQuery_; }
    std::uint64_t generation() const { return generation_; }
    // The last page asked came back empty; cleared by a reset or an explicit scroll to the end.
    bool atEnd() const { return atEnd_; }
    // Whether the view may ask for one more page by itself.
    bool canFetchMore() const { return !loading_ && !atEnd_; }
    // The screen's listAdd: the "+" button is shown.
    bool showAddButton() const;

    // The loading sequence: the search text (a drop-down's search code), the header controls, the
    // first page.
    static Task<void> loadData(std::shared_ptr<ListFetchController> self);
    static Task<void> loadSearchText(std::shared_ptr<ListFetchController> self);
    static Task<void> loadFirstListControl(std::shared_ptr<ListFetchController> self);
    // One page: offset kContinue continues at the next offset, 0 starts again.
    static Task<void> fetchCards(std::shared_ptr<ListFetchController> self, std::string query = {},
                                 int offset = kContinue);
    // The user scrolled to the end: one page more with the search text (also after an empty page).
    static Task<void> loadMore(std::shared_ptr<ListFetchController> self);
    // The search field's text after its pause (or its clear button: ""): the first page of it.
    static Task<void> search(std::shared_ptr<ListFetchController> self, std::string text);
    // A redraw of a list without search field: when the host changed the fixed query, the list
    // loads again from offset 0 with it (answers true then; the load starts here when the
    // controller is held by a shared_ptr).
    bool takeFixedQuery(std::string query);
    // The value of the list's form field changed: the first page with the fixed query.
    static Task<void> formFieldChanged(std::shared_ptr<ListFetchController> self);

    // A header control changed its value.
    static Task<void> onHeaderChanged(std::shared_ptr<ListFetchController> self, GenControlPtr control);
    // A header control returned a command.
    static Task<void> onHeaderCommand(std::shared_ptr<ListFetchController> self, std::optional<std::int64_t> objectId,
                                      std::optional<std::string> command, GenControlPtr control);
    // The handler the header controls are laid out with; it does not keep the controller alive.
    GenCommandHandler headerCommandHandler();

    // The "+" button; holds the page's busy token.
    static Task<void> onAdd(std::shared_ptr<ListFetchController> self);
    // A drop reported by the view; the target card's drop callback runs with the dragged card.
    static Task<void> onReorder(std::shared_ptr<ListFetchController> self, std::size_t oldIndex, std::size_t newIndex);

    // The previewed card; the single-card refresh asks for it.
    void setSelectedId(std::int64_t objectId) { source_.selectedId = objectId; }
    // The page's refresh notifier changed: the selected card (when its id is above 0) again.
    static Task<void> updateSelectedCard(std::shared_ptr<ListFetchController> self);
    // That card again, replaced in place when loaded; an answer with id 0 or less is ignored.
    static Task<void> refreshCard(std::shared_ptr<ListFetchController> self, std::int64_t objectId);
    // The change announcements of the card table: the loaded cards named are refreshed in place;
    // a change of the whole table reloads from offset 0.
    static void onChanges(std::shared_ptr<ListFetchController> self, const TableChanges& changes);
    static void onChanges(std::shared_ptr<ListFetchController> self, const ChangeSet& changes);
    // The store tables whose rows the cards show, as the screen names them (not the screen's name:
    // "Customer" lists third parties).
    std::vector<std::string> changeTables() const;
    // The announcements of those tables, taken on the window thread while the subscription lives;
    // the list is held weakly. An empty subscription when the screen names no table.
    [[nodiscard]] static ChangeSubscription watchChanges(const std::shared_ptr<ListFetchController>& self);

    // The logic of the card at row, filled as the list fills its cards.
    std::shared_ptr<CardLogic> cardLogic(std::size_t row) const;

    // Lets go of the cards of rows [first, first + count): the rows stay (cardAt answers null for
    // them) until fetchAgain reads them again.
    void dropCards(std::size_t first, std::size_t count);
    // The cards of rows [first, first + count) read again with the list's query, each row that
    // had let go of its card reported as changed; an answer of an earlier generation is dropped.
    static Task<void> fetchAgain(std::shared_ptr<ListFetchController> self, std::size_t first, std::size_t count);

private:
    void notifyLoading(bool loading);
    void resetCards();
    void appendCards(const GenCards& cards);
    void replaceCard(std::size_t row, GenCardPtr card);
    // The page shows a preview of the card chosen (a larger screen, a list page, a screen whose
    // preview shows its card's record): the first page of each load decides it.
    bool previewFollowsCards() const;
    // The key of the page fetched at offset, for the fetch of the page after it.
    void notePageKey(int offset, const GenCards& cards);
    // The key the page at offset starts after; none: read by offset.
    std::optional<GenPageKey> keyBefore(int offset) const;

    ListSource source_;
    ListObserver observer_;
    PageRef page_;
    bool attached_ = true;
    std::deque<GenCardPtr> cards_;
    // A tree, not a hash: a rehash of a long list stalled the window thread for tens of ms.
    std::map<std::int64_t, std::size_t> rowById_;
    GenControls headerControls_;
    std::string searchText_;
    std::string lastQuery_;
    int nextOffset_ = 0;
    // The key each fetched page ended on, by the offset of the page after it: the next page, or a
    // page let go of deep in a long list, starts after that key, not through every record before it.
    std::map<int, GenPageKey> pageKeys_;
    bool loading_ = false;
    bool atEnd_ = false;
    std::uint64_t generation_ = 0;
    // Each loadData takes a number; an older one stops at its next wait.
    std::uint64_t loads_ = 0;
    // The record to preview after the next load from offset 0 when it is among its cards (a record
    // just saved through "+"), in place of the first card.
    std::optional<std::int64_t> previewAfterReset_;
    // The cards' preview reads, numbered: only the last one asked for is shown.
    std::shared_ptr<std::uint64_t> previewTurns_ = std::make_shared<std::uint64_t>(0);
};

}  // namespace neska
