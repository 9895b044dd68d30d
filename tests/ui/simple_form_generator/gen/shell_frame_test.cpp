#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <qcoro/qcorosignal.h>

#include "screens/simple_form_generator/menu_frame.h"
#include "screens/ui_gen/ui_gen_menu.h"
#include "support/folder_test.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/pages/gen_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/shared/app_scaffold.h"
#include "ui/simple_form_generator/gen/ui/shared/app_text.h"
#include "ui/simple_form_generator/gen/ui/shared/buttons.h"

using namespace neska;

namespace {

// Every generic route gets a page of its own kind.
std::optional<PageRoute> genericRoute(const RouteSettings& requested) {
    PageRoute route;
    route.settings = requested;
    if (requested.name == "/gen_menu") route.page = new GenMenuPage(nullptr, nullptr);
    else if (requested.name == "/gen_list") route.page = new GenListPage(nullptr, nullptr);
    else route.page = new GenFormPage(nullptr, nullptr);
    route.ownsPage = true;
    return route;
}

// The state of the main menu's source, read by its builder when a side menu asks.
struct MainSource {
    QPushButton* release = nullptr;  // set: each load waits for a click
    int failures = 0;                // loads that fail before one works
    int loads = 0;
};
MainSource* mainSource = nullptr;

MenuItems mainEntries() {
    GenMenuItem list = GenMenuItem::list("Item", "Items", GenIcon{"inventory", std::nullopt});
    GenMenuItem form = GenMenuItem::form("Doc", "New document", "Sales", GenIcon{"description", std::nullopt});
    GenMenuItem menu = GenMenuItem::menu("Stock", GenIcon{"menu", std::nullopt}, "Stock");
    return {list, GenMenuItem::separator(), form, menu};
}

Task<std::vector<GenMenuItem>> loadMain() {
    MainSource* source = mainSource;
    ++source->loads;
    if (source->release) co_await qCoro(source->release, &QPushButton::clicked);
    if (source->failures > 0) {
        --source->failures;
        throw std::runtime_error("server away");
    }
    co_return mainEntries();
}

Task<std::vector<GenMenuItem>> twoCards() {
    co_return std::vector<GenMenuItem>{GenMenuItem::list("Item", "Items"), GenMenuItem::list("Doc", "Documents"),
                                       GenMenuItem::separator(), GenMenuItem::form("Item", "New item")};
}

// Generic pages on the window's page stack, in a real folder, with a main menu of our own.
class ShellFrameTest : public test::FolderTest {
protected:
    static void SetUpTestSuite() {
        test::ensureWidgetApplication();
    }

    void SetUp() override {
        test::FolderTest::SetUp();
        MainMenuCache::drop();
        mainSource = &source;
        UiGenMenu::registerMenu(MainMenuCache::kMenuName, [] { return loadMain(); });
        UiGenMenu::registerMenu("Two", [] { return twoCards(); });
        stack = std::make_unique<PageStack>(genericRoute);
        stack->resize(1000, 700);
        ASSERT_TRUE(stack->pushNamed("/gen_menu", GenMenuArguments{"Home", "Two"}));
    }

    void TearDown() override {
        stack.reset();
        QTest::qWait(0);
        UiGenMenu::registerMenu(MainMenuCache::kMenuName, {});
        UiGenMenu::registerMenu("Two", {});
        MainMenuCache::drop();
        mainSource = nullptr;
        test::FolderTest::TearDown();
    }

    GenPage* topPage() const { return qobject_cast<GenPage*>(stack->currentWidget()); }
    AppScaffold* scaffold() const { return topPage()->scaffold(); }
    QToolButton* menuButton() const { return scaffold()->titleBar()->findChild<QToolButton*>("menu"); }
    void showWindow() {
        stack->show();
        QApplication::setActiveWindow(stack.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(stack.get()));
    }

    MainSource source;
    std::unique_ptr<PageStack> stack;
};

TEST_F(ShellFrameTest, AMenuPageShowsOneCardPerGroupAndATileOpensItsEntry) {
    auto* page = qobject_cast<GenMenuPage*>(topPage());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->groupCount() == 2; }));
    const QList<QWidget*> cards = page->findChildren<QWidget*>("menuCard");
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards[0]->findChildren<QWidget*>("settingsTile").size(), 2);
    // Only the tile that does not end its card has a divider.
    EXPECT_EQ(cards[0]->findChildren<QWidget*>("tileDivider").size(), 1);
    EXPECT_EQ(cards[1]->findChildren<QWidget*>("tileDivider").size(), 0);
    // The first page cannot go back: its bar has the menu button.
    EXPECT_NE(menuButton(), nullptr);

    showWindow();
    QWidget* tile = cards[1]->findChild<QWidget*>("settingsTile");
    {
        // While an action of the page runs, a tile's tap opens nothing.
        std::optional<ActionGate::Busy> busy = stack->topHost()->ref().tryBeginAction();
        ASSERT_TRUE(busy);
        QWidget* other = cards[0]->findChild<QWidget*>("settingsTile");
        QTest::mouseClick(other, Qt::LeftButton, {}, other->rect().center());
        QTest::qWait(0);
        EXPECT_EQ(stack->size(), 1u);
    }
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack->size() == 2; }));
    const auto& form = std::get<GenFormArguments>(stack->top()->settings.arguments);
    EXPECT_EQ(form.tableName, "Item");
    EXPECT_EQ(form.objectId, 0);
    EXPECT_TRUE(scaffold()->titleBar()->args().showBack);

    // A menu that nobody serves shows one tile that opens nothing.
    ASSERT_TRUE(stack->pushNamed("/gen_menu", GenMenuArguments{"Lost", "Nowhere"}));
    auto* lost = qobject_cast<GenMenuPage*>(topPage());
    ASSERT_TRUE(QTest::qWaitFor([&] { return lost->groupCount() == 1; }));
    QWidget* only = lost->findChild<QWidget*>("settingsTile");
    EXPECT_EQ(only->accessibleName(), "getItems: Nowhere is invalid");
    QTest::mouseClick(only, Qt::LeftButton, {}, only->rect().center());
    QTest::qWait(0);
    EXPECT_EQ(stack->size(), 3u);
}

TEST_F(ShellFrameTest, TappingARowMarksItsLineClosesTheDrawerAndOpensTheEntry) {
    showWindow();
    QTest::mouseClick(menuButton(), Qt::LeftButton);
    ASSERT_TRUE(scaffold()->isDrawerOpen());
    SideMenu* drawer = scaffold()->sideMenu();
    ASSERT_EQ(drawer->view(), SideMenu::View::rows);
    EXPECT_EQ(drawer->selectedIndex(), 0);
    EXPECT_EQ(drawer->findChild<AppText*>("drawerProduct")->text(), "Neska");
    EXPECT_EQ(drawer->findChild<AppText*>("drawerFolder")->text(), "acme");
    ASSERT_NE(drawer->findChild<Button*>("sign_out"), nullptr);

    // Line 2 is the separator: the second row is line 3.
    std::vector<DrawerRow*> rows = drawer->rows();
    ASSERT_EQ(rows.size(), 3u);
    // The loaded menu's rows are built once, not once more for an already finished load.
    EXPECT_EQ(drawer->findChildren<DrawerRow*>().size(), 3u);
    EXPECT_EQ(rows[1]->label(), "New document");
    QTest::mouseClick(rows[1], Qt::LeftButton);
    EXPECT_EQ(drawer->selectedIndex(), 3);
    EXPECT_TRUE(rows[1]->isSelected());
    EXPECT_FALSE(rows[0]->isSelected());
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack->size() == 2; }));
    AppScaffold* first = qobject_cast<GenPage*>(stack->routeAt(0).page.data())->scaffold();
    EXPECT_FALSE(first->isDrawerOpen());
    const auto& form = std::get<GenFormArguments>(stack->top()->settings.arguments);
    EXPECT_EQ(form.tableName, "Doc");
    EXPECT_EQ(form.parentTableName, "Sales");

    // The cached menu serves the next drawer; the mark stays with its own page's drawer.
    scaffold()->openDrawer();
    EXPECT_EQ(scaffold()->sideMenu()->view(), SideMenu::View::rows);
    EXPECT_EQ(scaffold()->sideMenu()->selectedIndex(), 0);
    EXPECT_EQ(source.loads, 1);
    scaffold()->closeDrawer();
    ASSERT_TRUE(stack->pop());
    scaffold()->openDrawer();
    EXPECT_EQ(scaffold()->sideMenu()->selectedIndex(), 3);

    // While an action of the page runs, a row's tap does nothing at all.
    std::optional<ActionGate::Busy> busy = stack->topHost()->ref().tryBeginAction();
    ASSERT_TRUE(busy);
    scaffold()->sideMenu()->rows()[0]->setFocus();
    QTest::keyClick(scaffold()->sideMenu()->rows()[0], Qt::Key_Return);
    QTest::qWait(0);
    EXPECT_TRUE(scaffold()->isDrawerOpen());
    EXPECT_EQ(scaffold()->sideMenu()->selectedIndex(), 3);
    EXPECT_EQ(stack->size(), 1u);
}

TEST_F(ShellFrameTest, AFailedLoadShowsTheErrorAndRetryLoadsAgain) {
    QPushButton release;
    source.release = &release;
    source.failures = 1;
    showWindow();
    scaffold()->openDrawer();
    SideMenu* drawer = scaffold()->sideMenu();
    EXPECT_EQ(drawer->view(), SideMenu::View::loading);
    EXPECT_TRUE(drawer->findChild<QWidget*>("menuProgress")->isVisible());
    EXPECT_EQ(drawer->findChild<QToolButton*>("drawerCloseButton")->toolTip(), "Close");

    release.click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawer->view() == SideMenu::View::error; }));
    EXPECT_EQ(drawer->findChild<AppText*>("menuError")->text(), "Error loading menu");
    auto* retry = drawer->findChild<Button*>("retry");
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry->caption()->text(), "Retry");
    // Another page's drawer shares the failed load: no second fetch until a retry.
    EXPECT_EQ(MainMenuCache::get()->state(), MenuLoad::State::failed);

    QTest::mouseClick(retry, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawer->view() == SideMenu::View::loading; }));
    EXPECT_EQ(source.loads, 2);
    release.click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawer->view() == SideMenu::View::rows; }));
    EXPECT_EQ(drawer->rows().size(), 3u);
    EXPECT_EQ(MainMenuCache::cached()->state(), MenuLoad::State::loaded);

    // The close button of the waiting drawer closes it.
    drawer->retryLoadMenu();
    QTest::mouseClick(drawer->findChild<QToolButton*>("drawerCloseButton"), Qt::LeftButton);
    EXPECT_FALSE(scaffold()->isDrawerOpen());
    // The click resumes the load through the event loop: it ends before the test does.
    release.click();
    EXPECT_TRUE(QTest::qWaitFor([] {
        const std::shared_ptr<MenuLoad> load = MainMenuCache::cached();
        return load && load->state() != MenuLoad::State::pending;
    }));
}

TEST_F(ShellFrameTest, TheKeyboardAloneOpensTheDrawerARowAndClosesTheDrawer) {
    showWindow();
    QWidget* window = stack.get();
    for (int i = 0; i < 12 && QApplication::focusWidget() != menuButton(); ++i) QTest::keyClick(window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), menuButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(scaffold()->isDrawerOpen());
    SideMenu* drawer = scaffold()->sideMenu();

    // Tab reaches the first row; Escape closes the drawer and gives the focus back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), drawer->rows()[0]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(scaffold()->isDrawerOpen());
    EXPECT_EQ(QApplication::focusWidget(), menuButton());

    // Tab stays inside the open drawer, round from the last control to the first.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(scaffold()->isDrawerOpen());
    QWidget* start = QApplication::focusWidget();
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(drawer->isAncestorOf(QApplication::focusWidget()));
    }
    EXPECT_EQ(QApplication::focusWidget(), start);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(scaffold()->isDrawerOpen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack->size() == 2; }));
    EXPECT_EQ(std::get<GenListArguments>(stack->top()->settings.arguments).tableName, "Item");
}

}  // namespace
