/*
 * Builds common routes and pop-ups, and gives flows a way to hold a page that may disappear while
 * they wait. Every PageRef taken from a page shares one Anchor with it, so the single write in
 * detach() makes them all see null at once. The PageRef calls look through that anchor before they
 * touch the page, and ActionGate lends out one shared flag per page.
 */
#include "screens/simple_form_generator/page_host.h"

#include <utility>

#include "base/services/translation_service.h"

namespace neska {

RouteSettings newRecordFormRoute(std::string tableName, std::string title, std::string parentTableName) {
    GenFormArguments a;
    a.objectId = 0;
    a.title = std::move(title);
    a.tableName = std::move(tableName);
    a.parentTableName = std::move(parentTableName);
    a.parentId = 0;
    a.isSelect = false;
    a.hasTitleBar = true;
    return RouteSettings{"/gen_form", std::move(a)};
}

PopupRequest okPopup(std::string message) { return PopupRequest{"", std::move(message), {TS::l("377^OK")}, true}; }

ActionGate::ActionGate() : flag_(std::make_shared<bool>(false)) {}

std::optional<ActionGate::Busy> ActionGate::tryBegin() {
    // The flag is tested and set without a lock, which holds because pages are used on the window
    // thread only.
    if (*flag_) return std::nullopt;
    *flag_ = true;
    return Busy(flag_);
}

bool ActionGate::busy() const { return *flag_; }

ActionGate::Busy& ActionGate::Busy::operator=(Busy&& other) noexcept {
    if (this != &other) {
        // The action held so far ends here; without this its gate would stay busy for good.
        if (flag_) *flag_ = false;
        flag_ = std::move(other.flag_);
    }
    return *this;
}

// The flag is shared, so a Busy that outlives its page (its flow's frame went later) frees nothing
// that is gone.
ActionGate::Busy::~Busy() {
    if (flag_) *flag_ = false;
}

struct PageHost::Anchor {
    PageHost* host = nullptr;
};

PageHost::PageHost() : anchor_(std::make_shared<Anchor>()) { anchor_->host = this; }

PageHost::~PageHost() { detach(); }

void PageHost::detach() {
    anchor_->host = nullptr;
    watches_.clear();
}

PageRef PageHost::ref() { return PageRef(anchor_); }

void PageHost::watchChanges(std::vector<std::string> tables, std::function<void(const ChangeSet&)> onChanges) {
    watches_.push_back(WindowChanges::subscribe(std::move(tables), std::move(onChanges)));
}

PageHost* PageRef::get() const { return anchor_ ? anchor_->host : nullptr; }

bool PageRef::mounted() const {
    PageHost* host = get();
    return host && host->mounted();
}

Task<PageResult> PageRef::push(RouteSettings route) const {
    if (!mounted()) return ready(PageResult{});
    return get()->push(std::move(route));
}

Task<std::string> PageRef::popup(PopupRequest popup) const {
    if (!mounted()) return ready(std::string());
    return get()->popup(std::move(popup));
}

void PageRef::close(PageResult result) const {
    if (mounted()) get()->close(std::move(result));
}

void PageRef::rebuild() const {
    if (mounted()) get()->rebuild();
}

void PageRef::focusField(const std::string& fieldName) const {
    if (mounted()) get()->focusField(fieldName);
}

void PageRef::toast(const std::string& text) const {
    if (mounted()) get()->toast(text);
}

Task<void> PageRef::runInBackground(std::function<void()> job) const {
    // Asks get() and not mounted(): a page that is closed but not yet destroyed still runs the job
    // itself, and only a missing one falls back to the free function.
    if (PageHost* host = get()) return host->runInBackground(std::move(job));
    return neska::background(std::move(job));
}

std::optional<ActionGate::Busy> PageRef::tryBeginAction() const {
    // A page that is gone gives no Busy, so a caller drops the action just as it does for a busy
    // page.
    if (!mounted()) return std::nullopt;
    return get()->actions().tryBegin();
}

}  // namespace neska
