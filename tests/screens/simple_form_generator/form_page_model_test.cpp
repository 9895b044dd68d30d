/*
 * Drives FormPageModel against a fake form screen and a page host that records what the model does
 * to the page. SetUp registers the fake under the table name that formOf puts into the arguments,
 * which ties the model's calls to this screen. A test starts a flow through the fixture's run or
 * send, then reads the lists and counters left in the screen and the page. A flow that meets a
 * held pop-up stays suspended until the test answers it, which lets two flows overlap in a chosen
 * order.
 */
#include "screens/simple_form_generator/form_page_model.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_controller_impl.h"
#include "support/folder_test.h"
#include "support/recording_page_host.h"

namespace neska {
namespace {

using test::RecordingPageHost;

// A form screen that tells what it was asked, can hold a fetch or a save on its page (a pop-up
// that the test answers later) and answers new control records on every fetch.
class FormScreen : public GenListForm {
public:
    // The name has to equal the default table of formOf, or the arguments of the tests would not
    // lead to this screen.
    FormScreen() : GenListForm("form_screen") {}
    // Requests in call order. openForm makes the first fetch, so after it index 0 is the opening
    // fetch and index 1 the first reload. answered uses the same indexes.
    std::vector<GenRequest> fetched;
    std::vector<GenControls> answered;
    std::vector<GenRequest> saved;
    int firstControlsAsked = 0;
    int deletes = 0;
    // A hold takes two steps: this flag makes the screen open a pop-up, and holdNextWait on the
    // page keeps that pop-up unanswered. The same goes for holdSave.
    bool holdFetch = false;
    bool holdSave = false;
    // Differs from the usual record id 7, so a test can tell the saved id from the page's own.
    std::int64_t saveAnswer = 12;
    // Being a function, the default builds a new text field for each fetch, so comparing the
    // model's controls with answered shows which fetch they came from. A test that wants its own
    // controls replaces it before opening the form.
    std::function<GenControls()> makeControls = [] { return GenControls{GenControl::textField("name", "Name")}; };

    Task<GenControls> genListFirstControls(GenRequest) override {
        // Counted because arguments that bring search controls must keep this at 0.
        ++firstControlsAsked;
        co_return GenControls{};
    }
    Task<GenControls> genFormGetControls(GenRequest r) override {
        // Request and answer are recorded ahead of the possible wait, so a held fetch already has
        // its index. A fetch that overtakes it gets the next one.
        fetched.push_back(r);
        GenControls answer = makeControls();
        answered.push_back(answer);
        if (holdFetch) co_await r.context.popup(PopupRequest{"", "fetching", {"OK"}});
        co_return answer;
    }
    Task<std::int64_t> genFormSave(GenRequest r) override {
        saved.push_back(r);
        if (holdSave) co_await r.context.popup(PopupRequest{"", "saving", {"OK"}});
        // Read after the wait, so a value set while the save is held would still be the one
        // answered.
        const std::int64_t answer = saveAnswer;
        co_return answer;
    }
    Task<std::int64_t> genFormDelete(GenRequest) override {
        ++deletes;
        co_return std::int64_t{1};
    }
    Task<std::string> genFormNavigateBack(GenRequest) override { co_return std::string(); }
};

// Arguments for one record of the fake screen. The tests use 0 and -1 as ids for "no stored
// record"; the title-bar cases also pass other table names.
GenFormArguments formOf(std::int64_t id, std::string table = "form_screen") {
    GenFormArguments a;
    a.objectId = id;
    a.title = "Form";
    a.tableName = std::move(table);
    a.subForm = "main";
    a.hasTitleBar = true;
    return a;
}

// A free coroutine with parameters by value, so its frame holds its own copies while it is
// suspended. The captures of a lambda coroutine would stay in the lambda object, which may be gone
// when the flow resumes. The result is written when updateObjectId has finished, not earlier.
Task<void> answerInto(std::shared_ptr<FormPageModel> model, PageRef page, std::optional<std::int64_t> value,
                      std::optional<std::string> command, GenControlPtr control,
                      std::shared_ptr<FormCommandAnswer> out) {
    *out = co_await FormPageModel::updateObjectId(model, page, value, std::move(command), std::move(control));
}

// Public: the case tables check through a reference to the fixture.
class FormPageModelTest : public test::FolderTest {
public:
    void SetUp() override {
        FolderTest::SetUp();
        // The registry is static and outlives a single test, so it is emptied before the fake goes
        // in and again in TearDown. The base class sets up first and tears down last.
        GenListForm::clearRegisteredAll();
        screen = std::make_shared<FormScreen>();
        GenListForm::registerForm(screen);
    }
    void TearDown() override {
        GenListForm::clearRegisteredAll();
        FolderTest::TearDown();
    }

    // A model of record 7 ("main" sub-form) with its controls fetched.
    std::shared_ptr<FormPageModel> openForm(GenFormArguments args = formOf(7)) {
        auto m = std::make_shared<FormPageModel>(std::make_shared<TranslationServiceImpl>(),
                                                 std::make_shared<GenControllerImpl>());
        // The arguments go in before the fetch, because the request's record id and sub-form come
        // from them.
        m->setArguments(args);
        run(FormPageModel::fetchControls(m, page.ref()));
        return m;
    }
    void run(Task<void> flow) {
        // The flow runs until it ends or is held, and then the test goes on. A failure inside the
        // flow does not reach the caller; its text lands in errors, so a test has to look there.
        spawn(std::move(flow), [this](const std::string& text) { errors.push_back(text); });
    }
    FormCommandAnswer send(const std::shared_ptr<FormPageModel>& m, std::optional<std::int64_t> value,
                           std::optional<std::string> command, GenControlPtr control = nullptr) {
        auto out = std::make_shared<FormCommandAnswer>();
        run(answerInto(m, page.ref(), value, std::move(command), std::move(control), out));
        // Reads the result at once, which suits commands that finish without a hold. For a
        // suspended flow this would be a default-constructed answer, and the shared pointer keeps
        // the target alive for the later write.
        return *out;
    }

    // Shared with the registry, so a test can change its flags and read its records while the
    // model uses it.
    std::shared_ptr<FormScreen> screen;
    // The checks in the command table get a plain reference, but the static flows such as save
    // take the shared pointer; they fetch it from here.
    std::shared_ptr<FormPageModel> model;
    // Lets the sub-form row check that the arguments keep the control that was sent.
    GenControlPtr plainControl;
    std::vector<std::string> errors;
    // The last member, so the first to go: the held flows it wakes still find the errors.
    RecordingPageHost page;
};

// A control whose getArgs answers {"from": label}, optionally of a child table.
GenControlPtr argsControl(std::string label, std::string childTable = {}) {
    GenControlPtr c = GenControl::buttonChildTable(childTable, label);
    c->childTableName = childTable;
    c->getArgs = [label](const GenControls& controls) -> std::optional<GenArgs> {
        // "held" gives the number of controls passed in. After openForm the model holds one text
        // field, so 1 shows that the model handed over its own list.
        return GenArgs{{"from", DynValue(label)}, {"held", DynValue(static_cast<int>(controls.size()))}};
    };
    return c;
}

TEST_F(FormPageModelTest, TheCommandsOfTheHandlerInTheirOrder) {
    // value and command go to updateObjectId as they stand: no value means that no id was given,
    // no command means that there is just an id. rebuilds counts the page rebuilds of the command
    // alone, without those of opening the form.
    struct Case {
        const char* name;
        std::optional<std::int64_t> value;
        std::optional<std::string> command;
        GenControlPtr control;
        std::function<void(FormPageModelTest&, FormPageModel&, const FormCommandAnswer&, int rebuilds)> check;
    };
    // The two senders differ in the child table. child names one, so an id sent with its REFRESH
    // is not the form's own record; plain serves the rows where that plays no part.
    const GenControlPtr child = argsControl("lines", "order_lines");
    const GenControlPtr plain = argsControl("switcher");
    const std::vector<Case> cases = {
        {"GO_BACK_REFRESH closes with REFRESH", std::nullopt, "GO_BACK_REFRESH", nullptr,
         [](FormPageModelTest& t, FormPageModel&, const FormCommandAnswer&, int) {
             ASSERT_EQ(t.page.closes.size(), 1u);
             EXPECT_EQ(t.page.closes[0], PageResult{std::string("REFRESH")});
         }},
        {"GET_ARGS answers the control's args over the held controls", std::nullopt, "GET_ARGS", plain,
         [](FormPageModelTest&, FormPageModel&, const FormCommandAnswer& answer, int) {
             ASSERT_TRUE(std::holds_alternative<GenArgs>(answer));
             EXPECT_EQ(std::get<GenArgs>(answer).at("from"), DynValue(std::string("switcher")));
             EXPECT_EQ(std::get<GenArgs>(answer).at("held"), DynValue(1));
         }},
        {"dropdown does nothing", 3, "dropdown", plain,
         [](FormPageModelTest& t, FormPageModel& m, const FormCommandAnswer& answer, int rebuilds) {
             // The id 3 comes along with the command and is still not taken: the record stays 7,
             // with no second fetch and no rebuild.
             EXPECT_TRUE(std::holds_alternative<std::monostate>(answer));
             EXPECT_EQ(rebuilds, 0);
             EXPECT_EQ(t.screen->fetched.size(), 1u);
             EXPECT_EQ(m.arguments().objectId, 7);
         }},
        {"SAVE answers the saved id and keeps the page", std::nullopt, "SAVE", nullptr,
         [](FormPageModelTest& t, FormPageModel& m, const FormCommandAnswer& answer, int) {
             EXPECT_EQ(answer, FormCommandAnswer{std::int64_t{12}});
             ASSERT_EQ(t.screen->saved.size(), 1u);
             // The save goes out for record 7 while the answer is 12, so the two ids cannot be
             // confused.
             EXPECT_EQ(t.screen->saved[0].objectId, 7);
             EXPECT_TRUE(t.page.closes.empty());
             // The page's own id changes only when it is told the new id without a command.
             EXPECT_EQ(m.arguments().objectId, 7);
             t.send(t.model, 12, std::nullopt);
             EXPECT_EQ(m.arguments().objectId, 12);
             EXPECT_EQ(m.arguments().subForm, "main");
             EXPECT_EQ(t.screen->fetched.size(), 1u);
         }},
        {"UPDATE_CONTROLS rebuilds", std::nullopt, "UPDATE_CONTROLS", nullptr,
         [](FormPageModelTest& t, FormPageModel&, const FormCommandAnswer&, int rebuilds) {
             // The controls already held are drawn again; the single fetch is the one from
             // openForm.
             EXPECT_EQ(rebuilds, 1);
             EXPECT_EQ(t.screen->fetched.size(), 1u);
         }},
        {"FOCUS= names the first focus", std::nullopt, "FOCUS=price", nullptr,
         [](FormPageModelTest&, FormPageModel& m, const FormCommandAnswer&, int rebuilds) {
             EXPECT_EQ(m.focusFieldName(), "price");
             EXPECT_EQ(rebuilds, 1);
         }},
        {"CLOSE_FORM leaves", std::nullopt, "CLOSE_FORM", nullptr,
         [](FormPageModelTest& t, FormPageModel&, const FormCommandAnswer&, int) {
             ASSERT_EQ(t.page.closes.size(), 1u);
             // An empty result, unlike the "REFRESH" of GO_BACK_REFRESH above.
             EXPECT_EQ(t.page.closes[0], PageResult{});
         }},
        {"REFRESH from a child-table control reloads with its args", 99, "REFRESH", child,
         [](FormPageModelTest& t, FormPageModel& m, const FormCommandAnswer&, int rebuilds) {
             ASSERT_EQ(t.screen->fetched.size(), 2u);
             EXPECT_EQ(t.screen->fetched[1].args->at("from"), DynValue(std::string("lines")));
             // The 99 sent with the command belongs to the child table, so the reload asks for the
             // form's own record 7 again.
             EXPECT_EQ(t.screen->fetched[1].objectId, 7);
             EXPECT_EQ(m.controls(), t.screen->answered[1]);
             EXPECT_GE(rebuilds, 1);
         }},
        {"REFRESH_GEN_CARDS reloads", std::nullopt, "REFRESH_GEN_CARDS", nullptr,
         [](FormPageModelTest& t, FormPageModel& m, const FormCommandAnswer&, int rebuilds) {
             ASSERT_EQ(t.screen->fetched.size(), 2u);
             EXPECT_EQ(m.controls(), t.screen->answered[1]);
             EXPECT_EQ(rebuilds, 1);
         }},
        {"a sub-form switches in place", 5, "lines", plain,
         [](FormPageModelTest& t, FormPageModel& m, const FormCommandAnswer&, int) {
             ASSERT_EQ(t.screen->fetched.size(), 2u);
             // Here the sent id does become the record, and the command text itself becomes the
             // name of the sub-form.
             EXPECT_EQ(t.screen->fetched[1].objectId, 5);
             EXPECT_EQ(t.screen->fetched[1].subForm, "lines");
             EXPECT_EQ(t.screen->fetched[1].args->at("from"), DynValue(std::string("switcher")));
             EXPECT_EQ(m.arguments().subFormControl, t.plainControl);
             EXPECT_TRUE(m.arguments().hasTitleBar);
         }},
        {"a new id is taken without a reload", 12, std::nullopt, nullptr,
         [](FormPageModelTest& t, FormPageModel& m, const FormCommandAnswer&, int rebuilds) {
             EXPECT_EQ(m.arguments().objectId, 12);
             EXPECT_EQ(t.screen->fetched.size(), 1u);
             // One rebuild and no fetch: the controls on the page stay as they are.
             EXPECT_EQ(rebuilds, 1);
         }},
        {"REFRESH_ALL without an id reloads the form's own record", std::nullopt, "REFRESH_ALL", nullptr,
         [](FormPageModelTest& t, FormPageModel& m, const FormCommandAnswer&, int) {
             ASSERT_EQ(t.screen->fetched.size(), 2u);
             EXPECT_EQ(t.screen->fetched[1].objectId, 7);
             EXPECT_EQ(t.screen->fetched[1].subForm, "main");
             EXPECT_EQ(m.arguments().objectId, 7);
             // A delete action needs a real record id, so this fails if the missing id had
             // overwritten the 7. The save below checks the same for the request that goes to the
             // screen.
             EXPECT_TRUE(m.titleBar(true, false).hasDelete);
             t.run(FormPageModel::save(t.model, t.page.ref()));
             ASSERT_EQ(t.screen->saved.size(), 1u);
             EXPECT_EQ(t.screen->saved[0].objectId, 7);
             EXPECT_EQ(t.screen->saved[0].subForm, "main");
         }},
        {"REFRESH_LIST with the id -1 does the same", -1, "REFRESH_LIST", nullptr,
         [](FormPageModelTest& t, FormPageModel& m, const FormCommandAnswer&, int) {
             ASSERT_EQ(t.screen->fetched.size(), 2u);
             // An id of -1 counts as no id, so the reload falls back to record 7 and its sub-form.
             EXPECT_EQ(t.screen->fetched[1].objectId, 7);
             EXPECT_EQ(t.screen->fetched[1].subForm, "main");
             EXPECT_EQ(m.arguments().objectId, 7);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Screen and page serve all the rows, so their records are emptied here. The rebuild
        // counter is not reset, which is why the loop takes a difference.
        page.closes.clear();
        screen->fetched.clear();
        screen->answered.clear();
        screen->saved.clear();
        plainControl = plain;
        model = openForm();
        // If the opening fetch is missing, the indexes in the checks mean nothing, so the test
        // stops. A failed ASSERT inside a check leaves just that check, and the next row still
        // runs.
        ASSERT_EQ(screen->fetched.size(), 1u);
        const int before = page.rebuilds;
        const FormCommandAnswer answer = send(model, c.value, c.command, c.control);
        c.check(*this, *model, answer, page.rebuilds - before);
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0]);
    }
}

TEST_F(FormPageModelTest, AFetchStartedBeforeTheLatestIsDropped) {
    model = openForm();
    // Both holds apply to the second fetch, whose controls are answered[1]. They are set after
    // openForm, so that the opening fetch can finish.
    screen->holdFetch = true;
    page.holdNextWait();
    run(FormPageModel::fetchControls(model, page.ref(), true));
    ASSERT_EQ(page.heldCount(), 1u);
    // Cleared so that the third fetch runs straight through and overtakes the held one. Its
    // controls are answered[2].
    screen->holdFetch = false;
    run(FormPageModel::fetchControls(model, page.ref(), true));
    ASSERT_EQ(screen->answered.size(), 3u);
    EXPECT_EQ(model->controls(), screen->answered[2]);
    // Taken after the newest fetch, so a rebuild caused by the late answer would show as a
    // difference.
    const int rebuilds = page.rebuilds;

    // The older answer comes last and changes nothing.
    page.answerHeldPopup("OK");
    EXPECT_EQ(model->controls(), screen->answered[2]);
    EXPECT_EQ(page.rebuilds, rebuilds);

    // Without reloadControls, held controls are not fetched again.
    run(FormPageModel::fetchControls(model, page.ref()));
    EXPECT_EQ(screen->fetched.size(), 3u);
    EXPECT_TRUE(errors.empty());
}

TEST_F(FormPageModelTest, LaterArgumentsAreACopyWithTheTitleBarAndNoSearchControls) {
    auto m = std::make_shared<FormPageModel>(nullptr, std::make_shared<GenControllerImpl>());
    GenFormArguments first = formOf(3);
    // The first arguments are stored untouched, even without a title bar. The second call further
    // down turns the bar on and drops the search controls, although its copy comes from these.
    first.hasTitleBar = false;
    first.searchControls = GenControls{GenControl::textField("q", "Search")};
    m->setArguments(first);
    EXPECT_EQ(m->arguments(), first);
    run(FormPageModel::fetchControls(m, page.ref()));
    // The list's header controls go to the screen as they are; it is not asked for them.
    EXPECT_EQ(screen->firstControlsAsked, 0);
    ASSERT_EQ(screen->fetched.size(), 1u);
    EXPECT_EQ(screen->fetched[0].searchControls->size(), 1u);

    m->setArguments(first.withObjectId(4));
    EXPECT_EQ(m->arguments().objectId, 4);
    EXPECT_TRUE(m->arguments().hasTitleBar);
    EXPECT_FALSE(m->arguments().searchControls.has_value());
    EXPECT_EQ(m->arguments().subForm, "main");
    run(FormPageModel::fetchControls(m, page.ref(), true));
    // The search controls are gone by now, so this fetch has to ask the screen for them.
    EXPECT_EQ(screen->firstControlsAsked, 1);
}

TEST_F(FormPageModelTest, TheTitleBarOffersWhatTheRecordAllows) {
    GenControlPtr customers = GenControl::dropdown("customer", "Customer");
    customers->childTableName = "customers";
    GenControlPtr noChild = GenControl::dropdown("kind", "Kind");
    GenControlPtr textChild = GenControl::textField("code", "Code");
    textChild->childTableName = "customers";
    // The last four columns are expected results. bar is checked through hasTitleBar, the others
    // through titleBar, so a row can expect a save action although no bar is shown.
    struct Case {
        const char* name;
        std::int64_t id;
        std::string table;
        bool hasTitleBar;
        GenControlPtr from;
        bool formDelete;
        bool bar, save, del, clear;
    };
    const std::vector<Case> cases = {
        {"a record", 7, "form_screen", true, nullptr, true, true, true, true, false},
        {"a new record", 0, "form_screen", true, nullptr, true, true, true, false, false},
        {"no record", -1, "form_screen", true, nullptr, true, true, true, false, false},
        {"no delete on the screen", 7, "form_screen", true, nullptr, false, true, true, false, false},
        {"initialize", 7, "Initialize", true, nullptr, true, false, true, true, false},
        {"login", 7, "Login", true, nullptr, true, false, true, true, false},
        {"arguments without a bar", 7, "form_screen", false, nullptr, true, false, true, true, false},
        {"from a drop-down of a child table", 0, "form_screen", true, customers, true, true, true, false, true},
        {"from a drop-down without one", 0, "form_screen", true, noChild, true, true, true, false, false},
        {"from a text field of a child table", 0, "form_screen", true, textChild, true, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen->formDelete = c.formDelete;
        // No controls are fetched here: what the bar offers follows from the arguments and the
        // screen's formDelete.
        auto m = std::make_shared<FormPageModel>(nullptr, std::make_shared<GenControllerImpl>());
        GenFormArguments a = formOf(c.id, c.table);
        a.hasTitleBar = c.hasTitleBar;
        a.subFormControl = c.from;
        m->setArguments(a);
        EXPECT_EQ(m->hasTitleBar(), c.bar);
        // Without a bar the page leaves 40 free at the top, with one it leaves nothing.
        EXPECT_EQ(m->topBlank(), c.bar ? 0 : 40);
        const FormPageBar bar = m->titleBar(false, false);
        EXPECT_EQ(bar.hasSave, c.save);
        EXPECT_EQ(bar.hasDelete, c.del);
        EXPECT_EQ(bar.hasClear, c.clear);
        EXPECT_TRUE(bar.showMenu);
    }
    // The clear action closes with 0: no record chosen.
    FormPageModel::clear(page.ref());
    ASSERT_EQ(page.closes.size(), 1u);
    EXPECT_EQ(page.closes[0], PageResult{std::int64_t{0}});

    // Without backgroundColors, the flat default.
    auto m = std::make_shared<FormPageModel>(nullptr, std::make_shared<GenControllerImpl>());
    m->setArguments(formOf(7));
    EXPECT_EQ(m->backgroundColors(), (std::vector<ArgbColor>{0xFFF8FAFD, 0xFFF8FAFD}));
    // Changed after setArguments on the same model, so the colours are looked up at the call and
    // not kept from before.
    screen->backgroundColors = std::vector<ArgbColor>{0xFF112233, 0xFF445566};
    EXPECT_EQ(m->backgroundColors(), (std::vector<ArgbColor>{0xFF112233, 0xFF445566}));
}

TEST_F(FormPageModelTest, DeleteIsNeverAskedForNoRecord) {
    for (std::int64_t id : {std::int64_t{0}, std::int64_t{-1}}) {
        model = openForm(formOf(id));
        run(FormPageModel::deleteRecord(model, page.ref()));
    }
    EXPECT_EQ(screen->deletes, 0);
    model = openForm(formOf(7));
    run(FormPageModel::deleteRecord(model, page.ref()));
    EXPECT_EQ(screen->deletes, 1);
    // One close in total also shows that the calls for 0 and -1 left the page open.
    ASSERT_EQ(page.closes.size(), 1u);
    EXPECT_EQ(page.closes[0], PageResult{std::string("REFRESH")});
}

TEST_F(FormPageModelTest, ShortcutsMatchTheKeyAndAllFourModifiers) {
    auto trace = std::make_shared<std::vector<std::string>>();
    auto named = [trace](std::string name, ShortCut shortcut) {
        GenControlPtr c = GenControl::textField(name, name);
        c->shortcut = shortcut;
        // A plain function that notes the name when called and then returns a coroutine without
        // captures. That way no suspended coroutine reaches back into this lambda's trace and
        // name.
        c->onChanged = [trace, name](GenControls, PageRef) -> Task<std::optional<std::string>> {
            trace->push_back(name);
            return [](void) -> Task<std::optional<std::string>> { co_return std::nullopt; }();
        };
        return c;
    };
    const GenControlPtr focused = GenControl::textField("focused", "Focused");
    // signIn and second share a key on purpose: the earlier one in the list has to win.
    const GenControlPtr signIn = named("signIn", ShortCut{"Enter"});
    const GenControlPtr second = named("second", ShortCut{"Enter"});
    const GenControlPtr save = named("save", ShortCut{"S", true});
    screen->makeControls = [=] { return GenControls{focused, signIn, second, save}; };
    model = openForm();
    struct Case {
        // The flags of a press come in another order than those of ShortCut: Alt, Ctrl, Shift,
        // Meta here, but Ctrl, Shift, Alt, Meta there. So {"S", false, true} is Ctrl+S and matches
        // save, declared as {"S", true}.
        ShortcutPress press;
        GenControlPtr expected;
    };
    const std::vector<Case> cases = {
        {{"Enter"}, signIn},
        {{"enter"}, signIn},
        {{"Enter", false, false, true}, nullptr},  // Shift held
        {{"Enter", true}, nullptr},                // Alt
        {{"Enter", false, false, false, true}, nullptr},
        {{"Numpad Enter"}, nullptr},
        {{"S", false, true}, save},
        {{"S"}, nullptr},
        {{"S", false, true, true}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.press.keyLabel);
        EXPECT_EQ(model->shortcutControl(c.press), c.expected);
    }
    // The action of the first match runs, whatever control had the focus.
    run(FormPageModel::triggerControlAction(page.ref(), model->shortcutControl({"Enter"}), model->controls(), 7));
    EXPECT_EQ(*trace, std::vector<std::string>{"signIn"});
}

TEST_F(FormPageModelTest, TheControlActionIsValidateThenSelectThenOnChanged) {
    auto trace = std::make_shared<std::vector<std::string>>();
    auto answerNothing = []() -> Task<std::optional<std::string>> { co_return std::nullopt; };
    auto answerEmpty = []() -> Task<std::string> { co_return std::string(); };
    // Builds a control with any mix of the three callbacks. Each notes its own name when called,
    // so the trace shows which ran and in what order.
    auto make = [&](bool validate, bool select, bool onChanged) {
        GenControlPtr c = GenControl::textField("f", "F");
        if (validate)
            c->validate = [trace, answerEmpty](GenControls, PageRef) {
                trace->push_back("validate");
                return answerEmpty();
            };
        if (select)
            c->select = [trace, answerNothing](PageRef, std::int64_t id) {
                trace->push_back("select " + std::to_string(id));
                return answerNothing();
            };
        if (onChanged)
            c->onChanged = [trace, answerNothing](GenControls, PageRef) {
                trace->push_back("onChanged");
                return answerNothing();
            };
        return c;
    };
    struct Case {
        bool validate, select, onChanged;
        std::optional<std::int64_t> id;
        std::vector<std::string> expected;
    };
    // The order is one of preference: the first callback that applies runs and the rest do not.
    // select also needs a usable id, so with -1 or none the action goes on to onChanged.
    const std::vector<Case> cases = {
        {true, true, true, 7, {"validate"}},
        {false, true, true, 7, {"select 7"}},
        {false, true, true, -1, {"onChanged"}},
        {false, true, true, std::nullopt, {"onChanged"}},
        {false, false, true, 7, {"onChanged"}},
        {false, false, false, 7, {}},
    };
    for (const Case& c : cases) {
        trace->clear();
        run(FormPageModel::triggerControlAction(page.ref(), make(c.validate, c.select, c.onChanged), {}, c.id));
        EXPECT_EQ(*trace, c.expected);
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(FormPageModelTest, ASecondSaveWhileOneRunsIsIgnored) {
    model = openForm();
    screen->holdSave = true;
    page.holdNextWait();
    run(FormPageModel::save(model, page.ref()));
    run(FormPageModel::save(model, page.ref()));
    // A delete is turned away too while the save is still running.
    run(FormPageModel::deleteRecord(model, page.ref()));
    EXPECT_EQ(screen->saved.size(), 1u);
    EXPECT_EQ(screen->deletes, 0);
    page.answerHeldPopup("OK");
    ASSERT_EQ(page.closes.size(), 1u);
    // One close for two save calls. Saving this way closes the page, while the SAVE command
    // answers the id and leaves it open.
    EXPECT_EQ(page.closes[0], PageResult{std::string("REFRESH")});
    // Once it ended, the page takes a save again.
    screen->holdSave = false;
    run(FormPageModel::save(model, page.ref()));
    EXPECT_EQ(screen->saved.size(), 2u);
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace neska
