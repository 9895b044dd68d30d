/*
 * Holds the state behind a list page and works out its layout, padding, title bar and colours from
 * that state on each call. The preview controls and the selected record id drive most of this;
 * both a selection and a change inside the preview set them, but only the change also bumps the
 * refresh notifier, whose listeners then run one after another. The page actions receive the page
 * from the caller, and those that close it or push another first ask for its busy token.
 */
#include "screens/simple_form_generator/list_page_model.h"

#include "screens/simple_form_generator/page_operations.h"

namespace neska {

// The current listener is unregistered before the new one is taken over, otherwise it would stay
// in its notifier with no handle left to end it. Self-assignment is skipped because reset() would
// end the very subscription being kept.
CardRefreshNotifier::Subscription& CardRefreshNotifier::Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        reset();
        notifier_ = std::move(other.notifier_);
        id_ = other.id_;
        // Moving the weak pointer already emptied it, so the destructor of other erases nothing;
        // the zero just returns it to its default state.
        other.id_ = 0;
    }
    return *this;
}

CardRefreshNotifier::Subscription::~Subscription() { reset(); }

void CardRefreshNotifier::Subscription::reset() {
    // The pointer is weak, so a subscription may outlive its notifier: lock() then yields null and
    // there is nothing to erase. A second reset() finds an empty pointer and does nothing.
    if (auto notifier = notifier_.lock()) notifier->listeners_.erase(id_);
    notifier_.reset();
    id_ = 0;
}

std::shared_ptr<CardRefreshNotifier> CardRefreshNotifier::listPages() {
    // Built on the first call and kept until the program ends, so every caller gets the same
    // instance.
    static const std::shared_ptr<CardRefreshNotifier> shared = std::make_shared<CardRefreshNotifier>(110);
    return shared;
}

void CardRefreshNotifier::bump() {
    // Raised before the calls, so the first bump of a notifier started at 110 hands out 111.
    ++value_;
    // A copy: a listener may subscribe or end its subscription.
    const std::map<int, Listener> listeners = listeners_;
    for (const auto& [id, listener] : listeners) {
        // A listener whose subscription ended earlier in this round is still in the copy, so the
        // live map is asked again. One added during the round is missing from the copy and first
        // hears the next bump.
        if (listeners_.count(id) && listener) listener(value_);
    }
}

CardRefreshNotifier::Subscription CardRefreshNotifier::listen(const std::shared_ptr<CardRefreshNotifier>& notifier,
                                                              Listener listener) {
    // Ids start at 1 and are not reused, so a late erase cannot hit another listener, and 0 stays
    // free for an empty subscription.
    const int id = notifier->nextId_++;
    notifier->listeners_[id] = std::move(listener);
    return Subscription(notifier, id);
}

}  // namespace neska

// ---- ListPageModel

namespace neska {

namespace {

// Passed to onClickButton where a command is expected; it finishes at once without any effect.
Task<void> listPageNoCommand(std::optional<std::int64_t>, std::optional<std::string>, GenControlPtr) { co_return; }

// Null entries are skipped and the first match in control order wins. Both hasSelectControl() and
// selectAction() search through here, so the bar's select entry and the button that is run cannot
// disagree.
GenControlPtr listPageFirstSelectButton(const GenControls& controls) {
    for (const GenControlPtr& control : controls) {
        if (control && control->controlType == GenControlType::button && control->buttonType == GenButtonType::select)
            return control;
    }
    return nullptr;
}

}  // namespace

ListPageModel::ListPageModel(std::shared_ptr<GenController> controller, std::shared_ptr<TranslationService> translation,
                             std::shared_ptr<CardRefreshNotifier> notifier)
    : controller_(std::move(controller)), translation_(std::move(translation)), notifier_(std::move(notifier)) {
    // Passing null explicitly therefore acts like leaving the argument out.
    if (!notifier_) notifier_ = CardRefreshNotifier::listPages();
}

GenProperty ListPageModel::property() const {
    // Asked again on each call, so a new table name set through setArguments() takes effect at
    // once; without a controller the defaults apply.
    return controller_ ? controller_->genGetProperty(arguments_.tableName) : GenProperty{};
}

ListLayout ListPageModel::layout(ScreenMetrics screen) const {
    if (!isPhone(screen)) return ListLayout::split;
    // Only the held controls decide, not selectedId_: a record chosen with an empty control list
    // leaves the phone on its list.
    return previewControls_.empty() ? ListLayout::listOnly : ListLayout::phonePreview;
}

AppPadding ListPageModel::padding(ScreenMetrics screen) const {
    const GenProperty p = property();
    // The preview replaces the list on a phone: no padding at all.
    if (layout(screen) == ListLayout::phonePreview) return AppPadding{.maxWidth = p.listMaxWidth};
    return AppPadding{.isDisabled = p.listPreview, .keepOnPhone = true, .maxWidth = p.listMaxWidth};
}

bool ListPageModel::hasSelectControl() const { return listPageFirstSelectButton(previewControls_) != nullptr; }

bool ListPageModel::offersClear() const {
    const GenControlPtr& control = arguments_.control;
    return control && control->controlType == GenControlType::dropdown && !control->childTableName.empty();
}

ListPageBar ListPageModel::titleBar(const std::string& title, bool canGoBack, bool developerMode,
                                    ScreenMetrics screen) const {
    // On a phone holding a preview, with canGoBack false, showBack is true and showMenu false.
    // Once showList() has run, showBack turns false and the menu returns unless hideMenu is set.
    const ListLayout frame = layout(screen);
    ListPageBar bar;
    bar.title = title;
    bar.isDeveloperMode = developerMode;
    bar.backShowsList = frame == ListLayout::phonePreview;
    // The preview in place of the list always has a way back to it, also on the first page.
    bar.showBack = canGoBack || bar.backShowsList;
    // A page that replaced the whole stack (hideMenu) offers no menu either.
    bar.showMenu = !bar.showBack && !arguments_.hideMenu;
    bar.hideSyncIcon = arguments_.tableName == "Synchronization";
    bar.hideWarningIcon = arguments_.tableName == "AdminLog";
    // A phone showing the preview gets no select entry here, even if the preview contains such a
    // button.
    bar.hasSelect = frame == ListLayout::split && hasSelectControl();
    bar.hasClear = offersClear();
    return bar;
}

std::vector<ArgbColor> ListPageModel::backgroundColors(ScreenMetrics screen) const {
    if (layout(screen) == ListLayout::listOnly) return {0xFFF8FAFD, 0xFFF8FAFD};
    return {0xFFFFFFFF, 0xFFFFFFFF};
}

// With record 7 selected, a first-card preview for record 3 is refused and nothing changes, while
// a tap on 3 replaces both fields. The initial id of -1 does not block a first card, nor does 0.
bool ListPageModel::onSelection(GenControls controls, std::int64_t objectId, bool isFirstCardPreview) {
    // A later page's first card never takes the preview from the record the user is on.
    if (isFirstCardPreview && selectedId_ > 0) return false;
    previewControls_ = std::move(controls);
    selectedId_ = objectId;
    return true;
}

void ListPageModel::onPreviewControls(GenControls controls, std::int64_t objectId) {
    previewControls_ = std::move(controls);
    selectedId_ = objectId;
    // Comes last because listeners run inside bump() and may read the controls and the id from
    // this model.
    if (notifier_) notifier_->bump();
}

// selectedId_ is kept, so a later first-card preview is still refused after the user returns to
// the list.
void ListPageModel::showList() { previewControls_.clear(); }

// Taking the shared pointer by value keeps the model alive while the request is suspended. Without
// a controller the bare table name serves as the title.
Task<std::string> ListPageModel::fetchTitle(std::shared_ptr<ListPageModel> self, PageRef page) {
    GenRequest r;
    r.parentTableName = self->arguments_.parentTableName;
    r.parentId = self->arguments_.parentId;
    r.args = self->arguments_.getArgs;
    r.context = page;
    if (!self->controller_) co_return std::string(self->arguments_.tableName);
    co_return co_await self->controller_->genListGetTitle(self->arguments_.tableName, std::move(r));
}

Task<void> ListPageModel::leave(std::shared_ptr<ListPageModel> self, PageRef page) {
    // Held in the coroutine frame across the await below, so a second leave started meanwhile gets
    // no token and ends without effect.
    std::optional<ActionGate::Busy> busy = page.tryBeginAction();
    if (!busy || !self->controller_) co_return;
    // Captures the page by value, since the callback is handed on and must not depend on this
    // frame. Leaving through it closes the page with a text, whereas the last line closes it with
    // an empty result.
    GenLeave leaveWith = [page](std::string text) { page.close(PageResult{std::move(text)}); };
    const bool canClose = co_await PageOperations::navigateBackForList(
        page, self->translation_, self->controller_, self->arguments_.tableName, self->previewControls_,
        std::move(leaveWith));
    // The page may have gone away during the await, so it is checked again before closing.
    if (canClose && page.mounted()) page.close(PageResult{});
}

Task<void> ListPageModel::selectAction(std::shared_ptr<ListPageModel> self, PageRef page, std::string title,
                                       GenFormKey formKey) {
    // Looked up again at the time of the action, because the preview may have changed since the
    // title bar was built. With no button left, nothing happens.
    GenControlPtr button = listPageFirstSelectButton(self->previewControls_);
    if (!button || !self->controller_) co_return;
    GenFormArguments a;
    a.objectId = self->selectedId_;
    a.title = std::move(title);
    a.tableName = self->arguments_.tableName;
    a.parentTableName = self->arguments_.parentTableName;
    a.parentId = self->arguments_.parentId;
    a.isSelect = self->arguments_.isSelect;
    a.hasTitleBar = true;
    // onClickButton holds the page's busy token itself.
    co_await PageOperations::onClickButton(page, self->translation_, self->controller_, self->previewControls_,
                                           std::move(button), std::move(a), &listPageNoCommand, std::move(formKey),
                                           !self->previewControls_.empty(), self->selectedId_);
}

void ListPageModel::clear(PageRef page) {
    // Not while another action of the page runs.
    std::optional<ActionGate::Busy> busy = page.tryBeginAction();
    // The explicit 64-bit type matters: a plain 0 would be an int, and a reader of the result
    // expecting std::int64_t could miss it.
    if (busy) page.close(PageResult{std::int64_t{0}});
}

Task<void> ListPageModel::pluginCode(PageRef page) {
    // The token stays held until the awaited push completes, so repeated requests do not stack the
    // same list twice.
    std::optional<ActionGate::Busy> busy = page.tryBeginAction();
    if (!busy || !page.mounted()) co_return;
    GenListArguments a;
    a.tableName = "NeskaPlugin";
    co_await page.push(RouteSettings{"/gen_list", a});
}

}  // namespace neska
