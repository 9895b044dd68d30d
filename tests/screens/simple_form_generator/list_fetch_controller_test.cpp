/*
 * Drives the list controller's static coroutine flows against a fake screen and checks three
 * records: the requests the screen got, the cards and flags the list holds, and the callbacks that
 * reached its outside. A test builds a source, lets the fixture create the list and run its first
 * load, then runs further flows. A flow is finished when run() returns, unless the test told the
 * page host beforehand to hold a wait; then it stops midway until the test answers. The trace and
 * the fake screen are shared by the lists of one test, so table-driven tests clear the logs they
 * compare between cases.
 */
#include "screens/simple_form_generator/list_fetch_controller.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "logic/plugin/plugin_register.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_controller_impl.h"
#include "support/folder_test.h"
#include "support/recording_page_host.h"

// A named namespace: the test files of this folder share one unit in the merged build.
namespace neska::list_fetch_controller_test {
namespace {

using test::RecordingPageHost;

// The label ends up in columns[0].controls[0]->label. Listed cards carry the filter of their fetch
// there and refreshed cards carry "fresh", so a test can tell which answer a card came from.
GenCardPtr rowCard(std::int64_t id, const std::string& label = "row") {
    return GenCard::make({GenCardColumn::variableWidth({GenControl::text(label)}, 100)}, id);
}

// A screen of numbered rows, 1..rowCount, that tells what it was asked. A fetch while holdFetch is
// set waits on a held pop-up of the calling page, so that a test can overlap fetches.
class RowScreen : public GenListForm {
public:
    // The same name as tableName in pageSource() and as the table the validate hooks are
    // registered for; these have to stay equal.
    RowScreen() : GenListForm("rows") {}

    // Zero rows until a test sets it. loadedList() does so before loading; a test that uses
    // newList() directly has to do it itself if it wants rows.
    int rowCount = 0;
    // One shot: the fetch that sees it clears it. To hold a second fetch a test sets it again,
    // together with another host.holdNextWait().
    bool holdFetch = false;
    // Answered as an error card at every offset, as a screen that cannot list does.
    std::string errorText;
    // Handed out by genListFirstControls. Tests keep pointers to the same controls, set a value on
    // one later and look at the others.
    GenControls header;
    std::map<std::int64_t, std::string> codes;
    // What genListGetCard answers for an id: that id, unless refreshAs names another.
    std::optional<std::int64_t> refreshAs;
    // An empty text switches this off, because an empty filter must still list the rows.
    std::string nothingFor;
    // Ids whose preview comes back without controls. The list reports these as -1, not as the
    // card's id.
    std::set<std::int64_t> noPreview;

    // Written before the error and hold branches, so a fetch that fails, waits or is later dropped
    // is counted as well.
    std::vector<GenRequest> fetches;
    std::vector<GenRequest> headerAsked;
    std::vector<std::int64_t> codeAsked;
    std::vector<std::int64_t> previewAsked;
    // Holds the ids asked for, not those answered; the two differ when refreshAs is set.
    std::vector<std::int64_t> cardAsked;
    std::vector<GenRequest> titleAsked;

    Task<GenControls> genListFirstControls(GenRequest r) override {
        headerAsked.push_back(r);
        GenControls answer = header;
        co_return answer;
    }
    Task<GenCards> genListGetCards(GenRequest r) override {
        fetches.push_back(r);
        if (!errorText.empty()) co_return getErrorCards(errorText);
        if (holdFetch) {
            // Cleared before the wait, not after it. Otherwise a second fetch arriving while this
            // one is suspended would be held too, without the test having asked for it.
            holdFetch = false;
            // Suspends until the test calls host.answerHeldPopup(). The request is a by-value
            // parameter, so it lives in the coroutine frame and can still be read below after the
            // wait.
            co_await r.context.popup(PopupRequest{"", "held fetch", {}, true});
        }
        GenCards cards;
        // A search for a text that no row holds finds nothing; "rows from N" finds rows N and on.
        if (!nothingFor.empty() && r.filter == nothingFor) co_return cards;
        // rfind with position 0 matches at the start of the text only. "rows from " is 10
        // characters long, so "rows from 30" gives 30 - 1 = 29, and the first card made is number
        // 30.
        const int from = r.filter.rfind("rows from ", 0) == 0 ? std::stoi(r.filter.substr(10)) - 1 : 0;
        // The offset counts within the search's result, not within the whole screen. With 45 rows,
        // offset 40 and count 20 the loop runs from 40 to 44 and gives the five cards 41 to 45; at
        // offset 45 it gives an empty page.
        for (int i = from + r.offset; i < rowCount && i < from + r.offset + r.count; ++i)
            cards.push_back(rowCard(i + 1, r.filter));
        co_return cards;
    }
    Task<GenCardPtr> genListGetCard(GenRequest r) override {
        cardAsked.push_back(r.objectId);
        GenCardPtr card = rowCard(refreshAs.value_or(r.objectId), "fresh");
        co_return card;
    }
    Task<GenControls> genPreviewGetControls(GenRequest r) override {
        previewAsked.push_back(r.objectId);
        GenControls preview;
        // The request is logged above even when the answer is empty, so previewAsked shows that
        // the list did ask.
        if (!noPreview.count(r.objectId)) preview.push_back(GenControl::text("Preview"));
        co_return preview;
    }
    Task<std::string> genGetSearchCode(GenRequest r) override {
        codeAsked.push_back(r.objectId);
        // operator[] adds an empty code for an id that was not listed, so an unknown record
        // answers "" and does not throw.
        std::string code = codes[r.objectId];
        co_return code;
    }
    Task<std::string> genFormGetTitle(GenRequest r) override {
        titleAsked.push_back(r);
        co_return std::string("New row");
    }
};

// The defaulted comparison covers the three members, so EXPECT_EQ on a vector of commands checks
// order, id, text and the very control passed on.
struct Command {
    std::optional<std::int64_t> id;
    std::optional<std::string> command;
    GenControlPtr control;
    bool operator==(const Command&) const = default;
};

// What reached the list's outside.
struct ListTrace {
    // Besides what onCommand receives, listTestSelect logs its call here as "select", so one list
    // shows which of the two came first.
    std::vector<Command> commands;
    // -1 means the list told its host to show no record. An empty vector means the host was told
    // nothing, so the preview stayed as it was.
    std::vector<std::int64_t> previews;
    int resets = 0;
    std::vector<std::size_t> changed;
    std::vector<std::pair<std::size_t, std::size_t>> appended;
    // One entry per change of the flag: a fetch that runs to its end leaves true, then false.
    std::vector<bool> loading;
    int headerChanged = 0;
    std::vector<std::string> searchTexts;
    std::vector<std::string> errors;
    int validateCalls = 0;
    int saves = 0;
};

// A free coroutine with by-value parameters keeps the trace alive in its own frame. If the lambda
// that calls it were the coroutine, its captures would belong to the lambda object and could be
// gone by the time the body resumes.
Task<void> listTestRecord(std::shared_ptr<ListTrace> trace, std::optional<std::int64_t> id,
                          std::optional<std::string> command, GenControlPtr control) {
    trace->commands.push_back({id, std::move(command), std::move(control)});
    co_return;
}

// Counting the calls lets a test show that a before hook's answer kept the control's own validate
// from running.
Task<std::string> listTestValidate(std::shared_ptr<ListTrace> trace, std::string answer) {
    ++trace->validateCalls;
    co_return answer;
}

// The answer plays the host form's save result: 0 stops "+", a positive number is the saved
// record's id, and -1 means saved with the form left open.
Task<std::int64_t> listTestSave(std::shared_ptr<ListTrace> trace, std::int64_t answer) {
    ++trace->saves;
    co_return answer;
}

// A missing card is logged as -1, so a drop without a dragged card would show up as a wrong id
// instead of a crash.
Task<std::string> listTestDrop(std::shared_ptr<std::vector<std::int64_t>> dropped, std::string answer, GenCardPtr card) {
    dropped->push_back(card ? card->objectId : -1);
    co_return answer;
}

// Captures by value, because the control that keeps this callback is used after the caller's
// arguments are gone. The controls and the page passed in are ignored.
GenValidate validating(std::shared_ptr<ListTrace> trace, std::string answer) {
    return [trace, answer](GenControls, PageRef) { return listTestValidate(trace, answer); };
}

// 1200 px is above the 600 px from which a list previews its first card, so tests on this metric
// get previews as soon as listPreview is set.
const ScreenMetrics kListWide{1200, 900};

class ListFetchControllerTest : public test::FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        // Both registries are static, so entries would carry over from one test to the next. They
        // are emptied here and again in TearDown, and the screen is registered only after that.
        GenListForm::clearRegisteredAll();
        PluginRegister::clear();
        // The fixture keeps a pointer to the registered object, so a test can change the screen's
        // answers after the list has been created.
        screen = std::make_shared<RowScreen>();
        GenListForm::registerForm(screen);
    }
    void TearDown() override {
        PluginRegister::clear();
        GenListForm::clearRegisteredAll();
        FolderTest::TearDown();
    }

    // Describes a list on a page of its own, showing the rows of parent 3 of "groups". Tests alter
    // the returned copy before they build the list from it; lists inside a form also replace its
    // arguments and set embedded.
    ListSource pageSource() {
        ListSource s;
        s.controller = std::make_shared<GenControllerImpl>();
        s.arguments.tableName = "rows";
        s.arguments.parentId = 3;
        s.arguments.parentTableName = "groups";
        s.fieldName = "list_control1";
        s.screen = kListWide;
        // The callbacks capture the trace's shared pointer, not the fixture, so a flow that is
        // still waiting when the test ends keeps what it writes to.
        std::shared_ptr<ListTrace> t = trace;
        s.onCommand = [t](std::optional<std::int64_t> id, std::optional<std::string> command, GenControlPtr control) {
            return listTestRecord(t, id, std::move(command), std::move(control));
        };
        s.onPreview = [t](GenControls, std::int64_t id) { t->previews.push_back(id); };
        return s;
    }
    // Creating a list fetches nothing; the first request comes with loadData. Page and observer
    // are set here, before that, so the trace includes the events of the first load.
    std::shared_ptr<ListFetchController> newList(ListSource s) {
        auto list = std::make_shared<ListFetchController>(std::move(s));
        list->setPage(host.ref());
        std::shared_ptr<ListTrace> t = trace;
        ListObserver o;
        o.reset = [t] { ++t->resets; };
        o.changed = [t](std::size_t row) { t->changed.push_back(row); };
        o.appended = [t](std::size_t first, std::size_t count) { t->appended.emplace_back(first, count); };
        o.loadingChanged = [t](bool loading) { t->loading.push_back(loading); };
        o.headerChanged = [t] { ++t->headerChanged; };
        o.searchTextSet = [t](const std::string& text) { t->searchTexts.push_back(text); };
        list->setObserver(std::move(o));
        return list;
    }
    // Runs the first load only, so at most one page of 20 cards is there afterwards. With 45 rows
    // the list holds 20 cards and needs two loadMore flows to reach 45.
    std::shared_ptr<ListFetchController> loadedList(int rows, ListSource s) {
        screen->rowCount = rows;
        auto list = newList(std::move(s));
        run(ListFetchController::loadData(list));
        return list;
    }
    // Starts the flow and returns when it has ended or is waiting on the host, so checks can
    // follow directly. A failure inside the flow is collected in trace->errors; a test that wants
    // to notice it has to look there.
    void run(Task<void> flow) {
        std::shared_ptr<ListTrace> t = trace;
        spawn(std::move(flow), [t](const std::string& text) { t->errors.push_back(text); });
    }
    // The offsets in the order asked. Tests compare the whole vector, which shows a surplus
    // request as clearly as a missing one.
    std::vector<int> offsetsAsked() const {
        std::vector<int> offsets;
        for (const GenRequest& r : screen->fetches) offsets.push_back(r.offset);
        return offsets;
    }
    static std::vector<std::int64_t> idsOf(const ListFetchController& list) {
        std::vector<std::int64_t> ids;
        for (const GenCardPtr& c : list.cards()) ids.push_back(c->objectId);
        return ids;
    }

    std::shared_ptr<RowScreen> screen;
    // GoogleTest builds a new fixture for each test, so the trace starts empty there, but several
    // lists made within one test write to the same one.
    std::shared_ptr<ListTrace> trace = std::make_shared<ListTrace>();
    // holdNextWait() has to come before the flow that is to wait, and covers one wait. Held
    // pop-ups are answered oldest first. answerPush() is the other way round: it sets the answer
    // in advance, so the flow does not stop.
    RecordingPageHost host;
};

// The loading sequence

TEST_F(ListFetchControllerTest, LoadingStartsFromTheCallingDropdown) {
    // codeAsked lists the records whose search code the list should look up. That takes a
    // drop-down, a record id other than 0 and no search text given: case one looks up 12 and
    // filters by "R-12", while in case two "given" wins and nothing is looked up.
    struct Case {
        const char* name;
        bool dropdown;
        std::int64_t value;
        std::string initialText;
        std::string filter;
        std::vector<std::int64_t> codeAsked;
    };
    const std::vector<Case> cases = {
        {"drop-down on record 12", true, 12, "", "R-12", {12}},
        {"drop-down with a search text of its own", true, 12, "given", "given", {}},
        {"drop-down without a record", true, 0, "", "", {}},
        {"a text field opened it", false, 12, "typed", "typed", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // searchTexts is left to grow on purpose: the check after the loop expects three entries
        // from four cases, because the text field adds none.
        screen->fetches.clear();
        screen->codeAsked.clear();
        screen->headerAsked.clear();
        screen->codes[12] = "R-12";
        screen->header = {GenControl::textField("status", "Status")};
        ListSource s = pageSource();
        GenControlPtr caller = c.dropdown ? GenControl::dropdown("item", "Item", {.childTableName = "rows"})
                                          : GenControl::textField("item", "Item");
        caller->value = GenValue(c.value);
        s.arguments.control = caller;
        s.arguments.searchText = c.initialText;
        auto list = loadedList(3, std::move(s));

        EXPECT_EQ(screen->codeAsked, c.codeAsked);
        EXPECT_EQ(list->searchText(), c.filter);
        ASSERT_EQ(screen->headerAsked.size(), 1u);
        EXPECT_EQ(screen->headerAsked[0].parentId, 3);
        EXPECT_EQ(screen->headerAsked[0].parentTableName, "groups");
        // One fetch, not two: the search code is known before the first page is asked for, so no
        // unfiltered page is loaded first.
        ASSERT_EQ(screen->fetches.size(), 1u);
        const GenRequest& first = screen->fetches[0];
        EXPECT_EQ(first.filter, c.filter);
        EXPECT_EQ(first.offset, 0);
        EXPECT_EQ(first.count, 20);
        EXPECT_EQ(first.parentId, 3);
        EXPECT_EQ(first.controls, screen->header) << "the header controls filter the first page";
        EXPECT_EQ(list->size(), 3u);
        // The next offset follows the cards received, 3 here, not the 20 asked for.
        EXPECT_EQ(list->nextOffset(), 3);
    }
    // The field is told only where a drop-down opened the list.
    EXPECT_EQ(trace->searchTexts, (std::vector<std::string>{"R-12", "given", ""}));
    EXPECT_TRUE(trace->errors.empty());
}

TEST_F(ListFetchControllerTest, AChangedFixedQueryReloadsTheSameDoesNot) {
    ListSource s = pageSource();
    // Without a search field the list takes its filter from fixedQuery; with one, takeFixedQuery
    // refuses, as the second list below shows.
    s.hasSearchField = false;
    s.fixedQuery = "red";
    auto list = loadedList(5, std::move(s));
    ASSERT_EQ(screen->fetches.size(), 1u);
    EXPECT_EQ(screen->fetches[0].filter, "red");
    EXPECT_EQ(list->lastQuery(), "red");

    // The host may pass its query again whenever it redraws. An unchanged text answers false and
    // costs no request.
    EXPECT_FALSE(list->takeFixedQuery("red"));
    EXPECT_EQ(screen->fetches.size(), 1u);

    // Starts the reload itself, so there is no flow to hand to run(); the fetch can be checked
    // straight after the call.
    EXPECT_TRUE(list->takeFixedQuery("blue"));
    ASSERT_EQ(screen->fetches.size(), 2u);
    EXPECT_EQ(screen->fetches[1].filter, "blue");
    EXPECT_EQ(screen->fetches[1].offset, 0);
    EXPECT_EQ(list->lastQuery(), "blue");
    EXPECT_FALSE(list->takeFixedQuery("blue"));

    // A list with a search field follows its field, not the host's query.
    ListSource searched = pageSource();
    auto other = loadedList(5, std::move(searched));
    EXPECT_FALSE(other->takeFixedQuery("green"));
    // The third request is the first load of the second list; "green" added none.
    EXPECT_EQ(screen->fetches.size(), 3u);

    // The form field of the list changed: the first page with the fixed query.
    run(ListFetchController::formFieldChanged(list));
    ASSERT_EQ(screen->fetches.size(), 4u);
    EXPECT_EQ(screen->fetches[3].filter, "blue");
    EXPECT_EQ(screen->fetches[3].offset, 0);
}

TEST_F(ListFetchControllerTest, ExactlyTwentyCardsThenAnEmptyPageMarksTheEnd) {
    // Exactly one full page. The list cannot know yet that nothing follows, so it has to allow one
    // more fetch.
    auto list = loadedList(20, pageSource());
    EXPECT_EQ(list->size(), 20u);
    EXPECT_TRUE(list->canFetchMore());

    using Appended = std::vector<std::pair<std::size_t, std::size_t>>;
    EXPECT_EQ(trace->appended, (Appended{{0, 20}}));
    EXPECT_EQ(trace->resets, 1);

    // Without an offset argument the fetch goes on at nextOffset(), which is 20 here. The screen
    // answers with no cards, and that sets the end mark.
    run(ListFetchController::fetchCards(list, list->searchText()));
    EXPECT_EQ(offsetsAsked(), (std::vector<int>{0, 20}));
    EXPECT_EQ(list->size(), 20u) << "an empty page keeps the cards";
    EXPECT_EQ(trace->appended, (Appended{{0, 20}}));
    EXPECT_EQ(trace->resets, 1);
    // Two fetches, two pairs. The empty page also has to switch the flag off again, or
    // canFetchMore() would stay false for the wrong reason.
    EXPECT_EQ(trace->loading, (std::vector<bool>{true, false, true, false}));
    EXPECT_TRUE(list->atEnd());
    EXPECT_FALSE(list->canFetchMore());

    // The view's own fetch-more stops at the end; the user scrolling to the end asks again.
    run(ListFetchController::fetchCards(list, list->searchText()));
    EXPECT_EQ(offsetsAsked(), (std::vector<int>{0, 20}));
    // The rows grow after the end was marked. loadMore asks offset 20 again in spite of the mark
    // and gets the cards 21 to 25.
    screen->rowCount = 25;
    run(ListFetchController::loadMore(list));
    EXPECT_EQ(offsetsAsked(), (std::vector<int>{0, 20, 20}));
    EXPECT_EQ(list->size(), 25u);
    // Five cards are fewer than a page, but a short page does not mark the end; an empty one does.
    EXPECT_FALSE(list->atEnd());
    EXPECT_EQ(list->rowOf(25), 24u);
    EXPECT_EQ(trace->appended, (Appended{{0, 20}, {20, 5}}));

    // A search starts again: the end mark goes with the cards.
    run(ListFetchController::loadMore(list));
    EXPECT_TRUE(list->atEnd());
    run(ListFetchController::search(list, "x"));
    EXPECT_FALSE(list->atEnd());
    EXPECT_EQ(list->searchText(), "x");
    EXPECT_EQ(screen->fetches.back().filter, "x");
    EXPECT_EQ(screen->fetches.back().offset, 0);
    // The fake screen lists its 25 rows for "x" as well, so the new search holds one page of 20 in
    // place of the old cards.
    EXPECT_EQ(list->size(), 20u);
}

TEST_F(ListFetchControllerTest, AnErrorCardEndsTheListInsteadOfRepeatingAtEveryOffset) {
    // The fake gives this answer for whatever offset it is asked. If the list took it for an
    // ordinary page, each further fetch would add the same card again.
    screen->errorText = "rows.genListGetCards: no group";
    auto list = newList(pageSource());
    run(ListFetchController::loadData(list));
    EXPECT_EQ(list->size(), 1u);
    EXPECT_TRUE(list->atEnd());
    EXPECT_FALSE(list->canFetchMore());
    // Stopped by the end mark before the screen is asked, so the single offset 0 stays the only
    // request.
    run(ListFetchController::fetchCards(list, list->searchText()));
    EXPECT_EQ(offsetsAsked(), (std::vector<int>{0}));
    EXPECT_EQ(list->size(), 1u);
}

TEST_F(ListFetchControllerTest, TheFirstCardIsPreviewedAfterTheFirstPageOfEachLoad) {
    // Previews depend on this screen flag as well as on the window's width and on the list not
    // being inside a form.
    screen->listPreview = true;
    struct Case {
        const char* name;
        ScreenMetrics window;
        std::int64_t selectedId;
        std::vector<std::int64_t> previews;
    };
    const std::vector<Case> cases = {
        {"599 px: a phone, no preview", {599, 1000}, -1, {}},
        {"600 px: the first card", {600, 1000}, -1, {1}},
        // A list made again (a command of its cards) starts from its first card as well.
        {"a card already selected", {1200, 900}, 7, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen->previewAsked.clear();
        trace->previews.clear();
        ListSource s = pageSource();
        s.screen = c.window;
        s.selectedId = c.selectedId;
        auto list = loadedList(45, std::move(s));
        // The same ids twice, from both sides: the screen was asked for the preview, and the host
        // was then given it.
        EXPECT_EQ(screen->previewAsked, c.previews);
        EXPECT_EQ(trace->previews, c.previews);

        // Later pages never jump back to the first card.
        run(ListFetchController::loadMore(list));
        run(ListFetchController::loadMore(list));
        // 20 + 20 + 5 cards, with the preview requests still at what the first page caused.
        EXPECT_EQ(list->size(), 45u);
        EXPECT_EQ(screen->previewAsked, c.previews);
    }
}

// Every load from offset 0 previews what it found: a search, an empty search, a filter, a reload.
TEST_F(ListFetchControllerTest, EachSearchPreviewsItsFirstCardAndAnEmptyOneNone) {
    screen->listPreview = true;
    screen->nothingFor = "zzz";
    ListSource s = pageSource();
    s.selectedId = -1;
    auto list = loadedList(45, std::move(s));
    EXPECT_EQ(trace->previews, (std::vector<std::int64_t>{1}));
    // The page shows the record it was handed; a card chosen on the list then.
    list->setSelectedId(1);
    list->setSelectedId(4);

    struct Step {
        const char* name;
        // Builds the flow when the step's turn comes. The steps depend on each other: each starts
        // from the cards and the selection left by the one before, so their order matters.
        std::function<Task<void>()> run;
        std::vector<std::int64_t> previewed;
    };
    const std::vector<Step> steps = {
        {"a search: its first card, not the card chosen before",
         [&] { return ListFetchController::search(list, "rows from 30"); }, {30}},
        {"a search that finds nothing: no record", [&] { return ListFetchController::search(list, "zzz"); }, {-1}},
        {"the search cleared: the first card again", [&] { return ListFetchController::search(list, ""); }, {1}},
        {"a reload (a filter changed, a command)",
         [&] { return ListFetchController::fetchCards(list, "rows from 12", 0); }, {12}},
        {"one page more keeps the preview", [&] { return ListFetchController::loadMore(list); }, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        trace->previews.clear();
        run(step.run());
        EXPECT_EQ(trace->previews, step.previewed);
        // The test plays the page here, which selects the record it was given to show. After the
        // search without a result that is -1. The last step previews nothing, hence the guard.
        if (!trace->previews.empty()) list->setSelectedId(trace->previews.back());
    }
    // A first card without a preview of its own leaves none of the record shown before.
    screen->noPreview = {3};
    trace->previews.clear();
    run(ListFetchController::search(list, "rows from 3"));
    // Card 3 was found but has no preview controls. Reporting -1 makes the host clear its panel;
    // reporting nothing would leave the earlier record beside cards it does not belong to.
    EXPECT_EQ(trace->previews, (std::vector<std::int64_t>{-1}));
    EXPECT_TRUE(trace->errors.empty());
}

// A preview of its own (a till's ticket beside its items) is not the cards': it is taken once and
// stays whatever the search finds.
TEST_F(ListFetchControllerTest, APreviewOfItsOwnStaysWhateverTheSearchFinds) {
    screen->listPreview = true;
    // Tells the list that the preview does not depend on the card. The first load still fetches it
    // once, with the first card's id; the three searches below, including the one that finds
    // nothing, must leave it alone.
    screen->previewShowsCard = false;
    screen->nothingFor = "zzz";
    auto list = loadedList(45, pageSource());
    EXPECT_EQ(trace->previews, (std::vector<std::int64_t>{1}));
    list->setSelectedId(1);
    trace->previews.clear();
    run(ListFetchController::search(list, "rows from 30"));
    run(ListFetchController::search(list, "zzz"));
    run(ListFetchController::search(list, ""));
    EXPECT_TRUE(trace->previews.empty());
}

// A list in a form and a phone's list ask for no preview at all.
TEST_F(ListFetchControllerTest, NoPreviewInAFormOrOnAPhone) {
    screen->listPreview = true;
    screen->nothingFor = "zzz";
    // Two separate reasons for no preview: 400 px is below the 600 px limit, and an embedded list
    // asks for none even on the wide default screen.
    for (const bool phone : {false, true}) {
        SCOPED_TRACE(phone ? "a phone" : "a list in a form");
        screen->previewAsked.clear();
        trace->previews.clear();
        ListSource s = pageSource();
        if (phone) s.screen = {400, 800};
        else s.embedded = true;
        auto list = loadedList(45, std::move(s));
        // A search without a result would report -1 on a page with a preview. Here even that has
        // to be left out.
        run(ListFetchController::search(list, "zzz"));
        run(ListFetchController::search(list, "rows from 3"));
        EXPECT_TRUE(screen->previewAsked.empty());
        EXPECT_TRUE(trace->previews.empty());
    }
}

// After "+", the record the form saved is previewed when the list shows it; else the first card.
TEST_F(ListFetchControllerTest, PlusPreviewsTheRecordSavedWhenTheListShowsIt) {
    screen->listPreview = true;
    auto list = loadedList(45, pageSource());
    list->setSelectedId(1);
    struct Case {
        const char* name;
        std::int64_t saved;
        std::vector<std::int64_t> previewed;
    };
    const std::vector<Case> cases = {
        {"saved and on the first page", 17, {17}},
        {"saved beyond the first page", 40, {1}},
        {"nothing saved (the form kept no id)", 0, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trace->previews.clear();
        // Keeps the pushed form open, because the saved id has to be written between the push and
        // the form's answer.
        host.holdNextWait();
        run(ListFetchController::onAdd(list));
        ASSERT_FALSE(host.pushes.empty());
        const auto* form = std::get_if<GenFormArguments>(&host.pushes.back().arguments);
        ASSERT_NE(form, nullptr);
        // The list and the form share this slot. Writing through the recorded arguments therefore
        // reaches the waiting onAdd flow, just as a form that saves would.
        ASSERT_TRUE(form->savedId);
        *form->savedId = c.saved;
        // Resumes onAdd, which reloads from offset 0. Id 17 is among cards 1 to 20 and is
        // previewed; id 40 is not loaded and 0 is no record, so both fall back to card 1.
        host.answerHeldPush(std::string("REFRESH"));
        EXPECT_EQ(trace->previews, c.previewed);
        // Only that reload: the next one previews its first card.
        trace->previews.clear();
        run(ListFetchController::search(list, ""));
        EXPECT_EQ(trace->previews, (std::vector<std::int64_t>{1}));
    }
}

// Overlapping fetches

TEST_F(ListFetchControllerTest, AStaleFetchIsDropped) {
    screen->rowCount = 30;
    screen->holdFetch = true;
    host.holdNextWait();
    auto list = newList(pageSource());
    run(ListFetchController::loadData(list));
    // The first page is now waiting inside the screen, with the loading flag on. The search below
    // has to overtake it instead of being refused.
    ASSERT_EQ(host.heldCount(), 1u);
    EXPECT_TRUE(list->loading());

    // A search while the first page is on its way; it waits too.
    screen->holdFetch = true;
    host.holdNextWait();
    // Starting a search makes the fetch already under way stale. The newer request decides what
    // the list shows, whichever answer comes first.
    run(ListFetchController::search(list, "new"));
    ASSERT_EQ(host.heldCount(), 2u);

    // The first answer comes back late: dropped, and the loading flag stays the search's.
    host.answerHeldPopup("");
    EXPECT_EQ(list->size(), 0u);
    EXPECT_TRUE(list->loading());

    // Answers the second held pop-up, the search's own, so its cards are taken and the flag goes
    // off.
    host.answerHeldPopup("");
    EXPECT_FALSE(list->loading());
    ASSERT_EQ(list->size(), 20u);
    for (const GenCardPtr& card : list->cards()) {
        ASSERT_EQ(card->columns[0].controls.size(), 1u);
        // Labels carry the filter of their fetch. The first load had an empty filter, so "new" on
        // each card shows that no card of the stale answer slipped in.
        EXPECT_EQ(card->columns[0].controls[0]->label, "new");
    }
    EXPECT_EQ(list->nextOffset(), 20);
    // The load and the search each opened a generation; the number is how a late answer is
    // recognised as stale.
    EXPECT_EQ(list->generation(), 2u);

    // Once detached, an answer on its way changes nothing.
    screen->holdFetch = true;
    host.holdNextWait();
    // This fetch would have brought the cards 21 to 30. Detaching while it waits has to stop them
    // from being added when it resumes.
    run(ListFetchController::loadMore(list));
    list->detach();
    host.answerHeldPopup("");
    EXPECT_EQ(list->size(), 20u);
    EXPECT_FALSE(list->attached());
    run(ListFetchController::search(list, "gone"));
    // The three are the first load, the first search and the held loadMore.
    EXPECT_EQ(screen->fetches.size(), 3u) << "a detached list asks nothing";
    EXPECT_TRUE(trace->errors.empty());
}

TEST_F(ListFetchControllerTest, NoSecondLoadMoreWhileOneRuns) {
    auto list = loadedList(60, pageSource());
    screen->holdFetch = true;
    host.holdNextWait();
    run(ListFetchController::loadMore(list));
    // False because a fetch is running, not because the end is reached; it turns true again after
    // the answer.
    EXPECT_FALSE(list->canFetchMore());
    run(ListFetchController::loadMore(list));
    // Both ways to ask for more are ignored while one runs. If either went through, offset 20
    // would be asked twice and the cards 21 to 40 would appear twice.
    run(ListFetchController::fetchCards(list, list->searchText()));
    EXPECT_EQ(offsetsAsked(), (std::vector<int>{0, 20}));

    host.answerHeldPopup("");
    EXPECT_EQ(list->size(), 40u);
    EXPECT_TRUE(list->canFetchMore());
    run(ListFetchController::loadMore(list));
    EXPECT_EQ(offsetsAsked(), (std::vector<int>{0, 20, 40}));
    EXPECT_EQ(list->size(), 60u);
}

// The header

TEST_F(ListFetchControllerTest, HeaderChangeHandlerValidatesAndReloads) {
    // An unset optional means the hook or callback is not there at all. The before hook comes
    // first, and its answer keeps validate from running; the after hook comes last and its answer
    // replaces validate's, so "Bad status" is not shown when it says REFRESH.
    struct Case {
        const char* name;
        std::optional<std::string> before;
        std::optional<std::string> validate;
        std::optional<std::string> after;
        bool reloads;
        std::vector<std::string> hostCommands;
        std::vector<std::string> messages;
        int validateCalls;
    };
    const std::vector<Case> cases = {
        {"before hook answering REFRESH", "REFRESH", "ignored", std::nullopt, true, {}, {}, 0},
        {"before hook with a message", "Not now", std::nullopt, std::nullopt, false, {}, {"Not now"}, 0},
        {"validate answering REFRESH", std::nullopt, "REFRESH", std::nullopt, true, {}, {}, 1},
        {"validate answering UPDATE_CONTROLS", std::nullopt, "UPDATE_CONTROLS", std::nullopt, true, {}, {}, 1},
        {"validate with a list command", std::nullopt, "{CMD:REFRESH_LIST}", std::nullopt, false, {"REFRESH_LIST"}, {}, 1},
        {"validate with a message", std::nullopt, "Bad status", std::nullopt, false, {}, {"Bad status"}, 1},
        {"after hook replaces the answer", std::nullopt, "Bad status", "REFRESH", true, {}, {}, 1},
        {"neither", std::nullopt, std::nullopt, std::nullopt, false, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The hooks of the case before would still be registered and would answer here too.
        PluginRegister::clear();
        trace->commands.clear();
        trace->validateCalls = 0;
        host.popups.clear();
        GenControlPtr status = GenControl::textField("status", "Status");
        GenControlPtr twin = GenControl::textField("status", "Status again");
        if (c.validate) status->validate = validating(trace, *c.validate);
        // Two controls with one field name, so the test can see a change of the first carried over
        // to the second.
        screen->header = {status, twin};
        if (c.before) {
            const std::string answer = *c.before;
            // true registers the hook that runs before the control's validate; false, further
            // down, the one that runs after it.
            PluginRegister::registerValidate("rows", "status", true,
                                             [answer](const PluginRegister::Controls&, std::int64_t) { return answer; });
        }
        if (c.after) {
            const std::string answer = *c.after;
            PluginRegister::registerValidate("rows", "status", false,
                                             [answer](const PluginRegister::Controls&, std::int64_t) { return answer; });
        }
        auto list = loadedList(5, pageSource());
        // The first load is forgotten here, so what is counted below are the reloads caused by the
        // change.
        screen->fetches.clear();
        const int redraws = trace->headerChanged;

        status->value = GenValue("open");
        run(ListFetchController::onHeaderChanged(list, status));

        EXPECT_EQ(twin->value, GenValue("open")) << "a control of the same field takes the value";
        // At least one redraw, so that the twin's new value shows; a reload may bring further
        // ones, which is why the number is not fixed.
        EXPECT_GE(trace->headerChanged, redraws + 1);
        EXPECT_EQ(screen->fetches.size(), c.reloads ? 1u : 0u);
        if (c.reloads) EXPECT_EQ(screen->fetches[0].offset, 0);
        std::vector<std::string> hostCommands;
        for (const Command& cmd : trace->commands) hostCommands.push_back(cmd.command.value_or(""));
        EXPECT_EQ(hostCommands, c.hostCommands);
        std::vector<std::string> messages;
        for (const PopupRequest& p : host.popups) messages.push_back(p.message);
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(trace->validateCalls, c.validateCalls);
    }
    EXPECT_TRUE(trace->errors.empty());
}

TEST_F(ListFetchControllerTest, HeaderCommands) {
    struct Case {
        // Three outcomes: the list reloads itself, the command goes on to the host, or, as with
        // CLOSE_FORM, neither happens. The header is redrawn once in all six cases.
        std::string command;
        bool reloads;
        bool toHost;
    };
    const std::vector<Case> cases = {
        {"REFRESH_LIST", true, false},  {"REFRESH", true, false},       {"REFRESH_ALL", false, true},
        {"REFRESH_GEN_CARDS", false, true}, {"REFRESH_PAGE", false, true}, {"CLOSE_FORM", false, false},
    };
    auto list = loadedList(5, pageSource());
    // One handler serves all cases and is called again after the list is detached, so it has to
    // check for that on each call.
    GenCommandHandler handler = list->headerCommandHandler();
    GenControlPtr filter = GenControl::textField("status", "Status");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        screen->fetches.clear();
        trace->commands.clear();
        const int redraws = trace->headerChanged;
        run(handler(std::int64_t{4}, c.command, filter));
        EXPECT_EQ(screen->fetches.size(), c.reloads ? 1u : 0u);
        if (c.toHost) {
            // Passed on with the id, the text and the same control that came in.
            EXPECT_EQ(trace->commands, (std::vector<Command>{{4, c.command, filter}}));
        } else {
            EXPECT_TRUE(trace->commands.empty());
        }
        EXPECT_EQ(trace->headerChanged, redraws + 1);
    }
    // Gone from the screen: nothing.
    list->detach();
    screen->fetches.clear();
    run(handler(std::int64_t{4}, std::string("REFRESH_LIST"), filter));
    EXPECT_TRUE(screen->fetches.empty());
}

// "+"

TEST_F(ListFetchControllerTest, PlusOpensTheFormUnlessTheHeaderVetoes) {
    struct Case {
        const char* name;
        // What the header's plus button answers when it is asked. It stops "+" only if the text is
        // not empty and the button is hidden; a visible one with the same text does not.
        std::string veto;
        bool visible;
        bool opens;
    };
    const std::vector<Case> cases = {
        {"veto with a message", "Choose a group first", false, false},
        {"empty answer", "", false, true},
        {"a visible button is no veto", "Choose a group first", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.pushes.clear();
        host.popups.clear();
        GenControlPtr plus = GenControl::buttonFunction("", validating(trace, c.veto));
        // The list finds the button by this field name.
        plus->fieldName = "roundPlusButton";
        plus->isVisible = c.visible;
        GenControlPtr status = GenControl::textField("status", "Status");
        screen->header = {status, plus};
        ListSource s = pageSource();
        s.arguments.getArgs = GenArgs{{"k", DynValue(std::string("v"))}};
        auto list = loadedList(5, std::move(s));
        run(ListFetchController::onAdd(list));
        if (!c.opens) {
            ASSERT_EQ(host.popups.size(), 1u);
            // The message is shown with a single button: the user is told, not asked, and no form
            // is opened.
            EXPECT_EQ(host.popups[0].message, c.veto);
            EXPECT_EQ(host.popups[0].buttons.size(), 1u);
            EXPECT_TRUE(host.pushes.empty());
            continue;
        }
        EXPECT_TRUE(host.popups.empty());
        ASSERT_EQ(host.pushes.size(), 1u);
        EXPECT_EQ(host.pushes[0].name, "/gen_form");
        const auto* form = std::get_if<GenFormArguments>(&host.pushes[0].arguments);
        ASSERT_TRUE(form);
        // Id 0 stands for a record that does not exist yet. The title is asked for with the same
        // id and with parent 3, so a screen can name the new record by its parent.
        EXPECT_EQ(form->objectId, 0);
        EXPECT_EQ(form->title, "New row");
        EXPECT_EQ(form->tableName, "rows");
        EXPECT_EQ(form->parentTableName, "groups");
        EXPECT_EQ(form->parentId, 3);
        EXPECT_TRUE(form->hasTitleBar);
        EXPECT_FALSE(form->isSelect);
        EXPECT_EQ(form->getArgs, list->source().arguments.getArgs);
        ASSERT_TRUE(form->searchControls);
        // The form receives the header's controls in their order, the hidden plus button among
        // them.
        EXPECT_EQ(*form->searchControls, (GenControls{status, plus}));
        EXPECT_EQ(screen->titleAsked.back().objectId, 0);
        EXPECT_EQ(screen->titleAsked.back().parentId, 3);
    }
}

TEST_F(ListFetchControllerTest, PlusInAFormSavesTheHostFirst) {
    struct Case {
        const char* name;
        // With 0 no form opens. A positive id becomes the new row's parent and is reported to the
        // host. With -1 the form opens under the parent the control already had, 8, and the host
        // hears nothing.
        std::int64_t saved;
        std::int64_t controlParent;
        bool opens;
        std::int64_t parentId;
        std::vector<Command> hostCalls;
    };
    const std::vector<Case> cases = {
        {"save answers 0", 0, 8, false, 0, {}},
        {"saved as 8", 8, 8, true, 8, {{8, std::nullopt, nullptr}}},
        {"a new record saved as 9 is the parent", 9, 0, true, 9, {{9, std::nullopt, nullptr}}},
        // Saved with the form kept open: the host is never told -1 as its record.
        {"saved, the form stays", -1, 8, true, 8, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.pushes.clear();
        trace->commands.clear();
        trace->saves = 0;
        GenControlPtr control = GenControl::list("rows", c.controlParent);
        ListSource s = pageSource();
        s.arguments = listArgumentsOfControl(*control, ListHostForm{"orders", "", c.controlParent});
        s.control = control;
        s.embedded = true;
        s.hasSearchField = false;
        // An empty callback: a list in a form reports no previews, so this must not be called.
        // Calling an empty std::function throws.
        s.onPreview = {};
        std::shared_ptr<ListTrace> t = trace;
        const std::int64_t answer = c.saved;
        s.saveHost = [t, answer] { return listTestSave(t, answer); };
        auto list = loadedList(2, std::move(s));
        run(ListFetchController::onAdd(list));
        // Saved once whether or not the form opens afterwards.
        EXPECT_EQ(trace->saves, 1);
        if (!c.opens) {
            EXPECT_TRUE(host.pushes.empty());
            EXPECT_TRUE(trace->commands.empty());
            continue;
        }
        EXPECT_EQ(trace->commands, c.hostCalls) << "the host takes the saved id as its record's";
        ASSERT_EQ(host.pushes.size(), 1u);
        const auto* form = std::get_if<GenFormArguments>(&host.pushes[0].arguments);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->tableName, "rows");
        EXPECT_EQ(form->parentId, c.parentId);
    }
}

// Plays the control's own select callback. No value means it has nothing to say, which differs
// from a text that has to be read for messages and commands.
Task<std::optional<std::string>> listTestSelect(std::shared_ptr<ListTrace> trace, std::optional<std::string> answer,
                                                std::int64_t id) {
    trace->commands.push_back({id, std::string("select"), nullptr});
    co_return answer;
}

TEST_F(ListFetchControllerTest, PlusAsksTheControlsSelectAndTheHostsArguments) {
    struct Case {
        const char* name;
        std::optional<std::string> answer;
        bool opens;
    };
    const std::vector<Case> cases = {
        {"a message stops it", std::string("Save the order first"), false},
        {"no answer goes on", std::nullopt, true},
        {"a command alone goes on", std::string("{CMD:REFRESH_LIST}"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.pushes.clear();
        host.popups.clear();
        std::shared_ptr<ListTrace> t = trace;
        const std::optional<std::string> answer = c.answer;
        GenControlPtr control = GenControl::list("rows", 8, [t, answer](PageRef, std::int64_t id) {
            return listTestSelect(t, answer, id);
        });
        // The control gives no arguments of its own. What the form receives must therefore come
        // from the source's argsOf below.
        control->getArgs = [](const GenControls&) { return std::optional<GenArgs>(); };
        ListSource s = pageSource();
        s.arguments = listArgumentsOfControl(*control, ListHostForm{"orders", "", 8});
        s.control = control;
        s.embedded = true;
        s.hasSearchField = false;
        s.argsOf = [](GenControlPtr) { return std::optional<GenArgs>(GenArgs{{"from", DynValue(std::string("host"))}}); };
        auto list = loadedList(2, std::move(s));
        run(ListFetchController::onAdd(list));
        // Id 0 because the row to be added has no record yet.
        EXPECT_EQ(trace->commands.front(), (Command{0, std::string("select"), nullptr})) << "asked with id 0";
        trace->commands.clear();
        if (!c.opens) {
            ASSERT_EQ(host.popups.size(), 1u);
            EXPECT_EQ(host.popups[0].message, "Save the order first");
            EXPECT_TRUE(host.pushes.empty());
            continue;
        }
        // "{CMD:REFRESH_LIST}" has no text left once the command is taken out, so nothing is shown
        // and "+" goes on.
        EXPECT_TRUE(host.popups.empty());
        ASSERT_EQ(host.pushes.size(), 1u);
        const auto* form = std::get_if<GenFormArguments>(&host.pushes[0].arguments);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->getArgs, (GenArgs{{"from", DynValue(std::string("host"))}})) << "GET_ARGS of the host";
        EXPECT_EQ(form->parentId, 8);
    }
}

TEST_F(ListFetchControllerTest, PlusReloadsAfterTheFormAndIsIgnoredWhileBusy) {
    auto list = loadedList(5, pageSource());
    EXPECT_TRUE(list->showAddButton());
    // The flag is read at the time of the question, so a change after loading counts at once.
    screen->listAdd = false;
    EXPECT_FALSE(list->showAddButton());
    screen->fetches.clear();
    // Set before the form is pushed, so onAdd runs through to its reload within the one run()
    // below.
    host.answerPush(std::string("REFRESH"));
    run(ListFetchController::onAdd(list));
    ASSERT_EQ(host.pushes.size(), 1u);
    EXPECT_EQ(offsetsAsked(), (std::vector<int>{0}));

    // A form closed without "REFRESH" leaves the list.
    host.answerPush(std::string(""));
    run(ListFetchController::onAdd(list));
    EXPECT_EQ(host.pushes.size(), 2u);
    EXPECT_EQ(offsetsAsked(), (std::vector<int>{0}));

    // Another action of the page runs: "+" does nothing.
    std::optional<ActionGate::Busy> busy = host.ref().tryBeginAction();
    ASSERT_TRUE(busy);
    run(ListFetchController::onAdd(list));
    EXPECT_EQ(host.pushes.size(), 2u);
    // Gives the page free again. Without this the next "+" would be ignored too, and the check on
    // the second one would prove nothing.
    busy.reset();

    // A second "+" while the first one's form is open is ignored.
    host.holdNextWait();
    run(ListFetchController::onAdd(list));
    run(ListFetchController::onAdd(list));
    EXPECT_EQ(host.pushes.size(), 3u);
    host.answerHeldPush(std::string("REFRESH"));
    // The log was cleared before the first "+", so these are the two reloads for the two forms
    // that answered REFRESH.
    EXPECT_EQ(offsetsAsked(), (std::vector<int>{0, 0}));
}

// Reordering

TEST_F(ListFetchControllerTest, ReorderTargets) {
    struct Case {
        const char* name;
        // Rows count from 0, and "to" may equal the number of cards, meaning below the last one.
        // The target is the card at row "to" itself, without a shift for the row taken away: 0 to
        // 3 gives 3. Moving 2 to 3 would leave the card where it is, so there is no target.
        std::size_t from, to;
        std::optional<std::size_t> target;
    };
    const std::vector<Case> cases = {
        {"down", 0, 3, 3},
        {"up", 3, 1, 1},
        {"after the last", 1, 5, std::nullopt},
        {"onto itself", 2, 2, std::nullopt},
        {"just after itself", 2, 3, std::nullopt},
        {"from outside", 7, 1, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(reorderTarget(c.from, c.to, 5), c.target) << c.name;
}

TEST_F(ListFetchControllerTest, ADropRunsTheTargetsCallback) {
    auto list = loadedList(5, pageSource());
    auto dropped = std::make_shared<std::vector<std::int64_t>>();
    for (const GenCardPtr& card : list->cards()) {
        // Only card 4 answers. Its text is both a message and a command, so one drop checks that
        // the two are split: "Moved" is shown and REFRESH_LIST goes to the host.
        const std::string answer = card->objectId == 4 ? "Moved{CMD:REFRESH_LIST}" : "";
        card->onDrop = [dropped, answer](GenCardPtr dragged) { return listTestDrop(dropped, answer, dragged); };
    }
    // Row 0 is card 1 and row 3 is card 4. The callback that runs is that of card 4, the target,
    // and it is given card 1, the dragged one.
    run(ListFetchController::onReorder(list, 0, 3));
    EXPECT_EQ(*dropped, (std::vector<std::int64_t>{1}));
    ASSERT_EQ(host.popups.size(), 1u);
    EXPECT_EQ(host.popups[0].message, "Moved");
    ASSERT_EQ(trace->commands.size(), 1u);
    EXPECT_EQ(trace->commands[0].command, "REFRESH_LIST");

    run(ListFetchController::onReorder(list, 1, 5));
    run(ListFetchController::onReorder(list, 2, 2));
    EXPECT_EQ(dropped->size(), 1u) << "no target, no drop";
    EXPECT_EQ(idsOf(*list), (std::vector<std::int64_t>{1, 2, 3, 4, 5})) << "the list moves nothing itself";
}

// Refreshing single cards

TEST_F(ListFetchControllerTest, RefreshCardReplacesInPlaceById) {
    auto list = loadedList(5, pageSource());
    // Kept to show that a refresh puts a new card object in the row and does not change the old
    // one.
    const GenCardPtr before = list->cardAt(3);
    run(ListFetchController::refreshCard(list, 4));
    EXPECT_NE(list->cardAt(3), before);
    EXPECT_EQ(list->cardAt(3)->objectId, 4);
    EXPECT_EQ(list->cardAt(3)->columns[0].controls[0]->label, "fresh");
    // One changed row is announced, so a view can redraw it without rebuilding the list.
    EXPECT_EQ(trace->changed, (std::vector<std::size_t>{3}));
    EXPECT_EQ(list->rowOf(4), 3u);

    struct Case {
        const char* name;
        std::int64_t asked;
        // Unset means the screen answers with the id asked for. Id 99 then gets a proper card, but
        // no row holds it; 0 and -1 are not records and must not replace card 2.
        std::optional<std::int64_t> answered;
    };
    const std::vector<Case> ignored = {
        {"an answer with id 0", 2, 0},
        {"an answer with id -1", 2, -1},
        {"an id not loaded", 99, std::nullopt},
    };
    for (const Case& c : ignored) {
        SCOPED_TRACE(c.name);
        trace->changed.clear();
        screen->refreshAs = c.answered;
        const std::vector<GenCardPtr> cards(list->cards().begin(), list->cards().end());
        run(ListFetchController::refreshCard(list, c.asked));
        EXPECT_TRUE(trace->changed.empty());
        // Compares the pointers, so even replacing a card by an equal one would be noticed.
        EXPECT_EQ(std::vector<GenCardPtr>(list->cards().begin(), list->cards().end()), cards);
    }
    screen->refreshAs.reset();

    // The page's notifier: the selected card, when there is one.
    screen->cardAsked.clear();
    // Nothing has been selected yet, so the screen is not asked at all.
    run(ListFetchController::updateSelectedCard(list));
    EXPECT_TRUE(screen->cardAsked.empty());
    list->setSelectedId(2);
    run(ListFetchController::updateSelectedCard(list));
    EXPECT_EQ(screen->cardAsked, (std::vector<std::int64_t>{2}));
}

TEST_F(ListFetchControllerTest, ChangeAnnouncementsRefreshTheCardsTheyName) {
    auto list = loadedList(5, pageSource());
    TableChanges some;
    some.table = "rows";
    // 999 is not loaded and is not asked for. Cards 2 and 5 sit in rows 1 and 4, which are the
    // rows announced below.
    some.ids = {2, 5, 999};
    // Starts its own refreshes, so it is called directly and not through run().
    ListFetchController::onChanges(list, some);
    EXPECT_EQ(screen->cardAsked, (std::vector<std::int64_t>{2, 5}));
    EXPECT_EQ(trace->changed, (std::vector<std::size_t>{1, 4}));

    screen->fetches.clear();
    TableChanges whole;
    whole.table = "rows";
    // A change of the whole table names no cards, so the list loads again from offset 0. The five
    // cards replace the old ones and do not follow them.
    whole.whole = true;
    ListFetchController::onChanges(list, whole);
    EXPECT_EQ(offsetsAsked(), (std::vector<int>{0}));
    EXPECT_EQ(list->size(), 5u);
}

// The cards' inputs

TEST_F(ListFetchControllerTest, CardLogicCarriesTheListsInputs) {
    ListSource s = pageSource();
    s.hasPreviewPanel = true;
    s.previewShown = true;
    // Comes back twice in the card's inputs, as its own maximum width and as that of its padding.
    s.cardWidth = 800;
    s.selectedId = 2;
    s.viewportWidth = 560;
    auto list = loadedList(3, std::move(s));
    // Row 1 holds card 2, the selected id. Selection goes by id, while focus order and the
    // last-card mark go by row.
    std::shared_ptr<CardLogic> second = list->cardLogic(1);
    EXPECT_EQ(second->card, list->cardAt(1));
    EXPECT_TRUE(second->isSelected);
    EXPECT_FALSE(second->isLast);
    EXPECT_EQ(second->focusOrder, 1);
    EXPECT_TRUE(second->splitView);
    EXPECT_TRUE(second->previewShown);
    EXPECT_FALSE(second->inListControl);
    EXPECT_TRUE(second->padding.isDisabled);
    EXPECT_EQ(second->padding.maxWidth, 800);
    EXPECT_EQ(second->maxWidth, 800);
    EXPECT_EQ(second->viewportWidth, 560);
    EXPECT_EQ(std::get<GenListArguments>(second->arguments), list->source().arguments);
    ASSERT_TRUE(second->readText);
    // Returns what is left to show after the command has been taken out of the text.
    EXPECT_EQ(second->readText("Left{CMD:REFRESH_LIST}", second->onCommand, nullptr), "Left");
    ASSERT_TRUE(second->pageContext);
    EXPECT_TRUE(second->pageContext->mounted());
    std::shared_ptr<CardLogic> last = list->cardLogic(2);
    EXPECT_FALSE(last->isSelected);
    EXPECT_TRUE(last->isLast);
}

// Tables

TEST(ListCommandStep, Table) {
    // Members left out of an expected step keep their defaults, so each row also checks that no
    // other action is set. Commands that concern a single card or the preview give the empty step.
    struct Case {
        std::optional<std::string> command;
        GenListCommandStep step;
    };
    const std::vector<Case> cases = {
        {std::nullopt, {}},
        {"CLOSE_FORM", {.closePage = true}},
        {"REFRESH_LIST", {.rebuildList = true}},
        {"REFRESH_ALL", {.rebuildList = true}},
        {"REFRESH_PAGE", {.rebuildList = true, .refreshPage = true}},
        {"UPDATE_SINGLE_GEN_CARD", {}},
        {"REFRESH_PREVIEW", {}},
        {"go_back UPDATE_SINGLE_GEN_CARD", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(genListCommandStep(c.command), c.step) << c.command.value_or("(none)");
}

TEST(ListArgumentsOfControl, Table) {
    // controlParent and formId together decide the result: equal ids use the form's table as
    // parent table, a different parent uses the form's own parent table, and 0 makes the list show
    // the form's table with the form's record as parent.
    struct Case {
        const char* name;
        std::int64_t controlParent;
        std::int64_t formId;
        std::string table;
        std::string parentTable;
        std::int64_t parentId;
    };
    const std::vector<Case> cases = {
        // The control names the form's own record.
        {"parent is the form's record", 5, 5, "colours", "grids", 5},
        // Another parent: the form's parent table.
        {"parent is another record", 8, 5, "colours", "owners", 8},
        // No parent: the form's table and record.
        {"no parent", 0, 5, "grids", "grids", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GenControlPtr control = GenControl::list("colours", c.controlParent);
        // Returns the number of controls it was given, so the 0 expected below shows that it was
        // called, and with an empty set.
        control->getArgs = [](const GenControls& controls) {
            return std::optional<GenArgs>(GenArgs{{"n", DynValue(static_cast<std::int64_t>(controls.size()))}});
        };
        const GenListArguments a = listArgumentsOfControl(*control, ListHostForm{"grids", "owners", c.formId});
        EXPECT_EQ(a.tableName, c.table);
        EXPECT_EQ(a.parentTableName, c.parentTable);
        EXPECT_EQ(a.parentId, c.parentId);
        EXPECT_FALSE(a.isSelect);
        EXPECT_FALSE(a.hideMenu);
        EXPECT_TRUE(a.searchText.empty());
        EXPECT_EQ(a.getArgs, (GenArgs{{"n", DynValue(std::int64_t{0})}})) << "getArgs over no controls";
    }
}

}  // namespace
}  // namespace neska::list_fetch_controller_test
