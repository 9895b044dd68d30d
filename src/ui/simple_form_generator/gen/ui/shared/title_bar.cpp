/*
 * Lays out a page's title bar: a leading button, a stretch and the actions in one row, with the
 * title centred above them. The pieces are made in rebuild, which turns args_ and phone_ into a
 * plan and replaces the earlier pieces; new arguments or a change between phone and larger size
 * lead there. The bar's own resizes and those of its window are both followed, since the phone
 * test looks at the window. Save and delete go through runAction into a coroutine whose frame
 * keeps the pressed caption looking busy.
 */
#include "ui/simple_form_generator/gen/ui/shared/title_bar.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include "base/services/translation_service.h"
#include "ui/simple_form_generator/gen/ui/shared/widget_page.h"
#include "ui/simple_form_generator/gen/ui/shared/app_text.h"
#include "ui/simple_form_generator/gen/ui/shared/bar_icon_button.h"
#include "ui/simple_form_generator/gen/ui/shared/buttons.h"
#include "ui/simple_form_generator/gen/ui/shared/synchronization_status_widget.h"
#include "screens/simple_form_generator/page_primitives.h"

namespace neska {

namespace {

// The save or delete caption: white text with a click cursor, pressed by the pointer, Enter or
// Space; it looks busy while its flow runs.
class TitleBarCaption : public QWidget {
public:
    TitleBarCaption(const QString& name, const std::string& text, const EdgeInsets& padding, QWidget* parent)
        : QWidget(parent) {
        setObjectName(name);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(QString::fromStdString(text));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(int(padding.left), int(padding.top), int(padding.right), int(padding.bottom));
        AppText::Options options;
        options.textAlign = Qt::AlignCenter;
        text_ = new AppText(TextType::secondary, text, options, this);
        text_->setObjectName(name + QStringLiteral("Text"));
        // The whole caption takes the pointer, also over its text.
        text_->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The label asks for its full text plus 6 px, so a caption of 40 px gets at least 46 and
        // the layout does not squeeze it.
        text_->setMinimumWidth(text_->fontMetrics().horizontalAdvance(text_->text()) + 6);
        layout->addWidget(text_);
    }

    std::function<void()> onPress;

    AppText* text() const { return text_; }
    bool busy() const { return busy_; }
    // Only the label is disabled; the caption keeps its focus and still hears presses, and
    // runAction leaves it to startAction to ignore them. A disabled label paints from the
    // palette's Disabled group, so the half-transparent colour is set there, or the style's own
    // grey would show.
    void setBusy(bool busy) {
        busy_ = busy;
        text_->setEnabled(!busy);
        QPalette p = text_->palette();
        QColor shown = AppText::colorOf(text_->look().color);
        if (busy) shown.setAlphaF(0.5);
        p.setColor(QPalette::Disabled, QPalette::WindowText, shown);
        text_->setPalette(p);
        setProperty("busy", busy);
    }

protected:
    // Acts on the release, so a press that is dragged off the caption and let go outside does
    // nothing.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onPress) onPress();
    }
    // Repeats of a held key are passed on instead of pressing again.
    void keyPressEvent(QKeyEvent* event) override {
        if (!event->isAutoRepeat() && isPressKey(event->key()) && onPress) {
            onPress();
            return;
        }
        QWidget::keyPressEvent(event);
    }
    // Draws nothing but the focus highlight, behind the label; the two focus handlers ask for a
    // repaint so that it appears and goes.
    void paintEvent(QPaintEvent*) override {
        if (!hasFocus()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 40));
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 4, -2, -4), 6, 6);
    }
    void focusInEvent(QFocusEvent* e) override {
        QWidget::focusInEvent(e);
        update();
    }
    void focusOutEvent(QFocusEvent* e) override {
        QWidget::focusOutEvent(e);
        update();
    }

private:
    AppText* text_ = nullptr;
    bool busy_ = false;
};

// The caption looks busy for as long as the flow's frame lives: to its end, or its throw.
class CaptionBusyLook {
public:
    // Copying is deleted because the end of a copy would clear the busy look while the flow still
    // runs.
    explicit CaptionBusyLook(QPointer<QWidget> caption) : caption_(std::move(caption)) { set(true); }
    ~CaptionBusyLook() { set(false); }
    CaptionBusyLook(const CaptionBusyLook&) = delete;
    CaptionBusyLook& operator=(const CaptionBusyLook&) = delete;

private:
    void set(bool busy) {
        // A rebuild during the flow deletes the caption; the QPointer is then null, the cast gives
        // null and nothing is touched. The caption class has no Q_OBJECT, so qobject_cast could
        // not be used here.
        if (auto* c = dynamic_cast<TitleBarCaption*>(caption_.data())) c->setBusy(busy);
    }
    QPointer<QWidget> caption_;
};

// The arguments are taken by value and live in the frame. That matters for action: if it is a
// lambda coroutine, its captures belong to this copy and must last until the wait is over.
Task<void> runTitleBarAction(QPointer<QWidget> caption, TitleBar::PageAction action, PageRef page) {
    CaptionBusyLook look(caption);
    co_await action(page);
}

}  // namespace

TitleBar::TitleBar(Args args, QWidget* parent) : QWidget(parent), args_(std::move(args)) {
    setObjectName(QStringLiteral("titleBar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(kTitleBarHeight));
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(158, 158, 158, 128));
    shadow->setBlurRadius(5);
    shadow->setOffset(0, 3);
    setGraphicsEffect(shadow);
    // Must be set before rebuild, which reads it for the plan. The bar may not be in its final
    // window yet; event() tests again once it is shown or given a new parent.
    phone_ = onPhone();
    rebuild();
}

// Rebuilds even when nothing differs, so no pointer to a piece of the bar may be kept across this
// call.
void TitleBar::setArgs(Args args) {
    args_ = std::move(args);
    rebuild();
}

// As wide as it is given (the size policy expands); its own hint is what its pieces need, so that
// a window never grows from it.
QSize TitleBar::sizeHint() const { return {row_ ? row_->sizeHint().width() : 0, int(kTitleBarHeight)}; }
QSize TitleBar::minimumSizeHint() const { return {0, int(kTitleBarHeight)}; }

// Judged by the size of the whole window, not of the bar, whose height is fixed.
bool TitleBar::onPhone() const {
    const QWidget* w = window();
    return isPhone({double(w->width()), double(w->height())});
}

void TitleBar::rebuild() {
    TitleBarOptions options;
    options.isDeveloperMode = args_.isDeveloperMode;
    options.showBack = args_.showBack;
    options.showMenu = args_.showMenu;
    // An action counts as present when its callback is set; an empty std::function turns into
    // false.
    options.hasSave = bool(args_.onSave);
    options.hasDelete = bool(args_.onDelete);
    options.hasClear = bool(args_.onClear);
    options.phone = phone_;
    plan_ = planTitleBar(options);

    // The old pieces go once the event in hand is done: a press of one of them may be what rebuilds.
    for (QWidget* old : {static_cast<QWidget*>(row_), static_cast<QWidget*>(title_)}) {
        // Both are null on the first build. Taking the old pieces out of the bar at once keeps
        // them from showing beside the new ones until they are deleted.
        if (!old) continue;
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    // These point into the old row and must be cleared with it, or placeTitle would measure
    // widgets that are about to be deleted.
    indicator_ = nullptr;
    leading_ = nullptr;
    actions_.clear();
    row_ = new QWidget(this);
    row_->setObjectName(QStringLiteral("titleBarRow"));
    auto* layout = new QHBoxLayout(row_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    switch (plan_.leading) {
        case TitleBarLeading::back: {
            auto* back = new BarIconButton(QStringLiteral("arrow_back"), QStringLiteral("back"), row_);
            connect(back, &QToolButton::clicked, this, [this] {
                if (args_.onBack) args_.onBack();
            });
            layout->addWidget(back);
            leading_ = back;
            break;
        }
        case TitleBarLeading::menu: {
            auto* menu = new BarIconButton(QStringLiteral("menu"), QStringLiteral("menu"), row_);
            connect(menu, &QToolButton::clicked, this, [this] {
                if (args_.onMenu) args_.onMenu();
            });
            layout->addWidget(menu);
            leading_ = menu;
            break;
        }
        case TitleBarLeading::none: break;
    }
    // The stretch takes up the free width and pushes the items that follow to the right edge.
    layout->addStretch(1);
    for (const TitleBarItem& item : plan_.right) {
        if (QWidget* w = makeItem(item, row_)) {
            layout->addWidget(w);
            actions_.push_back(w);
        }
    }

    AppText::Options titleOptions;
    titleOptions.textAlign = Qt::AlignCenter;
    TextStyle bold;
    bold.color = 0xFFFFFFFF;
    bold.fontWeight = 700;
    titleOptions.style = bold;
    title_ = new AppText(TextType::primary, args_.title, titleOptions, this);
    title_->setObjectName(QStringLiteral("titleBarTitle"));
    // The title lies over the row and lets the pointer through to its buttons.
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // No layout holds the row and the title, so both are placed by hand here and again in
    // resizeEvent. placeTitle needs leading_ and actions_ to be filled by now.
    row_->setGeometry(rect());
    placeTitle();
    // Children added to a bar that is already visible stay hidden until they are shown.
    row_->show();
    title_->show();
    title_->raise();
    // The background is read from plan_ when painting, so a new plan needs a repaint even if no
    // size changed.
    update();
}

// Makes the widget for one planned item as a child of row, which owns it; rebuild skips a null
// result.
QWidget* TitleBar::makeItem(const TitleBarItem& item, QWidget* row) {
    switch (item.kind) {
        case TitleBarItemKind::deleteAction:
        case TitleBarItemKind::saveAction: {
            const bool save = item.kind == TitleBarItemKind::saveAction;
            const std::string text = save ? args_.saveLabel.value_or(TS::l("3^Save")) : TS::l("6^Delete");
            auto* caption = new TitleBarCaption(save ? QStringLiteral("save") : QStringLiteral("delete"), text,
                                                item.padding, row);
            // The callback is stored in the caption itself, so the raw pointer is valid whenever
            // it runs. The action is looked up in args_ at the press.
            caption->onPress = [this, caption, save] { runAction(caption, save ? args_.onSave : args_.onDelete); };
            return caption;
        }
        case TitleBarItemKind::gap: {
            auto* gap = new QWidget(row);
            gap->setObjectName(QStringLiteral("titleBarGap"));
            gap->setFixedWidth(int(item.width));
            return gap;
        }
        case TitleBarItemKind::emptyBox: {
            auto* box = new QWidget(row);
            box->setObjectName(QStringLiteral("titleBarEmpty"));
            box->setFixedWidth(0);
            return box;
        }
        case TitleBarItemKind::clear: {
            auto* clear = new BarIconButton(QStringLiteral("clear"), QStringLiteral("clear"), row);
            connect(clear, &QToolButton::clicked, this, [this] {
                if (args_.onClear) args_.onClear();
            });
            return clear;
        }
        case TitleBarItemKind::syncIndicator:
            // Owned by the row; indicator_ only points to it and is reset on the next rebuild.
            indicator_ = new SynchronizationStatusWidget(args_.hideSyncIcon, args_.hideWarningIcon, row);
            return indicator_;
        case TitleBarItemKind::developer: {
            auto* holder = new QWidget(row);
            holder->setObjectName(QStringLiteral("developerHolder"));
            auto* l = new QHBoxLayout(holder);
            l->setContentsMargins(int(item.padding.left), 0, int(item.padding.right), 0);
            auto* dev = new BarIconButton(QStringLiteral("developer_mode"), QStringLiteral("developer"), holder);
            connect(dev, &QToolButton::clicked, this, [this] {
                if (args_.onPluginCode) args_.onPluginCode();
            });
            l->addWidget(dev);
            return holder;
        }
    }
    return nullptr;
}

// The lambda keeps its own copy of the action because setArgs may replace args_ while the flow
// runs, and the caption is guarded because a rebuild deletes it.
void TitleBar::runAction(QWidget* caption, const PageAction& action) {
    if (!action) return;
    QPointer<QWidget> guarded(caption);
    // Ignored while another action of the page runs; the page's guard is freed when the flow ends.
    startAction(this, [guarded, action](PageRef page) { return runTitleBarAction(guarded, action, page); });
}

void TitleBar::placeTitle() {
    if (!title_) return;
    const double leading = leading_ ? leading_->sizeHint().width() : 0;
    // A plain widget without a layout has a size hint of -1, so the minimum width counts for it: a
    // gap fixed at 12 adds 12, and the empty box adds 0.
    double actions = 0;
    // The indicator counts also while it shows nothing: it may show something at any time.
    for (QWidget* w : actions_) actions += std::max(w->sizeHint().width(), w->minimumWidth());
    // Centred over the whole bar, but never over a button: a long title is cut instead.
    const int w = int(titleBarTitleWidth(width(), leading, actions));
    // A bar 400 wide with a title width of 200 puts the title at 100. With an odd difference the
    // spare pixel falls on the right.
    title_->setGeometry((width() - w) / 2, 0, w, height());
}

void TitleBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient g(0, 0, width(), 0);
    g.setColorAt(0, AppText::colorOf(plan_.background));
    g.setColorAt(1, AppText::colorOf(plan_.background));
    p.fillRect(rect(), g);
}

// The present pieces are fitted first. If the phone test has changed, rebuild replaces them and
// does its own placing, and phone_ must hold the new answer before that.
void TitleBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (row_) row_->setGeometry(rect());
    placeTitle();
    if (const bool phone = onPhone(); phone != phone_) {
        phone_ = phone;
        rebuild();
    }
}

// Showing the bar or moving it to another parent can change which window it belongs to, so the
// filter is moved from the old window to the new one.
bool TitleBar::event(QEvent* event) {
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) {
        // The phone test is on the window's size: follow its resizes too.
        if (QWidget* w = window(); w != watchedWindow_) {
            if (watchedWindow_) watchedWindow_->removeEventFilter(this);
            watchedWindow_ = w;
            // When the bar is itself the window, resizeEvent already hears its resizes and no
            // filter is needed.
            if (w != this) w->installEventFilter(this);
        }
        if (const bool phone = onPhone(); phone != phone_) {
            phone_ = phone;
            rebuild();
        }
    }
    return QWidget::event(event);
}

// Catches what resizeEvent cannot: a window that changes in height alone may cross the phone limit
// while the bar keeps its size. The event is only observed and passed on through the base class.
bool TitleBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedWindow_ && event->type() == QEvent::Resize) {
        if (const bool phone = onPhone(); phone != phone_) {
            phone_ = phone;
            rebuild();
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace neska
