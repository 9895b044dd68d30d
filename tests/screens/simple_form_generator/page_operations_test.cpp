/*
 * Drives the buttons, commands, saves, deletes and leave questions of a generated page without a
 * window. A click is spawned as a flow on a recording page host; it calls a scripted controller,
 * whose answers decide whether the flow shows a pop-up, pushes a route, closes the page or calls
 * the command handler. The tests then read what the host, the controller and the handler recorded.
 * Answers and holds must be set before the click, because the flow runs inside it up to its first
 * held wait. A held flow goes on only when the test answers it.
 */
#include "screens/simple_form_generator/page_operations.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "logic/plugin/plugin_register.h"
#include "support/answer_of.h"
#include "support/recording_page_host.h"

// A named namespace: the test files of this folder share one unit in the merged build.
namespace neska::page_operations_test {
namespace {

using test::RecordingPageHost;

// One call of the page's command handler.
struct Command {
    // Empty when the call names no record, which differs from id 0, the id of a record not saved
    // yet.
    std::optional<std::int64_t> id;
    std::optional<std::string> command;
    GenControlPtr control;
    // The control is compared as a pointer, so an expected call matches only when the handler
    // received that very button, not one that looks the same.
    bool operator==(const Command&) const = default;
};

// A command handler that records its calls. A command named in holdOn waits for a held pop-up of
// page (the test answers it); one named in throwOn throws after it was recorded.
struct Commands {
    std::vector<Command> calls;
    // Names of the calls that ran to their end. A name found in calls but not here belongs to a
    // command that is still held or that threw.
    std::vector<std::string> ended;
    std::string holdOn;
    std::string throwOn;
    PageRef page;

    // A coroutine that takes everything it needs as parameters, which are kept in its frame. The
    // frame holds only a plain pointer to the recorder, so the recorder must outlive each command
    // that is still held.
    static Task<void> run(Commands* self, std::optional<std::int64_t> id, std::optional<std::string> command,
                          GenControlPtr control) {
        self->calls.push_back({id, command, control});
        const std::string name = command.value_or("");
        // A call without a command has the name "", which equals the default of holdOn and
        // throwOn. The check for an empty name keeps such a call from being held or from throwing.
        if (!name.empty() && name == self->holdOn) co_await self->page.popup(PopupRequest{"", "held", {}, true});
        if (!name.empty() && name == self->throwOn) throw std::runtime_error("The handler failed on " + name);
        self->ended.push_back(name);
    }
    GenCommandHandler handler() {
        // The lambda is no coroutine itself: it hands on the task made by run, so a held command
        // does not depend on the lambda still existing. The recorder it points to must still
        // exist.
        return [this](std::optional<std::int64_t> id, std::optional<std::string> command, GenControlPtr control) {
            return run(this, id, std::move(command), std::move(control));
        };
    }
};

// Gives a plain function a finished task to return. A lambda that used co_return itself would
// become a coroutine, and its exceptions would arise inside the task instead of in the call that
// makes it.
Task<void> nothingToDo() { co_return; }

// One screen operation as the test controller received it.
struct Call {
    std::string operation;
    std::string tableName;
    GenRequest request;
};

// A controller over one scripted screen: saves answer the queued ids (0 when none is left),
// deletes deleteAnswer, leaves the texts set; every call is recorded.
class TestController : public GenController {
public:
    std::vector<Call> calls;
    std::deque<std::int64_t> saveAnswers;
    std::int64_t deleteAnswer = 0;
    std::string formLeaveText;
    std::string listLeaveText;
    std::string lastError;
    // Runs as each operation is received (a test unmounts the page there).
    std::function<void(const std::string& operation)> onCall;

    int count(const std::string& operation) const {
        int n = 0;
        for (const Call& c : calls) n += c.operation == operation;
        return n;
    }
    // Answers the first call of that operation, or null when there was none. The pointer goes into
    // calls, so it may dangle once another operation is recorded; read it before clicking again.
    const Call* find(const std::string& operation) const {
        for (const Call& c : calls)
            if (c.operation == operation) return &c;
        return nullptr;
    }

    Task<std::string> genListGetTitle(std::string tableName, GenRequest r) override {
        co_return record("genListGetTitle", tableName, r);
    }
    Task<GenControls> genListFirstControls(std::string tableName, GenRequest r) override {
        record("genListFirstControls", tableName, r);
        co_return GenControls{};
    }
    Task<GenCards> genListGetCards(std::string tableName, GenRequest r) override {
        record("genListGetCards", tableName, r);
        co_return GenCards{};
    }
    Task<GenCardPtr> genListGetCard(std::string tableName, GenRequest r) override {
        record("genListGetCard", tableName, r);
        co_return GenCardPtr{};
    }
    Task<std::string> genListNavigateBack(std::string tableName, GenRequest r) override {
        record("genListNavigateBack", tableName, r);
        co_return std::string(listLeaveText);
    }
    Task<std::string> genFormGetTitle(std::string tableName, GenRequest r) override {
        // The id in the text shows for which record the title was asked: objectId 14 of table Item
        // gives "Title of 14 Item", and a record not saved yet gives "Title of 0 Item".
        co_return "Title of " + std::to_string(r.objectId) + " " + record("genFormGetTitle", tableName, r);
    }
    Task<GenControls> genFormGetControls(std::string tableName, GenRequest r) override {
        record("genFormGetControls", tableName, r);
        co_return GenControls{};
    }
    Task<std::int64_t> genFormSave(std::string tableName, GenRequest r) override {
        // Recording comes first and runs onCall, so a test can unmount the page while the save is
        // under way. The id is still answered afterwards. With no queued answer it is 0, which the
        // page takes as a refused save.
        record("genFormSave", tableName, r);
        std::int64_t id = 0;
        if (!saveAnswers.empty()) {
            id = saveAnswers.front();
            saveAnswers.pop_front();
        }
        co_return id;
    }
    Task<std::int64_t> genFormDelete(std::string tableName, GenRequest r) override {
        record("genFormDelete", tableName, r);
        co_return std::int64_t(deleteAnswer);
    }
    Task<std::string> genFormNavigateBack(std::string tableName, GenRequest r) override {
        record("genFormNavigateBack", tableName, r);
        co_return std::string(formLeaveText);
    }
    Task<GenControls> genPreviewGetControls(std::string tableName, GenRequest r) override {
        record("genPreviewGetControls", tableName, r);
        co_return GenControls{};
    }
    Task<std::string> genGetDropdownDisplay(std::string tableName, GenRequest r) override {
        co_return record("genGetDropdownDisplay", tableName, r);
    }
    Task<std::string> genGetSearchCode(std::string tableName, GenRequest r) override {
        co_return record("genGetSearchCode", tableName, r);
    }
    GenProperty genGetProperty(const std::string&) override { return {}; }
    std::string genLastError(const std::string&) override { return lastError; }

private:
    // Stores the call before running onCall, so the hook already finds it in calls. The table name
    // is handed back so that title and text operations can record and answer in one expression.
    std::string record(const char* operation, const std::string& tableName, const GenRequest& r) {
        calls.push_back({operation, tableName, r});
        if (onCall) onCall(operation);
        return tableName;
    }
};

// The fields of a form: validateAndSave answers valid and is counted.
struct TestFields : GenFormFields {
    bool valid = true;
    int asked = 0;
    bool validateAndSave() override {
        // Counted whatever the answer is, so a test can tell fields that refused from fields that
        // were not asked.
        ++asked;
        return valid;
    }
};

// What qDebug wrote while a test ran.
std::vector<std::string>* debugLines = nullptr;
// Qt takes a plain function as message handler, which cannot carry captures, so the lines reach
// the test through the global pointer. Without a target the message is dropped.
void captureDebug(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (debugLines) debugLines->push_back(text.toStdString());
}
// Sends Qt's messages to lines while it lives and puts the former handler back when it goes. There
// is one global target, so only one capture may exist at a time: the end of an inner one would
// leave an outer one without its target.
struct DebugCapture {
    std::vector<std::string> lines;
    QtMessageHandler previous;
    DebugCapture() : previous(qInstallMessageHandler(captureDebug)) { debugLines = &lines; }
    ~DebugCapture() {
        // The former handler returns before the pointer is cleared, so later messages go to it and
        // not to the vector that is about to be destroyed.
        qInstallMessageHandler(previous);
        debugLines = nullptr;
    }
};

// A form page of the table "Item": its host, its controller and its command handler. The host is
// the last member, so the first to go: the held flows it wakes then still find the rest.
struct FormPage {
    std::shared_ptr<TestController> controller = std::make_shared<TestController>();
    std::shared_ptr<TranslationService> service = std::make_shared<TranslationServiceImpl>();
    Commands commands;
    std::vector<std::string> errors;
    RecordingPageHost host;

    // Done in the body, since host is declared last and does not exist yet while the members
    // before it are built.
    FormPage() { commands.page = host.ref(); }

    // The callback points to this page object, so the object must stay where it is for as long as
    // a flow may still report an error.
    FlowError onError() {
        return [this](const std::string& text) { errors.push_back(text); };
    }
    // A form of table Item under parent 4 of ItemGroup. An objectId of 0 stands for a new record.
    // The tests expect these parent values again in the save request and in the routes.
    GenFormArguments arguments(std::int64_t objectId) const {
        GenFormArguments a;
        a.objectId = objectId;
        a.tableName = "Item";
        a.parentTableName = "ItemGroup";
        a.parentId = 4;
        return a;
    }
    // Clicks a button as the page would. Nothing is returned: the effects are read from host,
    // controller and commands, and an exception that leaves the flow ends up in errors. When no
    // wait is held, the whole flow is over once this returns.
    void click(GenControls controls, GenControlPtr button, GenFormArguments args, bool previewShown = false,
               GenFormKey formKey = {}) {
        // Read before args is moved from. Arguments of one call are evaluated in no fixed order,
        // so reading the id inside the call could see a moved-from object.
        const std::int64_t validateId = args.objectId;
        spawn(PageOperations::onClickButton(host.ref(), service, controller, std::move(controls), std::move(button),
                                            std::move(args), commands.handler(), std::move(formKey), previewShown,
                                            validateId),
              onError());
    }
    std::vector<std::string> popupMessages() const {
        std::vector<std::string> texts;
        for (const PopupRequest& p : host.popups) texts.push_back(p.message);
        return texts;
    }
};

// A text field whose two values decide whether the form counts as changed: ("", "A1") is an edit,
// ("A1", "A1") is not.
GenControlPtr codeField(const char* initial, const char* value) {
    GenControlPtr c = GenControl::textField("code", "Code", {.initialValue = initial});
    c->value = value;
    return c;
}

// Null when the route carries another kind of arguments, so a wrong page shows up as a null
// pointer and not as misread data.
const GenListArguments* listOf(const RouteSettings& route) { return std::get_if<GenListArguments>(&route.arguments); }
const GenFormArguments* formOf(const RouteSettings& route) { return std::get_if<GenFormArguments>(&route.arguments); }

// The command blocks of a text reach the handler as the page's contract says: only REFRESH names
// a record (the one given, or none); the rest is the message.
TEST(PageOperationsTest, ParseValidateTextRunsTheCommandsAndLeavesTheMessage) {
    const GenControlPtr issuer = GenControl::buttonFunction("Go", {});
    struct Case {
        const char* text;
        std::optional<std::int64_t> objectId;
        std::vector<Command> calls;
        const char* rest;
        bool missingBrace = false;
    };
    const std::optional<std::int64_t> none;
    // UPDATE_CONTROLS, CLOSE_FORM and both focus commands arrive without the button; the other
    // commands that reach the handler carry it. A closed block with an unknown name, such as the
    // lower-case refresh, is removed without a call: "A{CMD:REFRESH_GEN_CARDS}B{CMD:refresh}C"
    // leaves "ABC". An unclosed block stays in the message and is reported, while the commands
    // before it have already run.
    const Case cases[] = {
        {"Saved{CMD:UPDATE_CONTROLS}", 7, {{none, "UPDATE_CONTROLS", nullptr}}, "Saved"},
        {"{CMD:REFRESH}{CMD:FOCUS=price}", 7, {{7, "REFRESH", issuer}, {none, "FOCUS=price", nullptr}}, ""},
        {"{CMD:REFRESH}", none, {{none, "REFRESH", issuer}}, ""},
        {"{CMD:REFRESH_FOCUS=qty}", 7, {{none, "REFRESH_FOCUS=qty", nullptr}}, ""},
        {"{CMD:CLOSE_FORM}", 7, {{none, "CLOSE_FORM", nullptr}}, ""},
        {"{CMD:GO_BACK_REFRESH}", 7, {{none, "GO_BACK_REFRESH", issuer}}, ""},
        {"{CMD:REFRESH_LIST}", 7, {{none, "REFRESH_LIST", issuer}}, ""},
        {"{CMD:REFRESH_ALL}", 7, {{none, "REFRESH_ALL", issuer}}, ""},
        {"{CMD:REFRESH_PAGE}", 7, {{none, "REFRESH_PAGE", issuer}}, ""},
        {"{CMD:REFRESH_PREVIEW}", 7, {{none, "REFRESH_PREVIEW", issuer}}, ""},
        {"{CMD:UPDATE_SINGLE_GEN_CARD}", 7, {{none, "UPDATE_SINGLE_GEN_CARD", issuer}}, ""},
        {"A{CMD:REFRESH_GEN_CARDS}B{CMD:refresh}C", 7, {}, "ABC"},
        {"Done {CMD:REFRESH_ALL} and {CMD:CLOSE_FORM", 7, {{none, "REFRESH_ALL", issuer}}, "Done  and {CMD:CLOSE_FORM",
         true},
        {"No command }", 7, {}, "No command }"},
        {"", 7, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Commands commands;
        // Created anew for each case and before the parsing, so the lines counted below come from
        // this text alone.
        DebugCapture debug;
        EXPECT_EQ(PageOperations::parseValidateText(c.text, commands.handler(), issuer, c.objectId), c.rest);
        EXPECT_EQ(commands.calls, c.calls);
        if (c.missingBrace) {
            ASSERT_EQ(debug.lines.size(), 1u);
            EXPECT_EQ(debug.lines[0], "ERROR: missing '}' in '" + std::string(c.rest) + "'");
        } else {
            EXPECT_TRUE(debug.lines.empty());
        }
    }
    // The direct entry answers the empty text too.
    Commands commands;
    // The id 3 is passed but does not arrive, as CLOSE_FORM names no record.
    EXPECT_EQ(PageOperations::processCommand("CLOSE_FORM", commands.handler(), issuer, 3), "");
    EXPECT_EQ(commands.calls, (std::vector<Command>{{std::nullopt, "CLOSE_FORM", nullptr}}));
}

// The commands of one text start one after the other without waiting for each other; a command
// that throws is reported and the next still runs.
TEST(PageOperationsTest, CommandsOfOneTextStartWithoutWaitingForEachOther) {
    RecordingPageHost host;
    Commands commands;
    commands.page = host.ref();
    commands.holdOn = "REFRESH_LIST";
    commands.throwOn = "CLOSE_FORM";
    // The pop-up opened by REFRESH_LIST stays unanswered, so a parser that waited for each command
    // would not get to the other two.
    host.holdNextWait();

    EXPECT_EQ(PageOperations::parseValidateText("{CMD:REFRESH_LIST}{CMD:CLOSE_FORM}{CMD:UPDATE_CONTROLS}Ok",
                                                commands.handler(), nullptr),
              "Ok");
    ASSERT_EQ(commands.calls.size(), 3u);
    EXPECT_EQ(commands.calls[0].command, "REFRESH_LIST");
    EXPECT_EQ(commands.calls[1].command, "CLOSE_FORM");
    EXPECT_EQ(commands.calls[2].command, "UPDATE_CONTROLS");
    // REFRESH_LIST is still held and CLOSE_FORM threw, so just the third command has ended
    // although all three have started.
    EXPECT_EQ(commands.ended, std::vector<std::string>{"UPDATE_CONTROLS"});
    EXPECT_EQ(host.heldCount(), 1u);

    host.answerHeldPopup("");
    EXPECT_EQ(commands.ended, (std::vector<std::string>{"UPDATE_CONTROLS", "REFRESH_LIST"}));
    // CLOSE_FORM was only handed to the handler. Parsing a text does not close the page by itself.
    EXPECT_TRUE(host.closes.empty());

    // A handler that throws before it made its task does not break the reading either.
    int reached = 0;
    // Throws from the call itself and not from a task, since the lambda contains no co_await or
    // co_return. The parser has to catch this at the place where it calls the handler, and the
    // second command must still reach it.
    GenCommandHandler throwing = [&reached](std::optional<std::int64_t>, std::optional<std::string> command,
                                            GenControlPtr) -> Task<void> {
        ++reached;
        if (command == "REFRESH_ALL") throw std::runtime_error("no task");
        return nothingToDo();
    };
    EXPECT_EQ(PageOperations::parseValidateText("{CMD:REFRESH_ALL}{CMD:REFRESH_PAGE}", throwing, nullptr), "");
    EXPECT_EQ(reached, 2);
}

// Each kind of button through onClickButton.
TEST(PageOperationsTest, SubFormButtonSavesANewRecordFirst) {
    {
        SCOPED_TRACE("the save fails: no sub-form, the error shown");
        FormPage page;
        page.controller->lastError = "The code is empty";
        GenControlPtr button = GenControl::buttonSubForm("Lines", "lines", {});
        // The field is unchanged, yet the save is asked for: id 0 alone is reason enough, as a
        // sub-form needs a stored record to open on.
        page.click({codeField("", "")}, button, page.arguments(0));
        ASSERT_EQ(page.controller->count("genFormSave"), 1);
        EXPECT_EQ(page.controller->find("genFormSave")->request.objectId, 0);
        EXPECT_TRUE(page.host.pushes.empty());
        EXPECT_TRUE(page.commands.calls.empty());
        EXPECT_EQ(page.popupMessages(), std::vector<std::string>{"The code is empty"});
        EXPECT_EQ(page.host.popups[0].buttons, std::vector<std::string>{"OK"});
        EXPECT_TRUE(page.errors.empty());
    }
    {
        SCOPED_TRACE("saved: the page learns its record, the sub-form opens on it");
        FormPage page;
        page.controller->saveAnswers = {12};
        GenControlPtr button = GenControl::buttonSubForm("Lines", "lines", {});
        page.click({codeField("", "A1")}, button, page.arguments(0));
        const Call* saved = page.controller->find("genFormSave");
        ASSERT_NE(saved, nullptr);
        EXPECT_FALSE(saved->request.fromSaveButton);
        EXPECT_EQ(saved->request.parentId, 4);
        EXPECT_EQ(saved->request.parentTableName, "ItemGroup");
        // A handler call with an id and no command tells the page which record it now shows. It
        // comes with the new id 12, so the page does not go on as a new record.
        EXPECT_EQ(page.commands.calls, (std::vector<Command>{{12, std::nullopt, nullptr}}));
        ASSERT_EQ(page.host.pushes.size(), 1u);
        EXPECT_EQ(page.host.pushes[0].name, "/gen_form");
        const GenFormArguments* sub = formOf(page.host.pushes[0]);
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->objectId, 12);
        EXPECT_EQ(sub->title, "Title of 0 Item");  // asked for the record as it was before the save
        EXPECT_EQ(sub->subForm, "lines");
        EXPECT_EQ(sub->subFormControl, button);
        EXPECT_TRUE(sub->hasTitleBar);
        EXPECT_TRUE(page.host.closes.empty());
    }
    // An answer of -1 is no refusal, so no pop-up appears, but it brings no id either. Record 9
    // falls back on its own id, and the page is told 9 and the sub-form opens on it. A new record
    // has nothing to fall back on, so no page is pushed and the handler is not called.
    for (std::int64_t id : {0, 9}) {
        SCOPED_TRACE(id ? "a changed record saved as -1 opens on its own id" : "a new record saved as -1 has no id");
        FormPage page;
        page.controller->saveAnswers = {-1};
        page.click({codeField("", "A1")}, GenControl::buttonSubForm("Lines", "lines", {}), page.arguments(id));
        EXPECT_EQ(page.controller->count("genFormSave"), 1);
        EXPECT_TRUE(page.host.popups.empty());
        ASSERT_EQ(page.host.pushes.size(), id ? 1u : 0u);
        if (id) EXPECT_EQ(formOf(page.host.pushes[0])->objectId, 9);
        const std::vector<Command> told =
            id ? std::vector<Command>{{9, std::nullopt, nullptr}} : std::vector<Command>{};
        EXPECT_EQ(page.commands.calls, told);
    }
    {
        SCOPED_TRACE("a saved record without changes opens at once");
        FormPage page;
        // Both reasons to save are missing here: the record has an id and no field differs from
        // its initial value.
        page.click({codeField("A1", "A1")}, GenControl::buttonSubForm("Lines", "lines", {}), page.arguments(9));
        EXPECT_EQ(page.controller->count("genFormSave"), 0);
        ASSERT_EQ(page.host.pushes.size(), 1u);
        EXPECT_EQ(formOf(page.host.pushes[0])->objectId, 9);
    }
}

TEST(PageOperationsTest, SaveButtonClosesOrKeepsTheForm) {
    {
        SCOPED_TRACE("saved: closes with REFRESH");
        FormPage page;
        page.controller->saveAnswers = {5};
        page.click({codeField("", "A1")}, GenControl::buttonSave(), page.arguments(0));
        ASSERT_EQ(page.controller->count("genFormSave"), 1);
        // The request tells the screen that the user pressed Save. Saves made on the way to a
        // sub-form or a child list carry false in the same place.
        EXPECT_TRUE(page.controller->find("genFormSave")->request.fromSaveButton);
        EXPECT_EQ(page.host.closes, std::vector<PageResult>{PageResult{std::string("REFRESH")}});
    }
    {
        SCOPED_TRACE("-1: the sub-form control refreshed with -1, the form stays");
        FormPage page;
        page.controller->saveAnswers = {-1};
        std::vector<std::int64_t> refreshed;
        GenControlPtr subButton = GenControl::buttonSubForm("Lines", "lines", {});
        // Stands in for the refresh of the button that opened this sub-form. It has to be called
        // with the -1 of the save itself and not with the record's id 9, which is why the ids are
        // collected.
        subButton->refresh = [&refreshed](std::int64_t id) {
            refreshed.push_back(id);
            return ready(std::optional<std::string>());
        };
        GenFormArguments args = page.arguments(9);
        args.subForm = "lines";
        args.subFormControl = subButton;
        page.click({codeField("", "A1")}, GenControl::buttonSave(), args);
        EXPECT_EQ(page.controller->find("genFormSave")->request.subForm, "lines");
        EXPECT_EQ(refreshed, std::vector<std::int64_t>{-1});
        EXPECT_TRUE(page.host.closes.empty());
        EXPECT_TRUE(page.host.popups.empty());
    }
}

TEST(PageOperationsTest, ChildTableButtonOpensTheChildList) {
    {
        SCOPED_TRACE("a new record is saved first, then the list of its children opens");
        FormPage page;
        page.controller->saveAnswers = {33};
        page.click({codeField("", "A1")}, GenControl::buttonChildTable("ItemPrice", "Prices"), page.arguments(0));
        ASSERT_EQ(page.controller->count("genFormSave"), 1);
        EXPECT_FALSE(page.controller->find("genFormSave")->request.fromSaveButton);
        EXPECT_TRUE(page.host.closes.empty());  // a save on the way does not leave the form
        EXPECT_EQ(page.commands.calls, (std::vector<Command>{{33, std::nullopt, nullptr}}));
        ASSERT_EQ(page.host.pushes.size(), 1u);
        EXPECT_EQ(page.host.pushes[0].name, "/gen_list");
        const GenListArguments* list = listOf(page.host.pushes[0]);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->tableName, "ItemPrice");
        EXPECT_EQ(list->parentTableName, "Item");
        // The list hangs on the id the save has just answered, as the id in the arguments was
        // still 0.
        EXPECT_EQ(list->parentId, 33);
        EXPECT_FALSE(list->isSelect);
    }
    {
        SCOPED_TRACE("a new record whose save answers -1 has no parent id to open");
        FormPage page;
        page.controller->saveAnswers = {-1};
        page.click({codeField("", "A1")}, GenControl::buttonChildTable("ItemPrice", "Prices"), page.arguments(0));
        // With neither an answered nor an earlier id, a list would open under parent 0, so nothing
        // is pushed.
        EXPECT_TRUE(page.host.pushes.empty());
        EXPECT_TRUE(page.commands.calls.empty());
    }
    struct Case {
        const char* name;
        std::int64_t buttonParent;
        const char* parentTable;
        std::int64_t parentId;
    };
    // Without a parent of its own the button opens the children of the shown record: Item 8. With
    // parent 3 the list hangs on the form's parent table instead: ItemGroup 3.
    const Case cases[] = {{"the record itself", 0, "Item", 8}, {"the button's own parent", 3, "ItemGroup", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormPage page;
        GenControlPtr button = GenControl::buttonChildTable(
            "ItemPrice", "Prices",
            {.getArgs = [](const GenControls&) { return std::optional<GenArgs>(GenArgs{{"k", DynValue(1)}}); },
             .parentId = c.buttonParent});
        // The text does not stop the button: "Check" is shown, the command runs, and the list
        // still opens. REFRESH arrives without a record here, unlike the answer of a function
        // button, which passes the validation id on.
        button->validate = [](GenControls, PageRef) { return ready(std::string("Check{CMD:REFRESH}")); };
        page.click({codeField("A1", "A1")}, button, page.arguments(8));
        EXPECT_EQ(page.controller->count("genFormSave"), 0);
        EXPECT_EQ(page.popupMessages(), std::vector<std::string>{"Check"});
        EXPECT_EQ(page.commands.calls, (std::vector<Command>{{std::nullopt, "REFRESH", button}}));
        ASSERT_EQ(page.host.pushes.size(), 1u);
        const GenListArguments* list = listOf(page.host.pushes[0]);
        EXPECT_EQ(list->parentTableName, c.parentTable);
        EXPECT_EQ(list->parentId, c.parentId);
        ASSERT_TRUE(list->getArgs);
        EXPECT_EQ(list->getArgs->count("k"), 1u);
    }
}

TEST(PageOperationsTest, FunctionSelectEditAndCancelButtons) {
    {
        SCOPED_TRACE("a function button whose validation answers nothing shows nothing");
        FormPage page;
        int ran = 0;
        GenControlPtr button = GenControl::buttonFunction("Go", [&ran](GenControls, PageRef) {
            ++ran;
            return ready(std::string());
        });
        button->childTableName = "ItemPrice";  // the other handling does not run
        page.click({}, button, page.arguments(0));
        EXPECT_EQ(ran, 1);
        EXPECT_TRUE(page.host.popups.empty());
        EXPECT_TRUE(page.host.pushes.empty());
        EXPECT_TRUE(page.controller->calls.empty());
    }
    {
        SCOPED_TRACE("a function button's answer: commands run with the validation id, the rest shown");
        FormPage page;
        GenControlPtr button = GenControl::buttonFunction(
            "Go", [](GenControls, PageRef) { return ready(std::string("Printed{CMD:REFRESH}")); });
        page.click({}, button, page.arguments(6));
        // click passes the objectId as the validation id, so REFRESH names record 6.
        EXPECT_EQ(page.commands.calls, (std::vector<Command>{{6, "REFRESH", button}}));
        EXPECT_EQ(page.popupMessages(), std::vector<std::string>{"Printed"});
    }
    for (bool isSelect : {true, false}) {
        SCOPED_TRACE(isSelect ? "select in a choosing page" : "select elsewhere does nothing");
        FormPage page;
        GenFormArguments args = page.arguments(21);
        args.isSelect = isSelect;
        page.click({}, GenControl::buttonSelect(), args);
        // The page closes with the id as a 64-bit number, not as text, so the page that opened it
        // can tell a chosen record from a command such as "REFRESH".
        EXPECT_EQ(page.host.closes, isSelect ? std::vector<PageResult>{PageResult{std::int64_t{21}}}
                                             : std::vector<PageResult>{});
    }
    for (const char* answer : {"REFRESH", ""}) {
        SCOPED_TRACE(std::string("edit, the form closed with '") + answer + "'");
        FormPage page;
        // Queued before the click, because the flow pushes the form and reads its result before
        // click returns.
        page.host.answerPush(PageResult{std::string(answer)});
        page.click({}, GenControl::buttonEdit(), page.arguments(14));
        ASSERT_EQ(page.host.pushes.size(), 1u);
        const GenFormArguments* form = formOf(page.host.pushes[0]);
        EXPECT_EQ(form->objectId, 14);
        EXPECT_EQ(form->title, "Title of 14 Item");
        EXPECT_TRUE(form->hasTitleBar);
        EXPECT_FALSE(form->subForm);
        // Only the answer "REFRESH" makes the page reload record 14. A form closed with an empty
        // text changed nothing that the page would have to show again.
        const std::vector<Command> told =
            std::string(answer) == "REFRESH" ? std::vector<Command>{{14, std::nullopt, nullptr}}
                                             : std::vector<Command>{};
        EXPECT_EQ(page.commands.calls, told);
    }
    {
        SCOPED_TRACE("cancel with a screen that lets the form go");
        FormPage page;
        page.click({}, GenControl::buttonCancel(), page.arguments(14));
        EXPECT_EQ(page.controller->find("genFormNavigateBack")->request.objectId, 14);
        // Closed with an empty result: the opener learns neither an id nor a command.
        EXPECT_EQ(page.host.closes, std::vector<PageResult>{PageResult{}});
    }
}

TEST(PageOperationsTest, DeleteClosesTellsThePreviewOrShowsTheError) {
    struct Case {
        const char* name;
        std::int64_t answer;
        bool previewShown;
        std::vector<PageResult> closes;
        std::vector<Command> calls;
        std::vector<std::string> popups;
    };
    // An answer other than 0 means deleted. A form then closes with REFRESH, while a preview stays
    // open and its handler gets "go_back". With 0 the last error is shown and the page remains as
    // it is.
    const Case cases[] = {
        {"from a form", 14, false, {PageResult{std::string("REFRESH")}}, {}, {}},
        {"from a preview", 14, true, {}, {{std::nullopt, "go_back", nullptr}}, {}},
        {"refused", 0, false, {}, {}, {"The item is used in a document"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormPage page;
        page.controller->deleteAnswer = c.answer;
        // Set for the successful cases too, so they also prove that a leftover error text is not
        // shown after a delete that worked.
        page.controller->lastError = "The item is used in a document";
        GenFormArguments args = page.arguments(14);
        args.getArgs = GenArgs{{"from", DynValue("list")}};
        page.click({}, GenControl::buttonDelete(), args, c.previewShown);
        ASSERT_EQ(page.controller->count("genFormDelete"), 1);
        const GenRequest& r = page.controller->find("genFormDelete")->request;
        EXPECT_EQ(r.objectId, 14);
        EXPECT_TRUE(r.args);
        EXPECT_EQ(page.host.closes, c.closes);
        EXPECT_EQ(page.commands.calls, c.calls);
        EXPECT_EQ(page.popupMessages(), c.popups);
    }
}

// The screen's leave answers.
TEST(PageOperationsTest, LeaveAnswersOfTheScreen) {
    struct Case {
        const char* name;
        const char* text;
        std::optional<std::string> pressed;  // the pop-up's answer, when one shows
        GenLeaveResult result;
        std::vector<std::string> left;  // texts handed to the leave callback
        std::vector<std::string> popups;
        const char* managed;  // what manageGoBack answers for the same text
    };
    // An empty text lets the form go. CONFIRM answers false even when OK is pressed, because
    // leaving then happens through the callback, called with ""; CANCEL does not call it. REFRESH
    // also answers false and hands "REFRESH" to the callback. Any other text is shown with a
    // single OK and keeps the form open.
    const Case cases[] = {
        {"nothing to say", "", std::nullopt, {true, ""}, {}, {}, ""},
        {"deny", "{CMD:DENY}", std::nullopt, {false, ""}, {}, {}, "DENY"},
        {"confirm, OK", "{CMD:CONFIRM}Leave without saving?", "OK", {false, ""}, {""}, {"Leave without saving?"},
         "CONFIRM"},
        {"confirm, CANCEL", "{CMD:CONFIRM}Leave without saving?", "CANCEL", {false, ""}, {}, {"Leave without saving?"},
         "CONFIRM"},
        {"refresh", "{CMD:REFRESH}", std::nullopt, {false, "REFRESH"}, {"REFRESH"}, {}, ""},
        {"a plain text", "Save the lines first", "OK", {false, ""}, {}, {"Save the lines first"},
         "Save the lines first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            FormPage page;
            page.controller->formLeaveText = c.text;
            if (c.pressed) page.host.answerPopup(*c.pressed);
            // Shared with the callback, so the list stays valid for as long as a flow keeps the
            // callback.
            auto left = std::make_shared<std::vector<std::string>>();
            test::SharedAnswer<GenLeaveResult> result;
            GenLeave leave = [left](std::string text) { left->push_back(std::move(text)); };
            spawn(test::keepAnswer(PageOperations::genFormNavigateBack(page.controller, page.host.ref(), {codeField("", "x")},
                                                                       page.arguments(14), page.service, std::move(leave)),
                                   result),
                  page.onError());
            // Checked before it is read: the answer is there only if the flow has ended, and an
            // empty one must not be dereferenced.
            ASSERT_TRUE(result);
            EXPECT_EQ(*result, c.result);
            EXPECT_EQ(*left, c.left);
            EXPECT_EQ(page.popupMessages(), c.popups);
            if (!page.host.popups.empty()) {
                const bool confirm = std::string(c.managed) == "CONFIRM";
                const std::vector<std::string> buttons =
                    confirm ? std::vector<std::string>{"OK", "CANCEL"} : std::vector<std::string>{"OK"};
                EXPECT_EQ(page.host.popups[0].buttons, buttons);
            }
            EXPECT_TRUE(page.host.closes.empty());
            EXPECT_TRUE(page.errors.empty());
        }
        {
            // A second page for the same text, so pop-ups of the first run are not mixed in. The
            // leave callback is empty here and no button is queued, so the answer must not depend
            // on either.
            FormPage page;
            test::SharedAnswer<std::string> managed;
            spawn(test::keepAnswer(PageOperations::manageGoBack(page.host.ref(), page.service, c.text, {}), managed),
                  page.onError());
            EXPECT_EQ(managed, c.managed);
        }
        {
            FormPage page;
            page.controller->listLeaveText = c.text;
            test::SharedAnswer<bool> mayClose;
            spawn(test::keepAnswer(
                      PageOperations::navigateBackForList(page.host.ref(), page.service, page.controller, "Item", {}, {}),
                      mayClose),
                  page.onError());
            // A list has just one way to say yes: the empty text. REFRESH and CONFIRM answer false
            // as well.
            EXPECT_EQ(mayClose, std::string(c.text).empty());
        }
    }
}

// A confirmation answers at once; the user's OK later leaves through the callback, unless the page went.
TEST(PageOperationsTest, ConfirmAnswersBeforeTheUserChose) {
    for (bool pageGone : {false, true}) {
        SCOPED_TRACE(pageGone ? "the page went meanwhile" : "the page is still shown");
        FormPage page;
        page.host.holdNextWait();
        auto left = std::make_shared<std::vector<std::string>>();
        test::SharedAnswer<std::string> managed;
        GenLeave leave = [left](std::string text) { left->push_back(std::move(text)); };
        spawn(test::keepAnswer(PageOperations::manageGoBack(page.host.ref(), page.service, "{CMD:CONFIRM}Leave?",
                                                            std::move(leave)),
                               managed),
              page.onError());
        EXPECT_EQ(managed, "CONFIRM");
        EXPECT_TRUE(left->empty());
        if (pageGone) page.host.unmount();
        // OK is pressed after manageGoBack has answered. With the page shown, the callback gets
        // ""; with the page unmounted the flow has to notice this after its wait and leave the
        // callback alone.
        page.host.answerHeldPopup("OK");
        EXPECT_EQ(*left, pageGone ? std::vector<std::string>{} : std::vector<std::string>{""});
    }
}

TEST(PageOperationsTest, HasChangesSkipsButtons) {
    GenControlPtr save = GenControl::buttonSave();
    // The save button's value differs from its initial value, so comparing all controls would
    // report a change. Without this difference the cases below would pass even if buttons were not
    // skipped.
    ASSERT_FALSE(save->value == save->initialValue);
    struct Case {
        const char* name;
        GenControls controls;
        bool changed;
    };
    const Case cases[] = {
        {"nothing", {}, false},
        {"unchanged field and a save button", {codeField("A1", "A1"), save}, false},
        {"a changed field", {save, codeField("A1", "A2")}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PageOperations::hasChanges(c.controls), c.changed);
    }
}

// A field that refuses its input stops the save before the screen is asked; nothing is shown.
TEST(PageOperationsTest, SaveIsStoppedByTheFormsFields) {
    for (bool valid : {false, true}) {
        SCOPED_TRACE(valid ? "valid fields" : "a refused field");
        FormPage page;
        // Queued in both cases, so an id of 0 for the refused field shows that the screen was not
        // asked, not that it refused.
        page.controller->saveAnswers = {5};
        auto fields = std::make_shared<TestFields>();
        fields->valid = valid;
        test::SharedAnswer<std::int64_t> id;
        spawn(test::keepAnswer(PageOperations::save(page.host.ref(), page.service, page.controller, page.arguments(0),
                                                    {codeField("", "A1")}, fields, true),
                               id),
              page.onError());
        EXPECT_EQ(fields->asked, 1);
        EXPECT_EQ(id, valid ? 5 : 0);
        EXPECT_EQ(page.controller->count("genFormSave"), valid ? 1 : 0);
        EXPECT_TRUE(page.host.popups.empty());
        EXPECT_EQ(page.host.closes.size(), valid ? 1u : 0u);
    }
}

// The validate hooks of the shown fields answer before the screen is asked: the first message
// refuses the save, is shown, and its field takes the focus; commands are not part of it.
TEST(PageOperationsTest, SaveWaitsForTheValidateHooksOfTheShownFields) {
    struct Hook {
        std::string table;
        std::string field;
        bool isBefore;
        std::string answer;
    };
    struct Case {
        const char* name;
        std::vector<Hook> hooks;
        bool hidden;
        std::string message;  // "" when saved
    };
    // Before and after hooks both take part, and commands are taken out of their answer before it
    // is judged: "{CMD:UPDATE_CONTROLS}Too short" refuses with "Too short", and the command alone
    // leaves an empty text and lets the save pass. Hooks of a hidden field or of another table are
    // not considered.
    const std::vector<Case> cases = {
        {"no hook", {}, false, ""},
        {"a before hook refusing", {{"Item", "code", true, "Code taken"}}, false, "Code taken"},
        {"an after hook refusing, a command before its text",
         {{"Item", "code", true, ""}, {"Item", "code", false, "{CMD:UPDATE_CONTROLS}Too short"}}, false, "Too short"},
        {"hooks letting it pass", {{"Item", "code", true, ""}, {"Item", "code", false, "{CMD:UPDATE_CONTROLS}"}}, false,
         ""},
        {"a hook of a hidden field", {{"Item", "code", true, "Code taken"}}, true, ""},
        {"a hook of another table", {{"Journal", "code", true, "Code taken"}}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The register is static, so hooks of the case before would otherwise refuse this save as
        // well.
        PluginRegister::clear();
        for (const Hook& h : c.hooks)
            PluginRegister::registerCompiledValidate(h.table, h.field, h.isBefore,
                                                     [answer = h.answer](const PluginRegister::Controls&, std::int64_t) {
                                                         return answer;
                                                     });
        FormPage page;
        page.controller->saveAnswers = {5};
        GenControlPtr code = codeField("", "A1");
        code->isVisible = !c.hidden;
        test::SharedAnswer<std::int64_t> id;
        spawn(test::keepAnswer(PageOperations::save(page.host.ref(), page.service, page.controller, page.arguments(0),
                                                    {code}, {}, true),
                               id),
              page.onError());
        const bool saved = c.message.empty();
        EXPECT_EQ(id, saved ? 5 : 0);
        EXPECT_EQ(page.controller->count("genFormSave"), saved ? 1 : 0);
        // Must hold before the first pop-up is read, as popups is empty after a save that passed.
        ASSERT_EQ(page.host.popups.size(), saved ? 0u : 1u);
        if (!saved) {
            EXPECT_EQ(page.host.popups[0].message, c.message);
            EXPECT_EQ(page.host.focused, std::vector<std::string>{"code"});
        }
    }
    // Leaves no hook behind for the tests that run later in the same process.
    PluginRegister::clear();
}

// A page that went while the screen worked sees no further effect; a save still answers its id.
TEST(PageOperationsTest, APageThatWentMeanwhileSeesNoEffect) {
    struct Case {
        const char* name;
        std::int64_t saved;
        const char* during;
    };
    const Case cases[] = {{"a refused save", 0, "genFormSave"}, {"a save", 5, "genFormSave"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormPage page;
        page.controller->saveAnswers = {c.saved};
        page.controller->onCall = [&page, &c](const std::string& operation) {
            // Unmounts between the recording of the save and its answer, the moment at which a
            // user could leave a slow page. The id must still come back, 0 or 5, but the refused
            // save shows no error and the good one closes nothing.
            if (operation == c.during) page.host.unmount();
        };
        test::SharedAnswer<std::int64_t> id;
        spawn(test::keepAnswer(PageOperations::save(page.host.ref(), page.service, page.controller, page.arguments(0),
                                                    {codeField("", "A1")}, {}, true),
                               id),
              page.onError());
        EXPECT_EQ(id, c.saved);
        EXPECT_TRUE(page.host.closes.empty());
        EXPECT_TRUE(page.host.popups.empty());
    }
    {
        SCOPED_TRACE("a child-table button whose page went during the save");
        FormPage page;
        page.controller->saveAnswers = {33};
        page.controller->onCall = [&page](const std::string& operation) {
            if (operation == "genFormSave") page.host.unmount();
        };
        // Record 33 is stored, yet the page is not told about it and no list opens: both steps
        // come after the wait and need a mounted page.
        page.click({codeField("", "A1")}, GenControl::buttonChildTable("ItemPrice", "Prices"), page.arguments(0));
        EXPECT_TRUE(page.commands.calls.empty());
        EXPECT_TRUE(page.host.pushes.empty());
    }
    {
        SCOPED_TRACE("a delete whose page went");
        FormPage page;
        page.controller->deleteAnswer = 14;
        page.controller->onCall = [&page](const std::string&) { page.host.unmount(); };
        // Clicked as from a preview, where a delete would call the handler with "go_back". With
        // the page gone that call must not happen.
        page.click({}, GenControl::buttonDelete(), page.arguments(14), true);
        EXPECT_TRUE(page.commands.calls.empty());
        EXPECT_TRUE(page.host.closes.empty());
    }
    {
        SCOPED_TRACE("an edited form that closed with its page gone");
        FormPage page;
        // The page goes while the edited form is open, so the push itself is still recorded and
        // only the work after it is dropped.
        page.host.unmountAtNextWait();
        page.click({}, GenControl::buttonEdit(), page.arguments(14));
        EXPECT_EQ(page.host.pushes.size(), 1u);
        EXPECT_TRUE(page.commands.calls.empty());
    }
}

// One action in flight: a click while a save or delete of the page runs is ignored.
TEST(PageOperationsTest, SecondClickWhileTheFirstRunsIsIgnored) {
    {
        SCOPED_TRACE("a sub-form button: no second record");
        FormPage page;
        // A second id is ready, so a second click that got through would save and push, and both
        // counts would show it.
        page.controller->saveAnswers = {12, 13};
        GenControlPtr button = GenControl::buttonSubForm("Lines", "lines", {});
        page.host.holdNextWait();  // the sub-form stays open
        page.click({codeField("", "A1")}, button, page.arguments(0));
        page.click({codeField("", "A1")}, button, page.arguments(0));
        EXPECT_EQ(page.controller->count("genFormSave"), 1);
        EXPECT_EQ(page.host.pushes.size(), 1u);
        // Closing the sub-form ends the first flow. The action lasts for the whole time the pushed
        // page is open, not just for the save.
        page.host.answerHeldPush(PageResult{});
        page.click({codeField("", "A1")}, button, page.arguments(0));  // free again
        EXPECT_EQ(page.controller->count("genFormSave"), 2);
    }
    {
        SCOPED_TRACE("a delete: not run twice");
        FormPage page;
        // The delete answers 0 by default, so this text is shown, and the held pop-up keeps the
        // action running.
        page.controller->lastError = "Locked";
        page.host.holdNextWait();  // the error stays shown
        page.click({}, GenControl::buttonDelete(), page.arguments(14));
        page.click({}, GenControl::buttonDelete(), page.arguments(14));
        // The gate belongs to the page and not to a button: a running delete blocks a save too.
        page.click({}, GenControl::buttonSave(), page.arguments(14));
        EXPECT_EQ(page.controller->count("genFormDelete"), 1);
        EXPECT_EQ(page.controller->count("genFormSave"), 0);
        page.host.answerHeldPopup("OK");
        page.click({}, GenControl::buttonDelete(), page.arguments(14));
        EXPECT_EQ(page.controller->count("genFormDelete"), 2);
    }
    {
        SCOPED_TRACE("a flow that throws frees the page");
        FormPage page;
        GenControlPtr button =
            GenControl::buttonFunction("Go", [](GenControls, PageRef) -> Task<std::string> {
                // The lambda is no coroutine, so this leaves the button's function before any task
                // exists. It must still arrive in errors, and the page must be free again.
                throw std::runtime_error("broken");
            });
        page.click({}, button, page.arguments(0));
        EXPECT_EQ(page.errors, std::vector<std::string>{"broken"});
        EXPECT_FALSE(page.host.actions().busy());
    }
}

}  // namespace
}  // namespace neska::page_operations_test
