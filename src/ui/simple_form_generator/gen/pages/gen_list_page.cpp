#include "ui/simple_form_generator/gen/pages/gen_list_page.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaObject>
#include <QScrollArea>
#include <QVBoxLayout>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "ui/simple_form_generator/gen/layout/controls_to_widget.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"
#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"
#include "ui/simple_form_generator/gen/ui/shared/app_scaffold.h"
#include "ui/simple_form_generator/gen/ui/shared/widget_page.h"

namespace neska {

namespace {

// The first widget inside part that Tab may reach, in the window's focus order.
QWidget* listPageFirstTabStop(QWidget* part) {
    if (!part) return nullptr;
    for (QWidget* w = part->nextInFocusChain(); w && w != part; w = w->nextInFocusChain()) {
        if (!part->isAncestorOf(w)) continue;
        if (w->isVisibleTo(part->window()) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) return w;
    }
    return nullptr;
}

// A control of the preview changed it: the page takes the controls (a plain call, so that the
// callback's frame does not outlive the page).
Task<void> listPagePreviewChanged(QPointer<GenListPage> page, GenControls controls, std::int64_t objectId,
                                  std::string command) {
    if (!page) co_return;
    page->onPreviewChanged(std::move(controls), objectId);
    // Everything again: the list with its header (a filter the preview set), and its first card.
    if (command == "REFRESH_ALL") page->refreshAll();
}

Task<void> listPageNoDropdown(GenControlPtr) { co_return; }

Task<void> listPageFetchTitle(QPointer<GenListPage> page, std::uint64_t fetch, std::shared_ptr<ListPageModel> model,
                              PageRef ref) {
    const std::string title = co_await ListPageModel::fetchTitle(std::move(model), ref);
    if (!page) co_return;
    page->showTitle(fetch, title);
}

Task<void> listPageRefreshPreview(QPointer<GenListPage> page, std::uint64_t fetch,
                                  std::shared_ptr<GenController> controller, std::string tableName, GenRequest r) {
    const std::int64_t objectId = r.objectId;
    GenControls controls = co_await controller->genPreviewGetControls(std::move(tableName), std::move(r));
    if (!page) co_return;
    page->showRefreshedPreview(fetch, std::move(controls), objectId);
}

// The title bar holds the page's gate while its action runs and onClickButton takes the gate
// itself, so the select flow starts on the next turn, once the bar let go.
Task<void> listPageQueueSelect(QPointer<GenListPage> page, std::string title) {
    if (page) {
        QMetaObject::invokeMethod(
            page.data(),
            [page, title] {
                if (!page) return;
                PageHost* host = PageStack::hostFor(page);
                if (!host || !host->mounted()) return;
                PageRef ref = host->ref();
                spawn(ListPageModel::selectAction(page->model(), ref, title, GenFormKey{}),
                      reportWidgetFailure(ref, "The select action of a list failed"));
            },
            Qt::QueuedConnection);
    }
    co_return;
}

}  // namespace

// ---- PreviewPage

PreviewPage::PreviewPage(GenList* list, QWidget* preview, QWidget* parent) : QWidget(parent), list_(list) {
    setObjectName("PreviewPage");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    listPart_ = new QWidget(this);
    listPart_->setObjectName("previewListPart");
    auto* left = new QVBoxLayout(listPart_);
    left->setContentsMargins(0, 0, 0, 0);
    if (list) left->addWidget(list);
    previewPart_ = new QWidget(this);
    previewPart_->setObjectName("previewPart");
    // A hairline between the list and the preview.
    previewPart_->setAttribute(Qt::WA_StyledBackground);
    previewPart_->setStyleSheet("#previewPart { border-left: 1px solid #E3E6EA; }");
    auto* right = new QVBoxLayout(previewPart_);
    right->setContentsMargins(0, 0, 0, 0);
    if (preview) right->addWidget(preview);
    // Half and half, whatever the parts would like.
    listPart_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    previewPart_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    row->addWidget(listPart_, 1);
    row->addWidget(previewPart_, 1);
}

bool PreviewPage::focusNextPrevChild(bool next) {
    QWidget* focus = QApplication::focusWidget();
    QWidget* cards = list_ && list_->list() ? list_->list()->cardView() : nullptr;
    if (focus && next && cards && (focus == cards || cards->isAncestorOf(focus))) {
        if (QWidget* first = listPageFirstTabStop(previewPart_)) {
            first->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    if (focus && !next && previewPart_->isAncestorOf(focus) && cards && cards->isVisible()) {
        cards->setFocus(Qt::BacktabFocusReason);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

// ---- GenListPage

GenListPage::GenListPage(std::shared_ptr<GenController> controller, std::shared_ptr<TranslationService> translation,
                         QWidget* parent, std::shared_ptr<CardRefreshNotifier> notifier)
    : GenPage(std::move(controller), std::move(translation), parent), notifier_(std::move(notifier)) {
    setObjectName("GenListPage");
    if (!notifier_) notifier_ = CardRefreshNotifier::listPages();
    model_ = std::make_shared<ListPageModel>(controller_, translation_, notifier_);
}

ScreenMetrics GenListPage::screen() const {
    const QWidget* frame = window();
    return ScreenMetrics{double(frame->width()), double(frame->height())};
}

PageRef GenListPage::pageRef() const {
    PageHost* host = PageStack::hostFor(this);
    return host ? host->ref() : PageRef{};
}

std::optional<TitleBar::Args> GenListPage::titleBarArgs() const {
    const GenListArguments* list = listArguments();
    if (!list) {
        // A route of another kind (the start page) keeps the plain bar of its title.
        TitleBar::Args args = baseTitleBar(formArguments() ? formArguments()->title : std::string());
        return args;
    }
    // Nothing until the title is known.
    if (!listTitle_ || !controller_) return std::nullopt;
    const ListPageBar bar = model_->titleBar(*listTitle_, canGoBack(), developerMode(), screen());
    TitleBar::Args args = baseTitleBar(bar.title);
    args.isDeveloperMode = bar.isDeveloperMode;
    args.showBack = bar.showBack;
    args.showMenu = bar.showMenu;
    args.hideSyncIcon = bar.hideSyncIcon;
    args.hideWarningIcon = bar.hideWarningIcon;
    QPointer<GenListPage> self(const_cast<GenListPage*>(this));
    if (bar.backShowsList) {
        args.onBack = [self] {
            if (!self) return;
            self->model_->showList();
            self->requestDraw();
        };
    } else {
        args.onBack = [self] {
            if (!self) return;
            const PageRef ref = self->pageRef();
            if (!ref.mounted()) return;
            spawn(ListPageModel::leave(self->model_, ref), reportWidgetFailure(ref, "Leaving a list failed"));
        };
    }
    if (bar.hasSelect) {
        args.saveLabel = TS::l("1^Select");
        const std::string title = bar.title;
        args.onSave = [self, title](PageRef) { return listPageQueueSelect(self, title); };
    }
    if (bar.hasClear) {
        args.onClear = [self] {
            if (self) ListPageModel::clear(self->pageRef());
        };
    }
    args.onPluginCode = [self] {
        if (!self) return;
        const PageRef ref = self->pageRef();
        if (ref.mounted())
            spawn(ListPageModel::pluginCode(ref), reportWidgetFailure(ref, "The plug-in list did not open"));
    };
    return args;
}

void GenListPage::argumentsChanged() {
    const GenListArguments* list = listArguments();
    if (!list) {
        scaffold_->setDrawerDragEnabled(!canGoBack());
        return;
    }
    // The same arguments again (a page above closed): the list, its cards and the preview stay as
    // they are; only a window that crossed the phone size meanwhile changes the frame.
    if (listArguments_ && *listArguments_ == *list && list_) {
        scaffold_->setDrawerDragEnabled(!canGoBack() && !list->hideMenu);
        if (model_->layout(screen()) != shown_) requestDraw();
        return;
    }
    listArguments_ = *list;
    model_ = std::make_shared<ListPageModel>(controller_, translation_, notifier_);
    model_->setArguments(*list);
    listTitle_.reset();
    if (list_) list_->deleteLater();
    list_ = nullptr;
    preview_ = nullptr;
    previewPage_ = nullptr;
    if (controller_) makeList();
    draw();
    fetchTitle();
}

void GenListPage::rebuildPage() {
    if (!listArguments()) {
        GenPage::rebuildPage();
        return;
    }
    // A flow of the preview may ask for it: its widgets go on the next turn, not under it.
    requestDraw();
    fetchTitle();
}

void GenListPage::makeList() {
    const GenProperty property = model_->property();
    GenList::Args a;
    a.controller = controller_;
    a.translation = translation_;
    a.arguments = model_->arguments();
    QPointer<GenListPage> self(this);
    a.onPreview = [self](GenControls controls, std::int64_t objectId) {
        if (self) self->onListSelection(std::move(controls), objectId);
    };
    a.width = property.listMaxWidth;
    a.selectedId = model_->selectedId();
    a.notifier = notifier_;
    a.developerMode = developerMode();
    a.refreshPage = [self] {
        if (self) self->requestDraw();
    };
    a.refreshPreview = [self] {
        if (self) self->refreshPreview();
    };
    const bool split = !isPhone(screen());
    a.hasPreviewPanel = split && property.listPreview;
    a.previewShown = split && !model_->previewControls().empty();
    list_ = new GenList(std::move(a), this);
    list_->setObjectName("genList");
    list_->hide();
}

QWidget* GenListPage::makePreview(bool splitView) {
    const GenListArguments& arguments = model_->arguments();
    ControlsToWidgetArgs a;
    a.translation = translation_;
    a.controller = controller_;
    a.tableName = arguments.tableName;
    a.parentTableName = arguments.parentTableName;
    a.parentId = arguments.parentId;
    a.objectId = model_->selectedId();
    a.controls = model_->previewControls();
    a.isSelect = arguments.isSelect;
    a.splitView = splitView;
    a.previewShown = true;
    QPointer<GenListPage> self(this);
    a.onPreviewControls = [self](GenControls controls, std::int64_t objectId, std::string command) {
        return listPagePreviewChanged(self, std::move(controls), objectId, std::move(command));
    };
    a.onDropdown = [](GenControlPtr control) { return listPageNoDropdown(std::move(control)); };
    a.maxWidth = model_->property().listMaxWidth;
    a.developerMode = developerMode();
    a.screen = screen();
    auto* scroll = new QScrollArea();
    scroll->setObjectName("previewScroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);
    preview_ = new ControlsToWidget(std::move(a), scroll);
    preview_->setObjectName("listPreview");
    scroll->setWidget(preview_);
    // The page's white shows through.
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    preview_->setAutoFillBackground(false);
    return scroll;
}

void GenListPage::draw() {
    drawPending_ = false;
    const GenListArguments* list = listArguments();
    if (!list) return;
    const ScreenMetrics metrics = screen();
    const ListLayout layout = model_->layout(metrics);
    const GenProperty property = model_->property();

    // The list leaves the old body before it goes, and is put in the new one, keeping its focus.
    QPointer<QWidget> hadFocus = window()->focusWidget();
    previewFocused_ = hadFocus && previewPage_ && previewPage_->previewPart()->isAncestorOf(hadFocus);
    if (!list_ || !hadFocus || !list_->isAncestorOf(hadFocus)) hadFocus = nullptr;
    if (list_) {
        list_->hide();
        list_->setParent(this);
    }
    preview_ = nullptr;
    previewPage_ = nullptr;

    auto* body = new QWidget();
    body->setObjectName("listPageBody");
    auto* column = new QVBoxLayout(body);
    const EdgeInsets padding = model_->padding(metrics).getPadding(metrics);
    column->setContentsMargins(int(padding.left), int(padding.top), int(padding.right), int(padding.bottom));
    column->setSpacing(0);
    if (list_) {
        if (layout == ListLayout::phonePreview) {
            column->addWidget(makePreview(property.listPreview));
        } else if (layout == ListLayout::split && !model_->previewControls().empty()) {
            list_->setPreviewFlags(property.listPreview, true);
            list_->setSelectedId(model_->selectedId());
            previewPage_ = new PreviewPage(list_, makePreview(property.listPreview), body);
            column->addWidget(previewPage_);
            list_->show();
        } else {
            const bool split = layout == ListLayout::split;
            list_->setPreviewFlags(split && property.listPreview, false);
            list_->setSelectedId(model_->selectedId());
            list_->setParent(body);
            column->addWidget(list_);
            list_->show();
        }
    }
    scaffold_->setBackgroundColors(model_->backgroundColors(metrics));
    scaffold_->setBody(body);
    // The base's title body went with the old body.
    GenPage::title_ = nullptr;
    // Shown now rather than on the layout's next turn: the focus can be put back at once.
    body->show();
    scaffold_->setTitleBar(titleBarArgs());
    scaffold_->setDrawerDragEnabled(!canGoBack() && !list->hideMenu);
    if (hadFocus && hadFocus->isVisible()) hadFocus->setFocus(Qt::OtherFocusReason);
    keepFocusOnList();
    shown_ = layout;
    drawn_ = true;
}

void GenListPage::keepFocusOnList() {
    // The preview's layout takes the first focus as a form would; beside the list the keyboard
    // stays on the list until Tab moves it over.
    if (shown_ != ListLayout::split || !previewPage_ || !list_) return;
    QWidget* focus = window()->focusWidget();
    if (!focus || !previewPage_->previewPart()->isAncestorOf(focus)) return;
    if (previewFocused_) return;
    QLineEdit* search = list_->list() ? list_->list()->searchField() : nullptr;
    QWidget* target = search && search->isVisibleTo(list_) ? static_cast<QWidget*>(search) : list_->list()->cardView();
    if (target) target->setFocus(Qt::OtherFocusReason);
}

void GenListPage::keyPressEvent(QKeyEvent* event) {
    const GenListArguments* list = listArguments();
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && list && list->isSelect &&
        canGoBack()) {
        event->accept();
        const PageRef ref = pageRef();
        if (ref.mounted()) spawn(ListPageModel::leave(model_, ref), reportWidgetFailure(ref, "Leaving a list failed"));
        return;
    }
    GenPage::keyPressEvent(event);
}

void GenListPage::showEvent(QShowEvent* event) {
    GenPage::showEvent(event);
    keepFocusOnList();
}

void GenListPage::requestDraw() {
    if (drawPending_) return;
    drawPending_ = true;
    QPointer<GenListPage> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self && self->drawPending_) self->draw();
        },
        Qt::QueuedConnection);
}

void GenListPage::fetchTitle() {
    if (!controller_ || !listArguments()) return;
    const std::uint64_t fetch = ++titleFetch_;
    const PageRef ref = pageRef();
    spawn(listPageFetchTitle(QPointer<GenListPage>(this), fetch, model_, ref), [](const std::string& error) {
        LogService::warning("The title of a list did not load: " + error);
    });
}

void GenListPage::refreshPreview() {
    if (previewRefreshQueued_) return;
    previewRefreshQueued_ = true;
    // Dropped with the page when it goes first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            previewRefreshQueued_ = false;
            refreshPreviewNow();
        },
        Qt::QueuedConnection);
}

void GenListPage::refreshPreviewNow() {
    if (!controller_ || !listArguments()) return;
    fetchTitle();
    if (model_->previewControls().empty() || model_->selectedId() < 0) return;
    const std::uint64_t fetch = ++previewFetch_;
    GenRequest r;
    r.isSelect = listArguments()->isSelect;
    r.objectId = model_->selectedId();
    r.args = listArguments()->getArgs;
    r.context = pageRef();
    spawn(listPageRefreshPreview(QPointer<GenListPage>(this), fetch, controller_, listArguments()->tableName,
                                 std::move(r)),
          [](const std::string& error) { LogService::warning("The preview of a list did not load: " + error); });
}

void GenListPage::showRefreshedPreview(std::uint64_t fetch, GenControls controls, std::int64_t objectId) {
    if (fetch != previewFetch_ || !listArguments() || objectId != model_->selectedId() || controls.empty()) return;
    model_->onSelection(std::move(controls), objectId, false);
    // Beside the list the preview takes its new controls in place (focus and scroll kept, each
    // renderer updated); only a frame to change or draw is built again.
    if (!drawPending_ && shown_ == ListLayout::split && previewPage_ && preview_ &&
        model_->layout(screen()) == shown_) {
        preview_->setControls(model_->previewControls(), {});
        return;
    }
    requestDraw();
}

void GenListPage::refreshAll() {
    if (!list_ || !listArguments()) return;
    // A preview of its own (the till's ticket) is not of the cards: its list stays as it is.
    if (!model_->property().previewShowsCard) return;
    list_->queueRebuild();
    fetchTitle();
}

void GenListPage::showTitle(std::uint64_t fetch, const std::string& title) {
    // An older fetch never overwrites a newer one.
    if (fetch != titleFetch_ || !listArguments()) return;
    listTitle_ = title;
    scaffold_->setTitleBar(titleBarArgs());
}

void GenListPage::onListSelection(GenControls controls, std::int64_t objectId) {
    // No record to preview (the list found nothing): nothing to do when none is shown.
    if (controls.empty() && model_->previewControls().empty() && model_->selectedId() == objectId) return;
    if (!model_->onSelection(std::move(controls), objectId, false)) return;
    if (list_) list_->setSelectedId(objectId);
    requestDraw();
}

void GenListPage::onPreviewChanged(GenControls controls, std::int64_t objectId) {
    if (shown_ == ListLayout::split) {
        const bool sameRecord = !controls.empty() && objectId == model_->selectedId();
        // The list refreshes the selected card through the shared notifier.
        model_->onPreviewControls(std::move(controls), objectId);
        // The shown record's preview again (a tab or a switch of its own pressed): taken in place,
        // so that the keyboard stays where it was.
        if (sameRecord && !drawPending_ && previewPage_ && preview_ && model_->layout(screen()) == shown_) {
            preview_->setControls(model_->previewControls(), {});
            return;
        }
    } else {
        model_->onSelection(std::move(controls), objectId, false);
    }
    requestDraw();
}

void GenListPage::resizeEvent(QResizeEvent* event) {
    GenPage::resizeEvent(event);
    if (!drawn_ || !listArguments()) return;
    // Crossing the phone size changes the frame; the list stays.
    if (model_->layout(screen()) != shown_) {
        requestDraw();
        return;
    }
    // Any other size: the two halves follow the page by themselves, and the preview's controls
    // take their widths for the new size in place (a frame about to be drawn takes them anyway).
    if (preview_ && !drawPending_) preview_->setScreen(screen());
}

}  // namespace neska
