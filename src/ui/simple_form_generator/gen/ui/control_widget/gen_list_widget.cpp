#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"

#include "screens/simple_form_generator/debouncer.h"
#include "ui/simple_form_generator/gen/ui/shared/qt_timer_host.h"
#include "ui/simple_form_generator/gen/ui/shared/text_field_with_replacement.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaObject>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "screens/simple_form_generator/page_operations.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"
#include "ui/simple_form_generator/gen/ui/shared/icon_font.h"
#include "ui/simple_form_generator/gen/ui/shared/widget_page.h"

namespace neska {

namespace {

// The height of the box a `list` control takes in a form.
constexpr int kListControlHeight = 500;
constexpr QRgb kListAddBlue = 0xFF1967D2;

// The clear icon of the search field, drawn from the icon font.
QIcon listClearIcon() {
    QPixmap pixmap(18, 18);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setFont(iconFont(18));
    p.setPen(QColor(0x75, 0x75, 0x75));
    p.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("close"));
    return QIcon(pixmap);
}

// The form a page's list registers its header fields in.
class ListFormFields : public GenFormFields {};

// Strictly increasing microseconds: every rebuild of a list gets a new number.
std::int64_t listUniqueNumber() {
    static std::int64_t last = 0;
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    last = std::max(last + 1, now);
    return last;
}

Task<void> listNoCommand(std::optional<std::int64_t>, std::optional<std::string>, GenControlPtr) { co_return; }

}  // namespace

// ---- GenListWidget ----

GenListWidget::GenListWidget(ListSource source, QWidget* parent)
    : QWidget(parent), controller_(std::make_shared<ListFetchController>(std::move(source))) {
    setObjectName("genList");
    const ListSource& src = controller_->source();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The header controls (filters), laid out for no record.
    FormLayoutContext context;
    context.translation = src.translation;
    context.controller = src.controller;
    context.formKey = src.formKey;
    context.onCommand = controller_->headerCommandHandler();
    if (!context.onCommand) context.onCommand = GenCommandHandler(&listNoCommand);
    std::weak_ptr<ListFetchController> weak = controller_;
    QPointer<GenListWidget> self(this);
    context.onValueChanged = [weak, self](GenControlPtr control) {
        std::shared_ptr<ListFetchController> list = weak.lock();
        if (!list || !self) return;
        spawn(ListFetchController::onHeaderChanged(list, std::move(control)),
              reportWidgetFailure(list->page(), "A filter of the list failed"));
    };
    LayoutOptions options;
    options.arguments.objectId = -1;
    options.arguments.tableName = src.arguments.tableName;
    options.arguments.parentTableName = src.arguments.parentTableName;
    options.arguments.parentId = src.arguments.parentId;
    options.arguments.getArgs = src.arguments.getArgs;
    options.maxWidth = src.cardWidth;
    options.developerMode = src.developerMode;
    options.screen = src.screen;
    header_ = new FormLayoutWidget(std::move(context), options, this);
    header_->setObjectName("listHeader");
    header_->hide();
    layout->addWidget(header_);

    if (src.hasSearchField) {
        search_ = new QLineEdit(this);
        search_->setObjectName("searchField");
        search_->setPlaceholderText(QString::fromStdString(TS::l("126^Search")));
        search_->setText(QString::fromStdString(src.arguments.searchText));
        QAction* clear = search_->addAction(listClearIcon(), QLineEdit::TrailingPosition);
        clear->setObjectName("clearSearch");
        clear->setToolTip(QString::fromStdString(TS::l("126^Search")));
        search_->installEventFilter(this);
        searchPause_ = std::make_unique<Debouncer>(kSearchPauseMs, std::make_shared<QtTimerHost>());
        // The search text takes text replacements as every field does; each change the user
        // makes restarts the pause.
        TextReplacementDriver::Options replacements;
        replacements.page = [self] { return self ? self->controller_->page() : PageRef{}; };
        replacements.onChanged = [self](const std::string& text) {
            if (!self) return;
            self->searchPause_->call([self, text] {
                if (self) self->startSearch(text);
            });
        };
        searchReplacements_ = new TextReplacementDriver(search_, std::move(replacements));
        connect(clear, &QAction::triggered, this, [this] {
            // Emptied without a report of its own: the reload is the clear's.
            searchPause_->cancel();
            searchReplacements_->setTextFromOutside("");
            startSearch("");
        });
        auto* box = new QWidget(this);
        auto* row = new QVBoxLayout(box);
        row->setContentsMargins(8, 6, 8, 6);
        row->addWidget(search_);
        layout->addWidget(box);
    }

    cards_ = new CardListView(controller_, this);
    layout->addWidget(cards_, 1);

    // The cards' rows, and what the rest of the list shows.
    ListObserver observer = cards_->cardModel()->rowObserver();
    observer.headerChanged = [self] {
        if (self) self->showHeader();
    };
    // Without a search text of the caller's, the list searches for the code of the current choice:
    // shown wholly selected, so that what the user types replaces it.
    const bool searchOfChoice = src.arguments.searchText.empty();
    observer.searchTextSet = [self, searchOfChoice](const std::string& text) {
        // Set by the list itself: no new search.
        if (!self || !self->searchReplacements_) return;
        self->searchReplacements_->setTextFromOutside(text, true);
        if (searchOfChoice && self->search_) self->search_->selectAll();
    };
    controller_->setObserver(std::move(observer));

    if (controller_->showAddButton()) {
        add_ = new QPushButton(QStringLiteral("+"), this);
        add_->setObjectName("roundPlusButton");
        add_->setFixedSize(kAddButtonSize, kAddButtonSize);
        add_->setFocusPolicy(Qt::StrongFocus);
        add_->setCursor(Qt::PointingHandCursor);
        add_->setAccessibleName(QStringLiteral("+"));
        add_->setStyleSheet(QStringLiteral("QPushButton { background: #%1; color: white; border: none;"
                                           " border-radius: %2px; font-size: 26px; padding-bottom: 3px; }"
                                           // A dark face in a light ring: the focus seen on any background.
                                           "QPushButton:focus { background: #262F63; border: 3px solid #90CAF9;"
                                           " outline: none; }")
                                .arg(kListAddBlue & 0xFFFFFF, 6, 16, QChar('0'))
                                .arg(kAddButtonSize / 2));
        connect(add_, &QPushButton::clicked, this, [this] {
            spawn(ListFetchController::onAdd(controller_), reportWidgetFailure(controller_->page(), "The list's + failed"));
        });
        add_->installEventFilter(this);
        add_->raise();
    }

    resizePause_ = new QTimer(this);
    resizePause_->setSingleShot(true);
    resizePause_->setInterval(kResizePauseMs);
    connect(resizePause_, &QTimer::timeout, this, [this] { sizeSettled(); });

    // Announced changes of the tables the cards show refresh the cards named.
    changes_ = ListFetchController::watchChanges(controller_);
}

GenListWidget::~GenListWidget() {
    notifier_.reset();
    changes_.reset();
    controller_->detach();
    controller_->setObserver({});
}

ScreenMetrics GenListWidget::windowMetrics() const {
    const QWidget* frame = window();
    return ScreenMetrics{double(frame->width()), double(frame->height())};
}

void GenListWidget::setSelectedId(std::int64_t objectId) {
    controller_->setSelectedId(objectId);
    cards_->viewport()->update();
}

void GenListWidget::setPreviewFlags(bool hasPreviewPanel, bool previewShown) {
    ListSource& src = controller_->source();
    if (src.hasPreviewPanel == hasPreviewPanel && src.previewShown == previewShown) return;
    src.hasPreviewPanel = hasPreviewPanel;
    src.previewShown = previewShown;
    cards_->viewport()->update();
}

void GenListWidget::setFixedQuery(std::string query) {
    // The controller loads again from offset 0 itself when the query changed.
    controller_->takeFixedQuery(std::move(query));
}

void GenListWidget::listenTo(std::shared_ptr<CardRefreshNotifier> notifier) {
    notifier_.reset();
    if (!notifier) return;
    std::weak_ptr<ListFetchController> weak = controller_;
    notifier_ = CardRefreshNotifier::listen(notifier, [weak](std::int64_t) {
        std::shared_ptr<ListFetchController> list = weak.lock();
        if (!list) return;
        spawn(ListFetchController::updateSelectedCard(list), reportWidgetFailure(list->page(), "A card did not refresh"));
    });
}

void GenListWidget::startSearch(std::string text) {
    spawn(ListFetchController::search(controller_, std::move(text)),
          reportWidgetFailure(controller_->page(), "The search failed"));
}

void GenListWidget::load() {
    ++loads_;
    ListSource& src = controller_->source();
    src.screen = windowMetrics();
    wasPhone_ = isPhone(src.screen);
    cards_->cardModel()->setStarted();
    spawn(ListFetchController::loadData(controller_), reportWidgetFailure(controller_->page(), "The list did not load"));
}

void GenListWidget::reload() { load(); }

void GenListWidget::showHeader() {
    const GenControls& controls = controller_->headerControls();
    header_->setControls(controls, controls);
    header_->setVisible(!controls.empty());
    // The header's fields are made after the cards, yet stand above them: Tab reaches them before
    // the cards (after the search field, which keeps the first place).
    std::vector<QWidget*> stops;
    if (!controls.empty())
        for (QWidget* w = header_->nextInFocusChain(); w && w != header_; w = w->nextInFocusChain())
            if (header_->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(header_))
                stops.push_back(w);
    if (!stops.empty()) {
        QWidget* after = search_;
        for (QWidget* stop : stops) {
            if (after) QWidget::setTabOrder(after, stop);
            after = stop;
        }
        QWidget::setTabOrder(after, cards_);
    }
    if (auto* owner = qobject_cast<GenList*>(parentWidget())) {
        const std::string focus = owner->takePendingFocus();
        if (ControlRenderer* field = focus.empty() ? nullptr : header_->renderer(focus))
            if (QWidget* target = field->focusTarget()) target->setFocus(Qt::OtherFocusReason);
    }
}

void GenListWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!controller_->page().mounted()) {
        if (PageHost* host = widgetPage(this)) controller_->setPage(host->ref());
    }
    if (window() != watchedWindow_) {
        if (watchedWindow_) watchedWindow_->removeEventFilter(this);
        watchedWindow_ = window();
        if (watchedWindow_ != this) watchedWindow_->installEventFilter(this);
    }
    placeAddButton();
    if (loaded_) return;
    loaded_ = true;
    load();
}

void GenListWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeAddButton();
    if (loaded_) resizePause_->start();
}

void GenListWidget::sizeSettled() {
    const ScreenMetrics screen = windowMetrics();
    controller_->source().screen = screen;
    // Only a change of the size class reloads: the cards' columns follow the viewport anyway.
    if (isPhone(screen) == wasPhone_) {
        cards_->viewport()->update();
        return;
    }
    reload();
}

void GenListWidget::placeAddButton() {
    if (!add_) return;
    // The card area's bottom as the window sees it; when it lies below the window the button
    // rises by the overflow and 36 more, else it sits 16 above the list's bottom.
    const QRect area = cards_->geometry();
    int bottom = area.bottom() + 1 - kAddButtonMargin;
    const QWidget* frame = window();
    const int areaBottomInWindow = cards_->mapTo(frame, QPoint(0, cards_->height())).y();
    const int overflow = areaBottomInWindow - frame->height();
    if (overflow > 0) bottom = area.bottom() + 1 - overflow - 36;
    add_->move(width() - kAddButtonMargin - kAddButtonSize, bottom - kAddButtonSize);
    add_->raise();
    // The cards scroll on until the last one ends above the button.
    cards_->setRoomUnder(area.bottom() + 1 - (bottom - kAddButtonSize) + kAddButtonGap);
}

bool GenListWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedWindow_ && event->type() == QEvent::Resize) {
        if (loaded_) resizePause_->start();
        placeAddButton();
        return false;
    }
    if (watched == add_ && event->type() == QEvent::KeyPress) {
        // Enter presses the "+" button as Space does.
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            add_->click();
            return true;
        }
    }
    if (watched == search_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Down && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // Down goes to the first card.
            cards_->setFocus(Qt::TabFocusReason);
            if (cards_->cardModel()->cardCount() > 0) cards_->setCurrentIndex(cards_->cardModel()->index(0));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- GenList ----

namespace {

// The list's commands on a page: close, rebuild (queued: the flow that asked may run inside the
// list that goes), refresh the page.
Task<void> genListOnCommand(QPointer<GenList> list, std::optional<std::int64_t> objectId,
                            std::optional<std::string> command, GenControlPtr control) {
    (void)objectId;
    (void)control;
    if (!list) co_return;
    if (command && command->rfind("FOCUS=", 0) == 0) {
        list->focusHeaderField(command->substr(6));
        co_return;
    }
    const GenListCommandStep step = genListCommandStep(command);
    if (step.closePage) {
        list->page().close(PageResult{});
        co_return;
    }
    if (step.rebuildList) list->queueRebuild();
    if (step.refreshPage && list->args().refreshPage) list->args().refreshPage();
    // Refreshing all includes the record shown beside the list.
    if (command && (*command == "REFRESH_ALL" || *command == "REFRESH_PREVIEW") && list->args().refreshPreview)
        list->args().refreshPreview();
    co_return;
}

}  // namespace

GenList::GenList(Args args, QWidget* parent)
    : QWidget(parent), args_(std::move(args)), form_(std::make_shared<ListFormFields>()) {
    setObjectName("list__wid_ok");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    makeList();
}

PageRef GenList::page() const {
    if (list_ && list_->controller()->page().mounted()) return list_->controller()->page();
    if (PageHost* host = widgetPage(this)) return host->ref();
    return PageRef{};
}

GenCommandHandler GenList::commandHandler() {
    QPointer<GenList> self(this);
    return [self](std::optional<std::int64_t> objectId, std::optional<std::string> command, GenControlPtr control) {
        return genListOnCommand(self, objectId, std::move(command), std::move(control));
    };
}

void GenList::makeList() {
    uniqueNumber_ = listUniqueNumber();
    ListSource source;
    source.controller = args_.controller;
    source.translation = args_.translation;
    source.arguments = args_.arguments;
    source.formKey = form_;
    source.fieldName = "list_control" + std::to_string(uniqueNumber_);
    source.fixedQuery = args_.arguments.searchText;
    source.hasSearchField =
        args_.controller ? args_.controller->genGetProperty(args_.arguments.tableName).listSearch : true;
    source.onPreview = args_.onPreview;
    source.onCommand = commandHandler();
    source.cardWidth = args_.width;
    source.selectedId = args_.selectedId;
    source.developerMode = args_.developerMode;
    source.hasPreviewPanel = args_.hasPreviewPanel;
    source.previewShown = args_.previewShown;
    source.embedded = false;
    const QWidget* frame = window();
    source.screen = ScreenMetrics{double(frame->width()), double(frame->height())};
    list_ = new GenListWidget(std::move(source), this);
    list_->listenTo(args_.notifier);
    layout()->addWidget(list_);
}

void GenList::queueRebuild() {
    rebuildQueued_ = true;
    QPointer<GenList> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->rebuildList();
    });
}

void GenList::focusHeaderField(const std::string& fieldName) {
    if (rebuildQueued_) {
        pendingFocus_ = fieldName;
        return;
    }
    // On the next turn, after the redraws that the commands before it queued (the preview beside
    // the list takes the first focus as a form would).
    QPointer<GenList> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, fieldName] {
            if (!self || !self->list_ || !self->list_->header()) return;
            if (ControlRenderer* field = self->list_->header()->renderer(fieldName))
                if (QWidget* target = field->focusTarget()) target->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

std::string GenList::takePendingFocus() { return std::exchange(pendingFocus_, std::string()); }

void GenList::rebuildList() {
    rebuildQueued_ = false;
    GenListWidget* old = list_;
    const std::int64_t selected = old ? old->controller()->source().selectedId : args_.selectedId;
    const bool hadFocus = old && old->isAncestorOf(QApplication::focusWidget());
    // The new list loads on its own; until its cards are in, its current card (found again by its
    // record) and a key pressed on it are the old list's.
    const CardListView::CardFocus focus = old ? old->cardView()->cardFocus() : CardListView::CardFocus{};
    args_.selectedId = selected;
    if (old) {
        layout()->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    makeList();
    list_->cardView()->takeCardFocus(focus);
    if (hadFocus) list_->cardView()->setFocus(Qt::OtherFocusReason);
}

void GenList::setSelectedId(std::int64_t objectId) {
    args_.selectedId = objectId;
    list_->setSelectedId(objectId);
}

void GenList::setPreviewFlags(bool hasPreviewPanel, bool previewShown) {
    args_.hasPreviewPanel = hasPreviewPanel;
    args_.previewShown = previewShown;
    list_->setPreviewFlags(hasPreviewPanel, previewShown);
}

// ---- The `list` control ----

namespace {

// A `list` control of a form: the child table's cards in a box 500 pixels high.
class ListControlRenderer : public ControlRenderer {
public:
    ListControlRenderer(const RendererInput& input, QWidget* parent)
        : ControlRenderer(input.slot.control, input.state, parent) {
        const LayoutPlan& plan = *state_->plan;
        const FormLayoutContext& context = state_->context;
        const GenFormArguments& form = plan.options.arguments;
        ListSource source;
        source.controller = context.controller;
        source.translation = context.translation;
        source.arguments = listArgumentsOfControl(*control_, ListHostForm{form.tableName, form.parentTableName, form.objectId});
        source.formKey = context.formKey;
        source.fieldName = control_->fieldName;
        source.fixedQuery = control_->query;
        source.hasSearchField = control_->hasSearchBox;
        source.onPreview = [](GenControls, std::int64_t) {};
        source.onCommand = context.onCommand ? context.onCommand : GenCommandHandler(&listNoCommand);
        source.saveHost = context.saveForm;
        source.argsOf = context.argsOf;
        source.control = control_;
        source.cardWidth = plan.options.maxWidth;
        source.selectedId = -1;
        source.developerMode = plan.options.developerMode;
        source.embedded = true;
        source.screen = plan.options.screen;
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        list_ = new GenListWidget(std::move(source), this);
        if (context.page) list_->controller()->setPage(*context.page);
        // Its own notifier, which nothing bumps: a list in a form gets no single-card refresh.
        notifier_ = std::make_shared<CardRefreshNotifier>(999);
        list_->listenTo(notifier_);
        box->addWidget(list_);
        setFixedHeight(kListControlHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFocusProxy(list_->cardView());
    }
    QWidget* focusTarget() const override { return list_->searchField() ? static_cast<QWidget*>(list_->searchField()) : list_->cardView(); }
    QSize sizeHint() const override {
        return {static_cast<int>(state_->plan->options.maxWidth), kListControlHeight};
    }
    GenListWidget* list() const { return list_; }

protected:
    // The form drew again: a changed query of the control reloads the list.
    void updateFrom(const GenControl& control) override {
        if (list_) list_->setFixedQuery(control.query);
    }

private:
    GenListWidget* list_ = nullptr;
    std::shared_ptr<CardRefreshNotifier> notifier_;
};

}  // namespace

void registerListControl() {
    RendererRegistry::instance().set(GenControlType::list, [](const RendererInput& input, QWidget* parent) -> ControlRenderer* {
        return new ListControlRenderer(input, parent);
    });
}

}  // namespace neska
