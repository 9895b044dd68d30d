/*
 * Drives the plug-in form screen against a store in a test folder and checks what the user would
 * get back: controls, sheets, commands, stored records and compiled files. Tests put plug-ins into
 * the store directly, build a form from the stored record, then change its controls or press its
 * buttons. One page host records pushed pages and background jobs, and a hooked loader counts
 * runtime reloads, so most checks compare these counters before and after an action. A built form
 * holds its sheets by shared pointer, which lets a test see a refill through the same controls
 * without building the form again. A refused save or delete answers 0 and leaves its reason in the
 * screen's lastError.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/services/shared_pref.h"
#include "logic/plugin/runtime/compile_and_save_plugin_code.h"
#include "model/om_api/lookup_code.h"
#include "model/om_client/neska_plugin.h"
#include "model/om_client/neska_plugin_source.h"
#include "model/sheet/neska_sheet.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_control_sheet_cell.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/plugin/ui_gen_method_lookup.h"
#include "screens/ui_gen/plugin/ui_gen_neska_plugin.h"
#include "screens/ui_gen/plugin/ui_gen_neska_plugin_source.h"
#include "screens/ui_gen/plugin/ui_gen_plugin_function.h"
#include "screens/ui_gen/start/plugin_runtimes.h"
#include "store/dao_client/lookup_codes/neska_plugin_ldao.h"
#include "store/dao_client/lookup_codes/neska_plugin_source_ldao.h"
#include "store/services/store_faults.h"
#include "support/answer_of.h"
#include "support/folder_test.h"
#include "support/must.h"
#include "support/recording_page_host.h"

namespace neska {
namespace {

namespace fs = std::filesystem;
using test::answerOf;
using test::must;

// In the functions sheet the tests read this entry's event from cell 0, its fieldName from cell 3
// and its methodName from cell 4; cells 7 and 8 hold the row's Edit and Delete buttons.
const std::string kValidate = R"({"event":"validate","tableName":"Item","uiType":"form","fieldName":"code","methodName":"check","isBefore":true,"isActive":true})";
// In the list-form sheet className is cell 1 and the colours are cell 10, with Edit in cell 12 and
// Delete in cell 13. The entry gives no sizes, so the number checked in cell 6 has to come from a
// default.
const std::string kListForm = R"({"event":"ListForm","tableName":"MyList","className":"MyForm","listAdd":true,"backgroundColors":["#000000"]})";

// Binary mode keeps the bytes free of newline translation. A file that cannot be opened reads as
// an empty string, so a caller that compares contents must first check that it got some.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The text as the memo stores it: no blanks, keys sorted.
std::string compact(const std::string& json) { return nlohmann::json::parse(json).dump(); }

// GoogleTest builds a new fixture object for each test, so the reload counter, the page's records
// and the screen's lastError start afresh and nothing carries over through them.
class NeskaPluginFormTest : public test::FolderTest {
protected:
    // SharedPref::init answers with an error text, empty on success. If the assertion fails, SetUp
    // returns before the loader is hooked and GoogleTest skips the test body, but TearDown still
    // runs.
    void SetUp() override {
        test::FolderTest::SetUp();
        ASSERT_EQ(SharedPref::init(), "");
        // The hook replaces the real loading of runtimes with a count. It captures this, so it
        // must not outlive the fixture.
        setPluginRuntimesLoader([this] {
            ++reloads;
            return std::string();
        });
    }
    void TearDown() override {
        // Drops the lambda that points at this fixture; left in place, a reload in a later test
        // would write to a destroyed object.
        setPluginRuntimesLoader({});
        test::FolderTest::TearDown();
    }
    // Saves through the DAO and not through the form, so a test can store what the form would
    // change or refuse, such as type 7 or a memo that is no JSON. EXPECT is used because an ASSERT
    // cannot return from a function that has a result.
    static int64_t store(const std::string& code, int64_t type, bool active, const std::string& memo = "") {
        NeskaPlugin plugin = must(NeskaPluginLDAO::create());
        plugin.code = code;
        plugin.type = type;
        plugin.isActive = active;
        plugin.memo = memo;
        EXPECT_EQ(NeskaPluginLDAO::save(plugin, false), "") << code;
        return plugin.id;
    }
    // The text is stored as given and not compiled, so broken sources can be set up too. A failed
    // ASSERT here leaves only this helper; the calling test goes on.
    static void addSource(const std::string& code, const std::string& name, const std::string& text, bool active = true) {
        NeskaPluginSource source = must(NeskaPluginSourceLDAO::create());
        source.code = code;
        source.name = name;
        source.memo = text;
        source.isActive = active;
        ASSERT_EQ(NeskaPluginSourceLDAO::save(source), "") << name;
    }
    // Id 0 asks for the form of a new record, any other id for that of a stored one.
    GenControls form(int64_t id) { return answerOf(screen->genFormGetControls({.objectId = id})); }
    // The form of a new record filled in and saved as the page does.
    int64_t saveNew(const std::string& code, const std::string& type, bool active) {
        // Starts from the controls of a new form, so fields not set here keep the form's defaults.
        // The type goes in as text, the way the dropdown holds it, while isActive is a bool. The
        // answer is 0 when the save is refused.
        GenControls controls = form(0);
        Field::stringSet(controls, code, "code");
        Field::stringSet(controls, "desc", "description");
        Field::setControlValue(controls, GenValue(active), "isActive");
        Field::setControlValue(controls, GenValue(type), "type");
        GenRequest r;
        r.controls = controls;
        r.context = page.ref();
        r.fromSaveButton = true;
        return answerOf(screen->genFormSave(r));
    }
    // Returns the live sheet and not a copy. The result is null when the form lacks the control,
    // and most callers dereference it at once, so they may only ask for sheets of a stored
    // plug-in's form.
    static std::shared_ptr<NeskaSheet> sheetOf(const GenControls& controls, const char* name) {
        const GenControlPtr c = Field::getControl(controls, name);
        return c ? c->neskaSheet : nullptr;
    }
    // False means either hidden or not on the form at all; a test that needs to tell these apart
    // must look up the control itself.
    static bool visible(const GenControls& controls, const char* name) {
        const GenControlPtr c = Field::getControl(controls, name);
        return c && c->isVisible;
    }
    // The validate of the button in column `column` of row `row`.
    std::string pressCell(const GenControls& controls, const char* sheet, size_t row, size_t column) {
        // The row must exist, since only the column is looked up with at(). A cell without a
        // pressable control gives the text "no button", which then shows up in the failed
        // comparison instead of a crash.
        const GenControlPtr c = genControlOf(sheetOf(controls, sheet)->data()[row].at(column));
        if (!c || !c->validate) return "no button";
        return answerOf(c->validate(controls, page.ref()));
    }

    // The registration form that a button of the form opened, filled in and saved on a page of its
    // own, then closed with REFRESH as the form page closes after a save; the button's answer.
    std::string throughRegistrationForm(const std::function<Task<std::string>()>& press,
                                        const std::function<void(GenControls&)>& fill) {
        // Has to come before the press: it makes the page keep the next push unanswered, so the
        // button's coroutine stops while its registration form is open and the form can be filled
        // in meanwhile.
        page.holdNextWait();
        test::SharedAnswer<std::string> answer;
        spawn(test::keepAnswer(press(), answer), [](const std::string& error) { ADD_FAILURE() << error; });
        // Without exactly one held push the button never got as far as opening a page, and the
        // arguments read below would be missing or belong to an earlier push.
        if (page.heldCount() != 1u) return "the registration form was not opened";
        // This refers to an element inside page.pushes. The registration is saved with formPage as
        // its context, so the save adds no push to that list while the reference is in use.
        const auto& opened = std::get<GenFormArguments>(page.pushes.back().arguments);
        EXPECT_EQ(opened.tableName, UiGenPluginFunction::kTableName);
        UiGenPluginFunction registration;
        GenRequest r;
        r.objectId = opened.objectId;
        r.parentId = opened.parentId;
        r.parentTableName = opened.parentTableName;
        // The arguments carry what the button handed over, functionType for a new entry or
        // editData for a changed one. Without them the registration form would not know which
        // event or row it is for.
        r.args = opened.getArgs;
        GenControls controls = answerOf(registration.genFormGetControls(r));
        fill(controls);
        test::RecordingPageHost formPage;
        r.controls = controls;
        r.context = formPage.ref();
        r.fromSaveButton = true;
        // The registration form saves into the plug-in's own record, so a successful save answers
        // with the plug-in's id and not with an id for the entry.
        EXPECT_EQ(answerOf(registration.genFormSave(r)), opened.objectId) << registration.lastError;
        // Answering resumes the waiting button, which now reads the memo saved just above;
        // answering before the save would refill the sheets with the old entries. If the button
        // has not finished afterwards, the result is "no answer".
        page.answerHeldPush(PageResult(std::string("REFRESH")));
        return answer.value_or("no answer");
    }
    // The texts of one column of a sheet, row by row.
    static std::vector<std::string> column(const GenControls& controls, const char* sheet, size_t at) {
        // Rows are read from the live sheet on each call, so calling this again with the same
        // controls shows the state after a refill.
        std::vector<std::string> texts;
        for (const SheetRow& row : sheetOf(controls, sheet)->data()) texts.push_back(NeskaSheet::cellText(row.at(at)));
        return texts;
    }

    // Tests that check reloads note the value first and compare the difference.
    int reloads = 0;
    test::RecordingPageHost page;
    std::shared_ptr<UiGenNeskaPlugin> screen = std::make_shared<UiGenNeskaPlugin>();
};

// A memo's registrations go to the sheet of their kind; a sheet without rows is hidden; one object
// is one registration; text that is no JSON shows none.
TEST_F(NeskaPluginFormTest, EachRegistrationIsARowOfTheSheetOfItsKind) {
    struct Case {
        std::string memo;
        size_t functions;
        size_t listForms;
    };
    // Two equal validate entries give two rows, so the sheets do not merge duplicates. The last
    // two memos are valid JSON but hold no objects, and they count as having no registrations,
    // just like the text that does not parse.
    for (const Case& c : std::vector<Case>{{"", 0, 0},
                                           {"[" + kValidate + "," + kListForm + "," + kValidate + "]", 2, 1},
                                           {kValidate, 1, 0},
                                           {"not json", 0, 0},
                                           {"[1, 2]", 0, 0},
                                           {"42", 0, 0}}) {
        // The counter only lends a suffix here, so that each case stores a plug-in under its own
        // code; this test checks no reloads.
        const int64_t id = store("P" + std::to_string(reloads++), 1, true, c.memo);
        const GenControls controls = form(id);
        // A sheet without rows is still on the form and merely hidden; were it left out, sheetOf
        // would give null and this line would crash.
        EXPECT_EQ(sheetOf(controls, UiGenNeskaPlugin::kFunctionsSheet)->rowCount(), c.functions) << c.memo;
        EXPECT_EQ(sheetOf(controls, UiGenNeskaPlugin::kListFormSheet)->rowCount(), c.listForms) << c.memo;
        EXPECT_EQ(visible(controls, UiGenNeskaPlugin::kFunctionsSheet), c.functions > 0) << c.memo;
        EXPECT_EQ(visible(controls, UiGenNeskaPlugin::kListFormSheet), c.listForms > 0) << c.memo;
    }
    EXPECT_NE(logText().find("Error parsing registerCode as JSON: "), std::string::npos);

    const int64_t both = store("BOTH", 1, true, "[" + kValidate + "," + kListForm + "]");
    const GenControls controls = form(both);
    // The reference points into the sheet's rows. It stays valid after the temporary pointer from
    // sheetOf is gone because controls still owns the sheet.
    const SheetRow& hook = sheetOf(controls, UiGenNeskaPlugin::kFunctionsSheet)->data()[0];
    EXPECT_EQ(NeskaSheet::cellText(hook.at(0)), "validate");
    EXPECT_EQ(NeskaSheet::cellText(hook.at(4)), "check");
    // Compared with the text of a cell made from true, so the check does not depend on how a bool
    // is written.
    EXPECT_EQ(NeskaSheet::plainText(hook.at(5)), NeskaSheet::plainText(SheetCell(true)));
    const SheetRow& list = sheetOf(controls, UiGenNeskaPlugin::kListFormSheet)->data()[0];
    EXPECT_EQ(NeskaSheet::cellText(list.at(1)), "MyForm");
    EXPECT_EQ(NeskaSheet::cellText(list.at(10)), "#000000");
    // The stored entry names no such number; a missing value shows as 1200, formatted like any
    // other number cell.
    EXPECT_EQ(NeskaSheet::cellText(list.at(6)), NeskaSheet::cellText(SheetCell(1200.0)));
    // Each row's buttons have names of their own.
    const GenControlPtr edit = genControlOf(hook.at(7));
    const GenControlPtr remove = genControlOf(hook.at(8));
    ASSERT_TRUE(edit && remove);
    EXPECT_EQ(edit->fieldName.rfind("edit_", 0), 0u);
    EXPECT_EQ(remove->fieldName.rfind("delete_", 0), 0u);
    EXPECT_NE(edit->fieldName, genControlOf(list.at(12))->fieldName);
}

// A new record offers Save only; a stored one with type 7 shows type 1 and the code read-only.
TEST_F(NeskaPluginFormTest, ANewRecordHasOnlySaveAndAStoredOneKeepsItsCode) {
    const GenControls fresh = form(0);
    EXPECT_FALSE(Field::getControl(fresh, "btnSourceCode"));
    EXPECT_FALSE(Field::getControl(fresh, UiGenNeskaPlugin::kFunctionsSheet));
    EXPECT_FALSE(Field::getControl(fresh, "code")->isReadOnly);
    // Type 7 goes in through the DAO. The dropdown check below shows that the form falls back to 1
    // for a type it does not offer.
    const GenControls stored = form(store("ODD", 7, true));
    EXPECT_TRUE(Field::getControl(stored, "code")->isReadOnly);
    EXPECT_EQ(Field::dropdownGet(stored, "type"), "1");
    EXPECT_TRUE(Field::getControl(stored, "btnSourceCode"));
    EXPECT_TRUE(Field::getControl(stored, "btnValidateField"));
    // Other tests press these icons by position: index 3 adds canSave and index 6 a list form, so
    // a change in their order breaks those tests.
    EXPECT_EQ(Field::getControl(stored, "btnValidateField")->expandIcons.size(), 7u);
}

// The code is refused before anything compiles: not a plain name, or taken; the other plug-in's
// compiled file stays as it was.
TEST_F(NeskaPluginFormTest, ATakenOrUnplainCodeIsRefusedBeforeAnyCompile) {
    store("TAKEN", 2, true);
    addSource("TAKEN", "main", "f() => 'one';");
    // Compiled directly, not through the form, so that a compiled file exists before any save is
    // tried.
    ASSERT_EQ(PluginCompilation::compileAndSaveSourceCodes("TAKEN", {"f() => 'one';"}), "OK");
    const std::string path = must(PluginCompilation::evcPath("TAKEN"));
    const std::string before = fileBytes(path);
    // fileBytes gives an empty string for a missing file, and two empty strings would make the
    // later comparison pass without proving anything.
    ASSERT_FALSE(before.empty());
    const int reloadsBefore = reloads;
    struct Case {
        std::string code;
        std::string error;
    };
    for (const Case& c : std::vector<Case>{{"TAKEN", "A plugin with the same code already exists"},
                                           {"../x", "A plug-in code takes 1 to 20 letters, digits, \"_\" or \"-\"."},
                                           {"", "A plug-in code takes 1 to 20 letters, digits, \"_\" or \"-\"."},
                                           {"a b", "A plug-in code takes 1 to 20 letters, digits, \"_\" or \"-\"."}}) {
        // Type 2 and active is the combination that compiles on save. With any other, the zero
        // background jobs checked below would not show that the refusal came first.
        EXPECT_EQ(saveNew(c.code, "2", true), 0) << c.code;
        EXPECT_EQ(screen->lastError, c.error) << c.code;
    }
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_EQ(page.backgroundJobs, 0);
    EXPECT_EQ(reloads, reloadsBefore);
    EXPECT_EQ(must(NeskaPluginLDAO::getList()).size(), 1u);
}

// Interpreted and active: the active sources compile in a background job before the store; a
// failed compile stores nothing. Inactive or compiled-in: stored without compiling.
TEST_F(NeskaPluginFormTest, OnlyAnActiveInterpretedPluginCompilesAndAFailedCompileStoresNothing) {
    // The flag goodSource gives the plug-in a valid active source and turns its broken one off;
    // stored tells whether the save must go through, and jobs how many background jobs it may add.
    struct Case {
        std::string code;
        std::string type;
        bool active;
        bool goodSource;
        bool stored;
        int jobs;
    };
    // BUILTIN and INACTIVE carry a broken source and are stored all the same, which shows that
    // nothing tried to compile it. BROKEN has the same source as an active plug-in of type 2: it
    // starts one job, and the save answers 0.
    for (const Case& c : std::vector<Case>{{"INACTIVE", "2", false, false, true, 0},
                                           {"BUILTIN", "1", true, false, true, 0},
                                           {"BROKEN", "2", true, false, false, 1},
                                           {"GOOD", "2", true, true, true, 1}}) {
        // Each plug-in starts inactive with type 2, so the stored isActive later tells whether the
        // form's values reached the store.
        const int64_t id = store(c.code, 2, false);
        // The broken text is left out of a good plug-in by its inactive flag.
        addSource(c.code, "a", "f( => ;", !c.goodSource);
        if (c.goodSource) addSource(c.code, "b", "f() => 'ok';");
        const int jobs = page.backgroundJobs;
        const int reloadsBefore = reloads;
        GenControls controls = form(id);
        Field::setControlValue(controls, GenValue(c.active), "isActive");
        Field::setControlValue(controls, GenValue(c.type), "type");
        GenRequest r;
        r.controls = controls;
        r.objectId = id;
        r.context = page.ref();
        const int64_t saved = answerOf(screen->genFormSave(r));
        EXPECT_EQ(saved, c.stored ? id : 0) << c.code << " " << screen->lastError;
        if (!c.stored) EXPECT_EQ(screen->lastError.rfind("ERROR: ", 0), 0u) << screen->lastError;
        EXPECT_EQ(page.backgroundJobs - jobs, c.jobs) << c.code;
        EXPECT_EQ(reloads - reloadsBefore, c.stored ? 1 : 0) << c.code;
        // BROKEN asks for active but stays inactive because its save was refused; INACTIVE is
        // saved and is inactive because the form said so. Only BUILTIN and GOOD end up active.
        EXPECT_EQ(must(NeskaPluginLDAO::get(id)).isActive, c.stored && c.active) << c.code;
        // A compiled file is there only for GOOD. The two cases that skip compiling write none,
        // and neither does the failed compile.
        EXPECT_EQ(fs::exists(must(PluginCompilation::evcPath(c.code))), c.goodSource) << c.code;
    }
}

// A plug-in with sources is not deleted (1336) and the runtimes are reloaded all the same.
TEST_F(NeskaPluginFormTest, DeleteIsRefusedWhileSourcesRemainAndReloadsAnyway) {
    const int64_t kept = store("KEPT", 2, false);
    addSource("KEPT", "main", "f() => 1;");
    const int64_t gone = store("GONE", 1, false);
    struct Case {
        int64_t id;
        int64_t answer;
        std::string error;
    };
    // The cases run in order on one screen, so the empty error expected for GONE also shows that a
    // successful delete clears the message left by KEPT.
    for (const Case& c : std::vector<Case>{
             {kept, 0, "Cannot delete plugin 'KEPT' because it has source code.\nPlease delete the sources first."},
             {gone, gone, ""},
             {0, 0, "ERROR: UiGenNeskaPlugin.genFormDelete requires objectId > 0"}}) {
        const int before = reloads;
        EXPECT_EQ(answerOf(screen->genFormDelete({.objectId = c.id, .context = page.ref()})), c.answer);
        EXPECT_EQ(screen->lastError, c.error);
        // KEPT is refused and still counts one reload; id 0 is turned away before that step and
        // counts none.
        EXPECT_EQ(reloads - before, c.id > 0 ? 1 : 0);
    }
    EXPECT_TRUE(must(NeskaPluginLDAO::getByCode("KEPT")).has_value());
    EXPECT_FALSE(must(NeskaPluginLDAO::getByCode("GONE")).has_value());
}

// A row's Delete removes every registration of its identity, duplicates included, refills the
// sheets in place and reloads; a different entry of the same event stays.
TEST_F(NeskaPluginFormTest, ARowDeleteRemovesItsDuplicatesTogether) {
    // Differs from kValidate in fieldName, which is enough to make it another identity although
    // event, table and method are the same.
    const std::string other = R"({"event":"validate","tableName":"Item","uiType":"form","fieldName":"name","methodName":"check"})";
    const int64_t id = store("DUP", 1, true, "[" + kValidate + "," + other + "," + kValidate + "," + kListForm + "]");
    const GenControls controls = form(id);
    ASSERT_EQ(sheetOf(controls, UiGenNeskaPlugin::kFunctionsSheet)->rowCount(), 3u);
    const int before = reloads;
    // Rows 0 and 2 are the same registration and row 1 is the other one. Deleting row 0 takes both
    // copies, so three rows become one, with a single reload for the pair.
    EXPECT_EQ(pressCell(controls, UiGenNeskaPlugin::kFunctionsSheet, 0, 8), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(reloads - before, 1);
    ASSERT_EQ(sheetOf(controls, UiGenNeskaPlugin::kFunctionsSheet)->rowCount(), 1u);
    EXPECT_EQ(NeskaSheet::cellText(sheetOf(controls, UiGenNeskaPlugin::kFunctionsSheet)->data()[0][3]), "name");
    EXPECT_EQ(sheetOf(controls, UiGenNeskaPlugin::kListFormSheet)->rowCount(), 1u);
    // The last list form goes and its sheet is hidden.
    EXPECT_EQ(pressCell(controls, UiGenNeskaPlugin::kListFormSheet, 0, 13), "{CMD:UPDATE_CONTROLS}");
    EXPECT_FALSE(visible(controls, UiGenNeskaPlugin::kListFormSheet));
    // The remaining entry is written back inside an array even though it is the only one.
    EXPECT_EQ(must(NeskaPluginLDAO::get(id)).memo, "[" + compact(other) + "]");
    EXPECT_EQ(UiGenNeskaPlugin::_deletePluginFunction(kValidate, 0), "ERROR: Invalid plugin ID: 0");
}

// Add event opens the registration form for the event on this plug-in; a REFRESH refills the
// sheets from the stored memo, anything else leaves them.
TEST_F(NeskaPluginFormTest, AddEventOpensTheRegistrationFormAndRefillsOnRefresh) {
    const int64_t id = store("ADD", 1, true);
    const GenControls controls = form(id);
    EXPECT_FALSE(visible(controls, UiGenNeskaPlugin::kFunctionsSheet));
    // The answer is queued before the press, so the button's wait for the opened page ends at
    // once. An empty text stands for a form closed without saving, and the button passes on an
    // empty answer.
    page.answerPush(std::string());
    const GenControlPtr add = Field::getControl(controls, "btnValidateField");
    EXPECT_EQ(answerOf(add->validate(controls, page.ref())), "");
    // The registration form stores an entry, then closes with REFRESH.
    NeskaPlugin plugin = must(NeskaPluginLDAO::get(id));
    // Writes the entry straight to the store in place of the registration form. The open form's
    // sheet stays as it was until the REFRESH below makes the button read the memo again.
    plugin.memo = "[" + kValidate + "]";
    ASSERT_EQ(NeskaPluginLDAO::save(plugin, false), "");
    page.answerPush(std::string("REFRESH"));
    const GenExpandIcon& canSave = add->expandIcons.at(3);
    EXPECT_EQ(answerOf(canSave.validate(controls, page.ref())), "{CMD:UPDATE_CONTROLS}");
    ASSERT_EQ(page.pushes.size(), 2u);
    const auto& first = std::get<GenFormArguments>(page.pushes[0].arguments);
    EXPECT_EQ(first.tableName, "PluginFunction");
    EXPECT_EQ(first.objectId, id);
    // The plug-in's id is sent both as the object and as the parent, since a registration has no
    // record of its own.
    EXPECT_EQ(first.parentId, id);
    EXPECT_EQ(first.parentTableName, "NeskaPlugin");
    ASSERT_TRUE(first.getArgs);
    EXPECT_EQ(first.getArgs->at("functionType").asString(), "validate");
    EXPECT_EQ(std::get<GenFormArguments>(page.pushes[1].arguments).getArgs->at("functionType").asString(), "canSave");
    EXPECT_TRUE(visible(controls, UiGenNeskaPlugin::kFunctionsSheet));
    EXPECT_EQ(sheetOf(controls, UiGenNeskaPlugin::kFunctionsSheet)->rowCount(), 1u);
    // Edit hands the row over as JSON text.
    page.answerPush(std::string());
    EXPECT_EQ(pressCell(controls, UiGenNeskaPlugin::kFunctionsSheet, 0, 7), "");
    const auto& edit = std::get<GenFormArguments>(page.pushes.at(2).arguments);
    // The searched text has no blank after the colon, so this also relies on the row being handed
    // over as compact JSON.
    EXPECT_NE(edit.getArgs->at("editData").asString().find("\"methodName\":\"check\""), std::string::npos);
}

// Add, edit and delete in each sheet through the registration form itself: after each step every
// registration of a kind is in its sheet once, a changed one in its place.
TEST_F(NeskaPluginFormTest, BothSheetsFollowAddEditAndDeleteThroughTheRegistrationForm) {
    using S = std::vector<std::string>;
    const char* functions = UiGenNeskaPlugin::kFunctionsSheet;
    const char* lists = UiGenNeskaPlugin::kListFormSheet;
    const int64_t id = store("ROUND", 1, true, "[" + kValidate + "," + kListForm + "]");
    const GenControls controls = form(id);
    const GenControlPtr add = Field::getControl(controls, "btnValidateField");
    // Returns the press without running it, because throughRegistrationForm must hold the page
    // first. The sheet, row and column are copied since these parameters are gone when the inner
    // lambda runs; controls and the page are referenced and live through the test.
    const auto cellPress = [&](const char* sheet, size_t row, size_t at) {
        return [&, sheet, row, at] {
            return genControlOf(sheetOf(controls, sheet)->data()[row].at(at))->validate(controls, page.ref());
        };
    };
    const std::string updated = "{CMD:UPDATE_CONTROLS}";

    EXPECT_EQ(throughRegistrationForm([&] { return add->validate(controls, page.ref()); },
                                      [](GenControls& f) {
                                          Field::stringSet(f, "Item", "tableName");
                                          Field::stringSet(f, "name", "fieldName");
                                          Field::stringSet(f, "second", "methodName");
                                      }),
              updated);
    EXPECT_EQ(column(controls, functions, 4), (S{"check", "second"}));
    EXPECT_EQ(column(controls, lists, 1), (S{"MyForm"}));

    // Icon 6 adds a list form. The new row goes to the end of its own sheet, and the functions
    // sheet must come through the refill unchanged.
    EXPECT_EQ(throughRegistrationForm([&] { return add->expandIcons.at(6).validate(controls, page.ref()); },
                                      [](GenControls& f) {
                                          Field::stringSet(f, "OtherList", "tableName");
                                          Field::stringSet(f, "OtherForm", "className");
                                      }),
              updated);
    EXPECT_EQ(column(controls, functions, 4), (S{"check", "second"}));
    EXPECT_EQ(column(controls, lists, 1), (S{"MyForm", "OtherForm"}));

    // Only the method name is changed. The row keeps place 0, and its field name "code" survives
    // because the form was filled from editData.
    EXPECT_EQ(throughRegistrationForm(cellPress(functions, 0, 7),
                                      [](GenControls& f) { Field::stringSet(f, "changed", "methodName"); }),
              updated);
    EXPECT_EQ(column(controls, functions, 4), (S{"changed", "second"}));
    EXPECT_EQ(column(controls, functions, 3), (S{"code", "name"}));
    EXPECT_EQ(column(controls, lists, 1), (S{"MyForm", "OtherForm"}));

    EXPECT_EQ(throughRegistrationForm(cellPress(lists, 0, 12),
                                      [](GenControls& f) { Field::stringSet(f, "Renamed", "className"); }),
              updated);
    EXPECT_EQ(column(controls, lists, 1), (S{"Renamed", "OtherForm"}));
    // The edited row keeps its stored colour although the edit did not touch it, while the row
    // added without colours received the form's default list.
    EXPECT_EQ(column(controls, lists, 10), (S{"#000000", "#ffffff, #f5f5f5, #e3f2fd"}));
    EXPECT_EQ(column(controls, functions, 4), (S{"changed", "second"}));

    EXPECT_EQ(pressCell(controls, functions, 1, 8), updated);
    EXPECT_EQ(pressCell(controls, lists, 1, 13), updated);
    EXPECT_EQ(column(controls, functions, 4), (S{"changed"}));
    EXPECT_EQ(column(controls, lists, 1), (S{"Renamed"}));
    EXPECT_TRUE(visible(controls, functions));
    EXPECT_TRUE(visible(controls, lists));
    EXPECT_EQ(nlohmann::json::parse(must(NeskaPluginLDAO::get(id)).memo).size(), 2u);
}

// A row delete that the store refuses keeps its row, says why and reloads nothing.
TEST_F(NeskaPluginFormTest, ARowDeleteThatTheStoreRefusesKeepsItsRowAndSaysWhy) {
    const std::string memo = "[" + kValidate + "]";
    const int64_t id = store("REFUSE", 1, true, memo);
    const GenControls controls = form(id);
    // The fault is set only after the plug-in is stored, as it would otherwise stop the setup too.
    // Plug-ins are saved as LookupCode records, so the condition on the code limits the refusal to
    // this one.
    StoreFaults::failPuts("LookupCode", "refused here", StoreFaults::Put::any,
                          [](const BaseConvert& r) { return static_cast<const LookupCode&>(r).code == "REFUSE"; });
    const int before = reloads;
    const std::string answer = pressCell(controls, UiGenNeskaPlugin::kFunctionsSheet, 0, 8);
    // The answer carries the refill command first and the reason after it, so it is checked as a
    // prefix and a contained text, not as a whole.
    EXPECT_EQ(answer.rfind("{CMD:UPDATE_CONTROLS}", 0), 0u) << answer;
    EXPECT_NE(answer.find("refused here"), std::string::npos) << answer;
    EXPECT_EQ(reloads, before);
    EXPECT_EQ(sheetOf(controls, UiGenNeskaPlugin::kFunctionsSheet)->rowCount(), 1u);
    // The memo must match character for character. Its keys are not in sorted order, so even a
    // rewrite with the same content would be noticed.
    EXPECT_EQ(must(NeskaPluginLDAO::get(id)).memo, memo);
}

// A read that fails is shown as an error form or card that names the failure, never as an empty page.
TEST_F(NeskaPluginFormTest, AReadThatFailsIsAnErrorFormOrCard) {
    const int64_t missing = 987654;
    const std::string notFound = "LookupCode with id " + std::to_string(missing) + " not found";
    UiGenNeskaPluginSource sources;
    UiGenMethodLookup methods;
    // An error form is one text control whose label is the message. Anything else gives a text
    // that cannot contain the expected message, so the case fails and prints it.
    const auto errorOf = [](const GenControls& shown) {
        return shown.size() == 1u && shown[0]->controlType == GenControlType::text ? shown[0]->label : "(no error)";
    };
    // An error card has object id 0 and carries the same single text control in its first column.
    const auto cardErrorOf = [&](const GenCards& cards) {
        return cards.size() == 1u && cards[0]->objectId == 0 ? errorOf(cards[0]->columns.at(0).controls) : "(no error)";
    };
    struct Case {
        const char* what;
        std::string shown;
    };
    // All seven reads run while this list is built, before the first check. The single card is
    // wrapped in braces so that it passes through the same helper as the lists.
    for (const Case& c : std::vector<Case>{
             {"plug-in form", errorOf(form(missing))},
             {"plug-in card", cardErrorOf({answerOf(screen->genListGetCard({.objectId = missing}))})},
             {"source list", cardErrorOf(answerOf(sources.genListGetCards({.parentId = missing, .count = 20})))},
             {"source form", errorOf(answerOf(sources.genFormGetControls({.objectId = missing})))},
             {"new source", errorOf(answerOf(sources.genFormGetControls({.parentId = missing})))},
             {"method list", cardErrorOf(answerOf(methods.genListGetCards({.parentId = missing, .count = 20})))},
             {"method form", errorOf(answerOf(methods.genFormGetControls({.objectId = 5, .parentId = missing})))}}) {
        // The message names the missing plug-in even for the method form, which asks for object 5:
        // reading the parent is what fails there.
        EXPECT_NE(c.shown.find(notFound), std::string::npos) << c.what << ": " << c.shown;
    }
}

}  // namespace
}  // namespace neska
