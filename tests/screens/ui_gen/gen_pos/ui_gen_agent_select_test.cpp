/*
 * Drives the agent selection list through its cards, without drawing them: a test takes a card,
 * taps it or writes into the password field of its hidden pop-up, and runs the check of the Ok
 * button. What followed is read in four places: the command text answered, the agent held by the
 * session, the results the recording page was closed with, and the routes caught by the installed
 * navigator. The parent table given to the list decides the way out. Under the point of sale the
 * page closes with the agent's local id, and without a parent the screen navigates to the
 * point-of-sale list. Session, navigator and store faults are static state, so each must be put
 * back before the next test or case.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "model/om_api/user.h"
#include "screens/simple_form_generator/app_navigator.h"
#include "screens/simple_form_generator/tap_targets.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/gen_pos/ui_gen_agent_select.h"
#include "store/dao_client/agent_pos_ldao.h"
#include "store/dao_client/doc_row_pos_ldao.h"
#include "store/dao_sqlite/agent_pos_sdao.h"
#include "store/objectdb_dao/agent_pos_idao.h"
#include "store/services/store_faults.h"
#include "support/answer_of.h"
#include "ui_gen_pos_screen_fixture.h"

namespace neska {
namespace ui_gen_agent_select_test {

using pos_screen_fixture::PosScreenTest;
using test::answerOf;
using test::must;

// The point-of-sale folder with three more agents: JOHN_D without name, with a password; Bob
// without password; Eve whose password is a blank. ANN (no password) is the session's agent.
class AgentSelectTest : public PosScreenTest {
protected:
    // A fatal failure in the base SetUp returns from that function alone, so it is asked for here
    // before agents are stored in a folder that may be half made.
    void SetUp() override {
        PosScreenTest::SetUp();
        if (HasFatalFailure()) return;
        select = std::make_shared<UiGenAgentSelect>();
        GenListForm::registerForm(select);
        johnId = agent("A2", "JOHN_D", "", "s3cret");
        bobId = agent("A3", "BOB", "Bob", "");
        eveId = agent("A4", "EVE", "Eve", " ");
        User cashier;
        cashier.userId = "CASHIER";
        // After a right password on the first screen the user is sent to the first form for their
        // kind of user; this flag makes that the point-of-sale list, which the first-screen test
        // expects.
        cashier.usePosUi = true;
        SessionService::setUser(cashier);
        // The handler keeps the route and answers true without moving any page, so a test reads
        // the destination from navigations.
        AppNavigator::install([this](const RouteSettings& route) {
            navigations.push_back(route);
            return true;
        });
    }
    // The installed handler holds this fixture's address, so it is taken out before the fixture
    // goes; a later route would otherwise write into a destroyed vector.
    void TearDown() override {
        AppNavigator::install({});
        SessionService::setUser(std::nullopt);
        select.reset();
        PosScreenTest::TearDown();
    }
    // Stores an agent and gives back its local id, the number that cards carry as objectId and the
    // session's agent as id. The text agentPosId is another key. A failed save is recorded with
    // EXPECT, since an ASSERT cannot be used in a function that returns a value.
    static std::int64_t agent(const std::string& id, const std::string& code, const std::string& name,
                              const std::string& password) {
        AgentPos a = must(AgentPosLDAO::create());
        a.agentPosId = id;
        a.agentCode = code;
        a.name = name;
        a.password = password;
        EXPECT_EQ(AgentPosLDAO::justSaveSync(a), "");
        return a.id;
    }
    // The parent table is what a selection acts on later: "pos" makes the page close with the
    // agent, an empty one makes the screen navigate. The count of 100 is far above the handful of
    // agents stored here.
    GenCards cards(const std::string& parent) {
        GenRequest r;
        r.parentTableName = parent;
        r.count = 100;
        return answerOf(select->genListGetCards(r));
    }
    // Asks for the list again at each call, so the card reflects the store and the session of that
    // moment. An id that is not listed records a failure and gives null.
    GenCardPtr card(std::int64_t id, const std::string& parent = GenListForms::pos) {
        for (const GenCardPtr& c : cards(parent))
            if (c->objectId == id) return c;
        ADD_FAILURE() << "no card " << id;
        return nullptr;
    }
    // Joins the controls of the columns in their order. The pointers are copied, not the controls,
    // so a value written through the result is seen by a later call for the same card.
    static GenControls allControls(const GenCardPtr& c) {
        GenControls out;
        for (const GenCardColumn& column : c->columns) out.insert(out.end(), column.controls.begin(), column.controls.end());
        return out;
    }
    // A tap on the card, on that page.
    static std::string tap(const GenCardPtr& c, test::RecordingPageHost& page) {
        return answerOf(c->select(page.ref(), c->objectId)).value_or("<none>");
    }
    // " Ok " after typing that password.
    static std::string ok(const GenCardPtr& c, const std::string& typed, test::RecordingPageHost& page) {
        // The pop-up's field names end in the agent's local id: for id 12 the text goes into
        // "password12" and the button run is "btnOk12". The button gets the same list of controls,
        // in which it finds the typed text.
        const GenControls controls = allControls(c);
        const std::string n = std::to_string(c->objectId);
        Field::getControl(controls, "password" + n)->value = GenValue(typed);
        const GenControlPtr button = Field::getControl(controls, "btnOk" + n);
        return answerOf(button->validate(controls, page.ref()));
    }
    // A wrong password: the pop-up shows its emptied field again, the focus back in it, with the
    // message.
    static std::string refused(const GenCardPtr& c) {
        // For id 7 the expected answer is "{CMD:UPDATE_CONTROLS}{CMD:FOCUS=password7}" followed
        // directly by the translated message.
        return "{CMD:UPDATE_CONTROLS}{CMD:FOCUS=password" + std::to_string(c->objectId) + "}" +
               TS::l("181^Invalid password");
    }
    // Reads the password field back after Ok. It must be empty after a refusal and after a success
    // alike, so that no typed password stays in the card.
    static std::string typed(const GenCardPtr& c) {
        const GenControlPtr field = Field::getControl(allControls(c), "password" + std::to_string(c->objectId));
        return field->value.get<std::string>();
    }
    // Gives 0 when the session has no agent.
    static std::int64_t currentId() {
        const std::shared_ptr<const AgentPos>& a = SessionService::agentPos();
        return a ? a->id : 0;
    }
    // A close with any other kind of result is listed as -1, so the comparison fails with a
    // readable list instead of an exception from std::get.
    static std::vector<std::int64_t> closedWith(const test::RecordingPageHost& page) {
        std::vector<std::int64_t> out;
        for (const PageResult& r : page.closes)
            out.push_back(std::holds_alternative<std::int64_t>(r) ? std::get<std::int64_t>(r) : -1);
        return out;
    }
    // The list must be opened as a first screen: no parent and the menu left visible. The ASSERT
    // leaves this helper before a null pointer is read, but the calling test goes on.
    static void expectPosList(const RouteSettings& route) {
        EXPECT_EQ(route.name, "/gen_list");
        const GenListArguments* a = std::get_if<GenListArguments>(&route.arguments);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->tableName, GenListForms::pos);
        EXPECT_EQ(a->parentTableName, "");
        EXPECT_EQ(a->parentId, 0);
        EXPECT_FALSE(a->hideMenu);
    }

    std::shared_ptr<UiGenAgentSelect> select;
    std::int64_t johnId = 0;
    // Not fixed for the whole test: the test of unreadable agents replaces it after each case with
    // a newly stored Bob.
    std::int64_t bobId = 0;
    std::int64_t eveId = 0;
    std::vector<RouteSettings> navigations;
    // The page most taps and Ok presses act on. A test that must tell one selection's close from
    // another's makes a host of its own.
    test::RecordingPageHost page;
};

// Finishes without waiting, so a tap that waits for the pop-up to open goes on at once. As a plain
// function it needs nothing of the lambda that calls it.
Task<void> openedAtOnce() { co_return; }

// Counts the pop-up openings that a drawn card would make for the agent.
struct PopupOpenings {
    // The registered lambda holds this, so the object must stay where it was made. It has to exist
    // before the tap whose opening it counts.
    explicit PopupOpenings(std::int64_t id)
        : registration(TapTargets::add(UiGenAgentSelect::popupBeginName(id), [this] {
              ++count;
              return openedAtOnce();
          })) {}
    // Declared before the registration, so it is set before the target can be called and outlives
    // it at destruction.
    int count = 0;
    TapTargets::Registration registration;
};

// The three agents cover both sources of the label and both colours. John has no name, so his code
// is used: "JOHN_D" is shown as "John d", the underscore as a blank and a capital at the start
// only.
TEST_F(AgentSelectTest, CardsShowTheNameOrTheCodeInProperCaseBlueForTheSessionsAgent) {
    EXPECT_EQ(answerOf(select->genListGetTitle(GenRequest{})), TS::l("179^Select an agent"));
    const GenProperty p = select->genGetProperty();
    EXPECT_TRUE(p.listSearch);
    EXPECT_FALSE(p.listAdd || p.listForm || p.listPreview || p.formSave || p.formDelete);

    struct Case {
        std::int64_t id;
        std::string shown;
        ArgbColor colour;
    };
    const std::vector<Case> expected{{annId, "Ann", UiGenAgentSelect::kCurrentBlue},
                                     {johnId, "John d", UiGenAgentSelect::kOtherBlueGrey},
                                     {bobId, "Bob", UiGenAgentSelect::kOtherBlueGrey}};
    for (const Case& e : expected) {
        SCOPED_TRACE(e.shown);
        const GenCardPtr c = card(e.id);
        ASSERT_TRUE(c);
        ASSERT_EQ(c->columns.size(), 2u);
        EXPECT_EQ(c->columns[0].width, 50);
        EXPECT_TRUE(c->columns[0].widthType == WidthType::fixedPixels);
        const GenControlPtr icon = c->columns[0].controls.at(0);
        EXPECT_EQ(icon->controlType, GenControlType::icon);
        EXPECT_EQ(icon->initialValue.get<GenIcon>(), (GenIcon{"person", e.colour}));
        EXPECT_EQ(icon->textStyle->fontSize, 40);
        EXPECT_EQ(icon->textAlign, GenTextAlign::right);
        const GenControlPtr name = c->columns[1].controls.at(0);
        EXPECT_EQ(name->label, e.shown);
        EXPECT_EQ(name->textStyle->color, e.colour);

        // The hidden pop-up, named by the agent's local id.
        const std::string n = std::to_string(e.id);
        std::vector<std::string> names;
        // Control 0 of the column is the icon checked above, so the pop-up begins at 1. The order
        // counts as well as the names: the begin and end controls enclose what belongs to the
        // pop-up and to its row of buttons.
        for (std::size_t i = 1; i < c->columns[0].controls.size(); ++i) names.push_back(c->columns[0].controls[i]->fieldName);
        EXPECT_EQ(names, (std::vector<std::string>{"popup-begin" + n, "text" + n, "password" + n, "row-begin" + n,
                                                   "btnOk" + n, "btnCancel" + n, "row-end" + n, "popup-end" + n}));
        const GenControls controls = allControls(c);
        const GenControlPtr begin = Field::getControl(controls, "popup-begin" + n);
        EXPECT_FALSE(begin->isVisible);
        EXPECT_FALSE(begin->showPopupWidgets);
        EXPECT_TRUE(begin->key.has_value());
        EXPECT_EQ(Field::getControl(controls, "text" + n)->label,
                  TS::lArgs("180^Enter the password for {0}", {DynValue(e.shown)}));
        EXPECT_TRUE(Field::getControl(controls, "password" + n)->obscureText);
        EXPECT_EQ(Field::getControl(controls, "password" + n)->label, "Password");
        EXPECT_EQ(Field::getControl(controls, "btnOk" + n)->label, " Ok ");
        EXPECT_TRUE(Field::getControl(controls, "btnOk" + n)->isSmall);
        EXPECT_EQ(Field::getControl(controls, "btnCancel" + n)->label, " Cancel ");
        EXPECT_EQ(answerOf(Field::getControl(controls, "btnCancel" + n)->validate(controls, page.ref())),
                  "{CMD:CLOSE_FORM}");
    }

    // No current agent: all blue-grey.
    SessionService::setAgentPos(nullptr);
    for (const GenCardPtr& c : cards(""))
        EXPECT_EQ(c->columns[1].controls.at(0)->textStyle->color, UiGenAgentSelect::kOtherBlueGrey) << c->objectId;
    // The search looks in the code.
    GenRequest r;
    // John's name is empty, so this lower-case text can match nothing but his code "JOHN_D",
    // whatever its case.
    r.filter = "john";
    r.count = 100;
    const GenCards found = answerOf(select->genListGetCards(r));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->objectId, johnId);
}

TEST_F(AgentSelectTest, AWrongPasswordIsRefusedInThePopupAndEmptiedTheRightOneClosesOntoTheTicket) {
    const std::string logPath = LogService::dailyLogFilePath();
    // Registered before the tap, under John's id: a pop-up opened for another agent would leave
    // the count at 0.
    PopupOpenings openings(johnId);
    const GenCardPtr john = card(johnId);
    EXPECT_EQ(tap(john, page), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(openings.count, 1);
    EXPECT_EQ(currentId(), annId);

    // A prefix, a longer text, the same with a blank, another case, nothing at all.
    for (const std::string wrong : {"s3cre", "s3cret!", "s3cret ", "S3CRET", ""}) {
        SCOPED_TRACE(wrong);
        // The same card takes all the attempts in turn, as an open pop-up would, so each one
        // starts from what the refusal before it left.
        EXPECT_EQ(ok(john, wrong, page), refused(john));
        EXPECT_EQ(typed(john), "");
        EXPECT_EQ(currentId(), annId);
        EXPECT_TRUE(page.closes.empty());
        EXPECT_TRUE(navigations.empty());
    }
    // A match answers an empty text and closes the page once with John's id. Nothing navigates,
    // because card() asks for the list under the point of sale.
    EXPECT_EQ(ok(john, "s3cret", page), "");
    EXPECT_EQ(typed(john), "");
    EXPECT_EQ(currentId(), johnId);
    EXPECT_EQ(closedWith(page), (std::vector<std::int64_t>{johnId}));
    EXPECT_TRUE(navigations.empty());

    // Neither the right password nor a wrong one reached the log.
    std::ifstream in(logPath, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being read as the declaration
    // of a function.
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // "s3cre" is the start of each lower-case text typed, the right password included, so one
    // search covers them. The search heeds case, hence the second one for the capitals.
    EXPECT_EQ(log.find("s3cre"), std::string::npos);
    EXPECT_EQ(log.find("S3CRET"), std::string::npos);
}

TEST_F(AgentSelectTest, AnEmptyPasswordIsTakenAtOnceAndOnlyByAnAgentWithoutPassword) {
    PopupOpenings bobOpenings(bobId);
    PopupOpenings eveOpenings(eveId);
    // A blank is a password: Eve's pop-up opens and nothing typed is refused.
    const GenCardPtr eve = card(eveId);
    EXPECT_EQ(tap(eve, page), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(eveOpenings.count, 1);
    EXPECT_EQ(ok(eve, "", page), refused(eve));
    EXPECT_EQ(currentId(), annId);
    // The blank is compared as it is: trimming either side would turn Eve into an agent without
    // password.
    EXPECT_EQ(ok(eve, " ", page), "");
    EXPECT_EQ(currentId(), eveId);

    // Bob has none: a tap takes him without the pop-up.
    test::RecordingPageHost second;
    // Eve's selection has already closed the other page, so Bob's close is recorded on a host of
    // its own.
    EXPECT_EQ(tap(card(bobId), second), "");
    EXPECT_EQ(bobOpenings.count, 0);
    EXPECT_EQ(currentId(), bobId);
    EXPECT_EQ(closedWith(second), (std::vector<std::int64_t>{bobId}));
}

TEST_F(AgentSelectTest, AsFirstScreenBothPathsGoToThePointOfSaleList) {
    // Without password: the stack is replaced by the list "Pos".
    EXPECT_EQ(tap(card(bobId, ""), page), "");
    EXPECT_EQ(currentId(), bobId);
    ASSERT_EQ(navigations.size(), 1u);
    expectPosList(navigations[0]);
    // After the right password: the user's first form, which for a point-of-sale user is that list.
    EXPECT_EQ(ok(card(johnId, ""), "s3cret", page), "");
    EXPECT_EQ(currentId(), johnId);
    ASSERT_EQ(navigations.size(), 2u);
    expectPosList(navigations[1]);
    // On the first screen there is no page below to hand an id to, so neither path closes with a
    // result.
    EXPECT_TRUE(page.closes.empty());

    // A page that went meanwhile navigates nowhere.
    page.unmount();
    EXPECT_EQ(ok(card(johnId, ""), "s3cret", page), "");
    EXPECT_EQ(navigations.size(), 2u);
}

// Bob has no password and would be taken by the tap alone. When his record cannot be read, the tap
// must not treat that as having no password: it opens the pop-up, and Ok then reports the reason
// while Ann stays the agent.
TEST_F(AgentSelectTest, AnAgentThatCannotBeReadOpensItsPopupAndOkAnswersAMessage) {
    // Each done behind the screen's back, through the stores of the engine in use.
    struct Case {
        const char* what;
        std::function<void(std::int64_t id)> spoil;
        // True where the exact "not found" text is expected; for a failed read any message will
        // do.
        bool notFound;
    };
    const std::vector<Case> cases{
        {"deleted meanwhile",
         [](std::int64_t id) {
             AgentPos a = must(AgentPosLDAO::get(id)).value();
             a.deleted = true;
             ASSERT_EQ(AgentPosLDAO::justSaveSync(a), "");
         },
         true},
        {"row gone",
         [this](std::int64_t id) {
             if (onObjectDb()) AgentPosIDAO().deleteSync(id);
             else AgentPosSDAO().deleteSync(id);
         },
         true},
        {"table unreadable", [](std::int64_t) { StoreFaults::failReads("AgentPos", "no such table: AgentPos"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken before the record is spoiled, like a card already on the screen when the change
        // happens.
        const GenCardPtr bob = card(bobId);
        ASSERT_TRUE(bob);
        c.spoil(bobId);
        PopupOpenings openings(bobId);
        test::RecordingPageHost here;
        EXPECT_EQ(tap(bob, here), "{CMD:UPDATE_CONTROLS}");
        EXPECT_EQ(openings.count, 1);
        // The empty text equals Bob's stored password, so the message can come from the failed
        // lookup and not from a mismatch.
        const std::string answer = ok(bob, "", here);
        if (c.notFound) EXPECT_EQ(answer, TS::l("398^AgentPos id " + std::to_string(bobId) + " not found"));
        else EXPECT_FALSE(answer.empty());
        EXPECT_EQ(currentId(), annId);
        EXPECT_TRUE(here.closes.empty());
        EXPECT_TRUE(navigations.empty());
        // Back as it was for the next case.
        StoreFaults::clear();
        // The new Bob gets an agentPosId that includes the case's text, so it differs from that of
        // the record deleted or left behind. Reads must work again before he is stored.
        bobId = agent("A3" + std::string(c.what), "BOB", "Bob", "");
    }
}

TEST_F(AgentSelectTest, PasswordsCompareWholeWhateverDiffersFirst) {
    struct Case {
        std::string_view typed;
        std::string_view stored;
        bool same;
    };
    using namespace std::string_view_literals;
    // The sv suffix keeps the length of a literal with a zero byte in it: "ab\0"sv has three
    // characters, where a C string would end after two and equal "ab". The pairs differ at the
    // start, at the end, in length or in case, each way round where order could matter.
    const std::vector<Case> cases{
        {"", "", true},           {"abc", "abc", true},      {"abc", "abd", false}, {"abd", "abc", false},
        {"ab", "abc", false},     {"abc", "ab", false},      {"", "a", false},      {"a", "", false},
        {"ab\0"sv, "ab", false},  {"ab", "ab\0"sv, false},   {"é", "e", false},     {"Abc", "abc", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UiGenAgentSelect::samePassword(c.typed, c.stored), c.same) << c.typed.size() << "/" << c.stored.size();
}

// The ticket's agent button pushes the selection list and waits for its result. The test plays
// that pushed page itself with a second host, then hands its result back to the waiting button.
TEST_F(AgentSelectTest, FromTheTicketTheSelectionClosesBackAndTheTicketShowsTheAgent) {
    const std::optional<Item> plain = must(ItemLDAO::getByItemIdSync("PLAIN"));
    ASSERT_TRUE(plain);
    ASSERT_GT(must(DocRowPosLDAO::rowAdd(*plain, *screen->newDoc())), 0);
    GenControls controls = ticketControls();
    const GenControlPtr button = Field::getControl(controls, UiGenPos::kBtnAgent);
    EXPECT_EQ(button->label, "ANN");
    struct Path {
        const char* what;
        std::int64_t agent;
        std::string code;
        std::string password;
    };
    // The paths run on the same ticket, so the agent goes from ANN to BOB to JOHN_D and the
    // button's label has to change each time.
    for (const Path& path : {Path{"without password", bobId, "BOB", ""}, Path{"after the password", johnId, "JOHN_D", "s3cret"}}) {
        SCOPED_TRACE(path.what);
        // Keeps the push unanswered, so the button's check stays suspended while the selection is
        // played; its answer arrives after answerHeldPush below.
        host.holdNextWait();
        test::SharedAnswer<std::string> answer;
        spawn(test::keepAnswer(button->validate(controls, host.ref()), answer),
              [](const std::string& e) { ADD_FAILURE() << e; });
        ASSERT_EQ(host.heldCount(), 1u);
        const GenListArguments* pushed = std::get_if<GenListArguments>(&host.pushes.back().arguments);
        ASSERT_TRUE(pushed);
        EXPECT_EQ(pushed->tableName, GenListForms::agentSelect);
        EXPECT_EQ(pushed->parentTableName, GenListForms::pos);
        EXPECT_EQ(pushed->parentId, screen->newDoc()->id);

        // The pushed page, as the list opened it.
        test::RecordingPageHost selection;
        const GenCardPtr c = card(path.agent, pushed->parentTableName);
        if (path.password.empty()) {
            EXPECT_EQ(tap(c, selection), "");
        } else {
            // A refusal first: it must leave the page open, so that the one close counted
            // afterwards is that of the right password.
            EXPECT_EQ(ok(c, "wrong", selection), refused(c));
            EXPECT_EQ(ok(c, path.password, selection), "");
        }
        ASSERT_EQ(closedWith(selection), (std::vector<std::int64_t>{path.agent}));
        // The id the selection closed with becomes the result of the push, as it would between two
        // real pages. The ASSERT above makes sure there is a first close to read.
        host.answerHeldPush(selection.closes[0]);
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, "{CMD:REFRESH_ALL}");
        EXPECT_EQ(button->label, path.code);
        EXPECT_EQ(stored(screen->newDoc()->id).agentCode, path.code);
        EXPECT_TRUE(navigations.empty());
    }
}

}  // namespace ui_gen_agent_select_test
}  // namespace neska
