#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_controller_impl.h"
#include "support/folder_test.h"
#include "support/screen_page_stack.h"
#include "support/shown_controls.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/layout/controls_to_widget.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"
#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"
#include "ui/simple_form_generator/gen/ui/shared/app_scaffold.h"
#include "ui/simple_form_generator/gen/ui/shared/widget_page.h"

using namespace neska;

namespace {

// Three fruit cards; a screen with a preview (a text, a note field and Select) or without one,
// whose cards open a form. version changes the cards' texts (a saved record).
class ListPageFruitScreen : public GenListForm {
public:
    ListPageFruitScreen(std::string name, bool preview) : GenListForm(std::move(name)) {
        listPreview = preview;
        listSearch = true;
    }
    int version = 0;
    // How often the title and the preview were read.
    int titleReads = 0;
    int previewReads = 0;

    GenCardPtr cardOf(std::int64_t id) const {
        std::string text = "Fruit " + std::to_string(id);
        if (version > 0) text += " v" + std::to_string(version);
        return GenCard::make({GenCardColumn::variableWidth({GenControl::text(text)}, 100)}, id);
    }
    Task<std::string> genListGetTitle(GenRequest) override {
        ++titleReads;
        co_return std::string("Fruits");
    }
    Task<GenCards> genListGetCards(GenRequest r) override {
        GenCards cards;
        if (r.offset == 0)
            for (std::int64_t id = 1; id <= 3; ++id) cards.push_back(cardOf(id));
        co_return cards;
    }
    Task<GenCardPtr> genListGetCard(GenRequest r) override { co_return cardOf(r.objectId); }
    Task<GenControls> genPreviewGetControls(GenRequest r) override {
        ++previewReads;
        if (!listPreview) co_return GenControls{};
        co_return GenControls{GenControl::text("Preview " + std::to_string(r.objectId)),
                              GenControl::textField("note", "Note"), GenControl::buttonSelect()};
    }
    Task<std::string> genFormGetTitle(GenRequest r) override { co_return "Fruit " + std::to_string(r.objectId); }
    Task<GenControls> genFormGetControls(GenRequest) override {
        co_return GenControls{GenControl::textField("name", "Name")};
    }
};

Task<std::string> listPageNothing(GenControls, PageRef) { co_return std::string(); }

// The fruits with filters above the cards: a journal field sharing a row with its button, a
// search field across the width and a drop-down of a width of its own, all made for the page's
// whole column.
class ListPageFilterScreen : public ListPageFruitScreen {
public:
    ListPageFilterScreen() : ListPageFruitScreen("FilteredFruit", true) {}
    Task<GenControls> genListFirstControls(GenRequest) override {
        GenControl::TextFieldArgs journal;
        journal.widthPercentage = 70;
        GenControl::TextFieldArgs search;
        search.widthPercentage = 100;
        GenControlPtr shop = GenControl::dropdown("shop", "Shop");
        shop->maxWidth = 700;
        co_return GenControls{GenControl::row(),
                              GenControl::textField("@journalId", "Journal", journal),
                              GenControl::buttonFunction("", listPageNothing,
                                                         {.fieldName = "btnSearch", .icon = GenIcon{"search", std::nullopt},
                                                          .isSmall = true}),
                              GenControl::row(),
                              GenControl::textField("search", "Search", search),
                              shop};
    }
};

class ListPageTest : public test::FolderTest {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }

    void SetUp() override {
        FolderTest::SetUp();
        GenListForm::clearRegisteredAll();
        withPreview = std::make_shared<ListPageFruitScreen>("Fruit", true);
        plain = std::make_shared<ListPageFruitScreen>("PlainFruit", false);
        GenListForm::registerForm(withPreview);
        GenListForm::registerForm(plain);
        GenListForm::registerForm(std::make_shared<ListPageFilterScreen>());
        notifier = std::make_shared<CardRefreshNotifier>(110);
        auto controller = std::make_shared<GenControllerImpl>();
        auto translation = std::make_shared<TranslationServiceImpl>();
        auto shared = notifier;
        stack = std::make_unique<PageStack>([controller, translation, shared](const RouteSettings& requested) {
            PageRoute route;
            route.settings = requested;
            route.ownsPage = true;
            if (requested.name == "/gen_list")
                route.page = new GenListPage(controller, translation, nullptr, shared);
            else if (requested.name == "/gen_form")
                route.page = new GenFormPage(translation, controller);
            else
                route.page = new QWidget();
            return std::optional<PageRoute>(route);
        });
    }
    void TearDown() override {
        stack.reset();
        QTest::qWait(0);
        GenListForm::clearRegisteredAll();
        FolderTest::TearDown();
    }

    // The window at that size with a root page and the list of table above it.
    GenListPage* openList(int width, int height, const std::string& table) {
        GenListArguments args;
        args.tableName = table;
        GenListPage* page = test::showListPage(*stack, {width, height}, args);
        EXPECT_NE(page, nullptr);
        if (!page) return nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return page->list() && cardsOf(page) && cardsOf(page)->model()->rowCount() >= 3; }));
        return page;
    }
    static CardListView* cardsOf(GenListPage* page) {
        return page->list() && page->list()->list() ? page->list()->list()->cardView() : nullptr;
    }
    static QPoint centreOfRow(CardListView* view, int row) {
        return view->visualRect(view->model()->index(row, 0)).center();
    }
    static std::string firstText(const GenCardPtr& card) {
        if (!card || card->columns.empty() || card->columns[0].controls.empty()) return {};
        return card->columns[0].controls[0]->label;
    }

    std::shared_ptr<ListPageFruitScreen> withPreview;
    std::shared_ptr<ListPageFruitScreen> plain;
    std::shared_ptr<CardRefreshNotifier> notifier;
    std::unique_ptr<PageStack> stack;
};

GenControls listPagePreview(const std::string& text) {
    return {GenControl::text(text), GenControl::textField("note", "Note"), GenControl::buttonSelect()};
}

Task<void> listPageAwaitPush(PageRef page, RouteSettings route, std::shared_ptr<std::optional<PageResult>> out) {
    *out = co_await page.push(std::move(route));
}

// What the list hands the page (a chosen record, a preview's change) drives the frame; the list is
// the same GenList throughout.
TEST_F(ListPageTest, TheFrameFollowsTheSelectionAndKeepsTheList) {
    stack->resize(1200, 800);
    stack->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(stack.get()));
    ASSERT_TRUE(stack->pushNamed("/", {}));
    GenListArguments args;
    args.tableName = "Fruit";
    args.isSelect = true;
    auto chosen = std::make_shared<std::optional<PageResult>>();
    spawn(listPageAwaitPush(stack->topHost()->ref(), RouteSettings{"/gen_list", args}, chosen), {});
    ASSERT_EQ(stack->size(), 2u);
    auto* page = qobject_cast<GenListPage*>(stack->top()->page.data());
    ASSERT_NE(page, nullptr);
    QPointer<GenList> list = page->list();
    ASSERT_TRUE(list);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->title().has_value(); }));
    EXPECT_EQ(*page->title(), "Fruits");

    page->onListSelection(listPagePreview("Preview 2"), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->previewPage() != nullptr; }));
    QApplication::processEvents();
    PreviewPage* split = page->previewPage();
    EXPECT_LE(std::abs(split->listPart()->width() - split->previewPart()->width()), 1);
    EXPECT_GE(split->listPart()->width() + split->previewPart()->width(), 1190);
    EXPECT_EQ(page->list(), list.data());
    EXPECT_TRUE(split->listPart()->isAncestorOf(list));

    // The preview's change refreshes the selected card through the notifier, counting up.
    std::vector<std::int64_t> heard;
    auto subscription = CardRefreshNotifier::listen(notifier, [&](std::int64_t v) { heard.push_back(v); });
    page->onPreviewChanged(listPagePreview("Preview 2 again"), 2);
    EXPECT_EQ(heard, std::vector<std::int64_t>{111});
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->previewPage() && page->preview(); }));
    EXPECT_EQ(page->list(), list.data());

    // An older title never overwrites the newer one.
    page->showTitle(0, "stale");
    EXPECT_EQ(*page->title(), "Fruits");

    // Phone size: the preview in place of the list; back brings the same list back.
    stack->resize(400, 800);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->shownLayout() == ListLayout::phonePreview; }));
    EXPECT_FALSE(list->isVisible());
    ASSERT_TRUE(page->preview());
    EXPECT_TRUE(page->preview()->isVisible());
    page->scaffold()->titleBar()->args().onBack();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->shownLayout() == ListLayout::listOnly; }));
    EXPECT_EQ(page->list(), list.data());
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(stack->size(), 2u);

    // Wide again with the preview: Select closes the selection list with the selected id.
    page->onListSelection(listPagePreview("Preview 3"), 3);
    stack->resize(1200, 800);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->previewPage() != nullptr; }));
    const TitleBar::Args bar = page->scaffold()->titleBar()->args();
    ASSERT_TRUE(bar.onSave);
    EXPECT_EQ(bar.saveLabel.value_or(""), "Select");
    ASSERT_TRUE(startAction(stack->topHost()->ref(), bar.onSave));
    ASSERT_TRUE(QTest::qWaitFor([&] { return chosen->has_value(); }));
    EXPECT_EQ(**chosen, PageResult(std::int64_t{3}));
}

// A refresh of everything (a till's scan answers one) returns at once: title and preview are read
// again on the next turn, once for all the refreshes asked in one turn.
TEST_F(ListPageTest, ARefreshOfThePreviewIsReadOnTheNextTurnOnceForTheTurn) {
    GenListPage* page = openList(1200, 800, "Fruit");
    ASSERT_NE(page, nullptr);
    page->onListSelection(listPagePreview("Preview 2"), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->previewPage() && page->preview(); }));
    QApplication::processEvents();
    const int titles = withPreview->titleReads;
    const int previews = withPreview->previewReads;

    page->refreshPreview();
    page->refreshPreview();
    EXPECT_EQ(withPreview->titleReads, titles);
    EXPECT_EQ(withPreview->previewReads, previews);
    QApplication::processEvents();
    EXPECT_EQ(withPreview->titleReads, titles + 1);
    EXPECT_EQ(withPreview->previewReads, previews + 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->preview() && page->preview()->findChild<QLineEdit*>(); }));
}

TEST_F(ListPageTest, OnAPhoneTheChosenRecordReplacesTheListAndBackShowsItAgain) {
    GenListPage* page = openList(400, 800, "Fruit");
    ASSERT_NE(page, nullptr);
    QPointer<GenList> list = page->list();
    EXPECT_EQ(page->shownLayout(), ListLayout::listOnly);
    // No preview is asked by itself on a phone.
    EXPECT_EQ(page->preview(), nullptr);

    CardListView* cards = cardsOf(page);
    QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, centreOfRow(cards, 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->shownLayout() == ListLayout::phonePreview && page->preview(); }));
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(page->preview()->isVisible());
    EXPECT_EQ(page->model()->selectedId(), 2);
    const TitleBar::Args bar = page->scaffold()->titleBar()->args();
    EXPECT_TRUE(bar.showBack);
    EXPECT_FALSE(bar.onSave);  // no Select in place of the list

    bar.onBack();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->shownLayout() == ListLayout::listOnly; }));
    // The same list again, not one made anew; the page did not close.
    EXPECT_EQ(page->list(), list.data());
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(stack->size(), 2u);

    // A redraw asked by a flow, and the same arguments again, keep the list; other arguments make
    // a new one.
    stack->topHost()->rebuild();
    page->setRouteArguments(stack->top()->settings.arguments);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->shownLayout() == ListLayout::listOnly && list->isVisible(); }));
    EXPECT_EQ(page->list(), list.data());
    GenListArguments other;
    other.tableName = "PlainFruit";
    page->setRouteArguments(other);
    EXPECT_NE(page->list(), list.data());
    EXPECT_EQ(page->model()->arguments().tableName, "PlainFruit");
}

TEST_F(ListPageTest, OnALargeScreenListAndPreviewShareTheWidthHalfAndHalf) {
    GenListPage* page = openList(1200, 800, "Fruit");
    ASSERT_NE(page, nullptr);
    // The first card is previewed after the first page.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->previewPage() && page->preview(); }));
    EXPECT_EQ(page->model()->selectedId(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->title().has_value(); }));
    const TitleBar::Args bar = page->scaffold()->titleBar()->args();
    EXPECT_EQ(bar.title, "Fruits");
    EXPECT_TRUE(bar.onSave);  // Select: the preview holds a select button
    PreviewPage* split = page->previewPage();
    QApplication::processEvents();
    EXPECT_LE(std::abs(split->listPart()->width() - split->previewPart()->width()), 1);
    EXPECT_GE(split->listPart()->width() + split->previewPart()->width(), 1190);
    EXPECT_TRUE(split->listPart()->isAncestorOf(page->list()));

    // Narrowed to a phone: the list alone, the same list.
    QPointer<GenList> list = page->list();
    stack->resize(400, 800);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->shownLayout() != ListLayout::split; }));
    EXPECT_EQ(page->list(), list.data());
}

// Resized through smaller and larger windows, the page lays out its two halves and the preview's
// boxes again at each size, taking the preview's widgets in place; on a phone it shows one part.
TEST_F(ListPageTest, AtEverySizeThePreviewTakesHalfThePageAndItsFieldsItsWidth) {
    GenListPage* page = openList(1280, 800, "Fruit");
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->previewPage() && page->preview(); }));
    QApplication::processEvents();
    QPointer<ControlsToWidget> preview = page->preview();
    QPointer<PreviewPage> split = page->previewPage();
    const int builds = preview->layoutWidget()->buildCount();
    for (const int width : {1280, 1024, 1920, 1280}) {
        SCOPED_TRACE(width);
        stack->resize(width, 800);
        for (int round = 0; round < 20; ++round) QApplication::processEvents();
        ASSERT_EQ(page->width(), width);
        // The same widgets throughout: only the widths change.
        ASSERT_EQ(page->preview(), preview.data());
        ASSERT_EQ(page->previewPage(), split.data());
        EXPECT_EQ(preview->layoutWidget()->buildCount(), builds);
        EXPECT_LE(std::abs(split->previewPart()->width() - width / 2), 1) << split->previewPart()->width();
        EXPECT_LE(std::abs(split->listPart()->width() - split->previewPart()->width()), 1);
        FormLayoutWidget* boxes = preview->layoutWidget();
        EXPECT_EQ(boxes->width(), split->previewPart()->width());
        // The note takes the preview's whole width, as it does on a preview drawn at this size.
        ASSERT_NE(boxes->slotFrame("note"), nullptr);
        EXPECT_EQ(boxes->slotFrame("note")->width(), boxes->width());
    }
    // A phone: one part, the preview of the record in place of the list.
    stack->resize(400, 800);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->shownLayout() == ListLayout::phonePreview; }));
    EXPECT_EQ(page->previewPage(), nullptr);
    ASSERT_NE(page->preview(), nullptr);
    EXPECT_TRUE(page->preview()->isVisible());
    EXPECT_FALSE(page->list()->isVisible());
    EXPECT_EQ(page->preview()->layoutWidget()->width(), page->width());
}

TEST_F(ListPageTest, BesideThePreviewTheFiltersFitTheListsHalf) {
    GenListPage* page = openList(1200, 800, "FilteredFruit");
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->previewPage() && page->preview(); }));
    auto* header = page->list()->findChild<FormLayoutWidget*>("listHeader");
    ASSERT_NE(header, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return header->isVisible() && header->renderer("shop"); }));
    QTest::qWait(50);
    const QWidget* pane = page->previewPage()->listPart();
    const QRect paneRect(pane->mapTo(stack.get(), QPoint(0, 0)), pane->size());
    ASSERT_LT(pane->width(), 620);
    // Every filter shows whole inside the list's half.
    ASSERT_EQ(header->renderers().size(), 4u);
    for (ControlRenderer* r : header->renderers()) {
        SCOPED_TRACE(r->fieldName());
        const QRect rect(r->mapTo(stack.get(), QPoint(0, 0)), r->size());
        EXPECT_TRUE(paneRect.contains(rect)) << "x " << rect.x() << " width " << rect.width() << " in x "
                                             << paneRect.x() << " width " << paneRect.width();
    }
    // Shares of the column become shares of the half: the journal keeps its button beside it.
    SlotFrame* journal = header->slotFrame("@journalId");
    ASSERT_NE(journal, nullptr);
    EXPECT_NEAR(journal->width(), header->width() * 0.70, 1);
    for (ControlRenderer* r : header->renderers())
        if (r->control()->controlType == GenControlType::button) {
            const QRect button = r->parentWidget()->geometry();
            EXPECT_LT(button.top(), journal->geometry().bottom());
            EXPECT_GE(button.left(), journal->geometry().right());
        }
    EXPECT_EQ(header->slotFrame("search")->width(), header->width());
    EXPECT_EQ(header->slotFrame("shop")->width(), header->width());
    for (const std::string& fault : test::layoutFaults(stack.get())) ADD_FAILURE() << fault;
}

TEST_F(ListPageTest, KeyboardOnlySearchCardsPreviewAndBack) {
    GenListPage* page = openList(1200, 800, "Fruit");
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->previewPage() != nullptr; }));
    CardListView* cards = cardsOf(page);
    QLineEdit* search = page->list()->list()->searchField();
    ASSERT_NE(search, nullptr);
    search->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return search->hasFocus(); }));

    // Tab from the search field keeps the list's own order: it does not jump into the preview.
    QTest::keyClick(search, Qt::Key_Tab);
    EXPECT_FALSE(page->previewPage()->previewPart()->isAncestorOf(QApplication::focusWidget()));
    search->setFocus(Qt::BacktabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return search->hasFocus(); }));

    QTest::keyClick(search, Qt::Key_Down);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cards->hasFocus(); }));
    cards = cardsOf(page);
    QTest::keyClick(cards, Qt::Key_Down);
    // Moving the current card only previews it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->model()->selectedId() == 2 && page->previewPage(); }));
    EXPECT_EQ(stack->size(), 2u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cardsOf(page)->hasFocus(); }));
    const int current = cardsOf(page)->currentIndex().row();

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QWidget* f = QApplication::focusWidget();
        return f && page->previewPage() && page->previewPage()->previewPart()->isAncestorOf(f);
    }));
    EXPECT_EQ(QApplication::focusWidget()->objectName().isEmpty(), false);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cardsOf(page)->hasFocus(); }));
    EXPECT_EQ(cardsOf(page)->currentIndex().row(), current);
    EXPECT_EQ(page->model()->selectedId(), 2);
}

TEST_F(ListPageTest, EnterOpensTheFormWhoseEnterStaysOnTopAndTheCardIsRefreshedOnReturn) {
    GenListPage* page = openList(1200, 800, "PlainFruit");
    ASSERT_NE(page, nullptr);
    QPointer<GenList> list = page->list();
    CardListView* cards = cardsOf(page);
    cards->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cards->hasFocus(); }));
    cards->setCurrentIndex(cards->model()->index(0, 0));
    // Focus alone opens nothing on a list without preview.
    QTest::qWait(0);
    EXPECT_EQ(stack->size(), 2u);

    QTest::keyClick(cards, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack->size() == 3u; }));
    auto* form = qobject_cast<GenFormPage*>(stack->top()->page.data());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(std::get<GenFormArguments>(stack->top()->settings.arguments).objectId, 1);

    // Enter on the form: the list beneath, still holding its current card, opens no second form.
    QTest::keyClick(form, Qt::Key_Return);
    QTest::keyClick(form, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::qWait(0);
    ASSERT_EQ(stack->size(), 3u);
    EXPECT_EQ(stack->top()->page.data(), form);

    // The record was saved: the form closes with REFRESH and the list shows the new card.
    plain->version = 1;
    stack->topHost()->close(PageResult{std::string("REFRESH")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack->size() == 2u; }));
    EXPECT_EQ(page->list(), list.data());
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const CardListView* view = cardsOf(page);
        return view && firstText(view->cardModel()->cardAt(0)) == "Fruit 1 v1";
    }));
}

}  // namespace
