/*
 * Loads a list of cards page by page and keeps it in step with searches, header controls, "+",
 * drops and store changes. Nearly every road ends in fetchCards: offset 0 empties the rows and
 * starts a new generation, while other offsets append. The flows are static coroutines that take
 * the controller as a shared_ptr, so it outlives each wait, and after a wait they test attached()
 * and, where rows could have been replaced, the generation. Results go into the members first and
 * then to the observer, so a view that reads back sees the new state. Single cards are found again
 * by record id, not by a remembered row.
 */
#include "screens/simple_form_generator/list_fetch_controller.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "logic/plugin/plugin_register.h"
#include "screens/simple_form_generator/plugin_validation.h"
#include "screens/simple_form_generator/page_operations.h"
#include "screens/simple_form_generator/window_changes.h"

namespace neska {

namespace {

// A drop-down's value taken as a record id: a number, or a text holding one; anything else is 0.
std::int64_t listFetchValueId(const GenValue& value) {
    // A double loses its fraction, so 12.7 becomes 12. A text counts only when the number fills it
    // completely: "42" gives 42, while "42a", " 42" and the empty text give 0.
    if (value.is<std::int64_t>()) return value.get<std::int64_t>();
    if (value.is<double>()) return static_cast<std::int64_t>(value.get<double>());
    if (value.is<std::string>()) {
        const std::string& text = value.get<std::string>();
        std::int64_t id = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
        if (ec == std::errc() && end == text.data() + text.size()) return id;
    }
    return 0;
}

// The comparison is exact, so a message that merely contains one of these words is still shown to
// the user.
bool listFetchIsReload(const std::string& text) { return text == "REFRESH" || text == "UPDATE_CONTROLS"; }

// What a callback left after its commands, shown with one OK button.
Task<void> listFetchShowMessage(PageRef page, std::string message) {
    if (message.empty() || !page.mounted()) co_return;
    co_await page.popup(okPopup(std::move(message)));
}

// Lets a plain lambda, which is no coroutine itself, return a finished Task when there is nothing
// left to run.
Task<void> listFetchNothing() { co_return; }

}  // namespace

std::string ListSource::cardTable() const {
    if (embedded && control) return control->childTableName;
    return arguments.tableName;
}

// Three cases, for a form on record 7. Control parentId 0: the form's table with parent 7. Control
// parentId 7: the child table, with the form's table as parent table. Control parentId 9: the
// child table with parent 9, and the form's own parent table as parent table.
GenListArguments listArgumentsOfControl(const GenControl& control, const ListHostForm& form) {
    GenListArguments a;
    const bool ownParent = control.parentId != 0;
    a.tableName = ownParent ? control.childTableName : form.tableName;
    a.parentTableName = ownParent && control.parentId != form.objectId ? form.parentTableName : form.tableName;
    a.parentId = ownParent ? control.parentId : form.objectId;
    a.isSelect = false;
    a.hideMenu = false;
    if (control.getArgs) a.getArgs = control.getArgs(GenControls{});
    return a;
}

// Closing excludes the other two steps. "REFRESH_PAGE" sets both rebuildList and refreshPage, and
// a command not known here still rebuilds the list.
GenListCommandStep genListCommandStep(const std::optional<std::string>& command) {
    GenListCommandStep step;
    if (!command || command->empty()) return step;
    if (*command == "CLOSE_FORM") {
        step.closePage = true;
        return step;
    }
    // Matched anywhere in the text, unlike the other commands, so one that carries more text
    // around this word also leaves the list alone.
    if (command->find("UPDATE_SINGLE_GEN_CARD") != std::string::npos) return step;
    // Only the record beside the list changed: its cards stay as they are.
    if (*command == "REFRESH_PREVIEW") return step;
    step.rebuildList = true;
    step.refreshPage = *command == "REFRESH_PAGE";
    return step;
}

std::optional<std::size_t> reorderTarget(std::size_t oldIndex, std::size_t newIndex, std::size_t count) {
    // The view reports a drop after the last card as newIndex equal to count, for example 5 in a
    // list of 5, and there is no card there to land in front of. With an empty list every position
    // is refused.
    if (oldIndex >= count || newIndex >= count) return std::nullopt;
    // Landing in front of itself or of the card after it leaves the order as it was.
    if (newIndex == oldIndex || newIndex == oldIndex + 1) return std::nullopt;
    // The index needs no correction, as it counts in the order before the move: card 1 dropped at
    // 4 lands in front of the card that cards_[4] still holds.
    return newIndex;
}

// The arguments' text is the starting value, so a list not opened from a drop-down already has its
// query when loadData reaches the first page.
ListFetchController::ListFetchController(ListSource source) : source_(std::move(source)) {
    searchText_ = source_.arguments.searchText;
}

// Null has two meanings, a row past the end or a row whose card was let go, so compare with size()
// where the difference matters.
GenCardPtr ListFetchController::cardAt(std::size_t row) const { return row < cards_.size() ? cards_[row] : nullptr; }

// Only ids above 0 are ever entered, so 0 and negative ids find nothing. A row emptied by
// dropCards is still found, because the map is left as it was.
std::optional<std::size_t> ListFetchController::rowOf(std::int64_t objectId) const {
    const auto it = rowById_.find(objectId);
    if (it == rowById_.end()) return std::nullopt;
    return it->second;
}

bool ListFetchController::showAddButton() const {
    if (!source_.controller) return false;
    return source_.controller->genGetProperty(source_.arguments.tableName).listAdd;
}

Task<void> ListFetchController::loadData(std::shared_ptr<ListFetchController> self) {
    if (!self || !self->attached()) co_return;
    // If a second call raises loads_ to 2 while the first still waits, the first compares its 1
    // with 2 and stops. Without this it would go on to fetchCards and, by starting a newer
    // generation, discard the second call's cards.
    const std::uint64_t load = ++self->loads_;
    co_await loadSearchText(self);
    if (!self->attached() || load != self->loads_) co_return;
    // Has to come before the cards, since fetchCards sends the header controls along with its
    // request.
    co_await loadFirstListControl(self);
    if (!self->attached() || load != self->loads_) co_return;
    co_await fetchCards(self, self->searchText_, 0);
}

Task<void> ListFetchController::loadSearchText(std::shared_ptr<ListFetchController> self) {
    if (!self || !self->attached()) co_return;
    const GenListArguments& arguments = self->source_.arguments;
    const GenControlPtr caller = arguments.control;
    // Only a list opened from a drop-down with a child table looks up a code; for others
    // searchText_ keeps the value from the constructor.
    if (!caller || caller->controlType != GenControlType::dropdown || caller->childTableName.empty()) co_return;
    std::string text = arguments.searchText;
    if (text.empty()) {
        const std::int64_t id = listFetchValueId(caller->value);
        // A text given in the arguments wins over the lookup, and id 0 means nothing is chosen. In
        // that case the empty text is still stored and reported, which clears the field.
        if (id != 0 && self->source_.controller) {
            GenRequest r;
            r.args = arguments.getArgs;
            r.objectId = id;
            r.context = self->page_;
            text = co_await self->source_.controller->genGetSearchCode(caller->childTableName, std::move(r));
            if (!self->attached()) co_return;
        }
    }
    self->searchText_ = text;
    if (self->observer_.searchTextSet) self->observer_.searchTextSet(self->searchText_);
}

Task<void> ListFetchController::loadFirstListControl(std::shared_ptr<ListFetchController> self) {
    if (!self || !self->attached() || !self->source_.controller) co_return;
    const GenListArguments& arguments = self->source_.arguments;
    GenRequest r;
    r.args = arguments.getArgs;
    r.parentId = arguments.parentId;
    r.parentTableName = arguments.parentTableName;
    r.context = self->page_;
    GenControls controls = co_await self->source_.controller->genListFirstControls(arguments.tableName, std::move(r));
    if (!self->attached()) co_return;
    // The old header stays in use until the answer is there, so a list detached during the wait
    // never has it replaced.
    self->headerControls_ = std::move(controls);
    if (self->observer_.headerChanged) self->observer_.headerChanged();
}

Task<void> ListFetchController::fetchCards(std::shared_ptr<ListFetchController> self, std::string query, int offset) {
    if (!self || !self->attached() || !self->source_.controller) co_return;
    ListSource& source = self->source_;
    // Only an empty query falls back to the fixed one, which lets loadData and the reloads pass
    // searchText_ without asking whether there is a search field.
    if (!source.hasSearchField && query.empty()) query = source.fixedQuery;

    const bool reset = offset == 0;
    if (reset) {
        // A new generation: whatever an earlier fetch answers from now on is stale.
        ++self->generation_;
        self->atEnd_ = false;
        self->resetCards();
    } else {
        // One load-more at a time, and none past an empty page until the user asks again.
        if (self->loading_ || self->atEnd_) co_return;
        // reset was decided above and stays false here: on an empty list kContinue becomes offset
        // 0 without a new generation and without clearing anything. The offset is resolved after
        // the guards, when no other fetch can still move nextOffset_.
        if (offset == kContinue) offset = self->nextOffset_;
    }
    self->lastQuery_ = query;
    const std::uint64_t generation = self->generation_;
    self->notifyLoading(true);

    GenRequest r;
    r.parentId = source.arguments.parentId;
    r.parentTableName = source.arguments.parentTableName;
    r.filter = query;
    r.offset = offset;
    r.count = kPageSize;
    r.controls = self->headerControls_;
    r.args = source.arguments.getArgs;
    r.context = self->page_;
    r.isSelect = source.arguments.isSelect;
    // An offset deep in a long list reads and drops every record before it: the page right after
    // the last one fetched starts after its last card instead.
    r.after = self->keyBefore(offset);
    GenCards cards = co_await source.controller->genListGetCards(source.cardTable(), std::move(r));
    // A stale answer leaves without touching loading_: the fetch of the newer generation has set
    // it to true for itself and will clear it. Clearing it here would let a load-more run beside
    // that fetch.
    if (!self->attached() || generation != self->generation_) co_return;
    self->notifyLoading(false);
    // Whether this first page decides the preview beside the list: it shows a record of the
    // cards, so a search, a filter or a reload previews the first card found (or the record
    // asked for, when found), and an empty page leaves no record previewed.
    const bool followsCards = reset && self->previewFollowsCards();
    std::optional<std::int64_t> wanted;
    // Taken even if the page turns out empty, so the wish cannot reach a later, unrelated load. A
    // stale fetch has already returned above, which leaves the wish for the load that replaced it.
    if (reset) wanted = std::exchange(self->previewAfterReset_, std::nullopt);
    if (cards.empty()) {
        self->atEnd_ = true;
        if (followsCards) {
            // A preview asked before stays unanswered: nothing the list shows is previewed.
            ++*self->previewTurns_;
            self->source_.onPreview(GenControls{}, -1);
        }
        co_return;
    }
    self->appendCards(cards);
    // The key is filed under the offset of the next page: 20 cards read at offset 20 are filed
    // under 40, where keyBefore(40) finds it. Needs at least one card, which the empty case above
    // ensures.
    self->notePageKey(offset, cards);
    // A page of cards that stand for no record (an error, a message) would be answered again at
    // every next offset: the list ends with it.
    if (std::all_of(cards.begin(), cards.end(), [](const GenCardPtr& c) { return !c || c->objectId == 0; }))
        self->atEnd_ = true;

    // A preview of its own (not of the card) is taken once, after the first page, while nothing
    // is shown; later pages keep the preview where the user left it.
    const GenCardPtr first = self->cardAt(0);
    if (!reset || !first || isPhone(source.screen) || !source.onPreview || source.embedded) co_return;
    // When the preview does not follow the cards, a record the user already has selected is not
    // displaced by a reload.
    if (!followsCards && source.selectedId > 0) co_return;
    std::int64_t shown = first->objectId;
    // Only the first page is loaded at this point, so a wanted record further down the list is not
    // found and the first card is previewed.
    if (wanted && self->rowOf(*wanted)) shown = *wanted;
    GenRequest p;
    p.isSelect = source.arguments.isSelect;
    p.objectId = shown;
    p.args = source.arguments.getArgs;
    p.context = self->page_;
    // A card's preview asked for meanwhile is the one to show.
    const std::uint64_t turn = ++*self->previewTurns_;
    GenControls preview = co_await source.controller->genPreviewGetControls(source.arguments.tableName, std::move(p));
    // Three things can outdate this answer: the list left the screen, a newer load replaced the
    // cards, or a later preview request raised the shared counter above turn.
    if (!self->attached() || generation != self->generation_ || *self->previewTurns_ != turn) co_return;
    if (!self->source_.onPreview) co_return;
    if (followsCards) {
        // No preview of the card found: none of the record shown before either.
        const std::int64_t id = preview.empty() ? -1 : shown;
        self->source_.onPreview(std::move(preview), id);
        co_return;
    }
    // The selection is tested again because a card may have been selected during the wait. An
    // empty preview is not handed on here, so what is on show remains.
    if (preview.empty() || self->source_.selectedId > 0) co_return;
    self->source_.onPreview(std::move(preview), shown);
}

bool ListFetchController::previewFollowsCards() const {
    if (!source_.onPreview || source_.embedded || !source_.controller || isPhone(source_.screen)) return false;
    return source_.controller->genGetProperty(source_.arguments.tableName).previewShowsCard;
}

Task<void> ListFetchController::loadMore(std::shared_ptr<ListFetchController> self) {
    // The loading test comes before atEnd_ is cleared, so a request that will be ignored does not
    // lift the end mark either.
    if (!self || !self->attached() || self->loading_) co_return;
    self->atEnd_ = false;
    co_await fetchCards(self, self->searchText_, kContinue);
}

Task<void> ListFetchController::search(std::shared_ptr<ListFetchController> self, std::string text) {
    if (!self || !self->attached()) co_return;
    // Stored before the fetch, so that loadMore and later reloads go on with the same text.
    self->searchText_ = text;
    co_await fetchCards(self, std::move(text), 0);
}

bool ListFetchController::takeFixedQuery(std::string query) {
    source_.fixedQuery = std::move(query);
    // Compared with the query last fetched, not with the previous fixed query, so a redraw that
    // passes the same text does not load again.
    if (source_.hasSearchField || source_.fixedQuery == lastQuery_) return false;
    if (std::shared_ptr<ListFetchController> self = weak_from_this().lock(); self && attached()) {
        spawn(fetchCards(self, source_.fixedQuery, 0), {});
    }
    return true;
}

Task<void> ListFetchController::formFieldChanged(std::shared_ptr<ListFetchController> self) {
    if (!self || !self->attached()) co_return;
    co_await fetchCards(self, self->source_.fixedQuery, 0);
}

Task<void> ListFetchController::onHeaderChanged(std::shared_ptr<ListFetchController> self, GenControlPtr control) {
    if (!self || !control || !self->attached()) co_return;
    for (const GenControlPtr& c : self->headerControls_) {
        // The control handed in may be a different object from the one held here for the same
        // field. The value is copied over because the requests send the held ones.
        if (c && c != control && c->fieldName == control->fieldName) c->value = control->value;
    }
    if (self->observer_.headerChanged) self->observer_.headerChanged();

    const std::string table = self->source_.arguments.tableName;
    const std::string field = control->fieldName;
    // Local copies for the waits below: the header may be replaced or the source changed
    // meanwhile, and the callbacks still work on what was there when the value changed.
    const GenControls controls = self->headerControls_;
    const PageRef page = self->page_;
    const GenCommandHandler handler = self->source_.onCommand;
    // The answers' commands come from the list, as every command of its callbacks does.
    const GenControlPtr owner = self->source_.control;

    // A plugin registered with true runs instead of the control's own validate and ends the flow.
    // One registered with false runs after validate, further down.
    if (PluginRegister::isRegisteredValidate(table, field, true)) {
        const std::string answer = co_await PluginValidation::call(table, field, controls, -1, true);
        if (!self->attached()) co_return;
        std::string rest = PageOperations::parseValidateText(answer, handler, owner);
        // Here the commands are taken out first and the rest is compared; in the path below the
        // raw answer is compared before any command is taken.
        if (listFetchIsReload(rest)) {
            co_await fetchCards(self, self->searchText_, 0);
        } else {
            co_await listFetchShowMessage(page, std::move(rest));
        }
        co_return;
    }

    const bool after = PluginRegister::isRegisteredValidate(table, field, false);
    if (!control->validate && !after) co_return;
    std::string answer;
    if (control->validate) {
        GenValidate validate = control->validate;
        answer = co_await validate(controls, page);
        if (!self->attached()) co_return;
    }
    if (after) {
        // When validate ran too, this answer takes the place of its answer, so only the plugin's
        // text decides between a reload and a message.
        answer = co_await PluginValidation::call(table, field, controls, -1, false);
        if (!self->attached()) co_return;
    }
    if (listFetchIsReload(answer)) {
        co_await fetchCards(self, self->searchText_, 0);
        co_return;
    }
    co_await listFetchShowMessage(page, PageOperations::parseValidateText(answer, handler, owner));
}

Task<void> ListFetchController::onHeaderCommand(std::shared_ptr<ListFetchController> self,
                                                std::optional<std::int64_t> objectId,
                                                std::optional<std::string> command, GenControlPtr control) {
    if (!self || !self->attached() || !command) co_return;
    const std::string& c = *command;
    // These two concern only the cards and are handled here; the wider refreshes of the next
    // branch go to the host. A command matching no branch still has the header drawn again below.
    if (c == "REFRESH_LIST" || c == "REFRESH") {
        co_await fetchCards(self, self->searchText_, 0);
    } else if (c == "REFRESH_ALL" || c == "REFRESH_GEN_CARDS" || c == "REFRESH_PAGE" || c == "REFRESH_PREVIEW") {
        if (GenCommandHandler host = self->source_.onCommand) co_await host(objectId, command, control);
    } else if (c.rfind("FOCUS=", 0) == 0) {
        // The host puts the focus there, in the header it shows now or in the one a rebuild makes.
        if (GenCommandHandler host = self->source_.onCommand) co_await host(objectId, command, control);
        // Returns before headerChanged, so the header is not drawn again after the host has placed
        // the focus.
        co_return;
    }
    if (!self->attached()) co_return;
    if (self->observer_.headerChanged) self->observer_.headerChanged();
}

GenCommandHandler ListFetchController::headerCommandHandler() {
    std::weak_ptr<ListFetchController> weak = weak_from_this();
    return [weak](std::optional<std::int64_t> objectId, std::optional<std::string> command, GenControlPtr control) {
        std::shared_ptr<ListFetchController> self = weak.lock();
        if (!self) return listFetchNothing();
        return onHeaderCommand(std::move(self), objectId, std::move(command), std::move(control));
    };
}

Task<void> ListFetchController::onAdd(std::shared_ptr<ListFetchController> self) {
    if (!self || !self->attached() || !self->source_.controller) co_return;
    const PageRef page = self->page_;
    // One action in flight: a second "+" while this one asks, saves or shows its form is ignored.
    std::optional<ActionGate::Busy> busy = page.tryBeginAction();
    // The token lives in the coroutine's frame, so it is given back on every return below, and not
    // before the pushed form has closed and the list has reloaded.
    if (!busy) co_return;

    const ListSource& source = self->source_;
    const GenControlPtr control = source.control;
    const GenCommandHandler handler = source.onCommand;
    std::optional<GenArgs> formArgs;
    if (control && control->select) {
        GenSelect select = control->select;
        std::optional<std::string> answer = co_await select(page, 0);
        if (!self->attached()) co_return;
        // No answer is treated as an empty text, which lets "+" go on. Any text left after the
        // commands stops it and is shown.
        std::string rest = PageOperations::parseValidateText(answer.value_or(std::string()), handler, control);
        if (!rest.empty()) {
            co_await listFetchShowMessage(page, std::move(rest));
            co_return;
        }
        // Asked after the select callback, so the arguments are built from the controls as they
        // stand then. If it stays unset, the list's own getArgs are used for both the title and
        // the form.
        if (!control->childTableName.empty() && control->getArgs && source.argsOf) formArgs = source.argsOf(control);
    }

    // A screen vetoes or prepares "+" through an invisible function button of its header.
    GenControlPtr plus;
    for (const GenControlPtr& c : self->headerControls_) {
        if (c && c->fieldName == "roundPlusButton") {
            plus = c;
            break;
        }
    }
    // A visible button of this name is an ordinary header control, and its validate is not run
    // from here.
    if (plus && plus->controlType == GenControlType::button && plus->buttonType == GenButtonType::function &&
        !plus->isVisible && plus->validate) {
        GenValidate validate = plus->validate;
        std::string answer = co_await validate(self->headerControls_, page);
        if (!self->attached()) co_return;
        std::string rest = PageOperations::parseValidateText(answer, handler, control);
        if (!rest.empty()) {
            co_await listFetchShowMessage(page, std::move(rest));
            co_return;
        }
    }

    std::int64_t parentId = source.arguments.parentId;
    if (source.embedded) {
        parentId = control ? control->parentId : 0;
        if (source.saveHost) {
            auto saveHost = source.saveHost;
            const std::int64_t saved = co_await saveHost();
            if (!self->attached()) co_return;
            // 0 means the host was not saved, and "+" ends. A negative answer goes on without
            // telling the host of any id.
            if (saved == 0) co_return;
            if (saved > 0) {
                // The host takes the id as its record's; a new record's list gets it as parent.
                if (handler) spawn(handler(saved, std::nullopt, nullptr), {});
                // Only a missing parent is filled in: with parentId 0 and saved 57 the new record
                // gets parent 57, while a control that already has parent 12 keeps 12.
                if (parentId == 0) parentId = saved;
            }
        }
    }

    const std::string table = self->source_.cardTable();
    GenRequest t;
    t.args = formArgs ? formArgs : self->source_.arguments.getArgs;
    t.objectId = 0;
    t.parentId = parentId;
    t.parentTableName = self->source_.arguments.parentTableName;
    t.context = page;
    std::string title = co_await self->source_.controller->genFormGetTitle(table, std::move(t));
    if (!self->attached()) co_return;

    GenFormArguments form;
    form.objectId = 0;
    form.title = std::move(title);
    form.tableName = table;
    form.parentTableName = self->source_.arguments.parentTableName;
    form.parentId = parentId;
    form.isSelect = self->source_.arguments.isSelect;
    form.getArgs = formArgs ? formArgs : self->source_.arguments.getArgs;
    form.searchControls = self->headerControls_;
    form.hasTitleBar = true;
    // Shared between this flow and the form's arguments, so the number can be read here after the
    // form page is gone. It stays 0 when nothing is written to it.
    auto saved = std::make_shared<std::int64_t>(0);
    form.savedId = saved;
    PageResult result = co_await page.push(RouteSettings{"/gen_form", std::move(form)});
    if (!self->attached()) co_return;
    const auto* text = std::get_if<std::string>(&result);
    // The form can also close with another kind of result or another text; the list reloads only
    // for this one.
    if (!text || *text != "REFRESH") co_return;
    // The record just saved is the one previewed, when the list shows it.
    if (*saved > 0) self->previewAfterReset_ = *saved;
    co_await fetchCards(self, self->searchText_, 0);
}

Task<void> ListFetchController::onReorder(std::shared_ptr<ListFetchController> self, std::size_t oldIndex,
                                          std::size_t newIndex) {
    if (!self || !self->attached()) co_return;
    const std::optional<std::size_t> target = reorderTarget(oldIndex, newIndex, self->cards_.size());
    if (!target) co_return;
    const GenCardPtr dragged = self->cards_[oldIndex];
    const GenCardPtr onto = self->cards_[*target];
    // Either card may be null after dropCards, and a card without onDrop accepts nothing. The rows
    // are not moved here: a new order shows only once the cards are loaded again.
    if (!dragged || !onto || !onto->onDrop) co_return;
    auto onDrop = onto->onDrop;
    const PageRef page = self->page_;
    std::string answer = co_await onDrop(dragged);
    if (!self->attached()) co_return;
    co_await listFetchShowMessage(
        page, PageOperations::parseValidateText(answer, self->source_.onCommand, self->source_.control));
}

Task<void> ListFetchController::updateSelectedCard(std::shared_ptr<ListFetchController> self) {
    if (!self || !self->attached() || self->source_.selectedId <= 0) co_return;
    co_await refreshCard(self, self->source_.selectedId);
}

Task<void> ListFetchController::refreshCard(std::shared_ptr<ListFetchController> self, std::int64_t objectId) {
    if (!self || !self->attached() || !self->source_.controller) co_return;
    const ListSource& source = self->source_;
    GenRequest r;
    r.args = source.arguments.getArgs;
    r.controls = self->headerControls_;
    r.objectId = objectId;
    r.parentId = source.arguments.parentId;
    r.parentTableName = source.arguments.parentTableName;
    r.context = self->page_;
    r.isSelect = source.arguments.isSelect;
    GenCardPtr card = co_await self->source_.controller->genListGetCard(self->source_.cardTable(), std::move(r));
    // An answer without a record, such as an error card, must not take the place of a good card.
    if (!self->attached() || !card || card->objectId <= 0) co_return;
    // Looked up after the wait: the rows may have changed meanwhile.
    const std::optional<std::size_t> row = self->rowOf(card->objectId);
    if (!row) co_return;
    self->replaceCard(*row, std::move(card));
}

void ListFetchController::onChanges(std::shared_ptr<ListFetchController> self, const TableChanges& changes) {
    if (!self || !self->attached()) return;
    if (changes.whole) {
        spawn(fetchCards(self, self->searchText_, 0), {});
        return;
    }
    for (const std::int64_t id : changes.ids) {
        // Ids that are not loaded are skipped, so a record named only by its id does not add a
        // row.
        if (self->rowOf(id)) spawn(refreshCard(self, id), {});
    }
}

void ListFetchController::onChanges(std::shared_ptr<ListFetchController> self, const ChangeSet& changes) {
    if (!self || !self->attached()) return;
    for (const TableChanges& table : changes.tables) {
        if (!table.whole) continue;
        // One reload reads every card again and makes the rest superfluous: ids 3 and 4 in one
        // table and a whole change in another give a single reload and no card refreshes.
        onChanges(self, table);
        return;
    }
    for (const TableChanges& table : changes.tables) onChanges(self, table);
}

std::vector<std::string> ListFetchController::changeTables() const {
    if (!source_.controller) return {};
    std::vector<std::string> tables = source_.controller->genListTables(source_.cardTable());
    // Empty names are removed first, so that a screen answering nothing but empty names counts as
    // naming no table in watchChanges.
    std::erase(tables, std::string());
    return tables;
}

ChangeSubscription ListFetchController::watchChanges(const std::shared_ptr<ListFetchController>& self) {
    if (!self) return {};
    std::vector<std::string> tables = self->changeTables();
    // No table would mean every table.
    if (tables.empty()) return {};
    std::weak_ptr<ListFetchController> weak = self;
    return WindowChanges::subscribe(std::move(tables), [weak](const ChangeSet& set) {
        if (std::shared_ptr<ListFetchController> list = weak.lock()) onChanges(std::move(list), set);
    });
}

// A snapshot: later changes of the source, the selection or the number of rows do not reach a
// CardLogic already made. Only the preview counter is shared. A row past the end gives a logic
// with a null card that is neither selected nor last.
std::shared_ptr<CardLogic> ListFetchController::cardLogic(std::size_t row) const {
    auto c = std::make_shared<CardLogic>();
    c->controller = source_.controller;
    c->arguments = source_.arguments;
    c->formKey = source_.formKey;
    c->splitView = source_.hasPreviewPanel;
    c->previewShown = source_.previewShown;
    c->inListControl = source_.embedded;
    c->embedded = source_.embedded;
    c->card = cardAt(row);
    c->isSelected = c->card && c->card->objectId == source_.selectedId;
    c->onCommand = source_.onCommand;
    c->onPreview = source_.onPreview;
    // The same counter that fetchCards raises, so a card's preview request can outdate the list's
    // own pending one, and the reverse.
    c->previewTurns = previewTurns_;
    c->ownerControl = source_.control;
    c->padding = AppPadding{.isDisabled = source_.hasPreviewPanel, .keepOnPhone = true, .maxWidth = source_.cardWidth};
    c->isLast = !cards_.empty() && row + 1 == cards_.size();
    c->focusOrder = static_cast<double>(row);
    c->maxWidth = source_.cardWidth;
    c->developerMode = source_.developerMode;
    c->screen = source_.screen;
    c->viewportWidth = source_.viewportWidth;
    c->readText = [](std::string text, GenCommandHandler onCommand, GenControlPtr control) {
        return PageOperations::parseValidateText(text, onCommand, control);
    };
    c->argsOf = source_.argsOf;
    c->pageContext = page_;
    if (c->card && c->card->objectId > 0) {
        // Held weakly, so a card kept by the view does not keep the list alive. Since this method
        // is const, the cast below restores the access refreshCard needs.
        std::weak_ptr<const ListFetchController> weak = weak_from_this();
        const std::int64_t id = c->card->objectId;
        c->reload = [weak, id] {
            if (auto list = std::const_pointer_cast<ListFetchController>(weak.lock())) spawn(refreshCard(list, id), {});
        };
    }
    return c;
}

void ListFetchController::dropCards(std::size_t first, std::size_t count) {
    // The range is cut at the end of the list: with 50 cards, first 40 and count 20 empty rows 40
    // to 49. rowById_ keeps its entries, so a refresh of one such record can still fill its row.
    for (std::size_t row = first; row < cards_.size() && row < first + count; ++row) cards_[row] = nullptr;
}

Task<void> ListFetchController::fetchAgain(std::shared_ptr<ListFetchController> self, std::size_t first,
                                           std::size_t count) {
    if (!self || !self->attached() || !self->source_.controller || count == 0) co_return;
    const ListSource& source = self->source_;
    GenRequest r;
    r.parentId = source.arguments.parentId;
    r.parentTableName = source.arguments.parentTableName;
    r.filter = self->lastQuery_;
    r.offset = static_cast<int>(first);
    r.count = static_cast<int>(count);
    r.controls = self->headerControls_;
    r.args = source.arguments.getArgs;
    r.context = self->page_;
    // A key is found only when first is the start of a page fetched before, such as 40 with full
    // pages of 20; from row 45 the records are read by offset.
    r.after = self->keyBefore(r.offset);
    // Read but not raised, and loading_ is left alone: filling old rows neither outdates a running
    // load-more nor blocks one.
    const std::uint64_t generation = self->generation_;
    GenCards cards = co_await self->source_.controller->genListGetCards(self->source_.cardTable(), std::move(r));
    if (!self->attached() || generation != self->generation_) co_return;
    // An answer shorter than asked leaves the remaining rows empty, and a longer one is cut at
    // count.
    for (std::size_t i = 0; i < cards.size() && i < count; ++i) {
        const std::size_t row = first + i;
        // A row refreshed meanwhile keeps its newer card.
        if (row >= self->cards_.size() || self->cards_[row]) continue;
        self->cards_[row] = cards[i];
        if (self->observer_.changed) self->observer_.changed(row);
    }
}

void ListFetchController::notifyLoading(bool loading) {
    // Set before the observer runs, so canFetchMore already answers with the new state if the view
    // asks from the callback.
    loading_ = loading;
    if (observer_.loadingChanged) observer_.loadingChanged(loading);
}

void ListFetchController::resetCards() {
    cards_.clear();
    rowById_.clear();
    nextOffset_ = 0;
    // The keys belong to the order of the old query; kept, they would start a page of the new one
    // at the wrong record.
    pageKeys_.clear();
    if (observer_.reset) observer_.reset();
}

void ListFetchController::appendCards(const GenCards& cards) {
    const std::size_t first = cards_.size();
    for (const GenCardPtr& card : cards) {
        // A record shown twice keeps its first row: the refresh replaces that one.
        if (card && card->objectId > 0) rowById_.try_emplace(card->objectId, cards_.size());
        cards_.push_back(card);
    }
    // Counts every card received, null and record-less ones included: pages of 20, 20 and 7 give
    // 47.
    nextOffset_ += static_cast<int>(cards.size());
    if (observer_.appended) observer_.appended(first, cards.size());
}

void ListFetchController::notePageKey(int offset, const GenCards& cards) {
    const GenCardPtr& last = cards.back();
    if (last && last->pageKey) pageKeys_.insert_or_assign(offset + static_cast<int>(cards.size()), *last->pageKey);
}

std::optional<GenPageKey> ListFetchController::keyBefore(int offset) const {
    const auto key = pageKeys_.find(offset);
    // The first page has nothing before it, so offset 0 and below are always read without a key.
    if (offset <= 0 || key == pageKeys_.end()) return std::nullopt;
    return key->second;
}

void ListFetchController::replaceCard(std::size_t row, GenCardPtr card) {
    if (row >= cards_.size()) return;
    // rowById_ needs no update, since refreshCard finds the row by the id of the very card it puts
    // there.
    cards_[row] = std::move(card);
    if (observer_.changed) observer_.changed(row);
}

}  // namespace neska
