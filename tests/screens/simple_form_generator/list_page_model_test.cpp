/*
 * Checks how a list page's model decides layout, padding, title bar and closing, without drawing
 * anything. Each test builds a fresh model through the fixture, feeds it arguments and sometimes a
 * selection, then reads either plain return values or what a recording page host was told to do.
 * The model's coroutines are started with spawn and their effects are read on the next lines, so
 * the tests rely on them finishing without waiting. A screen object shared between fixture and
 * registry supplies answers and records the requests it gets. Registration must come before a
 * model is used, as the models find their screens by table name.
 */
#include "screens/simple_form_generator/list_page_model.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_controller_impl.h"
#include "support/answer_of.h"
#include "support/folder_test.h"
#include "support/recording_page_host.h"

// A named namespace: the test files of this folder share one unit in the merged build.
namespace neska::list_page_model_test {
namespace {

using test::RecordingPageHost;

// The width alone separates these two: the layout cases below put the boundary between 599 and
// 600, so 1200 splits and 400 is a phone.
const ScreenMetrics kListWide{1200, 800};
const ScreenMetrics kListPhone{400, 800};

// A screen with a preview; its leave answer and title are set by the test, and it tells what it was
// asked.
class FruitScreen : public GenListForm {
public:
    // The two settings feed the padding test: listPreview lets the padding be switched off, and
    // 900 must come back as the maximum width.
    FruitScreen() : GenListForm("Fruit") {
        listPreview = true;
        listMaxWidth = 900;
    }
    std::string leaveText;
    // One entry per call, so the size tells how often the screen was asked and an empty list
    // proves it was never asked.
    std::vector<GenRequest> leaveAsked;
    std::vector<GenRequest> titleAsked;

    // The parent table goes into the text so that a test can see the request's data arrive:
    // "Basket" gives "Fruits of Basket".
    Task<std::string> genListGetTitle(GenRequest r) override {
        titleAsked.push_back(r);
        co_return std::string("Fruits of " + r.parentTableName);
    }
    // Returns a copy, so leaveText stays in force for later calls until a test changes it.
    Task<std::string> genListNavigateBack(GenRequest r) override {
        leaveAsked.push_back(r);
        co_return std::string(leaveText);
    }
};

// Both preview helpers give two controls, so a count cannot tell them apart; hasSelectControl can.
GenControls previewWithSelect() {
    return {GenControl::text("Apple"), GenControl::buttonSelect()};
}
GenControls previewWithoutSelect() { return {GenControl::text("Apple"), GenControl::buttonEdit()}; }

// Registers one screen with a preview and two plain ones for every test. The registry is static
// and outlives a test, so it is cleared on both sides: before registering, against leftovers, and
// before the base class tears down.
class ListPageModelTest : public test::FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        GenListForm::clearRegisteredAll();
        screen = std::make_shared<FruitScreen>();
        // The fixture keeps the same pointer it registers. Tests can therefore change leaveText or
        // read the recorded requests on the very object the model talks to.
        GenListForm::registerForm(screen);
        GenListForm::registerForm(std::make_shared<GenListForm>("Synchronization"));
        GenListForm::registerForm(std::make_shared<GenListForm>("AdminLog"));
        // Starts at 110 so that counting up is visible as 111, 112 and so on, not mixed up with a
        // count from zero.
        notifier = std::make_shared<CardRefreshNotifier>(110);
    }
    void TearDown() override {
        GenListForm::clearRegisteredAll();
        FolderTest::TearDown();
    }

    // Fills in "Fruit" only when the table name is empty, so a test may set other arguments and
    // leave the name out. Each model gets its own controller, but all share the fixture's
    // notifier.
    std::shared_ptr<ListPageModel> newModel(GenListArguments args = {}) {
        if (args.tableName.empty()) args.tableName = "Fruit";
        // A shared pointer is needed because fetchTitle, leave and selectAction are static and
        // take the model as an argument.
        auto m = std::make_shared<ListPageModel>(std::make_shared<GenControllerImpl>(),
                                                 std::make_shared<TranslationServiceImpl>(), notifier);
        m->setArguments(std::move(args));
        return m;
    }

    std::shared_ptr<FruitScreen> screen;
    std::shared_ptr<CardRefreshNotifier> notifier;
    RecordingPageHost page;
};

// Below 600 the layout depends on whether preview controls are present; from 600 on it is split
// either way. The background is grey only for the bare list on a phone.
TEST_F(ListPageModelTest, LayoutPaddingAndBackgroundFollowThePhoneAndThePreview) {
    struct Case {
        const char* name;
        ScreenMetrics screen;
        bool preview;
        ListLayout layout;
        std::vector<ArgbColor> background;
        bool paddingOff;
    };
    const std::vector<ArgbColor> grey{0xFFF8FAFD, 0xFFF8FAFD};
    const std::vector<ArgbColor> white{0xFFFFFFFF, 0xFFFFFFFF};
    const Case cases[] = {
        {"A: phone without preview", kListPhone, false, ListLayout::listOnly, grey, true},
        {"B: phone with preview", kListPhone, true, ListLayout::phonePreview, white, false},
        {"C: wide without preview", kListWide, false, ListLayout::split, white, true},
        {"C: wide with preview", kListWide, true, ListLayout::split, white, true},
        {"599 wide is a phone", ScreenMetrics{599, 800}, false, ListLayout::listOnly, grey, true},
        {"600 wide is not", ScreenMetrics{600, 800}, false, ListLayout::split, white, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = newModel();
        // Without a selection the model has no preview controls, which is how the "without
        // preview" rows work. The assertion stops the test if the selection is refused, as the
        // later checks would then mean nothing.
        if (c.preview) ASSERT_TRUE(model->onSelection(previewWithoutSelect(), 7, false));
        EXPECT_EQ(model->layout(c.screen), c.layout);
        EXPECT_EQ(model->backgroundColors(c.screen), c.background);
        const AppPadding padding = model->padding(c.screen);
        // The screen has a preview: padding off, except in place of the list on a phone (no flag).
        EXPECT_EQ(padding.isDisabled, c.paddingOff);
        // Both flags agree in every row, yet they are separate: the AdminLog list below has
        // isDisabled false and keepOnPhone true.
        EXPECT_EQ(padding.keepOnPhone, c.paddingOff);
        EXPECT_EQ(padding.maxWidth, 900);
    }
    // A screen without preview keeps its padding.
    auto plain = newModel(GenListArguments{.tableName = "AdminLog"});
    EXPECT_FALSE(plain->padding(kListWide).isDisabled);
    EXPECT_TRUE(plain->padding(kListWide).keepOnPhone);
}

// Whole bars are compared. A flag not named in a row keeps its default, so each row also checks
// that no other icon or button turns up.
TEST_F(ListPageModelTest, TitleBarTable) {
    auto dropdownWithChild = GenControl::dropdown("fruit", "Fruit", {.childTableName = "Fruit"});
    auto dropdownWithout = GenControl::dropdown("fruit", "Fruit");
    auto textField = GenControl::textField("fruit", "Fruit");
    struct Case {
        const char* name;
        GenListArguments args;
        bool canGoBack;
        ScreenMetrics screen;
        GenControls preview;
        ListPageBar expected;
    };
    const Case cases[] = {
        {"pushed list: back, no menu", {.tableName = "Fruit"}, true, kListWide, {},
         {.title = "T", .showBack = true}},
        {"first page: menu", {.tableName = "Fruit"}, false, kListWide, {}, {.title = "T", .showMenu = true}},
        {"hideMenu with nothing to go back to: neither", {.tableName = "Fruit", .hideMenu = true}, false, kListWide,
         {}, {.title = "T"}},
        {"hideMenu on a pushed list: back", {.tableName = "Fruit", .hideMenu = true}, true, kListWide, {},
         {.title = "T", .showBack = true}},
        {"Synchronization hides the sync icon", {.tableName = "Synchronization"}, true, kListWide, {},
         {.title = "T", .showBack = true, .hideSyncIcon = true}},
        {"AdminLog hides the warning icon", {.tableName = "AdminLog"}, true, kListWide, {},
         {.title = "T", .showBack = true, .hideWarningIcon = true}},
        {"C with a select button: Select", {.tableName = "Fruit"}, true, kListWide, previewWithSelect(),
         {.title = "T", .showBack = true, .hasSelect = true}},
        {"C without a select button", {.tableName = "Fruit"}, true, kListWide, previewWithoutSelect(),
         {.title = "T", .showBack = true}},
        {"B: back shows the list, no Select", {.tableName = "Fruit"}, true, kListPhone, previewWithSelect(),
         {.title = "T", .showBack = true, .backShowsList = true}},
        {"B on the first page: still a back arrow to the list", {.tableName = "Fruit"}, false, kListPhone,
         previewWithSelect(), {.title = "T", .showBack = true, .backShowsList = true}},
        {"from a drop-down with a child table: clear", {.tableName = "Fruit", .control = dropdownWithChild}, true,
         kListWide, {}, {.title = "T", .showBack = true, .hasClear = true}},
        {"drop-down without child table: no clear", {.tableName = "Fruit", .control = dropdownWithout}, true,
         kListWide, {}, {.title = "T", .showBack = true}},
        {"text field: no clear", {.tableName = "Fruit", .control = textField}, true, kListWide, {},
         {.title = "T", .showBack = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = newModel(c.args);
        // An empty preview stands for "nothing selected", so onSelection is skipped and not called
        // with an empty list.
        if (!c.preview.empty()) model->onSelection(c.preview, 3, false);
        EXPECT_EQ(model->titleBar("T", c.canGoBack, false, c.screen), c.expected);
        // The bar and offersClear must give the same answer, or the button and the rule behind it
        // would drift apart.
        EXPECT_EQ(model->offersClear(), c.expected.hasClear);
    }
    EXPECT_TRUE(newModel()->titleBar("T", true, true, kListWide).isDeveloperMode);
}

TEST_F(ListPageModelTest, TheTitleComesFromTheScreen) {
    auto model = newModel(GenListArguments{.tableName = "Fruit", .parentTableName = "Basket", .parentId = 5});
    test::SharedAnswer<std::string> title;
    spawn(test::keepAnswer(ListPageModel::fetchTitle(model, page.ref()), title), {});
    // A missing answer becomes an empty text here and fails as a plain mismatch.
    EXPECT_EQ(title.value_or(""), "Fruits of Basket");
    ASSERT_EQ(screen->titleAsked.size(), 1u);
    EXPECT_EQ(screen->titleAsked[0].parentId, 5);
}

TEST_F(ListPageModelTest, LeaveClosesOnTheEmptyAnswerAndStaysOnDeny) {
    struct Case {
        const char* name;
        std::string answer;
        // An empty list means the page stayed open; a list holding one empty PageResult means it
        // closed without a result.
        std::vector<PageResult> closes;
    };
    const Case cases[] = {
        {"empty: closes without a result", "", {PageResult{}}},
        {"DENY: stays, nothing shown", "{CMD:DENY}", {}},
        {"REFRESH block: closes with REFRESH", "{CMD:REFRESH}", {PageResult{std::string("REFRESH")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The host is new for each case, so closes and popups start empty. The screen is shared
        // between cases, which is why leaveAsked is cleared by hand.
        RecordingPageHost host;
        screen->leaveText = c.answer;
        screen->leaveAsked.clear();
        auto model = newModel();
        model->onSelection(previewWithoutSelect(), 9, false);
        spawn(ListPageModel::leave(model, host.ref()), {});
        EXPECT_EQ(host.closes, c.closes);
        EXPECT_TRUE(host.popups.empty());
        ASSERT_EQ(screen->leaveAsked.size(), 1u);
        // The screen sees the preview's controls.
        EXPECT_EQ(screen->leaveAsked[0].controls.size(), 2u);
        // The action gate must be free again after every outcome, also after DENY, or the page
        // that stays open would ignore further actions.
        EXPECT_FALSE(host.actions().busy());
    }
    // A message is shown with OK, and the page stays.
    screen->leaveText = "Finish the count first";
    spawn(ListPageModel::leave(newModel(), page.ref()), {});
    ASSERT_EQ(page.popups.size(), 1u);
    EXPECT_EQ(page.popups[0].message, "Finish the count first");
    EXPECT_TRUE(page.closes.empty());
}

TEST_F(ListPageModelTest, LeaveWhileAnotherActionRunsDoesNothing) {
    screen->leaveText = "";
    // The gate is held for as long as this value lives; reset below lets it go.
    std::optional<ActionGate::Busy> other = page.ref().tryBeginAction();
    ASSERT_TRUE(other);
    spawn(ListPageModel::leave(newModel(), page.ref()), {});
    // The gate is tested before the screen is asked, not just before closing, so a refused leave
    // has no effect on the screen.
    EXPECT_TRUE(screen->leaveAsked.empty());
    EXPECT_TRUE(page.closes.empty());
    other.reset();
    spawn(ListPageModel::leave(newModel(), page.ref()), {});
    EXPECT_EQ(page.closes, std::vector<PageResult>{PageResult{}});
}

// Closing needs both isSelect and a select button in the preview; each of the last two rows drops
// one of them. The result is the id given to onSelection, here 31.
TEST_F(ListPageModelTest, SelectClosesASelectionPageWithTheSelectedId) {
    struct Case {
        const char* name;
        bool isSelect;
        GenControls preview;
        std::vector<PageResult> closes;
    };
    const Case cases[] = {
        {"selection page", true, previewWithSelect(), {PageResult{std::int64_t{31}}}},
        {"not a selection page", false, previewWithSelect(), {}},
        {"no select button", true, previewWithoutSelect(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPageHost host;
        auto model = newModel(GenListArguments{.tableName = "Fruit", .isSelect = c.isSelect});
        model->onSelection(c.preview, 31, false);
        spawn(ListPageModel::selectAction(model, host.ref(), "Fruits", GenFormKey{}), {});
        EXPECT_EQ(host.closes, c.closes);
        EXPECT_TRUE(host.popups.empty());
        EXPECT_FALSE(host.actions().busy());
    }
    // One action at a time: a select while another action runs is ignored.
    auto model = newModel(GenListArguments{.tableName = "Fruit", .isSelect = true});
    model->onSelection(previewWithSelect(), 31, false);
    // Stays held to the end of the test, so the select below finds the page busy.
    std::optional<ActionGate::Busy> other = page.ref().tryBeginAction();
    spawn(ListPageModel::selectAction(model, page.ref(), "Fruits", GenFormKey{}), {});
    EXPECT_TRUE(page.closes.empty());
}

// Zero is a real result and differs from the empty one that leave gives. The single entry at the
// end also shows that the refused first call was dropped, not kept for later.
TEST_F(ListPageModelTest, ClearClosesWithZeroWhenThePageIsFree) {
    std::optional<ActionGate::Busy> other = page.ref().tryBeginAction();
    ListPageModel::clear(page.ref());
    EXPECT_TRUE(page.closes.empty());
    other.reset();
    ListPageModel::clear(page.ref());
    EXPECT_EQ(page.closes, std::vector<PageResult>{PageResult{std::int64_t{0}}});
}

// The last argument of onSelection marks a page's first card. Such a call is accepted while the
// selected id is -1 and refused, with false, once a record is chosen.
TEST_F(ListPageModelTest, TheFirstCardIsPreviewedOnlyWhileNothingIsSelected) {
    auto model = newModel();
    EXPECT_EQ(model->selectedId(), -1);
    // The first page's first card.
    EXPECT_TRUE(model->onSelection(previewWithoutSelect(), 1, true));
    EXPECT_EQ(model->selectedId(), 1);
    // The user chose another record; a later page's first card does not take it back.
    EXPECT_TRUE(model->onSelection(previewWithSelect(), 5, false));
    EXPECT_FALSE(model->onSelection(previewWithoutSelect(), 21, true));
    EXPECT_EQ(model->selectedId(), 5);
    EXPECT_EQ(model->previewControls().size(), 2u);
    // Both previews have two controls, so this is the check that proves the refused call left the
    // earlier preview in place.
    EXPECT_TRUE(model->hasSelectControl());
    // On a phone the back arrow brings the list back; the record stays the selected one.
    model->showList();
    EXPECT_TRUE(model->previewControls().empty());
    // With the controls gone, a phone falls back to the bare list, since its layout depends on
    // them.
    EXPECT_EQ(model->layout(kListPhone), ListLayout::listOnly);
}

// Selecting a card does not notify; handing over preview controls does, each time. Three calls
// from 110 give 111, 112 and 113, although the first two are identical.
TEST_F(ListPageModelTest, PreviewChangesCountTheNotifierUp) {
    auto model = newModel();
    std::vector<std::int64_t> heard;
    // The lambda refers to heard, so heard is declared first and outlives the subscription.
    auto subscription = CardRefreshNotifier::listen(notifier, [&](std::int64_t v) { heard.push_back(v); });
    model->onSelection(previewWithoutSelect(), 4, false);
    EXPECT_TRUE(heard.empty());
    model->onPreviewControls(previewWithSelect(), 4);
    model->onPreviewControls(previewWithSelect(), 4);
    // A new id given along with the controls moves the selection too, from 4 to 6, without a call
    // to onSelection.
    model->onPreviewControls(previewWithoutSelect(), 6);
    EXPECT_EQ(heard, (std::vector<std::int64_t>{111, 112, 113}));
    EXPECT_EQ(model->selectedId(), 6);
    EXPECT_FALSE(model->hasSelectControl());
    // A model without a notifier of its own shares the list pages' one.
    ListPageModel shared(nullptr, nullptr);
    EXPECT_EQ(shared.notifier(), CardRefreshNotifier::listPages());
}

}  // namespace
}  // namespace neska::list_page_model_test
