#include "ui/simple_form_generator/gen/pages/page_stack.h"

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMetaObject>
#include <QPushButton>
#include <QShortcutEvent>
#include <QVBoxLayout>
#include <coroutine>
#include <utility>

#include "base/services/log_service.h"
#include "base/services/toast.h"
#include "base/services/translation_service.h"
#include "store/services/sqlite_service.h"
#include "ui/simple_form_generator/gen/pages/gen_page.h"
#include "ui/simple_form_generator/gen/ui/shared/app_text.h"
#include "ui/simple_form_generator/gen/ui/shared/buttons.h"
#include "ui/simple_form_generator/gen/ui/shared/popups.h"
#include "ui/simple_form_generator/gen/ui/shared/widget_page.h"

namespace neska {

namespace page_stack_detail {

// Resumes a waiting flow from the event loop, so that it never runs inside a change of the stack.
void resumeLater(std::coroutine_handle<> flow) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QMetaObject::invokeMethod(app, [flow] { flow.resume(); }, Qt::QueuedConnection)) return;
    flow.resume();
}

// What a suspended flow waits for. The first answer counts; later ones (a page deleted after it
// answered) change nothing.
template <typename T>
struct Answer {
    std::optional<T> value;
    bool done = false;
    std::coroutine_handle<> waiting;

    void finish(T answer) {
        if (done) return;
        done = true;
        value = std::move(answer);
        if (waiting) resumeLater(std::exchange(waiting, {}));
    }
};

}  // namespace page_stack_detail

namespace {

using page_stack_detail::Answer;

template <typename T>
struct AnswerAwaiter {
    std::shared_ptr<Answer<T>> answer;

    bool await_ready() const noexcept { return answer->done; }
    // The flow waits for the user: no read of the store's stays open through it (a fault in a
    // Debug build, thrown here into the flow).
    void await_suspend(std::coroutine_handle<> flow) {
        SqliteService::ReadScope::beforeWait("a flow's wait for a page's answer");
        answer->waiting = flow;
    }
    T await_resume() { return answer->value ? std::move(*answer->value) : T{}; }
};

template <typename T>
Task<T> awaitAnswer(std::shared_ptr<Answer<T>> answer) {
    co_return co_await AnswerAwaiter<T>{std::move(answer)};
}

// A pop-up's button: its text is the answer, and the pop-up closes.
Task<void> answerPopup(std::shared_ptr<QPointer<LookPopup>> dialog, std::shared_ptr<Answer<std::string>> answer,
                       std::string text) {
    answer->finish(text);
    if (*dialog) (*dialog)->accept();
    co_return;
}

}  // namespace

class PageStack::Host final : public PageHost {
public:
    Host(PageStack* stack, QWidget* page) : stack_(stack), page_(page) {}

    ~Host() override {
        // No flow reaches the page once it is going, whatever resumes from here on.
        detach();
        // Its pop-ups go with it; their flows get "".
        for (auto& [dialog, answer] : popups_) {
            answer->finish(std::string());
            if (dialog) {
                dialog->hide();
                dialog->deleteLater();
            }
        }
    }

    Task<PageResult> push(RouteSettings route) override {
        if (!mounted_) return ready(PageResult{});
        return stack_->push(std::move(route));
    }

    Task<std::string> popup(PopupRequest request) override;

    void close(PageResult result) override {
        if (mounted_) stack_->closeHost(this, std::move(result));
    }

    void rebuild() override;

    void focusField(const std::string& fieldName) override {
        if (!mounted_ || !page_) return;
        if (auto* field = page_->findChild<QWidget*>(QString::fromStdString(fieldName))) {
            field->setFocus(Qt::OtherFocusReason);
        }
    }

    // The window shows one notice at a time: a page's toast replaces the shown one.
    void toast(const std::string& text) override {
        if (mounted_ && page_) Toast::show(text);
    }

    Task<void> runInBackground(std::function<void()> job) override { return neska::background(std::move(job)); }

    bool mounted() const override { return mounted_; }

    bool mounted_ = true;

private:
    PageStack* stack_;
    QPointer<QWidget> page_;
    std::vector<std::pair<QPointer<QDialog>, std::shared_ptr<Answer<std::string>>>> popups_;
};

Task<std::string> PageStack::Host::popup(PopupRequest request) {
    if (!mounted_ || !page_) return ready(std::string());
    auto answer = std::make_shared<Answer<std::string>>();
    // The message is the title row; a title of its own goes above it.
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto* message = new AppText(TextType::primary, request.message,
                                AppText::Options{.textAlign = Qt::AlignCenter, .maxLines = 10}, content);
    message->setObjectName("popupMessage");
    column->addWidget(message);
    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    column->addLayout(row);
    std::vector<Button*> buttons;
    auto dialog = std::make_shared<QPointer<LookPopup>>();
    for (const std::string& text : request.buttons) {
        auto* button = new Button(Button::Options{.type = ButtonType::other,
                                                  .name = "popupButton",
                                                  .label = text,
                                                  .onPressed = [dialog, answer, text](PageRef) {
                                                      return answerPopup(dialog, answer, text);
                                                  }},
                                  content);
        row->addWidget(button);
        buttons.push_back(button);
    }
    const std::optional<std::string> title =
        request.title.empty() ? std::nullopt : std::optional<std::string>(request.title);
    *dialog = showPopup(page_, title, content, std::nullopt, request.dismissible);
    LookPopup* shown = *dialog;
    shown->setWindowTitle(QString::fromStdString(request.title));
    if (!buttons.empty()) {
        shown->setEnterButton(buttons.front());
        buttons.front()->setFocus(Qt::OtherFocusReason);
    }
    // Escape, the close button, or any other end without a button: "".
    QObject::connect(shown, &QDialog::finished, shown, [answer] { answer->finish(std::string()); });
    QObject::connect(shown, &QObject::destroyed, [answer] { answer->finish(std::string()); });
    std::erase_if(popups_, [](const auto& p) { return p.first.isNull(); });
    popups_.emplace_back(shown, answer);
    return awaitAnswer(std::move(answer));
}

struct PageStack::Entry {
    PageRoute route;
    // Who the page is, also while it is being destroyed (when the route's QPointer is already null).
    QWidget* widget = nullptr;
    std::unique_ptr<Host> host;
    std::shared_ptr<Answer<PageResult>> opener;
};

void PageStack::Host::rebuild() {
    // A shared page is rebuilt only for the route it shows.
    if (!mounted_ || !page_ || stack_->hostOf(page_) != this) return;
    if (auto* page = qobject_cast<GenPage*>(page_.data())) {
        page->rebuildPage();
    } else {
        page_->update();
    }
}

PageStack::PageStack(Generator generator, QWidget* parent)
    : QStackedWidget(parent), generator_(std::move(generator)) {
    setObjectName("pageStack");
    installWidgetPageFinder(&PageStack::hostFor);
    installWidgetTopTest(&PageStack::onTopPage);
    // Clicks and keys reach a page's children first: only the application sees them all.
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

PageStack::~PageStack() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
    // The pages are deleted after this body, by QWidget: their destruction must not reach back here.
    // (Popped pages waiting for their deferred delete are children too.)
    for (QObject* child : children()) QObject::disconnect(child, nullptr, this, nullptr);
    while (!entries_.empty()) {
        std::unique_ptr<Entry> gone = std::move(entries_.back());
        entries_.pop_back();
        retire(std::move(gone), PageResult{}, false);
    }
}

std::optional<PageRoute> PageStack::generate(const RouteSettings& requested) {
    std::optional<PageRoute> route = generator_ ? generator_(requested) : std::nullopt;
    if (!route || !route->page) {
        LogService::warning("PageStack: no page for the route '" + requested.name + "'");
        emit unknownRoute(QString::fromStdString(requested.name));
        return std::nullopt;
    }
    return route;
}

void PageStack::addEntry(PageRoute route, std::shared_ptr<Answer<PageResult>> opener) {
    QWidget* page = route.page;
    if (QStackedWidget::indexOf(page) < 0) {
        addWidget(page);
        connect(page, &QObject::destroyed, this, &PageStack::pageDestroyed);
    }
    auto entry = std::make_unique<Entry>();
    entry->route = std::move(route);
    entry->widget = page;
    entry->host = std::make_unique<Host>(this, page);
    entry->opener = std::move(opener);
    entries_.push_back(std::move(entry));
    showTop();
}

bool PageStack::pushNamed(const std::string& name, const RouteArguments& arguments) {
    std::optional<PageRoute> route = generate(RouteSettings{name, arguments});
    if (!route) return false;
    addEntry(std::move(*route), nullptr);
    return true;
}

Task<PageResult> PageStack::push(RouteSettings requested) {
    std::optional<PageRoute> route = generate(requested);
    if (!route) return ready(PageResult{});
    auto opener = std::make_shared<Answer<PageResult>>();
    addEntry(std::move(*route), opener);
    return awaitAnswer(std::move(opener));
}

bool PageStack::pop() {
    if (entries_.size() <= 1) return false;
    removeFrom(entries_.size() - 1, PageResult{});
    return true;
}

bool PageStack::replaceAll(RouteSettings requested) {
    std::optional<PageRoute> route = generate(requested);
    if (!route) return false;
    removeFrom(0, PageResult{});
    addEntry(std::move(*route), nullptr);
    return true;
}

void PageStack::closeHost(const Host* host, PageResult result) {
    const size_t index = entryIndex(host);
    if (index >= entries_.size()) return;
    if (entries_.size() == 1) {
        // The window would be left without a page: sign-out replaces the pages instead.
        LogService::warning("PageStack: the last page does not close");
        return;
    }
    removeFrom(index, result);
}

void PageStack::removeFrom(size_t index, const PageResult& result) {
    std::vector<std::unique_ptr<Entry>> gone;
    while (entries_.size() > index) {
        gone.push_back(std::move(entries_.back()));
        entries_.pop_back();
    }
    // Mark them gone before anything else can see them.
    for (auto& entry : gone) entry->host->mounted_ = false;
    showTop();
    for (size_t i = 0; i < gone.size(); ++i) {
        retire(std::move(gone[i]), i + 1 == gone.size() ? result : PageResult{}, false);
    }
}

void PageStack::retire(std::unique_ptr<Entry> gone, const PageResult& result, bool pageDying) {
    gone->host->mounted_ = false;
    if (gone->opener) gone->opener->finish(result);
    QWidget* page = gone->route.page;
    if (!pageDying && page && !onSomeRoute(page)) {
        if (gone->route.ownsPage) {
            removeWidget(page);
            page->deleteLater();
        } else if (auto* genPage = qobject_cast<GenPage*>(page)) {
            // A shared page on no route shows nothing (and holds no record open).
            genPage->setRouteArguments({});
        }
    }
    // The host goes last, closing its pop-ups.
}

void PageStack::pageDestroyed(QObject* page) {
    const bool wasTop = !entries_.empty() && entries_.back()->widget == page;
    std::vector<std::unique_ptr<Entry>> gone;
    for (size_t i = entries_.size(); i-- > 0;) {
        if (entries_[i]->widget != page) continue;
        entries_[i]->host->mounted_ = false;
        gone.push_back(std::move(entries_[i]));
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    for (auto& entry : gone) retire(std::move(entry), PageResult{}, true);
    // The dying page is still the stack's current widget: the next one is shown once it is gone.
    if (wasTop) QMetaObject::invokeMethod(this, &PageStack::showTop, Qt::QueuedConnection);
}

void PageStack::showTop() {
    if (entries_.empty()) return;
    const Entry& top = *entries_.back();
    if (!top.route.page) return;
    // A generic page may serve several routes: it takes the arguments of the route being shown.
    if (auto* page = qobject_cast<GenPage*>(top.route.page.data())) page->setRouteArguments(top.route.settings.arguments);
    setCurrentWidget(top.route.page);
}

const PageRoute& PageStack::routeAt(size_t index) const { return entries_.at(index)->route; }

const PageRoute* PageStack::top() const { return entries_.empty() ? nullptr : &entries_.back()->route; }

PageHost* PageStack::hostAt(size_t index) const { return entries_.at(index)->host.get(); }

PageHost* PageStack::topHost() const { return entries_.empty() ? nullptr : entries_.back()->host.get(); }

PageHost* PageStack::hostOf(const QWidget* page) const {
    for (size_t i = entries_.size(); i-- > 0;) {
        if (entries_[i]->widget == page) return entries_[i]->host.get();
    }
    return nullptr;
}

size_t PageStack::entryIndex(const Host* host) const {
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i]->host.get() == host) return i;
    }
    return entries_.size();
}

bool PageStack::onSomeRoute(const QWidget* page) const { return hostOf(page) != nullptr; }

QWidget* PageStack::pageHolding(const QObject* object) const {
    for (const QObject* o = object; o; o = o->parent()) {
        if (!o->isWidgetType()) continue;
        auto* widget = static_cast<const QWidget*>(o);
        if (widget->parentWidget() == this) return const_cast<QWidget*>(widget);
        if (widget->isWindow()) return nullptr;
    }
    return nullptr;
}

PageHost* PageStack::hostFor(const QObject* object) {
    for (const QObject* o = object; o; o = o->parent()) {
        if (!o->isWidgetType()) continue;
        auto* widget = static_cast<const QWidget*>(o);
        if (auto* stack = qobject_cast<PageStack*>(widget->parentWidget())) return stack->hostOf(widget);
        if (widget->isWindow()) return nullptr;
    }
    return nullptr;
}

bool PageStack::onTopPage(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* stack = qobject_cast<PageStack*>(w->parentWidget())) {
            PageHost* host = stack->hostOf(w);
            return host && host == stack->topHost() && stack->currentWidget() == w;
        }
        if (w->isWindow()) break;
    }
    return true;
}

bool PageStack::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space) return false;
            break;
        }
        case QEvent::Shortcut: {
            // A shortcut on these keys takes them before the focused widget sees them.
            const QKeySequence& keys = static_cast<QShortcutEvent*>(event)->key();
            if (keys != QKeySequence(Qt::Key_Return) && keys != QKeySequence(Qt::Key_Enter) &&
                keys != QKeySequence(Qt::Key_Space))
                return false;
            break;
        }
        default:
            return false;
    }
    QWidget* page = pageHolding(watched);
    if (!page) return false;
    PageHost* host = hostOf(page);
    // An action of the page runs: this click or key is dropped.
    return host && host->actions().busy();
}

}  // namespace neska
