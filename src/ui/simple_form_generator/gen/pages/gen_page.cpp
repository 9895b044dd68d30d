/*
 * Gives every page a scaffold with a title bar and a swappable body, and builds the page that
 * lists menu entries as cards of tiles. New route arguments are stored first, then the title label
 * and the title bar are set from them, and argumentsChanged lets the subclass fill its body. The
 * menu page answers with an empty body and a spawned load, whose result returns through
 * showGroups. A build number ties each load to the arguments it was started for, so a late result
 * cannot replace newer content.
 */
#include "ui/simple_form_generator/gen/pages/gen_page.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "base/services/log_service.h"
#include "base/services/shared_pref.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/page_primitives.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/shared/app_scaffold.h"
#include "ui/simple_form_generator/gen/ui/shared/bar_icon_button.h"
#include "ui/simple_form_generator/gen/ui/shared/widget_page.h"

namespace neska {

namespace {

// A body that shows the page's title until the page draws its screen.
QWidget* titleBody(QLabel** title) {
    auto* body = new QWidget();
    auto* layout = new QVBoxLayout(body);
    *title = new QLabel(body);
    (*title)->setObjectName("pageTitle");
    QFont f = (*title)->font();
    // Scaled from the widget's own font: a 10 point default gives a 14 point title.
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    (*title)->setFont(f);
    layout->addWidget(*title);
    layout->addStretch(1);
    return body;
}

}  // namespace

GenPage::GenPage(std::shared_ptr<GenController> controller, std::shared_ptr<TranslationService> translation,
                 QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)), translation_(std::move(translation)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scaffold_ = new AppScaffold(this);
    layout->addWidget(scaffold_);
    // title_ points into this body, so whoever replaces the body must also null title_, or the
    // next setRouteArguments would write to a label that went with it.
    scaffold_->setBody(titleBody(&title_));
}

void GenPage::setRouteArguments(const RouteArguments& arguments) {
    arguments_ = arguments;
    // On no route the page shows nothing and keeps its widgets: the window may be going.
    if (std::holds_alternative<std::monostate>(arguments_)) {
        // Subclasses are still told, so they must expect every argument accessor to return null
        // here.
        argumentsChanged();
        return;
    }
    std::string title;
    // Arguments of any other kind leave the title empty; a list has only its table name to show at
    // this point.
    if (const auto* form = formArguments()) title = form->title;
    else if (const auto* menu = menuArguments()) title = menu->title;
    else if (const auto* list = listArguments()) title = list->tableName;
    if (title_) title_->setText(QString::fromStdString(title));
    scaffold_->closeDrawer();
    // Runs before argumentsChanged, so an override of titleBarArgs sees the new arguments but none
    // of the state that argumentsChanged is about to rebuild.
    scaffold_->setTitleBar(titleBarArgs());
    argumentsChanged();
}

bool GenPage::developerMode() { return SharedPref::isDeveloperMode(); }

// True only for a direct child of a PageStack that hosts it with more than one page on the stack;
// a page without a parent fails the cast and gets false.
bool GenPage::canGoBack() const {
    auto* stack = qobject_cast<const PageStack*>(parentWidget());
    return stack && stack->hostOf(this) && stack->size() > 1;
}

TitleBar::Args GenPage::baseTitleBar(const std::string& title) const {
    TitleBar::Args args;
    args.title = title;
    args.isDeveloperMode = developerMode();
    args.showBack = canGoBack();
    // Back and menu exclude each other: the bottom page of a stack offers the menu, a page above
    // it the arrow.
    args.showMenu = !args.showBack;
    QPointer<const GenPage> self(this);
    args.onBack = [self] {
        if (!self) return;
        // The host is looked up when the button is pressed, not when the bar is built, and nothing
        // of the page is touched after close.
        if (PageHost* host = PageStack::hostFor(self)) host->close(PageResult{});
    };
    return args;
}

std::optional<TitleBar::Args> GenPage::titleBarArgs() const { return std::nullopt; }

// ---- GenMenuPage

namespace {

Task<void> fillMenuPage(QPointer<GenMenuPage> page, std::uint64_t build, std::string name) {
    MenuItems items = co_await loadMenuItems(name);
    // The page may be destroyed while the entries load, so it is checked again after the wait.
    if (!page) co_return;
    page->showGroups(build, createGroups(items));
}

}  // namespace

GenMenuPage::GenMenuPage(std::shared_ptr<TranslationService> translation, std::shared_ptr<GenController> controller,
                         QWidget* parent)
    : GenPage(std::move(controller), std::move(translation), parent) {
    setObjectName("GenMenuPage");
    scaffold_->setDrawerDragEnabled(true);
    scaffold_->setBackgroundColors({0xFFF8FAFD, 0xFFF8FAFD});
    scaffold_->setBody(new QWidget());
    title_ = nullptr;
}

std::optional<TitleBar::Args> GenMenuPage::titleBarArgs() const {
    const GenMenuArguments* menu = menuArguments();
    TitleBar::Args args = baseTitleBar(menu ? menu->title : std::string());
    const std::string title = menu ? menu->title : std::string();
    const std::string name = menu ? menu->childTableName : std::string();
    QPointer<const GenMenuPage> self(this);
    args.onPluginCode = [self, title, name] {
        PageHost* host = self ? PageStack::hostFor(self) : nullptr;
        if (!host || !host->mounted()) return;
        startAction(host->ref(), [title, name](PageRef page) {
            return openMenuEntry(page, GenMenuItem::form("plugin_code", title, name));
        });
    };
    return args;
}

void GenMenuPage::argumentsChanged() {
    // Counted up even when no menu follows, which makes a load still under way stale: if it
    // started as build 1 and this makes it 2, showGroups drops its answer.
    ++build_;
    groupCount_ = 0;
    const GenMenuArguments* menu = menuArguments();
    if (!menu) return;
    // Empty until the entries come.
    scaffold_->setBody(new QWidget());
    spawn(fillMenuPage(QPointer<GenMenuPage>(this), build_, menu->childTableName), [](const std::string& error) {
        LogService::warning("The menu page's entries did not load: " + error);
    });
}

void GenMenuPage::showGroups(std::uint64_t build, const MenuGroups& groups) {
    // An answer for an earlier build, or for a page on no route any more.
    if (build != build_ || !menuArguments()) return;
    const GenMenuArguments menu = *menuArguments();
    const double maxWidth = controller_ ? controller_->genGetProperty(menu.childTableName).listMaxWidth : 1000;
    const QWidget* frame = window();
    const EdgeInsets padding = AppPadding{.maxWidth = maxWidth}.getPadding(
        ScreenMetrics{double(frame->width()), double(frame->height())});

    auto* scroll = new QScrollArea();
    scroll->setObjectName("menuScroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget(scroll);
    content->setObjectName("menuContent");
    auto* column = new QVBoxLayout(content);
    // The fraction is cut before the fixed inset is added: a left padding of 20.6 gives 20 + 10 =
    // 30.
    column->setContentsMargins(int(padding.left) + 10, int(padding.top) + 18, int(padding.right) + 10,
                               int(padding.bottom) + 10);
    column->setSpacing(0);
    QPointer<GenMenuPage> self(this);
    for (const auto& group : groups) {
        auto* card = new QWidget(content);
        card->setObjectName("menuCard");
        card->setAttribute(Qt::WA_StyledBackground);
        // The id selector keeps the white background and round corners on the card; a bare rule
        // would pass down to the tiles inside it.
        card->setStyleSheet("#menuCard { background: white; border-radius: 18px; }");
        auto* tiles = new QVBoxLayout(card);
        tiles->setContentsMargins(14, 0, 14, 0);
        tiles->setSpacing(0);
        for (const MenuTile& tile : group) {
            QLabel* leading = nullptr;
            if (tile.item.icon) {
                leading = new QLabel(QString::fromStdString(tile.item.icon->name));
                leading->setFont(iconFont(24));
                QPalette palette = leading->palette();
                // fromRgba keeps the alpha byte, which the plain QColor constructor would ignore.
                palette.setColor(QPalette::WindowText, QColor::fromRgba(tile.item.icon->color.value_or(0xFF1967D2)));
                leading->setPalette(palette);
            }
            // Copied for the tap handler, which runs long after groups has gone.
            const GenMenuItem item = tile.item;
            // Through the page's one-action guard, as every tap of a page.
            auto onTap = [self, item] {
                if (!self) return;
                startAction(static_cast<const QObject*>(self.data()),
                            [item](PageRef page) { return openMenuEntry(page, item); });
            };
            tiles->addWidget(settingsTile(onTap, item.title, leading, tile.isLast, card));
        }
        column->addWidget(card);
        column->addSpacing(26);
    }
    column->addStretch(1);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    // Must follow setWidget, which turns the content's background fill on; before it, this call
    // would be undone and the scaffold's colour hidden.
    content->setAutoFillBackground(false);
    scroll->setAutoFillBackground(false);
    groupCount_ = static_cast<int>(groups.size());
    scaffold_->setBody(scroll);
}

}  // namespace neska
