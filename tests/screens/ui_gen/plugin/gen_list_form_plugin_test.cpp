/*
 * Runs list and form screens whose functions are written in a plug-in's own source, and checks
 * what the host gets back from them. A test stores plug-in records with addPlugin, loads them with
 * PluginLoader::load and then asks UiGen by table name. The GenListFormPlugin registered under
 * that name answers, and the fall-back of GenListForm steps in where a function is missing, throws
 * or answers with the wrong kind of value. Screens, hooks and runtimes are kept in shared
 * registries, so further tests check what loading, loading again and unloading leave in them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tools/dyn_value.h"
#include "logic/plugin/plugin_examples.h"
#include "logic/plugin/plugin_register.h"
#include "logic/plugin/runtime/compile_and_save_plugin_code.h"
#include "logic/plugin/runtime/plugin_runtimes.h"
#include "screens/simple_form_generator/gen_card.h"
#include "model/om_client/neska_plugin.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/plugin/runtime/gen_list_form_plugin.h"
#include "screens/ui_gen/plugin/runtime/plugin_loader.h"
#include "screens/ui_gen/register/register_gen_list_form.h"
#include "screens/ui_gen/ui_gen.h"
#include "store/dao_client/lookup_codes/neska_plugin_ldao.h"
#include "support/folder_test.h"
#include "support/must.h"
#include "plugin_folder_fixture.h"

namespace neska {
namespace gen_list_form_plugin_test {

namespace fs = std::filesystem;
using plugin_fixture::listFormEntry;
using plugin_fixture::memoOf;
using plugin_fixture::pluginAnswer;

// A list screen of a plug-in with the edge cases of its answers: no title function, cards with
// an empty map among them (or a text, filtered by "text"), an empty single card, a save that
// throws, a drop-down display without a search code, and answers that show what was passed.
const char* const kTestList = R"(Map<String, dynamic> testCard(int id, String label) {
  return {
    'objectId': id,
    'columns': [
      {'controls': [{'controlType': 'text', 'fieldName': 'title', 'label': label}], 'width': 100, 'widthType': 'variablePercentage'}
    ]
  };
}

class TestList {
  static Future<List<dynamic>> genListGetCards(String filter, int offset, int count, int parentId, String parentTableName, List<dynamic> controls, String args) async {
    if (filter == 'text') {
      return [testCard(1, 'One'), 'no card'];
    }
    return [testCard(offset + 1, 'One'), {}, testCard(parentId, parentTableName + '/' + count.toString())];
  }

  static Future<Map<String, dynamic>> genListGetCard(int objectId, String parentTableName, int parentId, List<dynamic> controls, String args) async {
    return {};
  }

  static Future<String> genGetDropdownDisplay(int id, String args) async {
    return 'C' + id.toString() + ' - Name ' + id.toString();
  }

  static Future<String> genFormGetTitle(int objectId, int parentId, String parentTableName, String subForm, String args) async {
    return args;
  }

  static Future<List<dynamic>> genFormGetControls(int objectId, int parentId, String parentTableName, String subForm, String source, List<dynamic> searchControls, String args) async {
    return [{'controlType': 'textField', 'fieldName': 'code', 'label': 'Code ' + objectId.toString() + ' of ' + searchControls.length.toString()}];
  }

  static Future<int> genFormSave(List<dynamic> controls, int objectId, int parentId, String parentTableName, bool? fromSaveButton, String subForm, String args) async {
    throw 'the store is closed';
  }

  static Future<int> genFormDelete(int objectId, String args) async {
    return objectId;
  }

  static Future<String> genListFirstControls(int parentId, String parentTableName, String args) async {
    return 'no list';
  }
}
)";

// Adds short helpers to the plug-in fixture, so that a card can be checked by its label and a call
// made with a request that sets nothing.
class GenListFormPluginTest : public plugin_fixture::PluginFolderTest {
protected:
    // Takes the label of the first control in the first column. A null card, a card without
    // columns and a column without controls all give "", so a test that has to tell these apart
    // checks the card itself as well.
    static std::string labelOf(const GenCardPtr& card) {
        if (!card || card->columns.empty() || card->columns[0].controls.empty()) return "";
        return card->columns[0].controls[0]->label;
    }
    static GenRequest request() { return GenRequest{}; }
};

// One plug-in class is asked through every kind of call. Some functions answer properly, some are
// missing and some answer wrongly, and none of these may surface as an error to the caller.
TEST_F(GenListFormPluginTest, AListScreenAnswersWhatThePluginAnswersAndFallsBackOnEveryFailure) {
    // The first name is the table the screen is registered under, the second the class that
    // answers for it. They are equal here, but other tests use different ones.
    addPlugin("LST", {kTestList}, memoOf({listFormEntry("TestList", "TestList")}));
    ASSERT_EQ(joined(PluginLoader::load()), "");
    const std::string table = "TestList";
    // The cast gives null for any other screen type, so this proves that the plug-in's screen is
    // the one registered.
    ASSERT_TRUE(std::dynamic_pointer_cast<GenListFormPlugin>(GenListForm::getRegistered(table)));
    // Kept for comparison: a function that the class does not have is no error, so asking for it
    // must leave the console as it was.
    const std::string consoleBefore = consoleText();

    // No genListGetTitle in the class: the table name, without a console line.
    EXPECT_EQ(pluginAnswer(UiGen::genListGetTitle(table, request())), table);
    EXPECT_EQ(consoleText(), consoleBefore);

    // The empty map gives no card; the values arrive in their order.
    GenRequest page;
    // Each value shows up in a card. Offset 20 gives the first card the id 21, parent 7 gives the
    // last card its id, and "Parent" with count 10 gives the label "Parent/10". The plug-in
    // returns three cards, and the empty map between them is dropped, which leaves two.
    page.offset = 20;
    page.count = 10;
    page.parentId = 7;
    page.parentTableName = "Parent";
    GenCards cards = pluginAnswer(UiGen::genListGetCards(table, page));
    ASSERT_EQ(cards.size(), 2u) << labelOf(cards[0]) << consoleText();
    EXPECT_EQ(cards[0]->objectId, 21);
    EXPECT_EQ(labelOf(cards[0]), "One");
    EXPECT_EQ(cards[1]->objectId, 7);
    EXPECT_EQ(labelOf(cards[1]), "Parent/10");

    struct CardCase {
        std::string name;
        // A function instead of a ready card, so the call runs inside the loop and a failure there
        // carries the name of its case.
        std::function<GenCardPtr()> ask;
        std::int64_t objectId;
        std::string label;
    };
    const std::vector<CardCase> cardCases = {
        // A text among the cards: the error card of the fall-back.
        {"a text among cards",
         [&] {
             GenRequest r;
             r.filter = "text";
             GenCards got = pluginAnswer(UiGen::genListGetCards(table, r));
             // Any other number of cards becomes null, which the ASSERT in the loop reports. One
             // entry of the wrong kind discards the whole answer, the valid card "One" included.
             return got.size() == 1 ? got[0] : nullptr;
         },
         0, table + ".genListGetCards not implemented"},
        // An empty map as the single card: an empty card of id 0.
        {"an empty card map", [&] { return pluginAnswer(UiGen::genListGetCard(table, request())); }, 0, ""},
    };
    for (const CardCase& c : cardCases) {
        SCOPED_TRACE(c.name);
        GenCardPtr card = c.ask();
        ASSERT_TRUE(card);
        EXPECT_EQ(card->objectId, c.objectId);
        EXPECT_EQ(labelOf(card), c.label);
    }
    // An empty label could also come from a column without controls, so the columns are checked on
    // their own.
    EXPECT_TRUE(pluginAnswer(UiGen::genListGetCard(table, request()))->columns.empty());

    // The arguments arrive as their JSON text; none as the empty text.
    GenRequest withArgs;
    // The test class returns its args text as the title, which makes the passed JSON visible. The
    // keys keep the order given here, and the number stays 3 without a fraction.
    withArgs.args = GenArgs{{"mode", DynValue(std::string("fast"))}, {"n", DynValue(int64_t{3})}};
    EXPECT_EQ(pluginAnswer(UiGen::genFormGetTitle(table, withArgs)), R"({"mode":"fast","n":3})");
    // An empty text is a valid answer of the plug-in. It is not replaced by the table name, which
    // is the title when there is no answer.
    EXPECT_EQ(pluginAnswer(UiGen::genFormGetTitle(table, request())), "");

    GenRequest form;
    form.objectId = 5;
    // The plug-in puts the object id and the number of search controls into its label: id 5 and
    // two controls give "Code 5 of 2".
    form.searchControls = GenControls{GenControl::textField("a", "a"), GenControl::textField("b", "b")};
    GenControls controls = pluginAnswer(UiGen::genFormGetControls(table, form));
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_EQ(controls[0]->label, "Code 5 of 2");

    // A save that throws: 0, the fall-back's last error, one console line.
    auto screen = GenListForm::getRegistered(table);
    // The thrown text does not travel to the caller. It goes to the console, while the screen
    // object fetched above keeps the fall-back's message in lastError.
    EXPECT_EQ(pluginAnswer(UiGen::genFormSave(table, request())), 0);
    EXPECT_EQ(screen->lastError, table + ".genFormSave not implemented");
    EXPECT_EQ(test::FolderTest::countOf(consoleText(), "the store is closed"), 1u) << consoleText();
    GenRequest del;
    del.objectId = 9;
    // The plug-in returns the id it was given, so 9 shows that the answer is passed through and
    // not replaced by the fall-back's 0.
    EXPECT_EQ(pluginAnswer(UiGen::genFormDelete(table, del)), 9);

    // No genGetSearchCode: the drop-down display's code.
    GenRequest code;
    code.objectId = 4;
    EXPECT_EQ(pluginAnswer(UiGen::genGetDropdownDisplay(table, code)), "C4 - Name 4");
    // The code is what stands before " - " in the display text: "C4 - Name 4" gives "C4".
    EXPECT_EQ(pluginAnswer(UiGen::genGetSearchCode(table, code)), "C4");

    // An answer of another kind and a missing function: the fall-backs of GenListForm.
    EXPECT_TRUE(pluginAnswer(UiGen::genListFirstControls(table, request())).empty());
    EXPECT_TRUE(pluginAnswer(UiGen::genPreviewGetControls(table, request())).empty());
    EXPECT_EQ(pluginAnswer(UiGen::genListNavigateBack(table, request())), "");
    EXPECT_EQ(pluginAnswer(UiGen::genFormNavigateBack(table, request())), "");

    // The registration's flags and widths are the screen's.
    const GenProperty p = UiGen::genGetProperty(table);
    EXPECT_TRUE(p.listPreview);
    // This test sets no widths or flags, so 1000, 800 and the preview flag come from the entry
    // that listFormEntry builds.
    EXPECT_EQ(p.listMaxWidth, 1000.0);
    EXPECT_EQ(p.formMaxWidth, 800.0);
}

// The record has a registration but no source, so there is nothing to run. The screen still
// exists, and each call gives the fall-back that belongs to its kind.
TEST_F(GenListFormPluginTest, APluginWithoutItsFileAnswersEveryFallBack) {
    addPlugin("NOFILE", {}, memoOf({listFormEntry("Gone", "Gone")}));
    // Another plug-in's file: the folder of files is not empty.
    addPlugin("OTHER", {pluginExample("function")->source}, "[]");
    const std::vector<std::string> problems = PluginLoader::load();
    ASSERT_EQ(problems.size(), 1u) << joined(problems);  // no runtime, told; the screen is registered
    const std::string table = "Gone";
    // Where a list is expected, the fall-back is one card whose label names the table and the
    // function. The form controls below work the same way, while both titles fall back to the bare
    // table name.
    GenCards cards = pluginAnswer(UiGen::genListGetCards(table, request()));
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(labelOf(cards[0]), table + ".genListGetCards not implemented");
    EXPECT_EQ(labelOf(pluginAnswer(UiGen::genListGetCard(table, request()))), table + ".genListGetCard not implemented");
    EXPECT_EQ(pluginAnswer(UiGen::genListGetTitle(table, request())), table);
    EXPECT_EQ(pluginAnswer(UiGen::genFormGetTitle(table, request())), table);
    GenControls form = pluginAnswer(UiGen::genFormGetControls(table, request()));
    ASSERT_EQ(form.size(), 1u);
    EXPECT_EQ(form[0]->label, table + ".genFormGetControls not implemented");
    GenRequest one;
    one.objectId = 1;
    EXPECT_EQ(pluginAnswer(UiGen::genGetDropdownDisplay(table, one)), table + ".genGetDropdownDisplay not implemented");
    // The search code has a message of its own here. It is not cut out of the display text, as it
    // is when the plug-in answers the display.
    EXPECT_EQ(pluginAnswer(UiGen::genGetSearchCode(table, one)), table + ".genGetSearchCode not implemented");
    EXPECT_EQ(pluginAnswer(UiGen::genFormDelete(table, request())), 0);
    // A number cannot carry a message, so a failed delete answers 0 and leaves the reason in
    // lastError.
    EXPECT_EQ(GenListForm::getRegistered(table)->lastError, table + ".genFormDelete not implemented");
}

// The ListForm entries of the loader: colours, widths, a replaced folder screen put back, the
// protected screens, the later record winning.
TEST_F(GenListFormPluginTest, ListFormRegistrationsFollowTheirRulesAndGoWithTheNextLoad) {
    // Gives an entry its colours in one of three forms: a JSON list, a text that holds JSON, or no
    // key at all. The entry is taken by value, so the caller's own stays as it was.
    auto colours = [](nlohmann::ordered_json e, const char* how) {
        if (std::string(how) == "list") e["backgroundColors"] = nlohmann::ordered_json::array({"#112233"});
        else if (std::string(how) == "text") e["backgroundColors"] = R"(["#112233"])";
        else e.erase("backgroundColors");
        return e;
    };
    auto integerWidth = listFormEntry("Wide", "W");
    // A whole number on purpose: the loader wants a floating number here and refuses the
    // registration, so "Wide" gets no screen.
    integerWidth["formMaxWidth"] = 1000;
    auto badColour = listFormEntry("Grey", "G");
    // The first colour is valid and the second is not. One bad colour is enough to refuse the
    // whole registration.
    badColour["backgroundColors"] = nlohmann::ordered_json::array({"#ffffff", "grey"});
    // Fetched before loading, so that the screens can later be compared by identity with the ones
    // that were there at the start.
    const std::shared_ptr<GenListForm> discount = GenListForm::getRegistered(GenListForms::discount);
    const std::shared_ptr<GenListForm> login = GenListForm::getRegistered(GenListForms::login);
    ASSERT_TRUE(discount && login);
    // The messages count the registrations from 1 in this order, so "Wide" is number 4 and "Grey"
    // number 10. Moving an entry changes the numbers expected below.
    addPlugin("ONE", {pluginExample("ListForm")->source},
              memoOf({colours(listFormEntry("AsList", "ExampleListForm"), "list"),
                      colours(listFormEntry("AsText", "ExampleListForm"), "text"),
                      colours(listFormEntry("NoColours", "ExampleListForm"), "none"), integerWidth,
                      listFormEntry(GenListForms::discount, "ExampleListForm"),
                      listFormEntry(GenListForms::login, "ExampleListForm"),
                      listFormEntry(GenListForms::neskaPlugin, "ExampleListForm"),
                      listFormEntry(GenListForms::user, "ExampleListForm"),
                      listFormEntry("Shared", "First"), badColour,
                      plugin_fixture::hookEntry("canSave", "Doc", "form", "", "first")}));
    addPlugin("TWO", {pluginExample("ListForm")->source},
              memoOf({listFormEntry("Shared", "Second"), plugin_fixture::hookEntry("canSave", "Doc", "form", "", "second")}));
    const std::vector<std::string> problems = PluginLoader::load();
    const std::string all = joined(problems);
    // One for the width, one for the colour and three for the protected screens. Replacing the
    // discount screen and registering "Shared" in both plug-ins are allowed and add no problem.
    EXPECT_EQ(problems.size(), 5u) << all;
    EXPECT_NE(all.find("Plug-in ONE, registration 4: \"formMaxWidth\" is no floating number"), std::string::npos) << all;
    EXPECT_NE(all.find("Plug-in ONE, registration 10: \"backgroundColors\" holds \"grey\", no colour"), std::string::npos)
        << all;
    EXPECT_FALSE(GenListForm::getRegistered("Grey"));
    // The later record's hook of the same key wins too.
    EXPECT_EQ(PluginRegister::find(PluginEvent::canSave, "Doc")->methodName, "second");
    for (const std::string& name : {GenListForms::login, GenListForms::neskaPlugin, GenListForms::user})
        EXPECT_NE(all.find("the screen \"" + name + "\" may not be replaced"), std::string::npos) << all;

    struct ColourCase {
        std::string table;
        std::vector<ArgbColor> colours;
    };
    // "#112233" becomes 0xFF112233, with FF put in front as the alpha part. A registration without
    // colours gets the three default ones.
    for (const ColourCase& c : std::vector<ColourCase>{{"AsList", {0xFF112233}},
                                                       {"AsText", {0xFF112233}},
                                                       {"NoColours", {0xFFFFFFFF, 0xFFF5F5F5, 0xFFE3F2FD}}}) {
        SCOPED_TRACE(c.table);
        EXPECT_EQ(UiGen::genGetProperty(c.table).backgroundColors, c.colours);
    }
    EXPECT_FALSE(GenListForm::getRegistered("Wide"));
    auto replaced = std::dynamic_pointer_cast<GenListFormPlugin>(GenListForm::getRegistered(GenListForms::discount));
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->pluginCode, "ONE");
    // The same object as before loading, so the refused registration did not touch the login
    // screen.
    EXPECT_EQ(GenListForm::getRegistered(GenListForms::login), login);
    EXPECT_FALSE(std::dynamic_pointer_cast<GenListFormPlugin>(GenListForm::getRegistered(GenListForms::user)));
    auto shared = std::dynamic_pointer_cast<GenListFormPlugin>(GenListForm::getRegistered("Shared"));
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->className, "Second");
    EXPECT_EQ(shared->pluginCode, "TWO");

    // A plug-in list screen outlives the clearing of the folder's screens, a login's fresh folder
    // screens replace it, and the next load starts without it.
    GenListForm::clearRegisteredFolderSpecific();
    EXPECT_TRUE(GenListForm::getRegistered("Shared"));
    // Registers the folder's own screens again, which puts a host screen back in place of the
    // plug-in's discount screen.
    RegisterGenListForm::folder();
    EXPECT_FALSE(std::dynamic_pointer_cast<GenListFormPlugin>(GenListForm::getRegistered(GenListForms::discount)));
    NeskaPlugin one = test::must(NeskaPluginLDAO::getByCode("ONE")).value();
    // The change counts from the next load, which goes by the stored records. "ONE" then
    // contributes nothing.
    one.isActive = false;
    ASSERT_EQ(NeskaPluginLDAO::save(one), "");
    // No problems are left, because all five came from registrations of "ONE".
    EXPECT_TRUE(PluginLoader::load().empty());
    EXPECT_FALSE(GenListForm::getRegistered("AsList"));
    // "TWO" is still active and registers its screen again, so the name stays in use until the
    // plug-ins are unloaded.
    EXPECT_TRUE(GenListForm::getRegistered("Shared"));
    PluginLoader::unload();
    EXPECT_FALSE(GenListForm::getRegistered("Shared"));
}

// Two plug-ins replace the same screen one after the other. What comes back at the end has to be
// the host's screen from before the first of them, not the screen that the second one replaced.
TEST_F(GenListFormPluginTest, AReplacedFolderScreenIsPutBackWhenThePluginsGo) {
    const std::shared_ptr<GenListForm> discount = GenListForm::getRegistered(GenListForms::discount);
    addPlugin("ONE", {pluginExample("ListForm")->source}, memoOf({listFormEntry(GenListForms::discount, "A")}));
    addPlugin("TWO", {pluginExample("ListForm")->source}, memoOf({listFormEntry(GenListForms::discount, "B")}));
    EXPECT_TRUE(PluginLoader::load().empty());
    EXPECT_NE(GenListForm::getRegistered(GenListForms::discount), discount);
    PluginLoader::unload();
    // Compared by pointer: the very object from before loading is back, not a new screen of the
    // same kind.
    EXPECT_EQ(GenListForm::getRegistered(GenListForms::discount), discount);
}

// Runtimes come only from the files of active records directly in PLUGINS.
TEST_F(GenListFormPluginTest, OnlyTheFilesOfActiveRecordsGetARuntime) {
    addPlugin("abc", {pluginExample("function")->source}, "[]");
    // The last argument makes this record inactive, so it must not get a runtime although it has a
    // source like the other one.
    addPlugin("off", {pluginExample("function")->source}, "[]", false);
    const fs::path evc = test::must(PluginCompilation::evcPath("abc"));
    // Two decoys with valid content: a copy beside the real file with another extension, and
    // further down one with the right extension in a subfolder. Neither may be loaded.
    fs::copy_file(evc, fs::path(evc.string() + ".bak"));
    fs::create_directories(evc.parent_path() / "sub");
    fs::copy_file(evc, evc.parent_path() / "sub" / "xyz.evc");
    EXPECT_TRUE(PluginLoader::load().empty());
    // Only "abc" counts. The inactive record, the ".bak" copy and the file in the subfolder would
    // each raise the number.
    EXPECT_EQ(PluginRuntimes::size(), 1u);
    EXPECT_TRUE(PluginRuntimes::get("abc").ok());
    // Checked again after the lookup, because asking for a runtime must not add one.
    EXPECT_EQ(PluginRuntimes::size(), 1u);
}

}  // namespace gen_list_form_plugin_test
}  // namespace neska
