/*
 * Checks a registry of screens looked up by name, the answers a screen gives by default, and the
 * routes pushed to open forms and lists. The registry is static state shared by the tests, so the
 * fixture empties it around each one. Asynchronous operations go through resultOf, which runs the
 * task on the spot and hands back its value. TaggedScreen shows which of several screens of one
 * name a lookup answered, and DisplayScreen shows which request reached it.
 */
#include "screens/simple_form_generator/gen_list_form.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/services/log_service.h"
#include "support/answer_of.h"
#include "support/folder_state.h"
#include "support/recording_page_host.h"

namespace neska {
namespace {

using test::RecordingPageHost;

// The screens' defaults never truly wait, so their tasks end inline.
template <typename T>
T resultOf(Task<T> task) {
    // Both answers are handles: the copies given to the task and to the error callback write to
    // the slots that are read here after spawn returns.
    test::SharedAnswer<T> out;
    test::SharedAnswer<std::string> error;
    spawn(test::keepAnswer(std::move(task), out), [error](const std::string& text) { error.emplace(text); });
    // EXPECT and not ASSERT, since a fatal gtest assertion returns void and this function returns
    // T. After a failure the caller gets T{}, so T needs a default constructor.
    EXPECT_EQ(error.value_or(""), "");
    EXPECT_TRUE(out.has_value()) << "the task did not end inline";
    return out ? std::move(*out) : T{};
}

// A screen whose constructor sets its own folder flag, told apart by its tag.
struct TaggedScreen : GenListForm {
    TaggedScreen(std::string name, bool folderSpecific, std::string tag)
        : GenListForm(std::move(name)), tag(std::move(tag)) {
        // Assigned in the body because a base class member can't stand in this constructor's
        // initializer list.
        isFolderSpecific = folderSpecific;
    }
    std::string tag;
};

std::shared_ptr<TaggedScreen> screen(std::string name, bool folderSpecific = true, std::string tag = {}) {
    return std::make_shared<TaggedScreen>(std::move(name), folderSpecific, std::move(tag));
}

// A null form also gives "<default>", because the cast of a null pointer is null. A test that must
// tell the two apart checks the pointer itself.
std::string tagOf(const std::shared_ptr<GenListForm>& form) {
    auto tagged = std::dynamic_pointer_cast<TaggedScreen>(form);
    return tagged ? tagged->tag : "<default>";
}

class GenListFormTest : public ::testing::Test {
protected:
    // Cleared before as well as after, so neither a screen registered outside this fixture nor one
    // left by a test can change the names and the order another test expects.
    void SetUp() override { GenListForm::clearRegisteredAll(); }
    void TearDown() override { GenListForm::clearRegisteredAll(); }
};

TEST_F(GenListFormTest, RegisterReplacesUnderItsNameAndKeepsFirstRegistrationOrder) {
    // The third call replaces the first in its slot, so "Items" stays ahead of "Docs" although its
    // screen is newer. Names differ by case: "items" is a third entry.
    GenListForm::registerForm(screen("Items", true, "first"));
    GenListForm::registerForm(screen("Docs"));
    GenListForm::registerForm(screen("Items", true, "second"));
    GenListForm::registerForm(screen("items", true, "lower case"));

    // The outer parentheses keep the commas in the braces from being read as separators of the
    // macro's arguments.
    EXPECT_EQ(GenListForm::registeredNames(), (std::vector<std::string>{"Items", "Docs", "items"}));
    EXPECT_EQ(tagOf(GenListForm::get("Items")), "second");
    EXPECT_EQ(tagOf(GenListForm::get("items")), "lower case");
}

TEST_F(GenListFormTest, RegisterSetsTheFolderFlagWhateverTheScreenSet) {
    struct Case {
        bool setByScreen;
        std::optional<bool> registeredWith;
        bool expected;
    };
    // The registration decides, never the screen. In the first row the screen says false, nothing
    // is passed, and the flag ends true; in the third it says true, false is passed, and it ends
    // false.
    const Case cases[] = {
        {false, std::nullopt, true},
        {true, std::nullopt, true},
        {true, false, false},
        {false, true, true},
    };
    for (const Case& c : cases) {
        // Each row registers under the same name, so it replaces the screen of the row before and
        // needs no clearing.
        auto form = screen("Items", c.setByScreen);
        // The call without a flag is made separately, so that registerForm's own default is tested
        // and not a value chosen here.
        if (c.registeredWith)
            GenListForm::registerForm(form, *c.registeredWith);
        else
            GenListForm::registerForm(form);
        EXPECT_EQ(GenListForm::get("Items")->isFolderSpecific, c.expected)
            << "set by the screen " << c.setByScreen << ", registered with "
            << (c.registeredWith ? std::to_string(*c.registeredWith) : "the default");
    }
}

TEST_F(GenListFormTest, ClearingTheFolderScreensKeepsTheOthersInOrder) {
    // Each screen sets the opposite of the flag it is registered with. Clearing by the screen's
    // own setting would therefore remove "Initialize" and "Login" and keep the other two.
    GenListForm::registerForm(screen("Initialize", true, "start"), false);
    GenListForm::registerForm(screen("Items", false, "folder"));
    GenListForm::registerForm(screen("Login", true, "start"), false);
    GenListForm::registerForm(screen("Docs", false, "folder"), true);

    GenListForm::clearRegisteredFolderSpecific();

    EXPECT_EQ(GenListForm::registeredNames(), (std::vector<std::string>{"Initialize", "Login"}));
    EXPECT_EQ(tagOf(GenListForm::get("Login")), "start");
    // getRegistered answers null for a name that is gone, while get makes a default screen for it,
    // so both are asked.
    EXPECT_EQ(GenListForm::getRegistered("Items"), nullptr);
    EXPECT_EQ(tagOf(GenListForm::get("Items")), "<default>");

    GenListForm::clearRegisteredAll();
    EXPECT_TRUE(GenListForm::registeredNames().empty());
}

TEST_F(GenListFormTest, ChangesFromAnotherThreadAreRefusedAndLogged) {
    test::FolderState state;
    auto kept = screen("Kept", true, "kept");
    GenListForm::registerForm(kept);

    const std::string logPath = LogService::logPath;
    // The worker sets the log path from a copy taken on this thread before it makes any change, so
    // that its refusals reach the file read below.
    std::thread worker([logPath, kept] {
        LogService::logPath = logPath;
        // Each call would leave a mark if it were accepted: this one would turn the flag of the
        // kept screen to false, the next would swap the screen, the third would add a name, and
        // the last two would empty the registry.
        GenListForm::registerForm(kept, false);
        GenListForm::registerForm(screen("Kept", true, "stray"));
        GenListForm::registerForm(screen("Stray"));
        GenListForm::clearRegisteredFolderSpecific();
        GenListForm::clearRegisteredAll();
    });
    // Joined before anything is read, so the registry, the flag and the log are complete and no
    // longer in use by the worker.
    worker.join();

    EXPECT_EQ(GenListForm::registeredNames(), std::vector<std::string>{"Kept"});
    // Compares the pointers, so another screen under the same name would not pass.
    EXPECT_EQ(GenListForm::get("Kept"), kept);
    EXPECT_TRUE(kept->isFolderSpecific);

    std::ifstream in(LogService::dailyLogFilePath(), std::ios::binary);
    std::stringstream log;
    log << in.rdbuf();
    // One text per operation. The three refused registrations share the first text, so finding it
    // once is enough.
    for (const char* refused : {"GenListForm.register refused", "GenListForm.clearRegisteredFolderSpecific refused",
                                "GenListForm.clearRegisteredAll refused"})
        EXPECT_NE(log.str().find(refused), std::string::npos) << refused << " in\n" << log.str();
}

// One red text control with the message.
void expectErrorControls(const GenControls& controls, const std::string& message) {
    // ASSERT guards the index below. It leaves only this helper, and the calling test goes on with
    // its next check.
    ASSERT_EQ(controls.size(), 1u) << message;
    EXPECT_EQ(controls[0]->controlType, GenControlType::text);
    EXPECT_EQ(controls[0]->label, message);
    ASSERT_TRUE(controls[0]->textStyle.has_value());
    EXPECT_EQ(controls[0]->textStyle->color, ArgbColor{0xFFFF0000});
}

// A card of id 0 with one 100 % column of the error controls.
void expectErrorCard(const GenCardPtr& card, const std::string& message) {
    // A task that gave no result reaches this point as the null card from resultOf, so the pointer
    // is checked before it is used.
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->objectId, 0);
    ASSERT_EQ(card->columns.size(), 1u);
    EXPECT_EQ(card->columns[0].width, 100);
    EXPECT_EQ(card->columns[0].widthType, WidthType::variablePercentage);
    expectErrorControls(card->columns[0].controls, message);
}

TEST_F(GenListFormTest, AnUnregisteredNameAnswersTheNotImplementedDefaults) {
    std::shared_ptr<GenListForm> shelves = GenListForm::get("Shelves");
    ASSERT_NE(shelves, nullptr);
    EXPECT_EQ(shelves->tableName, "Shelves");

    const GenCards cards = resultOf(shelves->genListGetCards({}));
    ASSERT_EQ(cards.size(), 1u);
    expectErrorCard(cards[0], "Shelves.genListGetCards not implemented");
    expectErrorCard(resultOf(shelves->genListGetCard({})), "Shelves.genListGetCard not implemented");
    expectErrorControls(resultOf(shelves->genFormGetControls({})), "Shelves.genFormGetControls not implemented");
    // These two have nothing to report when they aren't implemented, so they answer an empty list
    // and not an error control.
    EXPECT_TRUE(resultOf(shelves->genListFirstControls({})).empty());
    EXPECT_TRUE(resultOf(shelves->genPreviewGetControls({})).empty());

    using TextOperation = std::function<Task<std::string>(GenListForm&)>;
    // Three kinds of default: titles fall back to the table name, the display and the search code
    // carry an error message, and navigating back gives an empty text.
    const std::pair<TextOperation, std::string> texts[] = {
        {[](GenListForm& f) { return f.genListGetTitle({}); }, "Shelves"},
        {[](GenListForm& f) { return f.genFormGetTitle({}); }, "Shelves"},
        {[](GenListForm& f) { return f.genGetDropdownDisplay({}); }, "Shelves.genGetDropdownDisplay not implemented"},
        {[](GenListForm& f) { return f.genGetSearchCode({}); }, "Shelves.genGetSearchCode not implemented"},
        {[](GenListForm& f) { return f.genListNavigateBack({}); }, ""},
        {[](GenListForm& f) { return f.genFormNavigateBack({}); }, ""},
    };
    for (const auto& [operation, expected] : texts) EXPECT_EQ(resultOf(operation(*shelves)), expected);
    // Answering the name leaves it in place for the next operation.
    EXPECT_EQ(shelves->tableName, "Shelves");

    using IdOperation = std::function<Task<std::int64_t>(GenListForm&)>;
    // An id has no room for a message, so a failure answers 0 and leaves its text in lastError.
    // Both rows use one screen, and the second failure replaces the text of the first.
    const std::pair<IdOperation, std::string> ids[] = {
        {[](GenListForm& f) { return f.genFormSave({}); }, "Shelves.genFormSave not implemented"},
        {[](GenListForm& f) { return f.genFormDelete({}); }, "Shelves.genFormDelete not implemented"},
    };
    for (const auto& [operation, lastError] : ids) {
        EXPECT_EQ(resultOf(operation(*shelves)), 0);
        EXPECT_EQ(shelves->lastError, lastError);
    }

    // Not kept: the next lookup is another object, which has seen no failure.
    std::shared_ptr<GenListForm> again = GenListForm::get("Shelves");
    EXPECT_NE(again, shelves);
    EXPECT_EQ(again->lastError, "");
    EXPECT_TRUE(GenListForm::registeredNames().empty());
}

// A screen whose drop-down shows a fixed text, and that keeps what it was asked.
struct DisplayScreen : GenListForm {
    explicit DisplayScreen(std::string display) : GenListForm("Items"), display(std::move(display)) {}
    Task<std::string> genGetDropdownDisplay(GenRequest r) override {
        askedId = r.objectId;
        askedArgs = r.args;
        // Answers a copy, so the member still holds its text if the operation is asked again.
        co_return std::string(display);
    }
    std::string display;
    // Starts at a value other than the 42 the test sends, so a request that was not passed on is
    // noticed.
    std::int64_t askedId = 0;
    std::optional<GenArgs> askedArgs;
};

TEST_F(GenListFormTest, SearchCodeIsTheDisplayBeforeItsFirstSeparator) {
    // The separator is a hyphen with a space on each side, and the first one counts: "A12 - Blue -
    // XL" gives "A12", while "A12-Blue shirt" has none and stays whole. A text that starts with
    // the separator gives an empty code. The display's own "not implemented" message is not cut
    // but exchanged for that of the search code.
    const std::pair<std::string, std::string> cases[] = {
        {"A12 - Blue shirt", "A12"},
        {"A12", "A12"},
        {"A12 - Blue - XL", "A12"},
        {"A12-Blue shirt", "A12-Blue shirt"},
        {" - Blue shirt", ""},
        {"", ""},
        {"Items.genGetDropdownDisplay not implemented", "Items.genGetSearchCode not implemented"},
    };
    const GenArgs args{{"warehouse", DynValue("North")}};
    for (const auto& [display, expected] : cases) {
        auto form = std::make_shared<DisplayScreen>(display);
        GenRequest request;
        request.objectId = 42;
        request.args = args;
        // The base operation calls the overridden display with the request it was given, which the
        // recorded id and arguments confirm.
        EXPECT_EQ(resultOf(form->genGetSearchCode(request)), expected) << display;
        EXPECT_EQ(form->askedId, 42);
        EXPECT_EQ(form->askedArgs, args);
    }
}

TEST_F(GenListFormTest, PropertyCopiesTheFlags) {
    // Values go by position, in the order of the assignments below: all flags on except the
    // preview, both widths 1000 and no background colours.
    EXPECT_EQ(GenListForm("Shelves").genGetProperty(),
              (GenProperty{true, false, true, true, 1000, true, true, 1000, std::nullopt}));

    GenListForm changed("Items");
    // Every field is moved off its default, so one that genGetProperty failed to copy would show.
    changed.listSearch = false;
    changed.listPreview = true;
    changed.listAdd = false;
    changed.listForm = false;
    changed.listMaxWidth = 700;
    changed.formDelete = false;
    changed.formSave = false;
    changed.formMaxWidth = 640;
    changed.backgroundColors = std::vector<ArgbColor>{0xFF112233, 0xFF445566};
    EXPECT_EQ(changed.genGetProperty(),
              (GenProperty{false, true, false, false, 700, false, false, 640,
                           std::vector<ArgbColor>{0xFF112233, 0xFF445566}}));
}

TEST_F(GenListFormTest, OpenFormAndOpenListPushTheirRouteAndAnswerItsResult) {
    struct Case {
        std::string what;
        std::function<Task<PageResult>(PageRef)> open;
        PageResult closedWith;
        RouteSettings expected;
    };
    // What openForm should push for the first case. The title bar is expected although the call
    // doesn't ask for it, and the option args arrives as getArgs.
    GenFormArguments form;
    form.objectId = 7;
    form.title = "Blue shirt";
    form.tableName = "Items";
    form.parentTableName = "Docs";
    form.parentId = 3;
    form.subForm = "prices";
    form.hasTitleBar = true;
    form.getArgs = GenArgs{{"warehouse", DynValue("North")}};
    // With no options the sub-form is pushed as an empty text, and the object id keeps its
    // default.
    GenFormArguments newForm;
    newForm.tableName = "Items";
    newForm.subForm = "";
    newForm.hasTitleBar = true;
    GenListArguments list;
    list.tableName = "Lines";
    list.parentTableName = "Docs";
    list.parentId = 3;
    GenListArguments plainList;
    plainList.tableName = "Lines";

    // The closing results are a text, two numbers and an empty result, because the opener must
    // hand back whatever the page closed with, unchanged.
    const Case cases[] = {
        {"form with every argument",
         [](PageRef page) {
             return GenListForm::openForm(page, "Items",
                                          {.args = GenArgs{{"warehouse", DynValue("North")}},
                                           .objectId = 7,
                                           .parentId = 3,
                                           .parentTableName = "Docs",
                                           .subForm = "prices",
                                           .title = "Blue shirt"});
         },
         std::string("REFRESH"), RouteSettings{"/gen_form", form}},
        {"form of a new record", [](PageRef page) { return GenListForm::openForm(page, "Items", {}); },
         std::int64_t{12}, RouteSettings{"/gen_form", newForm}},
        {"list of a parent", [](PageRef page) { return GenListForm::openList(page, "Lines", 3, "Docs"); },
         std::int64_t{5}, RouteSettings{"/gen_list", list}},
        {"plain list", [](PageRef page) { return GenListForm::openList(page, "Lines"); }, PageResult{},
         RouteSettings{"/gen_list", plainList}},
    };
    for (const Case& c : cases) {
        // A new host for each case, so that exactly one push is expected every time.
        RecordingPageHost page;
        // The answer is set before the page is opened, since resultOf needs the task to end
        // without waiting.
        page.answerPush(c.closedWith);
        EXPECT_EQ(resultOf(c.open(page.ref())), c.closedWith) << c.what;
        ASSERT_EQ(page.pushes.size(), 1u) << c.what;
        EXPECT_EQ(page.pushes[0].name, c.expected.name) << c.what;
        EXPECT_EQ(page.pushes[0].arguments, c.expected.arguments) << c.what;
    }
}

}  // namespace
}  // namespace neska
