/*
 * Drives CardLogic, the layout, colour, tap, key and focus rules of one list card, and checks what
 * leaves it. The fixture registers a screen for the table "cards"; newCard wires a card's
 * callbacks to a shared trace, and a RecordingPageHost keeps the pushes, closes and popups of a
 * page. Flows are coroutines started with run or spawn: they go on until they end or meet a held
 * wait, so the checks can follow the call directly. A test that needs a flow stopped midway calls
 * holdNextWait first and answerHeldPush later. Answers to pushes must likewise be set before the
 * flow starts.
 */
#include "screens/simple_form_generator/card_logic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_controller_impl.h"
#include "support/answer_of.h"
#include "support/folder_test.h"
#include "support/recording_page_host.h"

namespace neska {
namespace {

using test::RecordingPageHost;

// The expected call texts, such as "card 42" and "owner 42", spell this number out, so they change
// with it.
constexpr std::int64_t kCardId = 42;

// A screen of cards that answers a preview when asked to and tells what it was asked.
class CardScreen : public GenListForm {
public:
    // The name must match the tableName that newCard fills in, as cards find their screen through
    // it.
    CardScreen() : GenListForm("cards") {}
    GenControls preview;
    std::vector<GenRequest> previewAsked;
    std::vector<GenRequest> titleAsked;
    // The preview waits on its page first, as one read in a background job does.
    bool previewWaits = false;

    Task<GenControls> genPreviewGetControls(GenRequest r) override {
        previewAsked.push_back(r);
        // Taken before the wait, so a later change to the preview field does not alter the answer
        // of a read already under way.
        GenControls answer = preview;
        // The wait is a push on the asking page: holdNextWait on that host stops the read here,
        // and answerHeldPush lets it go on.
        if (previewWaits) co_await r.context.push(RouteSettings{"/wait", {}});
        co_return answer;
    }
    // The request is kept because it shows which arguments the card chose when it asked for the
    // title of a form.
    Task<std::string> genFormGetTitle(GenRequest r) override {
        titleAsked.push_back(r);
        co_return std::string("Card title");
    }
};

// The defaulted comparison covers all three fields; for the control it compares pointers, so an
// expected command must name the very same control object, not one that looks alike.
struct SentCommand {
    std::optional<std::int64_t> id;
    std::optional<std::string> command;
    GenControlPtr control;
    bool operator==(const SentCommand&) const = default;
};

// What reached the card's outside: commands, previews, redraws and callbacks run.
struct CardTrace {
    std::vector<SentCommand> commands;
    std::vector<std::int64_t> previews;
    int redraws = 0;
    std::vector<std::string> calls;
    std::vector<std::string> errors;
};

// A free coroutine with parameters by value keeps its own copies in its frame. Written as a
// coroutine lambda with captures, it would read them through the lambda object, which may be gone
// by the time it resumes.
Task<void> recordCommand(std::shared_ptr<CardTrace> trace, std::optional<std::int64_t> id,
                         std::optional<std::string> command, GenControlPtr control) {
    trace->commands.push_back({id, std::move(command), std::move(control)});
    co_return;
}

// Logs "who id" before it answers, so the log shows that the callback ran even when the answer is
// empty. It serves a select as well as an owner's refresh, both of which get the card's id.
Task<std::optional<std::string>> answerSelect(std::shared_ptr<CardTrace> trace, std::string who,
                                              std::optional<std::string> answer, std::int64_t id) {
    trace->calls.push_back(who + " " + std::to_string(id));
    co_return answer;
}

Task<std::string> answerAction(std::shared_ptr<CardTrace> trace, std::string answer) {
    trace->calls.push_back("action");
    co_return answer;
}

// The blocks go to the handler without an id, as the commands of a card's callbacks carry none.
std::string readBlocks(std::string text, GenCommandHandler onCommand, GenControlPtr control) {
    std::string rest;
    std::size_t at = 0;
    for (;;) {
        const std::size_t open = text.find("{CMD:", at);
        // A failed first search is passed on as the result of the second, so the one test below
        // covers both "no block" and "block not closed".
        const std::size_t close = open == std::string::npos ? open : text.find('}', open);
        if (close == std::string::npos) {
            // An unclosed block is kept in the text as it stands, and no command is sent for it.
            rest += text.substr(at);
            return rest;
        }
        rest += text.substr(at, open - at);
        // The 5 is the length of "{CMD:". The handler gets the same control for every block of the
        // text.
        spawn(onCommand(std::nullopt, text.substr(open + 5, close - open - 5), control), {});
        at = close + 1;
    }
}

// An empty answer means the select ran but has nothing to show, so the tap goes on; a text makes
// it stop there.
GenSelect selectAnswering(std::shared_ptr<CardTrace> trace, std::string who, std::optional<std::string> answer = {}) {
    return [trace, who, answer](PageRef, std::int64_t id) { return answerSelect(trace, who, answer, id); };
}

// The card treats 1200 as a large screen and 400 as a phone. The expected column widths are worked
// out from these numbers.
const ScreenMetrics kCardWide{1200, 900};
const ScreenMetrics kCardPhone{400, 800};

class CardLogicTest : public test::FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        // The registry of screens is shared by the whole process, so it is emptied before and
        // after each test to keep one test's screen out of the next.
        GenListForm::clearRegisteredAll();
        screen = std::make_shared<CardScreen>();
        GenListForm::registerForm(screen);
    }
    void TearDown() override {
        // The commands hold the controls they came from, whose callbacks may hold the trace.
        trace->commands.clear();
        GenListForm::clearRegisteredAll();
        // The base goes last, the reverse of SetUp, where it came first.
        FolderTest::TearDown();
    }

    // A card of record 42 on a list page of "cards", on a large screen.
    std::shared_ptr<CardLogic> newCard(GenListArguments args = {}) {
        // Lets tests pass only the fields they care about, as in {.isSelect = true}, and still
        // reach the registered screen.
        if (args.tableName.empty()) args.tableName = "cards";
        auto c = std::make_shared<CardLogic>();
        c->controller = std::make_shared<GenControllerImpl>();
        c->arguments = std::move(args);
        c->card = GenCard::make({GenCardColumn::variableWidth({GenControl::text("Name")}, 100)}, kCardId);
        c->screen = kCardWide;
        c->readText = &readBlocks;
        // The callbacks hold this trace by shared pointer, not through the fixture. A test that
        // puts a new trace in the fixture must do so before it calls newCard, or the card goes on
        // writing to the old one.
        std::shared_ptr<CardTrace> t = trace;
        c->onCommand = [t](std::optional<std::int64_t> id, std::optional<std::string> command, GenControlPtr control) {
            return recordCommand(t, id, std::move(command), std::move(control));
        };
        c->onPreview = [t](GenControls, std::int64_t id) { t->previews.push_back(id); };
        c->redraw = [t] { ++t->redraws; };
        return c;
    }
    // The flag and a non-empty preview are set together. It changes the registered screen, so
    // cards made before the call are affected too.
    void withPreview() {
        screen->listPreview = true;
        screen->preview = {GenControl::text("Preview")};
    }
    // An error that ends a flow lands in the trace instead of being lost. Tests that expect a
    // clean run check that errors is empty.
    void run(Task<void> flow) {
        std::shared_ptr<CardTrace> t = trace;
        spawn(std::move(flow), [t](const std::string& text) { t->errors.push_back(text); });
    }
    // Picks out the closes that answered with an id. A page closed with some other answer is left
    // out, so tests that want no close at all look at closes itself.
    std::vector<std::int64_t> closedIds(const RecordingPageHost& page) const {
        std::vector<std::int64_t> ids;
        for (const PageResult& r : page.closes)
            if (const auto* id = std::get_if<std::int64_t>(&r)) ids.push_back(*id);
        return ids;
    }

    std::shared_ptr<CardScreen> screen;
    // Shared, because callbacks and suspended flows hold it as well and may still write to it
    // after a test has moved on to a new one.
    std::shared_ptr<CardTrace> trace = std::make_shared<CardTrace>();
    RecordingPageHost host;
};

// Widths and looks

TEST_F(CardLogicTest, ColumnWidthsFollowTheScreen) {
    struct Case {
        const char* name;
        ScreenMetrics screen;
        bool previewShown;
        bool inListControl;
        std::vector<GenCardColumn> columns;
        // The sum of the fixed columns plus an extra for the layout: 50 + 70 + 20 = 140 on a wide
        // list page, + 36 for a phone in a list control, + 8 on a phone's list page, and nothing
        // beside a preview.
        double fixedAllowance;
        std::vector<double> widths;
        // When unset, the screen's width is the start, less padding or halved beside a preview.
        // When set, it enters the sum as it is: 900 and 560 are neither padded nor halved again.
        std::optional<double> viewport = std::nullopt;
    };
    const GenControls some{GenControl::text("x")};
    const std::vector<Case> cases = {
        // (1200 - 2 x 100 padding - 140 - 20) x 100 % - 2
        {"wide, two fixed columns", kCardWide, false, false,
         {GenCardColumn::fixedWidth(some, 50), GenCardColumn::fixedWidth(some, 70), GenCardColumn::variableWidth(some, 100)},
         140, {50, 70, 838}},
        // half of 1200, no padding: (600 - 120 - 10) - 10
        {"wide beside a preview", kCardWide, true, false,
         {GenCardColumn::fixedWidth(some, 50), GenCardColumn::fixedWidth(some, 70), GenCardColumn::variableWidth(some, 100)},
         120, {50, 70, 460}},
        // F is 0 beside a preview and counts as 20: (600 - 20 - 10) - 10
        {"wide beside a preview, no fixed column", kCardWide, true, false, {GenCardColumn::variableWidth(some, 100)}, 0, {560}},
        // phone in a list control: F = 120 + 36; (400 - 156 - 10) x 50 % - 10
        {"phone in a list control", kCardPhone, false, true,
         {GenCardColumn::fixedWidth(some, 50), GenCardColumn::fixedWidth(some, 70), GenCardColumn::variableWidth(some, 50),
          GenCardColumn::variableWidth(some, 50)},
         156, {50, 70, 107, 107}},
        // phone on a list page: F = 0 + 8; (400 - 8 - 10) x 100 % - 2
        {"phone on a list page", kCardPhone, false, false, {GenCardColumn::variableWidth(some, 100)}, 8, {380}},
        // the list's own viewport, 900 wide inside the page: (900 - 140 - 20) x 100 % - 2
        {"wide, in a viewport of its own", kCardWide, false, false,
         {GenCardColumn::fixedWidth(some, 50), GenCardColumn::fixedWidth(some, 70), GenCardColumn::variableWidth(some, 100)},
         140, {50, 70, 738}, 900.0},
        // beside a preview, the viewport is already the list's half: (560 - 120 - 10) - 10
        {"beside a preview, in a viewport of its own", kCardWide, true, false,
         {GenCardColumn::fixedWidth(some, 50), GenCardColumn::fixedWidth(some, 70), GenCardColumn::variableWidth(some, 100)},
         120, {50, 70, 420}, 560.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No controller, screen or callbacks are set: the widths follow from the card's columns
        // and the fields filled in below.
        CardLogic card;
        card.card = GenCard::make(c.columns, 1);
        card.screen = c.screen;
        card.previewShown = c.previewShown;
        card.inListControl = c.inListControl;
        card.viewportWidth = c.viewport;
        const CardWidths w = card.widths();
        EXPECT_EQ(w.fixedAllowance, c.fixedAllowance);
        // Stops here on a wrong count, so the loop below cannot index past the end of either list.
        ASSERT_EQ(w.columns.size(), c.widths.size());
        for (std::size_t i = 0; i < c.widths.size(); ++i) {
            // Compared exactly, without a tolerance, which works because the cases are chosen to
            // give whole numbers, as 234 x 50 % - 10 = 107.
            EXPECT_EQ(w.columns[i].width, c.widths[i]) << "column " << i;
            EXPECT_EQ(w.columns[i].fixed, c.columns[i].widthType == WidthType::fixedPixels);
            // Only columns with a share of the width get the 4 pixels above and below; fixed ones
            // get none.
            EXPECT_EQ(w.columns[i].verticalPadding, w.columns[i].fixed ? 0 : 4);
        }
    }
}

// Of a list of colours the first is the one shown: 0xFF000001 is expected as background, not
// 0xFF000009. Being selected or focused puts the hover colour in its place.
TEST_F(CardLogicTest, ColoursFollowFocusAndSelection) {
    CardLogic card;
    card.card = GenCard::make({}, 7,
                              {.backColor = std::vector<ArgbColor>{0xFF000001, 0xFF000009},
                               .backColorOver = std::vector<ArgbColor>{0xFF000002},
                               .backColorPressed = std::vector<ArgbColor>{0xFF000003}});
    CardLook look = card.look();
    EXPECT_EQ(look.background, 0xFF000001u);
    EXPECT_EQ(look.hover, 0xFF000002u);
    EXPECT_EQ(look.pressed, 0xFF000003u);
    EXPECT_EQ(look.lineColor, 0xFFDCDCDCu);
    EXPECT_EQ(look.lineWidth, 1);
    EXPECT_FALSE(look.bottomLine);
    EXPECT_FALSE(look.sideBorders);
    EXPECT_FALSE(look.tooltip);

    card.isSelected = true;
    EXPECT_EQ(card.look().background, 0xFF000002u);
    // Selection is taken back first, so that the hover colour seen next can come from the focus
    // alone.
    card.isSelected = false;
    card.focusChanged(true);
    EXPECT_EQ(card.look().background, 0xFF000002u);
    card.focusChanged(false);
    EXPECT_EQ(card.look().background, 0xFF000001u);

    // These three together add the bottom line, the side borders and the tooltip with the record's
    // id, which were all absent in the look above.
    card.isLast = true;
    card.embedded = true;
    card.developerMode = true;
    look = card.look();
    EXPECT_TRUE(look.bottomLine);
    EXPECT_TRUE(look.sideBorders);
    EXPECT_EQ(look.tooltip, "objectId: 7");
    EXPECT_EQ(look.tooltipBackground, 0xFFFF7800u);

    // A card made with no colours of its own shows the card defaults.
    card.card = GenCard::make({}, 7);
    // With selection or focus still on, the background would be the hover colour and the default
    // white would not show.
    card.isSelected = false;
    look = card.look();
    EXPECT_EQ(look.background, 0xFFFFFFFFu);
    EXPECT_EQ(look.hover, 0xFFE0E0E0u);
    EXPECT_EQ(look.pressed, 0xFFBDBDBDu);
}

TEST_F(CardLogicTest, SlidePaneTakesFourTenthsForTwoActionsAndSevenTenthsForMore) {
    // The callback is left empty, as building the look of the band does not press anything.
    auto action = [](std::string label) {
        return GenCardAction(0xFFFF0000, GenIcon{"delete", std::nullopt}, std::move(label), {});
    };
    CardLogic card;
    card.card = GenCard::make({}, 9);
    // No actions gives an empty optional, not a band with an empty list, so callers must test it
    // before they read it.
    EXPECT_FALSE(card.slideLook()) << "no actions, no band";

    card.card = GenCard::make({}, 9, {.actions = {action("Delete"), action("Copy")}});
    std::optional<CardSlideLook> band = card.slideLook();
    ASSERT_TRUE(band);
    EXPECT_EQ(band->extentRatio, 0.4);
    // The key is the record's id as text, which keeps the bands of different records apart.
    EXPECT_EQ(band->key, "9");
    ASSERT_EQ(band->actions.size(), 2u);
    EXPECT_EQ(band->actions[0].label, "Delete");
    EXPECT_EQ(band->actions[0].background, 0xFFFF0000u);
    EXPECT_EQ(band->actions[0].icon, (GenIcon{"delete", std::nullopt}));
    EXPECT_EQ(band->actions[0].iconSize, 16);
    EXPECT_EQ(band->actions[0].iconGap, 2);
    EXPECT_EQ(band->actions[0].maxLines, 3);

    card.card = GenCard::make({}, 9, {.actions = {action("Delete"), action("Copy"), action("Mail")}});
    // A third action widens the pane from 0.4 to 0.7 of the card.
    EXPECT_EQ(card.slideLook()->extentRatio, 0.7);
}

// Taps

TEST_F(CardLogicTest, PhoneTapInAChoosingListAnswersTheIdAtOnce) {
    // The screen has a preview on purpose: on a phone, a list opened for choosing skips it and
    // closes with the id.
    withPreview();
    auto card = newCard({.isSelect = true});
    card->screen = kCardPhone;
    run(CardLogic::onTap(card, host.ref()));
    EXPECT_EQ(closedIds(host), std::vector<std::int64_t>{kCardId});
    EXPECT_TRUE(screen->previewAsked.empty());
    EXPECT_TRUE(host.pushes.empty());
    EXPECT_TRUE(trace->errors.empty());
}

// Fixes the order of choice on a large screen: a preview comes first, even in a list that a
// control opened; then such a list closes with the id; what remains opens the form.
TEST_F(CardLogicTest, LargeScreenTapPreviewsClosesWithTheIdOrOpensTheForm) {
    enum class Then { preview, closeWithId, openForm };
    struct Case {
        const char* name;
        bool preview;
        bool openedByControl;
        Then then;
    };
    const std::vector<Case> cases = {
        {"a screen with a preview", true, false, Then::preview},
        {"a preview in a list a control opened", true, true, Then::preview},
        {"a list a control opened", false, true, Then::closeWithId},
        {"a plain list", false, false, Then::openForm},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new page and a new trace for each case let the counts start from zero; the screen is
        // shared by the cases, so its log is cleared by hand.
        RecordingPageHost page;
        trace = std::make_shared<CardTrace>();
        screen->listPreview = c.preview;
        screen->preview = c.preview ? GenControls{GenControl::text("Preview")} : GenControls{};
        screen->previewAsked.clear();
        GenListArguments args{.tableName = "cards", .parentTableName = "groups", .parentId = 3};
        args.getArgs = GenArgs{{"k", DynValue(std::string("v"))}};
        // A control in the arguments marks the list as opened by that control to pick a record.
        if (c.openedByControl) args.control = GenControl::dropdown("group", "Group");
        auto card = newCard(args);
        run(CardLogic::onTap(card, page.ref()));

        EXPECT_EQ(trace->previews, c.then == Then::preview ? std::vector<std::int64_t>{kCardId} : std::vector<std::int64_t>{});
        EXPECT_EQ(closedIds(page),
                  c.then == Then::closeWithId ? std::vector<std::int64_t>{kCardId} : std::vector<std::int64_t>{});
        // Asserted, as pushes[0] is read further down and would not exist after a wrong outcome.
        ASSERT_EQ(page.pushes.size(), c.then == Then::openForm ? 1u : 0u);
        if (c.preview) {
            ASSERT_EQ(screen->previewAsked.size(), 1u);
            // The preview is asked for the card's own record, with the arguments the list was
            // opened with.
            EXPECT_EQ(screen->previewAsked[0].objectId, kCardId);
            EXPECT_EQ(screen->previewAsked[0].args, args.getArgs);
        }
        if (c.then == Then::openForm) {
            EXPECT_EQ(page.pushes[0].name, "/gen_form");
            // std::get throws if the page was pushed with another kind of arguments, so the type
            // is checked along with the fields.
            const auto& form = std::get<GenFormArguments>(page.pushes[0].arguments);
            EXPECT_EQ(form.objectId, kCardId);
            // This text is the screen's answer to genFormGetTitle, so the title is asked before
            // the form is pushed.
            EXPECT_EQ(form.title, "Card title");
            EXPECT_EQ(form.tableName, "cards");
            EXPECT_EQ(form.parentTableName, "groups");
            EXPECT_EQ(form.parentId, 3);
            EXPECT_EQ(form.getArgs, args.getArgs);
            EXPECT_TRUE(form.hasTitleBar);
        }
        EXPECT_TRUE(trace->errors.empty());
    }
}

TEST_F(CardLogicTest, WithoutListFormATapDoesNothingNotEvenTheOwnersSelect) {
    // Preview and owner's select are both there and ready, so the quiet outcome can only come from
    // this flag.
    screen->listForm = false;
    withPreview();
    auto card = newCard();
    card->ownerControl = GenControl::list("cards", 5, selectAnswering(trace, "owner"));
    run(CardLogic::onTap(card, host.ref()));
    EXPECT_TRUE(trace->calls.empty());
    EXPECT_TRUE(screen->previewAsked.empty());
    EXPECT_TRUE(trace->previews.empty());
    EXPECT_TRUE(host.pushes.empty());
    EXPECT_TRUE(host.closes.empty());
    EXPECT_TRUE(host.popups.empty());

    // The card's own select still runs.
    card->card->select = selectAnswering(trace, "card");
    // The card's select is looked at before listForm, the owner's after it, which is why this one
    // is reached while the owner's is still not called.
    run(CardLogic::onTap(card, host.ref()));
    EXPECT_EQ(trace->calls, std::vector<std::string>{"card 42"});
}

// The answer is taken apart: the text goes to a popup, the block goes out as a command in the
// owner's name, and the tap ends before a form opens.
TEST_F(CardLogicTest, OwnersSelectMessageStopsTheTapAndShowsInThePageContext) {
    auto card = newCard();
    card->ownerControl = GenControl::list("cards", 5, selectAnswering(trace, "owner", "Not this one{CMD:REFRESH_LIST}"));
    // A second host tells the two pages apart: the tap comes from host, the message must appear on
    // pageContext.
    RecordingPageHost shownOn;
    card->pageContext = shownOn.ref();
    run(CardLogic::onTap(card, host.ref()));
    EXPECT_EQ(trace->calls, std::vector<std::string>{"owner 42"});
    ASSERT_EQ(shownOn.popups.size(), 1u);
    EXPECT_EQ(shownOn.popups[0].message, "Not this one");
    EXPECT_EQ(shownOn.popups[0].buttons, std::vector<std::string>{"OK"});
    EXPECT_TRUE(host.popups.empty());
    EXPECT_EQ(trace->commands, (std::vector<SentCommand>{{std::nullopt, "REFRESH_LIST", card->ownerControl}}));
    EXPECT_TRUE(host.pushes.empty());
}

TEST_F(CardLogicTest, DoubleTapSelectsExceptOnAPhone) {
    auto card = newCard({.isSelect = true});
    run(CardLogic::onDoubleTap(card, host.ref()));
    EXPECT_EQ(closedIds(host), std::vector<std::int64_t>{kCardId});

    // A fresh page, because host already holds the close of the first double tap.
    RecordingPageHost phonePage;
    card->screen = kCardPhone;
    run(CardLogic::onDoubleTap(card, phonePage.ref()));
    EXPECT_TRUE(phonePage.closes.empty());
}

// The answer tells the caller whether something was chosen. The page that is closed is the one
// passed in, even when pageContext names another.
TEST_F(CardLogicTest, SelectClosesOnlyTheCardsOwnPage) {
    auto card = newCard({.isSelect = true});
    RecordingPageHost shownOn;
    card->pageContext = shownOn.ref();
    test::SharedAnswer<bool> done;
    spawn(test::keepAnswer(CardLogic::onSelect(card, host.ref()), done), {});
    EXPECT_EQ(done, true);
    EXPECT_EQ(closedIds(host), std::vector<std::int64_t>{kCardId});
    EXPECT_TRUE(shownOn.closes.empty());

    // Nothing to select: answers false and closes nothing.
    auto plain = newCard();
    // Cleared so that the answer of the first card cannot pass for that of the second.
    done.reset();
    spawn(test::keepAnswer(CardLogic::onSelect(plain, host.ref()), done), {});
    EXPECT_EQ(done, false);
    // Still the one close from the first card.
    EXPECT_EQ(host.closes.size(), 1u);
}

TEST_F(CardLogicTest, FormClosedWithRefreshReloadsTheCardsAndRunsTheOwnersRefresh) {
    auto card = newCard();
    auto owner = GenControl::list("cards", 5);
    std::shared_ptr<CardTrace> t = trace;
    owner->refresh = [t](std::int64_t id) {
        return answerSelect(t, "refresh", std::string("Reloaded{CMD:REFRESH_ALL}"), id);
    };
    card->ownerControl = owner;
    // Here the card stands on a form page, so the arguments are a form's. Their parentId of 1
    // differs from the owner's 5, so the 5 expected below cannot be the page's own parent id.
    card->arguments = GenFormArguments{.objectId = 5, .tableName = "groups", .parentTableName = "top", .parentId = 1};
    // Set before the tap, because the flow takes the answer as soon as it pushes the form.
    host.answerPush(std::string("REFRESH"));
    run(CardLogic::onTap(card, host.ref()));

    ASSERT_EQ(host.pushes.size(), 1u);
    const auto& form = std::get<GenFormArguments>(host.pushes[0].arguments);
    EXPECT_EQ(form.tableName, "cards") << "the owner's child table";
    EXPECT_EQ(form.parentId, 5) << "the owner's parent id";
    EXPECT_EQ(form.parentTableName, "top");
    EXPECT_EQ(trace->calls, std::vector<std::string>{"refresh 42"});
    // The reload keeps the card's id; the owner's command carries none.
    EXPECT_EQ(trace->commands,
              (std::vector<SentCommand>{{kCardId, "REFRESH_GEN_CARDS", nullptr}, {std::nullopt, "REFRESH_ALL", owner}}));
    ASSERT_EQ(host.popups.size(), 1u);
    EXPECT_EQ(host.popups[0].message, "Reloaded");
    // One redraw covers the whole return from the form, though two commands were sent.
    EXPECT_EQ(trace->redraws, 1);

    // Closed without "REFRESH": nothing more.
    trace->commands.clear();
    trace->calls.clear();
    // Any answer other than the text "REFRESH" leaves the cards alone; here the form closes with
    // the number 0.
    host.answerPush(std::int64_t{0});
    run(CardLogic::onTap(card, host.ref()));
    // The host still counts the first form, so 2 means that exactly one more was opened.
    EXPECT_EQ(host.pushes.size(), 2u);
    EXPECT_TRUE(trace->commands.empty());
    EXPECT_TRUE(trace->calls.empty());
}

TEST_F(CardLogicTest, OwnerArgumentsComeFromThePageElseFromTheOwner) {
    auto owner = GenControl::buttonChildTable("cards", "Lines");
    // The value tells how the function was called: with the page's controls it gives "page", with
    // an empty list "owner". That makes the source visible in the request.
    owner->getArgs = [](const GenControls& controls) {
        return std::optional<GenArgs>(GenArgs{{"from", DynValue(std::string(controls.empty() ? "owner" : "page"))}});
    };
    for (bool pageHasArgs : {true, false}) {
        SCOPED_TRACE(pageHasArgs ? "the page answers" : "the page has none");
        RecordingPageHost page;
        auto card = newCard({.getArgs = GenArgs{{"from", DynValue(std::string("list"))}}});
        card->ownerControl = owner;
        // An empty answer here sends the card to the owner's getArgs with no controls; otherwise
        // the page's answer is used.
        card->argsOf = [pageHasArgs](GenControlPtr c) -> std::optional<GenArgs> {
            if (!pageHasArgs) return std::nullopt;
            return c->getArgs(GenControls{GenControl::text("x")});
        };
        screen->titleAsked.clear();
        run(CardLogic::onTap(card, page.ref()));
        ASSERT_EQ(screen->titleAsked.size(), 1u);
        // The owner's arguments reach the title request, although the form pushed afterwards
        // carries "list".
        EXPECT_EQ(screen->titleAsked[0].args->at("from").asString(), pageHasArgs ? "page" : "owner");
        // The form gets the list's own arguments, not the owner's.
        ASSERT_EQ(page.pushes.size(), 1u);
        EXPECT_EQ(std::get<GenFormArguments>(page.pushes[0].arguments).getArgs->at("from").asString(), "list");
    }
}

// The keyboard and the focus

TEST_F(CardLogicTest, FocusOnlyPreviews) {
    struct Case {
        const char* name;
        bool preview;
        bool openedByControl;
        bool cardSelect;
        bool ownerSelect;
    };
    const std::vector<Case> cases = {
        {"a plain list: no form", false, false, false, false},
        {"a list a control opened: no close", false, true, false, false},
        {"a card with its own select: not run", false, false, true, false},
        {"an owner with a select: not run, the preview still shows", true, false, false, true},
    };
    // Each case runs once by focus and once by tap, so the tap proves that the effect was possible
    // and the focus proves that it is held back.
    for (const Case& c : cases) {
        for (CardTapCause cause : {CardTapCause::focus, CardTapCause::tap}) {
            const bool byFocus = cause == CardTapCause::focus;
            SCOPED_TRACE(std::string(c.name) + (byFocus ? " (focus)" : " (tap)"));
            RecordingPageHost page;
            trace = std::make_shared<CardTrace>();
            screen->listPreview = c.preview;
            screen->preview = c.preview ? GenControls{GenControl::text("Preview")} : GenControls{};
            GenListArguments args{.tableName = "cards"};
            if (c.openedByControl) args.control = GenControl::dropdown("group", "Group");
            auto card = newCard(args);
            if (c.cardSelect) card->card->select = selectAnswering(trace, "card");
            // This select answers nothing, so on a tap the flow goes past it and still shows the
            // preview.
            if (c.ownerSelect) card->ownerControl = GenControl::list("cards", 0, selectAnswering(trace, "owner"));
            run(CardLogic::onTap(card, page.ref(), cause));

            // A form is the last resort: it opens when there is no preview, no control to answer
            // and no select on the card.
            const bool opens = !c.preview && !c.openedByControl && !c.cardSelect;
            EXPECT_EQ(page.pushes.size(), !byFocus && opens ? 1u : 0u);
            EXPECT_EQ(page.closes.size(), !byFocus && c.openedByControl ? 1u : 0u);
            // By focus no select runs at all; by tap one runs where the case has set it.
            EXPECT_EQ(trace->calls.empty(), byFocus || (!c.cardSelect && !c.ownerSelect));
            // Does not depend on the cause: the preview is the one effect that focus and tap
            // share.
            EXPECT_EQ(trace->previews.size(), c.preview ? 1u : 0u);
        }
    }
}

TEST_F(CardLogicTest, FocusStartsATapOnlyOffAPhoneAndOutsideForms) {
    struct Case {
        const char* name;
        ScreenMetrics screen;
        bool noTapOnFocus;
        bool embedded;
        bool startTap;
    };
    const std::vector<Case> cases = {
        {"a list on a large screen", kCardWide, false, false, true},
        {"a phone", kCardPhone, false, false, false},
        {"no tap on focus", kCardWide, true, false, false},
        {"inside a form page", kCardWide, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardLogic card;
        card.screen = c.screen;
        card.noTapOnFocus = c.noTapOnFocus;
        card.embedded = c.embedded;
        // focusChanged runs no flow itself. It records the focus and returns what the caller has
        // to do, so a redraw is due even where no tap may start.
        CardFocusStep step = card.focusChanged(true);
        EXPECT_TRUE(card.isFocused);
        EXPECT_TRUE(step.redraw);
        EXPECT_EQ(step.startTap, c.startTap);
        EXPECT_FALSE(step.moveFocusOn);
        step = card.focusChanged(false);
        EXPECT_FALSE(card.isFocused);
        EXPECT_FALSE(step.startTap);
    }
    // A card under an invisible owner must not keep the focus, so the step tells the caller to
    // pass it on.
    CardLogic hidden;
    hidden.screen = kCardWide;
    hidden.ownerControl = GenControl::list("cards", 0);
    hidden.ownerControl->isVisible = false;
    EXPECT_TRUE(hidden.focusChanged(true).moveFocusOn);
}

// Each key here taps, which shows the preview. Enter then also closes with the id, unless the card
// is embedded in a form page.
TEST_F(CardLogicTest, SpaceTapsEnterTapsThenSelectsBesideAPreview) {
    struct Case {
        const char* name;
        CardKey key;
        bool embedded;
        bool selects;
        // A preview stands beside the list already; else this tap shows the first one.
        bool shownBefore = true;
    };
    const std::vector<Case> cases = {
        {"space", CardKey::space, false, false},
        {"enter", CardKey::enter, false, true},
        {"keypad enter", CardKey::numpadEnter, false, true},
        {"enter in a form page", CardKey::enter, true, false},
        {"enter before the list shows a preview", CardKey::enter, false, true, false},
    };
    withPreview();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPageHost page;
        trace = std::make_shared<CardTrace>();
        // The list is open for choosing in each case, so where no id comes back it is the key or
        // the form page that prevents it.
        auto card = newCard({.isSelect = true});
        card->previewShown = c.shownBefore;
        card->embedded = c.embedded;
        run(CardLogic::onKey(card, page.ref(), c.key));
        EXPECT_EQ(trace->previews, std::vector<std::int64_t>{kCardId});
        EXPECT_EQ(closedIds(page), c.selects ? std::vector<std::int64_t>{kCardId} : std::vector<std::int64_t>{});
    }
}

// Beside the preview of its own record, Enter chooses at once: the preview is not read again.
TEST_F(CardLogicTest, EnterBesideItsOwnRecordsPreviewOnlyChooses) {
    withPreview();
    for (const bool selected : {true, false}) {
        SCOPED_TRACE(selected ? "its preview shown" : "another record's preview shown");
        RecordingPageHost page;
        screen->previewAsked.clear();
        auto card = newCard({.isSelect = true});
        // All three fields count: a split view, a preview on show, and this card being the
        // selected one. With isSelected false, the preview on show belongs to another record and
        // has to be read first.
        card->splitView = true;
        card->previewShown = true;
        card->isSelected = selected;
        run(CardLogic::onKey(card, page.ref(), CardKey::enter));
        // The request is counted, not just the outcome, since the page closes with the id either
        // way.
        EXPECT_EQ(screen->previewAsked.size(), selected ? 0u : 1u);
        EXPECT_EQ(closedIds(page), std::vector<std::int64_t>{kCardId});
    }
}

TEST_F(CardLogicTest, EnterNeverChoosesTwice) {
    // The card's own select runs once, from the tap.
    auto card = newCard({.isSelect = true});
    card->previewShown = true;
    card->card->select = selectAnswering(trace, "card");
    run(CardLogic::onKey(card, host.ref(), CardKey::enter));
    EXPECT_EQ(trace->calls, std::vector<std::string>{"card 42"});
    // The list could be chosen from and a preview is marked as shown, yet the page stays open: the
    // card's own select has already handled the key.
    EXPECT_TRUE(host.closes.empty());

    // No preview for this record: the tap opened its form, and coming back chooses nothing.
    RecordingPageHost page;
    auto plain = newCard({.isSelect = true});
    // The flag alone does not count as a preview of this record: the screen offers none here, so
    // the tap takes the way of the form.
    plain->previewShown = true;
    page.answerPush(std::int64_t{0});
    run(CardLogic::onKey(plain, page.ref(), CardKey::enter));
    EXPECT_EQ(page.pushes.size(), 1u);
    EXPECT_TRUE(page.closes.empty());
}

// One action at a time, and what the card hands its page

TEST_F(CardLogicTest, AFlowHoldsThePageSoASecondTapIsIgnored) {
    auto card = newCard({.isSelect = true});
    // Leaves the form's push unanswered, so the flow stays suspended inside it and keeps the
    // page's gate busy.
    host.holdNextWait();
    run(CardLogic::onTap(card, host.ref()));
    ASSERT_EQ(host.heldCount(), 1u) << "the form is open";
    EXPECT_TRUE(host.actions().busy());

    // Every way into a flow is tried while the gate is held. None may queue up either: after the
    // form closes, only the new double tap has an effect.
    run(CardLogic::onTap(card, host.ref()));
    run(CardLogic::onDoubleTap(card, host.ref()));
    run(CardLogic::onKey(card, host.ref(), CardKey::enter));
    run(CardLogic::onActionPressed(card, host.ref(), 0));
    EXPECT_EQ(host.pushes.size(), 1u);
    EXPECT_TRUE(host.closes.empty()) << "the double tap chose nothing meanwhile";

    // Answering resumes the flow to its end, and the end gives the gate back.
    host.answerHeldPush(std::int64_t{0});
    EXPECT_FALSE(host.actions().busy());
    run(CardLogic::onDoubleTap(card, host.ref()));
    EXPECT_EQ(closedIds(host), std::vector<std::int64_t>{kCardId});
    EXPECT_TRUE(trace->errors.empty());
}

// The keyboard moves on while a preview is still read: the next card's preview and Enter are
// taken, and the preview that ends last, the first card's, does not cover them.
TEST_F(CardLogicTest, APreviewStillReadHoldsNothingAndIsDroppedOnceOvertaken) {
    withPreview();
    screen->previewWaits = true;
    // Both cards must share this one counter. With a counter each, a late preview could not tell
    // that another card's had been asked for since.
    auto turns = std::make_shared<std::uint64_t>(0);
    auto first = newCard({.tableName = "cards", .isSelect = true});
    // Given another id, so that a preview of 41 in the trace would show that the first card's late
    // answer got through.
    first->card->objectId = 41;
    auto second = newCard({.tableName = "cards", .isSelect = true});
    for (const auto& c : {first, second}) {
        c->previewShown = true;
        c->previewTurns = turns;
    }

    // Holds just the next wait, the first card's read; the later reads get their answer at once.
    host.holdNextWait();
    run(CardLogic::onTap(first, host.ref(), CardTapCause::focus));
    ASSERT_EQ(host.heldCount(), 1u) << "the first card's preview is read";
    // Unlike an open form, a preview being read leaves the gate free, or the second card's focus
    // and Enter would be ignored.
    EXPECT_FALSE(host.actions().busy());

    run(CardLogic::onTap(second, host.ref(), CardTapCause::focus));
    EXPECT_EQ(trace->previews, std::vector<std::int64_t>{kCardId});
    run(CardLogic::onKey(second, host.ref(), CardKey::enter));
    EXPECT_EQ(closedIds(host), std::vector<std::int64_t>{kCardId});

    host.answerHeldPush(PageResult{});
    // The two entries are the second card's focus and its Enter, which reads again since the card
    // is not marked as selected. The released read adds no 41.
    EXPECT_EQ(trace->previews, (std::vector<std::int64_t>{kCardId, kCardId}));
    EXPECT_TRUE(trace->errors.empty());
}

TEST_F(CardLogicTest, ColumnCommandsCarryNoIdAndARefreshOnlyPreviews) {
    auto card = newCard();
    test::SharedAnswer<bool> shown;
    // Whatever id comes in, here -1 and below none, the command goes out without one. The answer
    // tells whether a preview was shown, which a list refresh does not do.
    spawn(test::keepAnswer(CardLogic::onColumnCommand(card, host.ref(), -1, "REFRESH_LIST"), shown), {});
    EXPECT_EQ(shown, false);
    spawn(test::keepAnswer(CardLogic::onColumnCommand(card, host.ref(), std::nullopt, "UPDATE_SINGLE_GEN_CARD"), shown), {});
    EXPECT_EQ(trace->commands, (std::vector<SentCommand>{{std::nullopt, "REFRESH_LIST", nullptr},
                                                         {std::nullopt, "UPDATE_SINGLE_GEN_CARD", nullptr}}));
    // One redraw for each of the two commands.
    EXPECT_EQ(trace->redraws, 2);
    // The record changed under a control of its card: it is previewed again, its form not opened.
    EXPECT_TRUE(host.pushes.empty());

    withPreview();
    spawn(test::keepAnswer(CardLogic::onColumnCommand(card, host.ref(), -1, "UPDATE_SINGLE_GEN_CARD"), shown), {});
    // Now that the screen has a preview, the same command shows it for the card's own record, not
    // for the -1 that was passed in.
    EXPECT_EQ(trace->previews, std::vector<std::int64_t>{kCardId});
}

// A control inside the card (a tick, a sync mark): its press runs its action, not the card's tap;
// the commands it answers are obeyed on this card (the card read again), its message shows with
// OK, and Space on the card presses its first such control while Enter still taps.
TEST_F(CardLogicTest, AColumnControlRunsItsActionAndObeysItsAnswer) {
    std::shared_ptr<CardTrace> t = trace;
    // Declared before the card, whose reload callback refers to it, so it outlives the card.
    int reloads = 0;
    auto card = newCard();
    GenControlPtr mark = GenControl::iconFunction(GenIcon{"sync", std::nullopt}, [t](GenControls controls, PageRef) {
        // Logs how many controls were handed over. The mark's own column has 2, the whole card 3,
        // so "mark of 2" shows that it gets those of its column.
        t->calls.push_back("mark of " + std::to_string(controls.size()));
        return answerAction(t, "Not sent yet{CMD:UPDATE_SINGLE_GEN_CARD}");
    });
    card->card = GenCard::make({GenCardColumn::variableWidth({GenControl::text("Name")}, 80),
                                GenCardColumn::fixedWidth({GenControl::text("12.00"), mark}, 40)},
                               kCardId);
    card->reload = [&reloads] { ++reloads; };

    run(CardLogic::onColumnControl(card, host.ref(), mark));
    EXPECT_EQ(trace->calls, (std::vector<std::string>{"mark of 2", "action"}));
    // Neither the id nor the pressed control goes along: a command from inside the card is sent
    // with both empty.
    EXPECT_EQ(trace->commands, (std::vector<SentCommand>{{std::nullopt, "UPDATE_SINGLE_GEN_CARD", nullptr}}));
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(trace->redraws, 1);
    ASSERT_EQ(host.popups.size(), 1u);
    EXPECT_EQ(host.popups[0].message, "Not sent yet");
    EXPECT_TRUE(host.pushes.empty()) << "the card's form was not opened";

    // While another action of the page runs the press is ignored.
    {
        // Holding this value keeps the page busy; leaving the block destroys it and frees the gate
        // for the presses that follow.
        std::optional<ActionGate::Busy> busy = host.ref().tryBeginAction();
        ASSERT_TRUE(busy);
        run(CardLogic::onColumnControl(card, host.ref(), mark));
        run(CardLogic::onKey(card, host.ref(), CardKey::space));
    }
    // One press logs two calls, the mark and its action, so 2 means nothing ran in the block and 4
    // below means one more press.
    EXPECT_EQ(trace->calls.size(), 2u);

    run(CardLogic::onKey(card, host.ref(), CardKey::space));
    EXPECT_EQ(trace->calls.size(), 4u) << "Space pressed the mark";
    EXPECT_EQ(reloads, 2);
    // The press has to give the gate back, or the Enter that follows would be ignored and the
    // check after it would prove nothing.
    EXPECT_FALSE(host.actions().busy());
    run(CardLogic::onKey(card, host.ref(), CardKey::enter));
    EXPECT_EQ(trace->calls.size(), 4u) << "Enter taps the card";
}

TEST_F(CardLogicTest, SlideActionMessageShowsOnTheCardsPage) {
    std::shared_ptr<CardTrace> t = trace;
    auto card = newCard();
    card->card = GenCard::make({}, kCardId,
                               {.actions = {GenCardAction(0xFFFF0000, std::nullopt, "Delete",
                                                          [t] { return answerAction(t, "Deleted{CMD:REFRESH_LIST}"); })}});
    card->ownerControl = GenControl::list("cards", 0);
    // In contrast to the message of an owner's select, this one must appear on the page that was
    // passed in, not on pageContext.
    RecordingPageHost elsewhere;
    card->pageContext = elsewhere.ref();
    run(CardLogic::onActionPressed(card, host.ref(), 0));
    EXPECT_EQ(trace->calls, std::vector<std::string>{"action"});
    // The command carries the owner control but no id, as with the owner's select.
    EXPECT_EQ(trace->commands, (std::vector<SentCommand>{{std::nullopt, "REFRESH_LIST", card->ownerControl}}));
    ASSERT_EQ(host.popups.size(), 1u);
    EXPECT_EQ(host.popups[0].message, "Deleted");
    EXPECT_TRUE(elsewhere.popups.empty());

    // The page went while the action ran: nothing is shown.
    RecordingPageHost gone;
    // A plain pointer is enough here, since the flow ends before the host leaves the scope.
    RecordingPageHost* goneRef = &gone;
    // The page is unmounted before the action answers, so the flow comes back with a message and
    // no page to show it on.
    card->card->actions[0].onPressed = [t, goneRef] {
        goneRef->unmount();
        return answerAction(t, "Deleted");
    };
    run(CardLogic::onActionPressed(card, gone.ref(), 0));
    // The second entry shows that the action did run, so the empty popups come from the page being
    // gone.
    EXPECT_EQ(trace->calls.size(), 2u);
    EXPECT_TRUE(gone.popups.empty());
}

}  // namespace
}  // namespace neska
