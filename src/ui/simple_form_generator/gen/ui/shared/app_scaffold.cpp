/*
 * Builds the frame of a page: a title bar over a body in a vertical layout, with a dimming scrim,
 * a side menu and a drag strip that stay outside that layout and are placed by hand. The title
 * bar's menu action or a drag from the left edge opens the drawer; the scrim, Escape, a close
 * button or a chosen row closes it, and focus goes back to the widget that had it. The menu is
 * made at the first opening and kept. It follows one menu load and swaps its whole view between a
 * busy bar, an error with a retry, and the rows. A separate function builds tiles for settings
 * lists.
 */
#include "ui/simple_form_generator/gen/ui/shared/app_scaffold.h"

#include <QApplication>
#include <algorithm>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "ui/simple_form_generator/gen/ui/shared/app_text.h"
#include "ui/simple_form_generator/gen/ui/shared/bar_icon_button.h"
#include "ui/simple_form_generator/gen/ui/shared/buttons.h"
#include "ui/simple_form_generator/gen/ui/shared/frames.h"
#include "ui/simple_form_generator/gen/ui/shared/popups.h"
#include "ui/simple_form_generator/gen/ui/shared/widget_page.h"

namespace neska {

namespace {

constexpr ArgbColor kBlue = 0xFF1967D2;
constexpr ArgbColor kHeaderText = 0xFFCDE1FB;

// The label's text is the icon's name, which the icon font draws as a glyph, so an empty name
// gives a blank square that still takes its room. QLabel draws its text in the WindowText role,
// which is why the colour goes there.
QLabel* iconLabel(const std::string& name, int size, ArgbColor color, QWidget* parent) {
    auto* label = new QLabel(QString::fromStdString(name), parent);
    label->setFont(iconFont(size));
    label->setFixedSize(size, size);
    label->setAlignment(Qt::AlignCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(color));
    label->setPalette(palette);
    return label;
}

// A flow that does its work at once: a tap routed through the page's one-action guard.
Task<void> runNow(std::function<void()> work) {
    // The function is taken by value, so the coroutine's frame owns it and it outlives the
    // caller's temporary.
    work();
    co_return;
}

Task<void> signOutFlow(PageRef) {
    // A false result means that there was nothing to sign out of; it is logged and the flow still
    // ends normally.
    if (!signOut()) LogService::warning("Sign-out: no window to sign out of");
    co_return;
}

// The blue box of the header: square corners but the top right (15) and the bottom left (30).
class HeaderBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(kBlue));
        // The radii are given in the order top left, top right, bottom left, bottom right.
        p.drawPath(roundedPath(RoundedRect{toLookRect(QRectF(rect())), BorderRadius{0, 15, 30, 0}}));
    }
};

// The divider between groups of rows: 1 pixel in 0xFFE5E8EE, 30 in from the left, 140 from the right.
class SplitLine : public QWidget {
public:
    explicit SplitLine(QWidget* parent) : QWidget(parent) {
        setObjectName("drawerSplit");
        // The line is drawn at y = 3, so 3 empty pixels lie above it and 3 below.
        setFixedHeight(7);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The 170 is both insets together: a width of 300 gives a line of 130 pixels starting at x
        // = 30. Below 170 the difference would be negative, so it is held at 0 and nothing is
        // drawn.
        p.fillRect(QRect(30, 3, qMax(0, width() - 170), 1), QColor::fromRgba(0xFFE5E8EE));
    }
};

// The tile's divider: 1 pixel in 0xFFDCDCDC across the tile.
QWidget* dividerLine(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setObjectName("tileDivider");
    line->setFixedHeight(1);
    // A plain child widget does not paint its Window colour unless automatic filling is on;
    // without this the divider would be invisible.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(0xFFDCDCDC));
    line->setPalette(palette);
    return line;
}

// The dimmed page behind an open drawer: a click on it closes the drawer.
class Scrim : public QWidget {
public:
    Scrim(AppScaffold* scaffold) : QWidget(scaffold), scaffold_(scaffold) { setObjectName("drawerScrim"); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0, 0, 0, 0x8A)); }
    // Accepting the press keeps it from passing on to the scaffold. The drawer closes on the
    // release, so the whole click is spent on the scrim.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        event->accept();
        scaffold_->closeDrawer();
    }

private:
    AppScaffold* scaffold_;
};

// A thin strip at the left edge: dragging from it to the right opens the drawer.
class DragEdge : public QWidget {
public:
    // The strip stays a child of the scaffold outside its layout; AppScaffold::placeOverlay gives
    // it its place and size.
    DragEdge(AppScaffold* scaffold) : QWidget(scaffold), scaffold_(scaffold) {
        setObjectName("drawerDragEdge");
        setCursor(Qt::OpenHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        start_ = event->position().x();
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        // Qt keeps sending moves to the pressed widget after the pointer has left it, so a
        // distance larger than the strip's own width can be measured. A press at x = 5 opens the
        // drawer at x = 36, not yet at 35. Resetting the start first makes one drag open the
        // drawer once.
        if (start_ >= 0 && event->position().x() - start_ > 30) {
            start_ = -1;
            scaffold_->openDrawer();
        }
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        start_ = -1;
        event->accept();
    }

private:
    AppScaffold* scaffold_;
    // Where the press began, in the strip's own coordinates; -1 while no drag is being followed.
    double start_ = -1;
};

}  // namespace

// ---- DrawerRow

DrawerRow::DrawerRow(const std::string& label, const std::optional<GenIcon>& icon, std::function<void()> onTap,
                     QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)) {
    setObjectName("drawerRow");
    setAccessibleName(QString::fromStdString(label));
    setFocusPolicy(Qt::StrongFocus);
    // Makes Qt send the HoverEnter and HoverLeave events that event() turns into the hovered
    // state.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 4, 16, 4);
    row->setSpacing(16);
    // A row without an icon still gets an empty 24-pixel glyph, so its caption lines up with the
    // others. The grey applies both when there is no icon and when the icon names no colour.
    QLabel* glyph = iconLabel(icon ? icon->name : std::string(), 24, icon && icon->color ? *icon->color : 0xFF5F6368, this);
    row->addWidget(glyph);
    caption_ = new AppText(TextType::subTitle, label, this);
    row->addWidget(caption_, 1);
}

void DrawerRow::setSelected(bool selected) {
    selected_ = selected;
    update();
}

QString DrawerRow::label() const { return caption_->text(); }

QSize DrawerRow::sizeHint() const { return QSize(SideMenu::kWidth, 48); }

// The tints are mostly transparent: alpha 0x1F is about 12 % and 0x14 about 8 %. Selection wins
// over hovering, so the two are not added together. The blue bar is painted last and covers the
// left side of the focus frame.
void DrawerRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (selected_) p.fillRect(rect(), QColor::fromRgba(0x1F1967D2));
    else if (hovered_) p.fillRect(rect(), QColor::fromRgba(0x14000000));
    if (hasFocus()) {
        p.setPen(QPen(QColor::fromRgba(kBlue), 2));
        // A 2-pixel pen is centred on the rectangle's edge; moving the edge in by 1 keeps the
        // whole stroke inside the row.
        p.drawRect(rect().adjusted(1, 1, -1, -1));
    }
    if (selected_) p.fillRect(QRect(0, 0, 4, height()), QColor::fromRgba(kBlue));
}

// A tap counts when the left button is released inside the row, so dragging off the row before
// letting go cancels it.
void DrawerRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        if (onTap_) onTap_();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// Auto-repeat is skipped so that a held key gives one tap. Other keys go to the base class, which
// passes them up to the parents; that is how Escape on a row reaches SideMenu::keyPressEvent.
void DrawerRow::keyPressEvent(QKeyEvent* event) {
    if (!event->isAutoRepeat() && isPressKey(event->key())) {
        event->accept();
        if (onTap_) onTap_();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool DrawerRow::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::HoverEnter: hovered_ = true; update(); break;
        case QEvent::HoverLeave: hovered_ = false; update(); break;
        default: break;
    }
    // The base class still gets every event, hover included, since this override only takes note
    // of them.
    return QWidget::event(event);
}

// ---- SideMenu

SideMenu::SideMenu(AppScaffold* scaffold, QWidget* parent) : QWidget(parent), scaffold_(scaffold) {
    setObjectName("sideMenu");
    // The menu itself takes no focus; its buttons and rows do.
    setFocusPolicy(Qt::NoFocus);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    // Builds the first view too, so content_ is set once the constructor is done.
    follow(MainMenuCache::get());
}

// Makes the given load the one on show and draws its present state at once. While it is pending,
// one more rebuild follows when it finishes. The menu may be destroyed before then, hence the
// guarded pointer.
void SideMenu::follow(std::shared_ptr<MenuLoad> load) {
    load_ = std::move(load);
    rebuild();
    // A finished load is shown already: waiting on it would build the same rows twice.
    if (load_->state() != MenuLoad::State::pending) return;
    QPointer<SideMenu> self(this);
    // Held weakly so that the callback given to the load does not keep that same load alive. If
    // the load is gone, lock() gives null, which does not match the current load, and nothing is
    // rebuilt.
    std::weak_ptr<MenuLoad> followed = load_;
    load_->whenDone([self, followed] {
        // A retry may have replaced the load this menu waited for.
        if (self && self->load_ == followed.lock()) self->rebuild();
    });
}

// The new load replaces the old one in load_, so a late answer from the old one is ignored by the
// comparison in follow().
void SideMenu::retryLoadMenu() { follow(MainMenuCache::retry()); }

void SideMenu::rebuild() {
    QWidget* next = nullptr;
    // These pointers belong to the view that is about to be replaced, so they must go before it
    // does.
    rows_.clear();
    switch (load_->state()) {
        case MenuLoad::State::pending:
            view_ = View::loading;
            next = buildLoading();
            break;
        case MenuLoad::State::failed:
            view_ = View::error;
            next = buildError();
            break;
        case MenuLoad::State::loaded:
            view_ = View::rows;
            next = buildRows(load_->items());
            break;
    }
    // Asked before the old view is hidden, because hiding it makes Qt move the focus elsewhere and
    // the answer would be lost.
    const bool hadFocus = content_ && content_->isAncestorOf(QApplication::focusWidget());
    if (content_) {
        content_->hide();
        // Deletion is deferred because a rebuild can start from the Retry button inside this very
        // view, whose click is still being handled. Until then the view is hidden, so it takes no
        // room in the layout and no part in the Tab order.
        content_->deleteLater();
    }
    content_ = next;
    layout_->addWidget(content_);
    // A menu that is hidden and had no focus leaves the focus with the page.
    if (hadFocus || isVisible()) {
        if (QWidget* first = content_->nextInFocusChain(); first && content_->isAncestorOf(first)) {
            first->setFocus(Qt::OtherFocusReason);
        }
    }
}

// Places the button over the view's top left corner without adding it to the view's layout, so the
// centred content is not pushed aside. The rows view does not need it, since its header has a
// closing button of its own.
void SideMenu::addCloseButton(QWidget* view) {
    auto* close = new QToolButton(view);
    close->setObjectName("drawerCloseButton");
    close->setText("close");
    close->setFont(iconFont(24));
    close->setToolTip(QString::fromStdString(TS::l("3759^Close")));
    close->setAccessibleName("Close");
    close->setAutoRaise(true);
    close->setFocusPolicy(Qt::StrongFocus);
    close->setFixedSize(40, 40);
    close->move(8, 8);
    connect(close, &QToolButton::clicked, this, [this] { closeDrawer(); });
}

QWidget* SideMenu::buildLoading() {
    auto* view = new QWidget(this);
    view->setObjectName("drawerLoading");
    auto* column = new QVBoxLayout(view);
    column->addStretch(1);
    auto* progress = new QProgressBar(view);
    progress->setObjectName("menuProgress");
    // An empty range makes the progress bar a busy indicator, as the load reports no share done.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedSize(120, 6);
    column->addWidget(progress, 0, Qt::AlignHCenter);
    column->addStretch(1);
    addCloseButton(view);
    return view;
}

QWidget* SideMenu::buildError() {
    auto* view = new QWidget(this);
    view->setObjectName("drawerError");
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(16, 0, 16, 0);
    column->addStretch(1);
    auto* text = new AppText(TextType::subTitle, TS::l("3757^Error loading menu"),
                             AppText::Options{.textAlign = Qt::AlignCenter, .maxLines = 2}, view);
    text->setObjectName("menuError");
    column->addWidget(text);
    column->addSpacing(16);
    auto* retry = new Button(Button::Options{.type = ButtonType::main,
                                             .name = "retry",
                                             .label = TS::l("3758^Retry"),
                                             .onPressed =
                                                 [self = QPointer<SideMenu>(this)](PageRef) {
                                                     return runNow([self] {
                                                         // Checked when the work runs, as the menu may be
                                                         // gone by then.
                                                         if (self) self->retryLoadMenu();
                                                     });
                                                 },
                                             .icon = GenIcon{"refresh", 0xFFFFFFFF}},
                             view);
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    addCloseButton(view);
    return view;
}

QWidget* SideMenu::buildHeader(QWidget* parent) {
    const SideMenuHeader texts = sideMenuHeader();
    auto* line = new QWidget(parent);
    line->setObjectName("drawerHeader");
    auto* outer = new QVBoxLayout(line);
    outer->setContentsMargins(0, 0, 0, 20);
    auto* box = new HeaderBox(line);
    outer->addWidget(box);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(16, 8, 15, 16);
    column->setSpacing(0);
    auto* row = new QHBoxLayout();
    row->setSpacing(15);
    column->addLayout(row);

    auto* menu = new BarIconButton(QString(), QStringLiteral("drawerMenuButton"), box);
    menu->setAccessibleName("Close");
    auto* turned = new Rotate(90, iconLabel("menu", 24, 0xFFFFFFFF, nullptr), menu);
    // The turned icon lies on top of the button and would otherwise catch the clicks meant for it.
    turned->setAttribute(Qt::WA_TransparentForMouseEvents);
    turned->setGeometry(8, 8, 24, 24);
    connect(menu, &QToolButton::clicked, this, [this] { closeDrawer(); });
    row->addWidget(menu);

    auto* product = new AppText(TextType::primary, texts.product,
                                AppText::Options{.style = TextStyle{.color = kHeaderText, .fontSize = 18,
                                                                    .fontWeight = 500}},
                                box);
    product->setObjectName("drawerProduct");
    row->addWidget(product);
    auto* version = new AppText(TextType::primary, texts.version,
                                AppText::Options{.style = TextStyle{.color = kHeaderText, .fontSize = 10}, .maxLines = 2},
                                box);
    version->setObjectName("drawerVersion");
    row->addWidget(version, 1);

    auto* lines = new QVBoxLayout();
    lines->setContentsMargins(12, 0, 2, 16);
    lines->setSpacing(0);
    column->addLayout(lines);
    for (const auto& [name, text] : {std::pair{"drawerCompany", texts.company}, std::pair{"drawerFolder", texts.folder},
                                     std::pair{"drawerUser", texts.user}}) {
        auto* t = new AppText(TextType::secondary, text, AppText::Options{.fontSize = 12}, box);
        t->setObjectName(name);
        lines->addWidget(t);
    }
    return line;
}

QWidget* SideMenu::buildRows(const MenuItems& items) {
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("drawerRows");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Keeps the scroll area itself from being a Tab stop between the rows.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* list = new QWidget(scroll);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader(list));
    for (size_t i = 0; i < items.size(); ++i) {
        const GenMenuItem& item = items[i];
        if (item.type == GenMenuItemType::separator) {
            column->addWidget(new SplitLine(list));
            continue;
        }
        // Lines count from 1 and separators count too: for a row, a separator and a row the lines
        // are 1 and 3. tapLine and selectedIndex_ use the same numbers.
        const int line = static_cast<int>(i) + 1;
        // The item is captured as a copy because the list belongs to the load, which a retry can
        // replace while the row exists.
        auto* row = new DrawerRow(item.title, item.icon, [this, line, item] { tapLine(line, item); }, list);
        // The selection is kept in the menu and not in the rows, so it survives a rebuild.
        row->setSelected(selectedIndex_ == line);
        rows_.emplace_back(line, row);
        column->addWidget(row);
    }
    auto* signOutRow = new QHBoxLayout();
    signOutRow->setContentsMargins(34, 8, 12, 8);
    signOutRow->addWidget(new Button(Button::Options{.type = ButtonType::main,
                                                     .name = "sign_out",
                                                     .label = TS::l("8^Sign out"),
                                                     .onPressed = [](PageRef page) { return signOutFlow(page); },
                                                     .fontSize = 13,
                                                     .order = 0},
                                     list),
                          1);
    column->addLayout(signOutRow);
    column->addStretch(1);
    // QScrollArea::setWidget turns on background filling for its widget, so the calls that turn it
    // off have to come after this one.
    scroll->setWidget(list);
    // The drawer paints its own white, rounded face.
    list->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

// The rows in menu order, without separators. The pointers hold until the next rebuild; in the
// loading and error views the list is empty.
std::vector<DrawerRow*> SideMenu::rows() const {
    std::vector<DrawerRow*> all;
    for (const auto& [line, row] : rows_) all.push_back(row);
    return all;
}

void SideMenu::tapLine(int line, const GenMenuItem& item) {
    QPointer<SideMenu> self(this);
    // Through the page's guard: while another action of the page runs, the tap changes nothing.
    startAction(this, [self, line, item](PageRef page) {
        if (self) {
            self->selectedIndex_ = line;
            // Each row is set, not just the chosen one, so the earlier selection is cleared in the
            // same pass.
            for (const auto& [l, row] : self->rows_) row->setSelected(l == line);
            self->closeDrawer();
        }
        // Comes after the drawer has closed and given the focus back, so the entry opens from the
        // page's normal state. It runs even when the menu itself is gone.
        return openMenuEntry(page, item);
    });
}

void SideMenu::closeDrawer() {
    if (scaffold_) scaffold_->closeDrawer();
}

QSize SideMenu::sizeHint() const { return QSize(kWidth, 600); }

void SideMenu::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(roundedPath(RoundedRect{toLookRect(QRectF(rect())), BorderRadius{0, 16, 0, 16}}));
}

// Gets the keys that the focused child did not use, so Escape works from any control in the drawer
// that lets it through.
void SideMenu::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        closeDrawer();
        return;
    }
    QWidget::keyPressEvent(event);
}

// A child passes Tab up through its parents until this override takes it. With the controls close,
// A and B, Tab on B goes to close and Shift+Tab on close goes to B. When the focus is on none of
// them, Tab takes the first and Shift+Tab the last.
bool SideMenu::focusNextPrevChild(bool next) {
    // Tab goes round the drawer's own widgets, never to the page behind it.
    std::vector<QWidget*> chain;
    // Qt's focus chain is a ring through the whole window, so it is walked once round back to this
    // widget and filtered to the drawer's descendants. isVisibleTo leaves out an old view that is
    // hidden and awaiting deletion.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            chain.push_back(w);
        }
    }
    if (chain.empty()) return false;
    auto at = std::find(chain.begin(), chain.end(), QApplication::focusWidget());
    QWidget* target = nullptr;
    if (at == chain.end()) target = next ? chain.front() : chain.back();
    else if (next) target = std::next(at) == chain.end() ? chain.front() : *std::next(at);
    else target = at == chain.begin() ? chain.back() : *std::prev(at);
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // True tells Qt that the focus has been moved; otherwise the search would go on.
    return true;
}

// ---- AppScaffold

AppScaffold::AppScaffold(QWidget* parent) : QWidget(parent) {
    setObjectName("appScaffold");
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
}

// Without arguments the bar is removed; with them an existing bar is updated in place, otherwise a
// new one is made.
void AppScaffold::setTitleBar(std::optional<TitleBar::Args> args) {
    if (!args) {
        delete titleBar_;
        titleBar_ = nullptr;
        return;
    }
    QPointer<AppScaffold> self(this);
    // Replaces an onMenu the caller may have set: the scaffold's bar opens the scaffold's drawer.
    args->onMenu = [self] {
        if (self) self->openDrawer();
    };
    if (titleBar_) {
        titleBar_->setArgs(std::move(*args));
        return;
    }
    titleBar_ = new TitleBar(std::move(*args), this);
    // Index 0 keeps the bar on top even when the body was added first.
    layout_->insertWidget(0, titleBar_);
}

void AppScaffold::setBody(QWidget* body) {
    // Setting the same body again must stop here, since the next step would delete the widget
    // being set. The scaffold owns its body; null leaves it without one.
    if (body_ == body) return;
    delete body_;
    body_ = body;
    if (body_) layout_->addWidget(body_, 1);
    // The new body is a later child and would cover the drag strip; placing the overlay raises the
    // strip again.
    placeOverlay();
}

void AppScaffold::setDrawerDragEnabled(bool enabled) {
    dragEnabled_ = enabled;
    // Made at the first enabling and afterwards just shown or hidden, so disabling before that
    // creates nothing.
    if (enabled && !edge_) edge_ = new DragEdge(this);
    if (edge_) edge_->setVisible(enabled);
    placeOverlay();
}

void AppScaffold::setBackgroundColors(std::vector<ArgbColor> colors) {
    colors_ = std::move(colors);
    update();
}

void AppScaffold::openDrawer() {
    if (isDrawerOpen()) return;
    // Noted before the menu is made and shown, because both the menu and the loop below can move
    // the focus.
    focusBeforeDrawer_ = QApplication::focusWidget();
    if (!scrim_) scrim_ = new Scrim(this);
    if (!sideMenu_) sideMenu_ = new SideMenu(this, this);
    // Has to come before the raises: it puts the drag strip on top, and the scrim and then the
    // menu must end up above it.
    placeOverlay();
    scrim_->show();
    scrim_->raise();
    sideMenu_->show();
    sideMenu_->raise();
    // The keyboard starts at the drawer's first control.
    for (QWidget* w = sideMenu_->nextInFocusChain(); w && w != sideMenu_; w = w->nextInFocusChain()) {
        // Buttons in the loading and error views qualify as well, so a drawer opened during
        // loading has a focused control; rebuild() hands the focus on when the rows arrive.
        if (sideMenu_->isAncestorOf(w) && w->isVisibleTo(sideMenu_) && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
}

void AppScaffold::closeDrawer() {
    if (!isDrawerOpen()) return;
    sideMenu_->hide();
    scrim_->hide();
    // Done after hiding, so it overrides whatever widget Qt chose when the focused one vanished. A
    // widget hidden in the meantime does not get the focus back.
    if (focusBeforeDrawer_ && focusBeforeDrawer_->isVisible()) focusBeforeDrawer_->setFocus(Qt::OtherFocusReason);
}

// Read from the widget and not kept as a flag. Since isVisible also depends on the parents, the
// drawer counts as closed while the window is hidden.
bool AppScaffold::isDrawerOpen() const { return sideMenu_ && sideMenu_->isVisible(); }

void AppScaffold::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The colours fill the area behind the body, not the title bar; without a body they fill the
    // whole scaffold.
    const QRectF area = body_ ? QRectF(body_->geometry()) : QRectF(rect());
    if (colors_.size() == 1) {
        p.fillRect(area, QColor::fromRgba(colors_.front()));
        return;
    }
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    for (size_t i = 0; i < colors_.size(); ++i) {
        // Spreads the colours evenly from top to bottom: three colours stand at 0, 0.5 and 1.
        gradient.setColorAt(colors_.size() == 1 ? 0 : double(i) / double(colors_.size() - 1),
                            QColor::fromRgba(colors_[i]));
    }
    p.fillRect(area, gradient);
}

void AppScaffold::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeOverlay();
}

// Gives the widgets outside the layout their geometry, so it must run whenever the size or one of
// them changes. Parts not made yet are skipped.
void AppScaffold::placeOverlay() {
    if (scrim_) scrim_->setGeometry(rect());
    // In a window narrower than the menu's own width, the drawer shrinks to the window.
    if (sideMenu_) sideMenu_->setGeometry(0, 0, qMin(SideMenu::kWidth, width()), height());
    if (edge_) {
        // The strip starts below the title bar so that it does not take the presses meant for the
        // bar.
        const int top = titleBar_ ? titleBar_->height() : 0;
        edge_->setGeometry(0, top, 12, qMax(0, height() - top));
        edge_->raise();
    }
}

// ---- settingsTile

QWidget* settingsTile(std::function<void()> onTap, const std::string& label, QWidget* leading, bool isLast,
                      QWidget* parent) {
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(10);
    auto* row = new QHBoxLayout();
    row->setSpacing(10);
    // The leading widget is optional; without it the label starts at the left edge of the row.
    if (leading) row->addWidget(leading);
    auto* text = new AppText(TextType::primary, label, AppText::Options{.maxLines = 2}, content);
    text->setObjectName("tileLabel");
    row->addWidget(text, 1);
    row->addWidget(iconLabel("arrow_forward_ios", 16, kBlue, content));
    column->addLayout(row);
    column->addSpacing(10);
    // The divider lies under the tile's content and separates it from the next tile, so the last
    // tile has none.
    if (!isLast) column->addWidget(dividerLine(content));
    auto* tile = new ClickableItem(content, ClickableItem::Options{.onTap = std::move(onTap), .color = 0xFFFFFFFF}, parent);
    tile->setObjectName("settingsTile");
    tile->setAccessibleName(QString::fromStdString(label));
    return tile;
}

}  // namespace neska
