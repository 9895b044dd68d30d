#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPoint>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <qcoro/qcorosignal.h>

#include "ui/simple_form_generator/gen/layout/card_painter.h"
#include "ui/simple_form_generator/gen/layout/card_slide_pane.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"
#include "ui/simple_form_generator/gen/ui/control_widget/control_renderers.h"
#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"
#include "screens/simple_form_generator/debouncer.h"
#include "ui/simple_form_generator/gen/ui/shared/text_field_with_replacement.h"
#include "screens/simple_form_generator/text_replacement.h"
#include "store/dao_client/text_replacement_ldao.h"
#include "base/services/network_guard.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "base/services/toast.h"
#include "store/services/change_feed.h"
#include "support/folder_test.h"
#include "support/widget_app.h"
#include "screens/ui_gen/gen_controller_impl.h"

using namespace neska;

namespace {

constexpr ArgbColor kListWhite = 0xFFFFFFFF;
constexpr ArgbColor kListOver = 0xFFAABBCC;
constexpr ArgbColor kListPressed = 0xFF336699;

// A screen of `count` numbered cards, paged as the list asks; it notes what it was asked.
class NumberedCards : public GenListForm {
public:
    NumberedCards(std::string table, int count) : GenListForm(std::move(table)), count(count) {}

    struct Ask {
        std::string filter;
        int offset = 0;
        std::optional<GenPageKey> after;
    };
    int count;
    // Pages end on a key (the card's number), and a page asked after a key starts there, as a
    // list in the order of a key.
    bool keyed = false;
    bool draggable = false;
    bool withActions = false;
    // The actions a card has when withActions is set.
    std::size_t actionCount = 2;
    bool withHeader = false;
    // Each card starts with a tick column; a press of the tick turns it and asks for the card again.
    bool withTick = false;
    std::set<std::int64_t> ticked;
    // A star beside the tick: its press is noted.
    bool withStar = false;
    std::vector<std::int64_t> starred;
    // The cards of these records have three lines instead of one.
    std::set<std::int64_t> tall;
    // The text of a card asked alone (a refresh).
    std::string refreshedText = "refreshed";
    std::vector<std::int64_t> cardsAsked;
    std::vector<std::size_t> pressed;
    std::vector<Ask> asked;
    std::vector<std::int64_t> previews;
    std::vector<std::pair<std::int64_t, std::int64_t>> drops;  // (target, dragged)
    // While set, a page is answered only once this button is clicked.
    QPointer<QPushButton> hold;

    GenCardPtr cardOf(std::int64_t id) {
        GenCardArgs args;
        args.backColor = std::vector<ArgbColor>{kListWhite};
        args.backColorOver = std::vector<ArgbColor>{kListOver};
        args.backColorPressed = std::vector<ArgbColor>{kListPressed};
        args.isDraggable = draggable;
        NumberedCards* self = this;
        if (withActions) {
            const char* labels[] = {"Delete", "Copy", "Move"};
            for (std::size_t i = 0; i < actionCount && i < 3; ++i)
                args.actions.emplace_back(0xFFD32F2F, std::nullopt, labels[i], [self, i] { return self->notePress(i); });
        }
        GenControls lines{GenControl::text("Card " + std::to_string(id))};
        if (tall.count(id)) {
            lines.push_back(GenControl::text("second line"));
            lines.push_back(GenControl::text("third line"));
        }
        std::vector<GenCardColumn> columns;
        if (withTick) {
            GenControlPtr tick = GenControl::iconFunction(
                GenIcon{ticked.count(id) ? "check_box" : "check_box_outline_blank", std::nullopt},
                [self, id](GenControls, PageRef) { return self->turnTick(id); }, "tick" + std::to_string(id));
            GenControls fixed{tick};
            if (withStar)
                fixed.push_back(GenControl::iconFunction(GenIcon{"star", std::nullopt},
                                                         [self, id](GenControls, PageRef) { return self->noteStar(id); },
                                                         "star" + std::to_string(id)));
            columns.push_back(GenCardColumn::fixedWidth(std::move(fixed), withStar ? 2 * kTickWidth : kTickWidth));
        }
        columns.push_back(GenCardColumn::variableWidth(std::move(lines), 100));
        GenCardPtr card = GenCard::make(std::move(columns), id, std::move(args));
        card->onDrop = [self, id](GenCardPtr dragged) { return self->noteDrop(id, std::move(dragged)); };
        return card;
    }
    Task<std::string> noteDrop(std::int64_t target, GenCardPtr dragged) {
        drops.emplace_back(target, dragged ? dragged->objectId : 0);
        co_return std::string();
    }

    static constexpr int kTickWidth = 40;
    Task<std::string> noteStar(std::int64_t id) {
        starred.push_back(id);
        co_return std::string();
    }
    Task<std::string> turnTick(std::int64_t id) {
        if (!ticked.erase(id)) ticked.insert(id);
        co_return std::string("{CMD:UPDATE_SINGLE_GEN_CARD}");
    }

    Task<std::string> notePress(std::size_t index) {
        pressed.push_back(index);
        co_return std::string();
    }
    Task<GenControls> genListFirstControls(GenRequest) override {
        if (!withHeader) co_return GenControls{};
        co_return GenControls{GenControl::text("Only the open ones", {.fieldName = "filterCaption"})};
    }
    Task<GenCards> genListGetCards(GenRequest r) override {
        asked.push_back({r.filter, r.offset, r.after});
        if (hold) co_await qCoro(hold.data(), &QPushButton::clicked);
        const int from = r.after ? static_cast<int>(r.after->id) : r.offset;
        GenCards out;
        for (int i = from; i < std::min(count, from + 20); ++i) out.push_back(cardOf(i + 1));
        if (keyed && !out.empty()) out.back()->pageKey = GenPageKey{std::to_string(out.back()->objectId), out.back()->objectId};
        co_return out;
    }
    Task<GenCardPtr> genListGetCard(GenRequest r) override {
        cardsAsked.push_back(r.objectId);
        GenCardPtr card = cardOf(r.objectId);
        if (!withTick) card->columns = {GenCardColumn::variableWidth({GenControl::text(refreshedText)}, 100)};
        co_return card;
    }
    Task<GenControls> genPreviewGetControls(GenRequest r) override {
        if (!listPreview) co_return GenControls{};
        previews.push_back(r.objectId);
        co_return GenControls{GenControl::text("Preview of " + std::to_string(r.objectId))};
    }
    int fetchesFrom(int offset) const {
        return static_cast<int>(std::count_if(asked.begin(), asked.end(), [offset](const Ask& a) { return a.offset == offset; }));
    }
};

// The body the next "/host" route shows.
std::function<QWidget*()> hostBody;

std::optional<PageRoute> listTestRoute(const RouteSettings& requested) {
    PageRoute route;
    route.settings = requested;
    auto* page = new QWidget();
    page->setObjectName(QString::fromStdString(requested.name));
    if (requested.name == "/host" && hostBody) {
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(hostBody());
    }
    route.page = page;
    route.ownsPage = true;
    return route;
}

Task<void> pushAndKeep(PageStack* stack, RouteSettings route, std::shared_ptr<std::optional<PageResult>> out) {
    PageResult result = co_await stack->push(std::move(route));
    *out = std::move(result);
}

class CardListViewTest : public test::FolderTest {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }

    void SetUp() override {
        test::FolderTest::SetUp();
        screen = std::make_shared<NumberedCards>("Numbers", 45);
        GenListForm::registerForm(screen);
        controller = std::make_shared<GenControllerImpl>();
        stack = std::make_unique<PageStack>(listTestRoute);
        stack->resize(1000, 700);
        ASSERT_TRUE(stack->pushNamed("/base"));
    }

    void TearDown() override {
        stack.reset();
        QTest::qWait(0);
        hostBody = {};
        GenListForm::clearRegisteredAll();
        test::FolderTest::TearDown();
    }

    GenList::Args listArgs(const std::string& table = "Numbers") {
        GenList::Args a;
        a.controller = controller;
        a.arguments.tableName = table;
        a.onPreview = [this](GenControls, std::int64_t id) { previewed.push_back(id); };
        a.notifier = std::make_shared<CardRefreshNotifier>();
        return a;
    }

    // Shows the page list on a "/host" route over "/base", loaded.
    void openList(GenList::Args args, std::shared_ptr<std::optional<PageResult>> result = nullptr) {
        hostBody = [this, args] {
            list = new GenList(args);
            return list;
        };
        if (result) spawn(pushAndKeep(stack.get(), RouteSettings{"/host", {}}, result), [](const std::string&) {});
        else ASSERT_TRUE(stack->pushNamed("/host"));
        stack->show();
        QApplication::setActiveWindow(stack.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(stack.get()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view() && view()->cardModel()->cardCount() > 0; }));
    }

    CardListView* view() const { return list ? list->list()->cardView() : nullptr; }
    QRect rowRect(int row) const { return view()->visualRect(view()->cardModel()->index(row)); }
    // Scrolls to the bottom, page after page, until the list holds all its count cards and
    // knows it ends; then lets the last layout and paint run.
    bool scrolledToTheEnd(int count) const {
        QScrollBar* bar = view()->verticalScrollBar();
        const std::shared_ptr<ListFetchController> controller = list->list()->controller();
        const bool ended = QTest::qWaitFor(
            [&] {
                bar->setValue(bar->maximum());
                return view()->cardModel()->cardCount() == count && controller->atEnd();
            },
            20000);
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        return ended;
    }
    QRgb pixelOfRow(int row) const {
        const QImage image = view()->viewport()->grab().toImage();
        const QRect r = rowRect(row);
        return image.pixel(image.width() - 10, r.center().y()) | 0xFF000000;
    }
    const RouteSettings& topRoute() const { return stack->top()->settings; }

    std::shared_ptr<NumberedCards> screen;
    std::shared_ptr<GenController> controller;
    std::unique_ptr<PageStack> stack;
    GenList* list = nullptr;
    std::vector<std::int64_t> previewed;
};

TEST_F(CardListViewTest, RowsGrowPageByPageAndAnEmptyPageEndsTheAsking) {
    struct Case {
        const char* name;
        int windowHeight;
        bool scrollByHand;
    };
    // A short window scrolls to the end by hand; a tall one is not filled, so the view asks itself.
    const Case cases[] = {{"scrolled to the end", 500, true}, {"a window the cards do not fill", 1400, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen->count = 20;
        screen->asked.clear();
        stack->resize(1000, c.windowHeight);
        GenList::Args args = listArgs();
        openList(args);
        EXPECT_EQ(view()->cardModel()->cardCount(), 20);
        if (c.scrollByHand) {
            EXPECT_EQ(screen->fetchesFrom(20), 0);
            QScrollBar* bar = view()->verticalScrollBar();
            ASSERT_GT(bar->maximum(), 0);
            // One pixel above the end asks nothing.
            bar->setValue(bar->maximum() - 1);
            QCoreApplication::processEvents();
            EXPECT_EQ(screen->fetchesFrom(20), 0);
            bar->setValue(bar->maximum());
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->fetchesFrom(20) == 1; }));
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        // Exactly one page more, empty: the 20 cards stay and nobody asks again.
        EXPECT_EQ(screen->fetchesFrom(20), 1);
        EXPECT_EQ(screen->asked.size(), 2u);
        EXPECT_EQ(view()->cardModel()->rowCount(), 20);
        ASSERT_TRUE(stack->pop());
        QTest::qWait(0);
        list = nullptr;
    }
}

TEST_F(CardListViewTest, SelectedFocusedAndHoveredCardsTakeTheirColours) {
    GenList::Args args = listArgs();
    args.selectedId = 3;  // row 2
    openList(args);
    EXPECT_EQ(pixelOfRow(2), QRgb(kListOver));
    EXPECT_EQ(pixelOfRow(1), QRgb(kListWhite));
    EXPECT_EQ(pixelOfRow(5), QRgb(kListWhite));

    view()->setFocus(Qt::OtherFocusReason);
    view()->setCurrentIndex(view()->cardModel()->index(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pixelOfRow(1) == QRgb(kListOver); }));
    EXPECT_EQ(pixelOfRow(0), QRgb(kListWhite));

    // The pointer goes back where it was, so that no later window opens under it.
    const QPoint pointerWas = QCursor::pos();
    QTest::mouseMove(view()->viewport(), rowRect(5).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view()->hoveredRow() == 5; }));
    EXPECT_EQ(pixelOfRow(5), QRgb(kListOver));
    QTest::mousePress(view()->viewport(), Qt::LeftButton, {}, rowRect(6).center());
    EXPECT_EQ(pixelOfRow(6), QRgb(kListPressed));
    QTest::mouseRelease(view()->viewport(), Qt::LeftButton, {}, rowRect(6).center());
    QTest::mouseMove(stack.get(), stack->mapFromGlobal(pointerWas));
}

TEST_F(CardListViewTest, TheDeveloperTooltipNamesTheRecord) {
    GenList::Args args = listArgs();
    args.developerMode = true;
    openList(args);
    const QPoint at = rowRect(3).center();
    QHelpEvent help(QEvent::ToolTip, at, view()->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(view()->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), QString("objectId: 4"));
    EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), QColor(0xFF, 0x78, 0x00));
    QToolTip::hideText();
}

TEST_F(CardListViewTest, ArrowsOnlyPreviewAndEnterOpensTheForm) {
    for (const bool preview : {true, false}) {
        SCOPED_TRACE(preview ? "with a preview" : "without a preview");
        screen->listPreview = preview;
        screen->previews.clear();
        previewed.clear();
        GenList::Args args = listArgs();
        args.hasPreviewPanel = preview;
        args.previewShown = preview;
        openList(args);
        const std::size_t previewsAtStart = previewed.size();
        view()->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view()->currentIndex().row() == 0; }));
        QTest::keyClick(view(), Qt::Key_Down);
        QTest::keyClick(view(), Qt::Key_Down);
        EXPECT_EQ(view()->currentIndex().row(), 2);
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        // Moving through the cards never opens a form.
        EXPECT_EQ(stack->size(), 2u);
        if (preview) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !previewed.empty() && previewed.back() == 3; }));
            EXPECT_GT(previewed.size(), previewsAtStart);
        } else {
            EXPECT_EQ(previewed.size(), previewsAtStart);
            QTest::keyClick(view(), Qt::Key_Return);
            ASSERT_TRUE(QTest::qWaitFor([&] { return stack->size() == 3; }));
            const auto& form = std::get<GenFormArguments>(topRoute().arguments);
            EXPECT_EQ(form.objectId, 3);
            EXPECT_EQ(form.tableName, "Numbers");
            ASSERT_TRUE(stack->pop());
        }
        ASSERT_TRUE(stack->pop());
        QTest::qWait(0);
        list = nullptr;
    }
}

// A tick inside a card is pressed by a click on it or by Space on the current card: the tick
// turns, that card alone is read again, and no form opens; a click beside it still taps the card.
TEST_F(CardListViewTest, AControlInsideACardIsPressedByClickAndBySpace) {
    screen->withTick = true;
    openList(listArgs());
    const auto tickOf = [&](int row) {
        const GenCardPtr card = view()->cardModel()->cardAt(row);
        return card ? card->columns.front().controls.front()->value.get<GenIcon>().name : std::string();
    };
    const auto tickPoint = [&](int row) { return QPoint(rowRect(row).left() + 8 + NumberedCards::kTickWidth / 2, rowRect(row).center().y()); };
    const std::size_t pages = screen->asked.size();

    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, tickPoint(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tickOf(2) == "check_box"; }));
    EXPECT_EQ(screen->ticked, std::set<std::int64_t>{3});
    EXPECT_EQ(screen->cardsAsked, std::vector<std::int64_t>{3}) << "only the ticked card is read again";
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, tickPoint(4));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->ticked.count(5) == 1; }));

    view()->setFocus(Qt::TabFocusReason);
    view()->setCurrentIndex(view()->cardModel()->index(6));
    QTest::keyClick(view(), Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tickOf(6) == "check_box"; }));
    QTest::keyClick(view(), Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tickOf(6) == "check_box_outline_blank"; }));
    EXPECT_EQ(screen->ticked, (std::set<std::int64_t>{3, 5}));
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(stack->size(), 2u) << "no form opened";
    EXPECT_EQ(screen->asked.size(), pages) << "the list was not read again";

    // Beside the tick the card is tapped as before: its form opens, the ticks stay.
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, rowRect(8).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack->size() == 3; }));
    EXPECT_EQ(std::get<GenFormArguments>(topRoute().arguments).objectId, 9);
    EXPECT_EQ(screen->ticked, (std::set<std::int64_t>{3, 5}));
    ASSERT_TRUE(stack->pop());

    // A double click on a tick chooses nothing.
    QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, tickPoint(10));
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(stack->size(), 2u) << "the double click opened the form";
}

// In a card with two controls, Left and Right choose the one Space presses; another card starts
// again at its first.
TEST_F(CardListViewTest, LeftAndRightChooseWhichControlOfTheCardSpacePresses) {
    screen->withTick = true;
    screen->withStar = true;
    openList(listArgs());
    const auto tickOf = [&](int row) {
        const GenCardPtr card = view()->cardModel()->cardAt(row);
        return card ? card->columns.front().controls.front()->value.get<GenIcon>().name : std::string();
    };
    const auto chosen = [&](int row) {
        const GenControlPtr c = view()->keyedControl(row);
        return c ? c->fieldName : std::string();
    };
    view()->setFocus(Qt::TabFocusReason);
    view()->setCurrentIndex(view()->cardModel()->index(2));
    EXPECT_EQ(chosen(2), "tick3");
    QTest::keyClick(view(), Qt::Key_Right);
    EXPECT_EQ(chosen(2), "star3");
    QTest::keyClick(view(), Qt::Key_Right);
    EXPECT_EQ(chosen(2), "star3") << "the last stays chosen";
    QTest::keyClick(view(), Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->starred.size() == 1u; }));
    EXPECT_EQ(screen->starred, std::vector<std::int64_t>{3});
    EXPECT_EQ(tickOf(2), "check_box_outline_blank");
    EXPECT_EQ(view()->currentIndex().row(), 2) << "Left and Right leave the current card";

    QTest::keyClick(view(), Qt::Key_Left);
    EXPECT_EQ(chosen(2), "tick3");
    QTest::keyClick(view(), Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tickOf(2) == "check_box"; }));

    QTest::keyClick(view(), Qt::Key_Right);
    QTest::keyClick(view(), Qt::Key_Down);
    ASSERT_EQ(view()->currentIndex().row(), 3);
    EXPECT_EQ(chosen(3), "tick4");
    QTest::keyClick(view(), Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tickOf(3) == "check_box"; }));
    EXPECT_EQ(screen->starred.size(), 1u);
}

TEST_F(CardListViewTest, ADoubleClickChoosesTheCardOnALargeScreen) {
    screen->listPreview = true;
    GenList::Args args = listArgs();
    args.arguments.isSelect = true;
    args.hasPreviewPanel = true;
    args.previewShown = true;
    auto result = std::make_shared<std::optional<PageResult>>();
    openList(args, result);
    QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, rowRect(3).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return result->has_value(); }));
    ASSERT_TRUE(std::holds_alternative<std::int64_t>(**result));
    EXPECT_EQ(std::get<std::int64_t>(**result), 4);
}

TEST_F(CardListViewTest, TheSearchTakesTextReplacementsAndSearchesTheReplacedTextOnce) {
    NetworkGuard::setFailOnWindowThreadForTest(false);
    ASSERT_EQ(TextReplacementLDAO::save(0, "gd", "", "Garage Dupont"), "");
    NetworkGuard::setFailOnWindowThreadForTest(true);
    TextReplacementConfig::instance().clear();
    openList(listArgs());
    QLineEdit* search = list->list()->searchField();
    ASSERT_NE(search, nullptr);
    screen->asked.clear();
    search->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([] { return TextReplacementConfig::instance().isLoaded(); }, 3000));
    QTest::keyClicks(search, ":gd");
    ASSERT_NE(list->list()->searchReplacements()->popup(), nullptr);
    QTest::keyClick(search, Qt::Key_Space);
    EXPECT_EQ(search->text(), QString("Garage Dupont"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->asked.empty(); }));
    QTest::qWait(250);
    ASSERT_EQ(screen->asked.size(), 1u);
    EXPECT_EQ(screen->asked[0].filter, "Garage Dupont");
    TextReplacementConfig::instance().clear();
}

TEST_F(CardListViewTest, TheSearchWaitsForAPauseAndItsClearIconReloads) {
    openList(listArgs());
    QLineEdit* search = list->list()->searchField();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->placeholderText(), QString("Search"));
    screen->asked.clear();
    search->setFocus();
    QTest::keyClicks(search, "abc");
    // Typing starts nothing until the pause.
    EXPECT_TRUE(screen->asked.empty());
    EXPECT_TRUE(list->list()->searchPause()->pending());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->asked.empty(); }));
    ASSERT_EQ(screen->asked.size(), 1u);
    EXPECT_EQ(screen->asked[0].filter, "abc");
    EXPECT_EQ(screen->asked[0].offset, 0);

    QAction* clear = search->findChild<QAction*>("clearSearch");
    ASSERT_NE(clear, nullptr);
    clear->trigger();
    EXPECT_TRUE(search->text().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->asked.size() == 2; }));
    EXPECT_EQ(screen->asked[1].filter, "");
    EXPECT_EQ(screen->asked[1].offset, 0);
    EXPECT_FALSE(list->list()->searchPause()->pending());
}

TEST_F(CardListViewTest, DownInTheSearchFieldGoesToTheFirstCard) {
    openList(listArgs());
    QLineEdit* search = list->list()->searchField();
    search->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return search->hasFocus(); }));
    QTest::keyClick(search, Qt::Key_Down);
    EXPECT_TRUE(view()->hasFocus());
    EXPECT_EQ(view()->currentIndex().row(), 0);
}

TEST_F(CardListViewTest, ThePlusButtonFloatsAtTheBottomRightAndOpensANewRecord) {
    openList(listArgs());
    QPushButton* add = list->list()->addButton();
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->size(), QSize(40, 40));
    const QRect area = view()->geometry();
    EXPECT_EQ(add->geometry().right() + 1, list->list()->width() - 16);
    EXPECT_EQ(add->geometry().bottom() + 1, area.bottom() + 1 - 16);
    EXPECT_TRUE(add->isVisible());

    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack->size() == 3; }));
    const auto& form = std::get<GenFormArguments>(topRoute().arguments);
    EXPECT_EQ(form.objectId, 0);
    EXPECT_EQ(form.tableName, "Numbers");

    // From the keyboard: Enter on the focused button, once the first flow has ended.
    ASSERT_TRUE(stack->pop());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !stack->topHost()->actions().busy(); }));
    add->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return add->hasFocus(); }));
    QTest::keyClick(add, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack->size() == 3; }));

    // A screen without listAdd has no button.
    ASSERT_TRUE(stack->pop());
    ASSERT_TRUE(stack->pop());
    screen->listAdd = false;
    openList(listArgs());
    EXPECT_EQ(list->list()->addButton(), nullptr);
}

TEST_F(CardListViewTest, AListControlInAFormIsAFiveHundredPixelBoxOfTheChildCards) {
    auto children = std::make_shared<NumberedCards>("Children", 7);
    GenListForm::registerForm(children);
    installControlRenderers();
    FormLayoutWidget* form = nullptr;
    hostBody = [&] {
        LayoutOptions options;
        options.arguments.tableName = "Numbers";
        options.arguments.objectId = 5;
        options.maxWidth = 800;
        options.screen = ScreenMetrics{1000, 700};
        FormLayoutContext context;
        context.controller = controller;
        form = new FormLayoutWidget(context, options);
        form->setControls({GenControl::text("Colours"), GenControl::list("Children", 5)});
        return form;
    };
    ASSERT_TRUE(stack->pushNamed("/host"));
    stack->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(stack.get()));
    const QList<GenListWidget*> lists = form->findChildren<GenListWidget*>();
    ASSERT_EQ(lists.size(), 1);
    GenListWidget* inForm = lists.front();
    ASSERT_TRUE(QTest::qWaitFor([&] { return inForm->cardView()->cardModel()->cardCount() == 7; }));
    EXPECT_EQ(inForm->parentWidget()->height(), 500);
    EXPECT_EQ(children->fetchesFrom(0), 1);
    EXPECT_EQ(screen->asked.size(), 0u);

    // The form draws again with another query of the control: the list loads its first page with
    // it; the same query again loads nothing.
    for (const char* query : {"oil", "oil"}) {
        GenControlPtr again = GenControl::list("Children", 5);
        again->query = query;
        form->setControls({GenControl::text("Colours"), again});
        ASSERT_EQ(form->findChildren<GenListWidget*>(), QList<GenListWidget*>{inForm});
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return children->fetchesFrom(0) == 2; }));
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(children->fetchesFrom(0), 2);
    EXPECT_EQ(children->asked.back().filter, "oil");
    RendererRegistry::instance().reset();
}

TEST_F(CardListViewTest, OnlyCrossingThePhoneSizeReloads) {
    openList(listArgs());
    GenListWidget* widget = list->list();
    EXPECT_EQ(widget->loadCount(), 1);
    const int firstPages = screen->fetchesFrom(0);
    struct Step {
        const char* name;
        QSize size;
        int loads;
    };
    const Step steps[] = {
        {"narrower, still large", {900, 650}, 1},
        {"599 high: a phone", {900, 599}, 2},
        {"a smaller phone", {500, 580}, 2},
        {"600 high again", {900, 600}, 3},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        stack->resize(s.size);
        ASSERT_TRUE(QTest::qWaitFor([&] { return widget->resizePause()->isActive(); }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !widget->resizePause()->isActive(); }));
        EXPECT_EQ(widget->loadCount(), s.loads);
        // The cards' columns share the viewport, not the window.
        ASSERT_TRUE(QTest::qWaitFor([&] { return view()->cardModel()->cardCount() > 0; }));
        EXPECT_EQ(view()->logicAt(0)->viewportWidth, std::optional<double>(view()->viewport()->width()));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->fetchesFrom(0) == firstPages + 2; }));
}

TEST_F(CardListViewTest, PageListCommandsCloseRebuildOrLeaveTheList) {
    auto result = std::make_shared<std::optional<PageResult>>();
    openList(listArgs(), result);
    GenCommandHandler handler = list->commandHandler();
    const std::int64_t first = list->uniqueNumber();

    spawn(handler(std::nullopt, std::string("UPDATE_SINGLE_GEN_CARD"), nullptr), [](const std::string&) {});
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(list->uniqueNumber(), first);

    spawn(handler(std::nullopt, std::string("REFRESH_LIST"), nullptr), [](const std::string&) {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->uniqueNumber() != first; }));
    EXPECT_GT(list->uniqueNumber(), first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view()->cardModel()->cardCount() == 20; }));

    spawn(handler(std::nullopt, std::string("CLOSE_FORM"), nullptr), [](const std::string&) {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return result->has_value(); }));
    EXPECT_EQ(stack->size(), 1u);
}

TEST_F(CardListViewTest, DraggableCardsMoveByCtrlArrowsAndByMouse) {
    screen->draggable = true;
    openList(listArgs());
    view()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view()->currentIndex().row() == 0; }));
    QTest::keyClick(view(), Qt::Key_Down, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->drops.size() == 1; }));
    EXPECT_EQ(screen->drops[0].second, 1);
    EXPECT_NE(screen->drops[0].first, 1);

    // With the mouse: card 5 dragged onto the upper half of card 2 lands in front of it; the
    // drag's release taps nothing.
    const QPoint pointerWas = QCursor::pos();
    QTest::mousePress(view()->viewport(), Qt::LeftButton, {}, rowRect(4).center());
    for (int y = rowRect(4).center().y(); y > rowRect(1).top() + 3; y -= 8)
        QTest::mouseMove(view()->viewport(), QPoint(rowRect(1).center().x(), y));
    QTest::mouseMove(view()->viewport(), QPoint(rowRect(1).center().x(), rowRect(1).top() + 3));
    EXPECT_EQ(view()->dropRow(), 1);
    QTest::mouseRelease(view()->viewport(), Qt::LeftButton, {}, QPoint(rowRect(1).center().x(), rowRect(1).top() + 3));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->drops.size() == 2; }));
    EXPECT_EQ(screen->drops[1].second, 5);
    EXPECT_EQ(screen->drops[1].first, 2);
    EXPECT_EQ(view()->dropRow(), -1);
    EXPECT_EQ(stack->size(), 2u);
    QTest::mouseMove(stack.get(), stack->mapFromGlobal(pointerWas));
}

}  // namespace

namespace {

TEST_F(CardListViewTest, TheNotifierAndTheChangeAnnouncementsRefreshCardsInPlace) {
    GenList::Args args = listArgs();
    args.selectedId = 3;
    std::shared_ptr<CardRefreshNotifier> notifier = args.notifier;
    openList(args);
    const QString before = view()->cardModel()->index(2).data().toString();

    // A bump refreshes the selected card.
    notifier->bump();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->cardsAsked.size() == 1; }));
    EXPECT_EQ(screen->cardsAsked[0], 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view()->cardModel()->index(2).data().toString() == "refreshed"; }));
    EXPECT_NE(before, "refreshed");

    // A committed change of card 6 of the table refreshes that card, queued on the window thread.
    screen->refreshedText = "saved elsewhere";
    ChangeFeed::publish(ChangeSet{{TableChanges{"Numbers", false, {6}}}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return view()->cardModel()->index(5).data().toString() == "saved elsewhere"; }));
    EXPECT_EQ(screen->cardsAsked.back(), 6);
    EXPECT_EQ(view()->cardModel()->cardCount(), 20);
}

TEST_F(CardListViewTest, TheMenuKeyOffersTheCardsActions) {
    screen->withActions = true;
    openList(listArgs());
    view()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view()->currentIndex().row() == 0; }));
    QTest::keyClick(view(), Qt::Key_Down);
    QTest::keyClick(view(), Qt::Key_Menu);
    CardSlidePane* pane = view()->slidePane();
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->isVisible(); }));
    EXPECT_EQ(view()->slideRow(), 1);
    ASSERT_EQ(pane->buttons().size(), 2u);
    EXPECT_EQ(pane->buttons()[1]->text(), QString("Copy"));
    // The first button holds the focus; Right goes to the second, Enter presses it and closes the
    // band, and the focus goes back to the card.
    ASSERT_TRUE(pane->buttons()[0]->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    ASSERT_TRUE(pane->buttons()[1]->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->pressed.size() == 1; }));
    EXPECT_EQ(screen->pressed[0], 1u);
    EXPECT_EQ(view()->slidePane(), nullptr);
    EXPECT_TRUE(view()->hasFocus());
    EXPECT_EQ(view()->currentIndex().row(), 1);
}

TEST_F(CardListViewTest, TheSlideBandTakesItsShareOfTheCardAndClosesAsItOpened) {
    struct Case {
        const char* name;
        std::size_t actions;
        double share;
    };
    const Case cases[] = {{"two actions", 2, 0.4}, {"three actions", 3, 0.7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen->withActions = true;
        screen->actionCount = c.actions;
        screen->pressed.clear();
        openList(listArgs());
        view()->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view()->currentIndex().row() == 0; }));
        // Shift+F10 on the current card: the band slides in at the card's end and the card's
        // content moves aside with it.
        QTest::keyClick(view(), Qt::Key_F10, Qt::ShiftModifier);
        CardSlidePane* pane = view()->slidePane();
        ASSERT_NE(pane, nullptr);
        const QRect card = rowRect(0);
        EXPECT_EQ(pane->extent(), static_cast<int>(std::lround(c.share * card.width())));
        ASSERT_TRUE(QTest::qWaitFor([&] { return pane->revealed() == pane->extent(); }));
        EXPECT_EQ(pane->geometry(), QRect(card.right() + 1 - pane->extent(), card.top(), pane->extent(), card.height()));
        ASSERT_EQ(pane->buttons().size(), c.actions);
        for (CardSlideButton* b : pane->buttons()) EXPECT_NEAR(b->width(), pane->extent() / double(c.actions), 1.0);
        // Escape closes it, nothing pressed, the focus back on the card.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_EQ(view()->slidePane(), nullptr);
        EXPECT_TRUE(view()->hasFocus());

        // The pointer: a drag towards the start of card 3 opens its band, and its release taps
        // nothing (no form opens); a press beside the band closes it.
        const QPoint pointerWas = QCursor::pos();
        const QPoint from = rowRect(2).center();
        QTest::mousePress(view()->viewport(), Qt::LeftButton, {}, from);
        for (int dx = 4; dx <= 40; dx += 4) QTest::mouseMove(view()->viewport(), from - QPoint(dx, 0));
        QTest::mouseRelease(view()->viewport(), Qt::LeftButton, {}, from - QPoint(40, 0));
        ASSERT_NE(view()->slidePane(), nullptr);
        EXPECT_EQ(view()->slideRow(), 2);
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        EXPECT_EQ(stack->size(), 2u);
        QTest::mousePress(view()->viewport(), Qt::LeftButton, {}, rowRect(5).center());
        EXPECT_EQ(view()->slidePane(), nullptr);
        QTest::mouseRelease(view()->viewport(), Qt::LeftButton, {}, rowRect(5).center());
        QTest::mouseMove(stack.get(), stack->mapFromGlobal(pointerWas));
        EXPECT_TRUE(screen->pressed.empty());
        if (stack->size() == 3) ASSERT_TRUE(stack->pop());
        ASSERT_TRUE(stack->pop());
        QTest::qWait(0);
        list = nullptr;
    }
}

TEST_F(CardListViewTest, CardsOfDifferentHeightsAreEachDrawnWhole) {
    screen->tall = {2, 4};
    openList(listArgs());
    const auto contentHeight = [&](int row) {
        return cardContentHeight(*view()->paintLogicAt(row), view()->fontMetrics());
    };
    const int one = contentHeight(0), three = contentHeight(1);
    ASSERT_GT(three, one);
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        const QRect r = rowRect(row);
        EXPECT_EQ(r.height(), row == 1 || row == 3 ? three : one);
        if (row > 0) EXPECT_EQ(r.top(), rowRect(row - 1).bottom() + 1);
    }
    // The third line of the tall card is drawn inside its own row, not cut by the next one.
    const QImage image = view()->viewport()->grab().toImage();
    const QRect tallRow = rowRect(1);
    // Three lines of the height one line takes, centred between the band's paddings.
    const int line = (three - one) / 2;
    const int thirdLineTop = tallRow.top() + (one - line) / 2 + 2 * line;
    bool inked = false;
    for (int y = thirdLineTop; y < thirdLineTop + line && !inked; ++y)
        for (int x = tallRow.left() + 8; x < tallRow.left() + 120 && !inked; ++x)
            inked = qGray(image.pixel(x, y)) < 128;
    EXPECT_TRUE(inked);

    // The tall card refreshed to one line (the refresh draws one) takes its new height at once;
    // the cards under it move up.
    ChangeFeed::publish(ChangeSet{{TableChanges{"Numbers", false, {2}}}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return view()->cardModel()->index(1).data().toString() == "refreshed"; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowRect(1).height() == one; }));
    EXPECT_EQ(rowRect(2).top(), rowRect(1).bottom() + 1);
    EXPECT_EQ(rowRect(3).height(), three);
}

TEST_F(CardListViewTest, OnlyPagesNearTheViewHoldTheirCardsAndScrollingBackShowsTheSameCards) {
    screen->count = 400;
    screen->keyed = true;
    GenList::Args args = listArgs();
    args.selectedId = 7;  // row 6, page 0
    openList(args);
    CardListModel* model = view()->cardModel();
    const std::shared_ptr<ListFetchController> controller = list->list()->controller();
    QScrollBar* bar = view()->verticalScrollBar();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        bar->setValue(bar->maximum());
        return model->cardCount() >= 40;
    }));
    view()->setFocus(Qt::OtherFocusReason);
    view()->setCurrentIndex(model->index(30));  // page 1
    // Down to the end, one page at a time.
    ASSERT_TRUE(scrolledToTheEnd(400));
    const auto held = [&] {
        std::size_t n = 0;
        for (const GenCardPtr& card : controller->cards()) n += card ? 1 : 0;
        return n;
    };
    // Scrolled to the end: the room kept for the "+" lies under the last card.
    const int lastShown = view()->indexAt(QPoint(1, view()->viewport()->height() - 1 - view()->roomUnder())).row();
    const int firstShown = view()->indexAt(QPoint(1, 0)).row();
    const int lowest = firstShown / 20 - CardListModel::kPagesKept;
    for (const int page : model->heldPages()) {
        SCOPED_TRACE(page);
        // Near the view, or the current card's page.
        EXPECT_TRUE((page >= lowest && page <= lastShown / 20 + CardListModel::kPagesKept) || page == 1);
    }
    EXPECT_FALSE(model->heldPages().count(0));
    EXPECT_LT(held(), 200u);
    EXPECT_EQ(model->cardCount(), 400);
    EXPECT_EQ(model->cardAt(0), nullptr);

    // Back to the top: the first page is read again and shows the same cards, the scroll stays
    // where it was put and the selection and current card are kept.
    const int askedFirst = screen->fetchesFrom(0);
    bar->setValue(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->cardAt(0) != nullptr; }));
    EXPECT_EQ(screen->fetchesFrom(0), askedFirst + 1);
    EXPECT_EQ(bar->value(), 0);
    for (int row = 0; row < 10; ++row) EXPECT_EQ(model->index(row).data().toString(), QString("Card %1").arg(row + 1));
    EXPECT_TRUE(view()->paintLogicAt(6)->isSelected);
    EXPECT_EQ(pixelOfRow(6), QRgb(kListOver));
    EXPECT_EQ(view()->currentIndex().row(), 30);
    // A place in the middle: the row at the top stays the row at the top once its cards are back.
    const int middle = rowRect(200).top() + bar->value();
    bar->setValue(middle);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->cardAt(200) != nullptr; }));
    EXPECT_EQ(bar->value(), middle);
    EXPECT_EQ(view()->indexAt(QPoint(1, 0)).row(), 200);
    EXPECT_EQ(model->index(200).data().toString(), QString("Card 201"));
    EXPECT_FALSE(model->heldPages().count(0));
    // A page read again deep in the list starts after the key its page before ended on, not at
    // an offset; the first page has no key before it.
    for (const NumberedCards::Ask& ask : screen->asked) {
        SCOPED_TRACE(ask.offset);
        if (ask.offset == 0) {
            EXPECT_FALSE(ask.after);
            continue;
        }
        ASSERT_TRUE(ask.after.has_value());
        EXPECT_EQ(ask.after->id, ask.offset);
    }
}

// Many pages appended under a current card far above: the card stays current, the scroll stays
// at the end, the rows stand one under the other, and the keys move as a page of the view
// measures them (Page Down: the last card that still fits a view's height below the current
// card's top; Page Up the other way; Home and End the first and the last card).
TEST_F(CardListViewTest, ManyPagesAppendedKeepTheCurrentCardTheScrollAndTheKeys) {
    screen->count = 400;
    screen->keyed = true;
    openList(listArgs());
    CardListModel* model = view()->cardModel();
    const std::shared_ptr<ListFetchController> controller = list->list()->controller();
    QScrollBar* bar = view()->verticalScrollBar();
    view()->setFocus(Qt::TabFocusReason);
    view()->setCurrentIndex(model->index(3));
    ASSERT_TRUE(scrolledToTheEnd(400));
    const int h = rowRect(0).height();
    const int page = view()->viewport()->height();
    ASSERT_GT(h, 0);
    EXPECT_EQ(view()->currentIndex().row(), 3);
    EXPECT_EQ(view()->currentIndex().data().toString(), "Card 4");
    // The list has its "+": the last card scrolls on until it ends above it.
    const int room = view()->roomUnder();
    EXPECT_GT(room, GenListWidget::kAddButtonSize + GenListWidget::kAddButtonMargin);
    EXPECT_EQ(bar->maximum(), 400 * h - page + room);
    EXPECT_EQ(bar->value(), bar->maximum());
    for (const int row : {0, 3, 199, 380, 399}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(rowRect(row), QRect(0, row * h - bar->value(), view()->viewport()->width(), h));
    }
    EXPECT_EQ(view()->indexAt(QPoint(1, 0)).row(), bar->value() / h);
    EXPECT_EQ(view()->indexAt(QPoint(view()->viewport()->width() - 1, page - 1 - room)).row(), 399);
    EXPECT_EQ(view()->indexAt(QPoint(1, page - 1 - room)).data().toString(), "Card 400");
    EXPECT_EQ(view()->indexAt(QPoint(1, page - room)).row(), -1);

    const auto pageDown = [&](int from) {
        int to = from;
        while (to + 1 < 400 && (to + 2) * h - 1 < page + from * h) ++to;
        return to;
    };
    const auto pageUp = [&](int from) {
        int to = from;
        while (to > 0 && (to - 1) * h > (from + 1) * h - 1 - page) --to;
        return to;
    };
    struct Step {
        const char* name;
        Qt::Key key;
        std::function<int(int)> row;
    };
    const Step steps[] = {
        {"Down", Qt::Key_Down, [](int from) { return from + 1; }},
        {"Page Down", Qt::Key_PageDown, pageDown},
        {"Page Down again", Qt::Key_PageDown, pageDown},
        {"Up", Qt::Key_Up, [](int from) { return from - 1; }},
        {"End", Qt::Key_End, [](int) { return 399; }},
        {"Page Down at the end", Qt::Key_PageDown, pageDown},
        {"Page Up", Qt::Key_PageUp, pageUp},
        {"Page Up again", Qt::Key_PageUp, pageUp},
        {"Home", Qt::Key_Home, [](int) { return 0; }},
        {"Up at the top", Qt::Key_Up, [](int) { return 0; }},
        {"Page Up at the top", Qt::Key_PageUp, pageUp},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const int from = view()->currentIndex().row();
        const int top = bar->value();
        QTest::keyClick(view(), step.key);
        const int to = view()->currentIndex().row();
        EXPECT_EQ(to, step.row(from));
        // The card moved to is shown whole; the view scrolls no further than it must.
        const QRect r = rowRect(to);
        EXPECT_GE(r.top(), 0);
        EXPECT_LE(r.bottom(), page - 1);
        // The last card clear of the "+".
        const int shown = std::clamp(top, (to + 1) * h - page + (to == 399 ? room : 0), to * h);
        EXPECT_EQ(bar->value(), std::clamp(shown, 0, bar->maximum()));
    }
    EXPECT_EQ(model->cardCount(), 400);
}

// While the next page loads, the cards keep their heights and the loading row its own under them.
TEST_F(CardListViewTest, WhileAPageLoadsTheCardsKeepTheirHeights) {
    openList(listArgs());
    CardListModel* model = view()->cardModel();
    const int h = rowRect(0).height();
    QPushButton release;
    screen->hold = &release;
    QScrollBar* bar = view()->verticalScrollBar();
    bar->setValue(bar->maximum());
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount() == 21; }));
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    ASSERT_TRUE(model->isLoadingRow(20));
    for (const int row : {0, 10, 19}) EXPECT_EQ(rowRect(row).height(), h) << row;
    EXPECT_EQ(rowRect(20).top(), rowRect(19).bottom() + 1);
    EXPECT_LT(rowRect(20).height(), 2 * h);
    EXPECT_EQ(bar->maximum(), 20 * h + rowRect(20).height() - view()->viewport()->height() + view()->roomUnder());
    screen->hold = nullptr;
    release.click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->cardCount() == 40 && model->rowCount() == 40; }));
    for (const int row : {0, 20, 39}) EXPECT_EQ(rowRect(row).height(), h) << row;
}

// A card pressed where the view's bottom cuts it is scrolled into view a moment later, unless the
// view scrolled meanwhile.
TEST_F(CardListViewTest, APressedCardIsScrolledIntoViewUnlessTheViewScrolledMeanwhile) {
    for (const bool scrolled : {false, true}) {
        SCOPED_TRACE(scrolled ? "scrolled meanwhile" : "left alone");
        openList(listArgs());
        QScrollBar* bar = view()->verticalScrollBar();
        const int page = view()->viewport()->height();
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 10; }));
        bar->setValue(3);
        const int row = view()->indexAt(QPoint(1, page - 1)).row();
        if (rowRect(row).bottom() == page - 1) bar->setValue(5);
        ASSERT_GT(rowRect(row).bottom(), page - 1);
        QTest::mousePress(view()->viewport(), Qt::LeftButton, {}, QPoint(50, page - 2));
        if (scrolled) bar->setValue(bar->value() - 2);
        const int value = bar->value();
        QTest::qWait(QApplication::doubleClickInterval() + 300);
        if (scrolled) EXPECT_EQ(bar->value(), value);
        else EXPECT_EQ(rowRect(row).bottom(), page - 1);
        // Released over another card: nothing is tapped.
        QTest::mouseRelease(view()->viewport(), Qt::LeftButton, {}, QPoint(50, 2));
        ASSERT_TRUE(stack->pop());
        QTest::qWait(0);
        list = nullptr;
    }
}

// Cards of two heights spread over many pages: each row starts where the one above it ends, the
// scroll range is the sum of the heights, a point finds the card drawn there, and a card that
// changes its height moves only the cards under it.
TEST_F(CardListViewTest, MixedHeightsOverManyPagesLayOutOneUnderTheOther) {
    screen->count = 200;
    screen->keyed = true;
    screen->tall = {2, 45, 46, 150, 200};
    openList(listArgs());
    CardListModel* model = view()->cardModel();
    const std::shared_ptr<ListFetchController> controller = list->list()->controller();
    QScrollBar* bar = view()->verticalScrollBar();
    ASSERT_TRUE(scrolledToTheEnd(200));
    const int one = rowRect(198).height();
    const int three = rowRect(199).height();
    ASSERT_GT(three, one);
    const auto heightOf = [&](int row) { return screen->tall.count(row + 1) ? three : one; };
    const auto topOf = [&](int row) {
        int y = 0;
        for (int r = 0; r < row; ++r) y += heightOf(r);
        return y;
    };
    EXPECT_EQ(bar->maximum(), topOf(200) - view()->viewport()->height() + view()->roomUnder());
    for (int row = 0; row < 200; ++row) {
        SCOPED_TRACE(row);
        const QRect r = rowRect(row);
        ASSERT_EQ(r.top() + bar->value(), topOf(row));
        ASSERT_EQ(r.height(), heightOf(row));
    }
    // Card 150, tall, in the middle of the view: a point in its last line finds it.
    bar->setValue(topOf(149) - 100);
    QCoreApplication::processEvents();
    const QRect tall = rowRect(149);
    EXPECT_EQ(view()->indexAt(QPoint(10, tall.bottom())).row(), 149);
    EXPECT_EQ(view()->indexAt(QPoint(10, tall.bottom() + 1)).row(), 150);
    EXPECT_EQ(view()->indexAt(QPoint(10, tall.top())).row(), 149);
    EXPECT_EQ(view()->indexAt(QPoint(10, tall.top() - 1)).row(), 148);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->cardAt(149) != nullptr; }));

    // Card 150 refreshed to one line: the cards under it move up by the difference, those above stay.
    const int above = rowRect(148).top();
    const int below = rowRect(199).top();
    const int range = bar->maximum();
    ChangeFeed::publish(ChangeSet{{TableChanges{"Numbers", false, {150}}}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->index(149).data().toString() == "refreshed"; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowRect(149).height() == one; }));
    EXPECT_EQ(rowRect(148).top(), above);
    EXPECT_EQ(rowRect(150).top(), rowRect(149).bottom() + 1);
    EXPECT_EQ(rowRect(199).top(), below - (three - one));
    EXPECT_EQ(rowRect(199).height(), three);
    EXPECT_EQ(bar->maximum(), range - (three - one));
}

TEST_F(CardListViewTest, TheHeaderControlsStandAboveTheSearchField) {
    for (const bool header : {false, true}) {
        SCOPED_TRACE(header ? "a header" : "no header");
        screen->withHeader = header;
        openList(listArgs());
        FormLayoutWidget* top = list->list()->header();
        ASSERT_TRUE(QTest::qWaitFor([&] { return top->isVisible() == header; }));
        if (header) {
            ASSERT_NE(top->renderer("filterCaption"), nullptr);
            QLineEdit* search = list->list()->searchField();
            EXPECT_TRUE(QTest::qWaitFor([&] { return top->geometry().bottom() < search->mapTo(list->list(), QPoint(0, 0)).y(); }));
            EXPECT_EQ(top->plan().options.arguments.objectId, -1);
        }
        ASSERT_TRUE(stack->pop());
        QTest::qWait(0);
        list = nullptr;
    }
}

}  // namespace

namespace {

TEST_F(CardListViewTest, ThePlusButtonRisesWhenTheListRunsBelowTheWindow) {
    GenList::Args args = listArgs();
    hostBody = [this, args] {
        auto* scroll = new QScrollArea();
        auto* content = new QWidget();
        auto* column = new QVBoxLayout(content);
        list = new GenList(args);
        list->setFixedHeight(1000);
        column->addWidget(list);
        column->addStretch();
        content->setFixedHeight(1200);
        scroll->setWidget(content);
        scroll->setWidgetResizable(true);
        return scroll;
    };
    ASSERT_TRUE(stack->pushNamed("/host"));
    stack->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(stack.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view() && view()->cardModel()->cardCount() > 0; }));
    QPushButton* add = list->list()->addButton();
    ASSERT_NE(add, nullptr);
    // 36 above the window's bottom (the overflow and 16 + 20), not 16 above the list's.
    const int bottomInWindow = add->mapTo(stack.get(), QPoint(0, add->height())).y();
    EXPECT_EQ(bottomInWindow, stack->height() - 36);
}

}  // namespace

namespace {

// The cards drawn again while a key is on its way: the list made again from nothing (a command of
// the list) before its cards are in, or its cards loaded again in place (a change of the whole
// table). Space still presses the control chosen on the same record's card, which is current again.
TEST_F(CardListViewTest, AKeyPressedWhileTheCardsAreDrawnAgainReachesTheSameRecord) {
    screen->withTick = true;
    screen->withStar = true;
    for (const bool madeAgain : {true, false}) {
        SCOPED_TRACE(madeAgain ? "the list made again" : "the cards loaded again");
        screen->starred.clear();
        openList(listArgs());
        view()->setFocus(Qt::TabFocusReason);
        view()->setCurrentIndex(view()->cardModel()->index(2));
        QTest::keyClick(view(), Qt::Key_Right);
        ASSERT_EQ(view()->keyedControl(2)->fieldName, "star3");
        if (madeAgain) {
            // The new list shows and loads on the next turn: the key comes first.
            list->rebuildList();
            ASSERT_EQ(view()->cardModel()->cardCount(), 0);
        } else {
            const std::size_t asked = screen->asked.size();
            ChangeFeed::publish(ChangeSet{{TableChanges{"Numbers", true, {}}}});
            ASSERT_TRUE(QTest::qWaitFor([&] { return screen->asked.size() > asked && view()->cardModel()->cardCount() == 20; }));
        }
        ASSERT_EQ(QApplication::focusWidget(), view());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->starred.empty(); })) << "the key was lost";
        EXPECT_EQ(screen->starred, std::vector<std::int64_t>{3});
        EXPECT_EQ(view()->currentIndex().row(), 2);
        EXPECT_TRUE(screen->ticked.empty());
        ASSERT_TRUE(stack->pop());
        QTest::qWait(0);
        list = nullptr;
    }
}

// The record is gone from the list made again: the key that waited for its card presses nothing
// and says so.
TEST_F(CardListViewTest, AKeyWaitingForACardThatDoesNotComeBackIsRefusedWithANotice) {
    screen->withTick = true;
    screen->withStar = true;
    std::vector<std::string> notices;
    Toast::setSink([&](const ToastRequest& r) { notices.push_back(r.message); });
    openList(listArgs());
    view()->setFocus(Qt::TabFocusReason);
    view()->setCurrentIndex(view()->cardModel()->index(2));
    QTest::keyClick(view(), Qt::Key_Right);
    screen->count = 2;
    list->rebuildList();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notices.empty(); }));
    EXPECT_EQ(notices, std::vector<std::string>{"The card is no longer in the list"});
    EXPECT_EQ(view()->cardModel()->cardCount(), 2);
    EXPECT_EQ(view()->heldCurrentId(), 0);
    QTest::qWait(0);
    EXPECT_TRUE(screen->starred.empty());
    EXPECT_TRUE(screen->ticked.empty());
    Toast::setSink({});
}

}  // namespace
