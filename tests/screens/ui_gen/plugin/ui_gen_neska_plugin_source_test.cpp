/*
 * Exercises the screen that lists, edits, checks and deletes the source texts of one plug-in, with
 * a store in a test folder. The fixture stores the plug-in SHOP and passes its id as the parent of
 * the requests, because a new source takes its plug-in code from there. Tests set text on the
 * returned controls, press a button or save, and then compare the answer with what the store
 * holds. Compile checks run as background jobs that the page host counts.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/string_tools.h"
#include "logic/plugin/plugin_examples.h"
#include "model/om_client/neska_plugin.h"
#include "model/om_client/neska_plugin_source.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/page_primitives.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/plugin/ui_gen_neska_plugin_source.h"
#include "store/dao_client/lookup_codes/neska_plugin_ldao.h"
#include "store/dao_client/lookup_codes/neska_plugin_source_ldao.h"
#include "support/answer_of.h"
#include "support/folder_test.h"
#include "support/must.h"
#include "support/recording_page_host.h"

namespace neska {
namespace {

using test::answerOf;
using test::must;

class NeskaPluginSourceTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        // The plug-in has to be stored before any form is built, since the source screen looks it
        // up by id; its id is kept for the requests.
        NeskaPlugin plugin = must(NeskaPluginLDAO::create());
        plugin.code = "SHOP";
        plugin.type = 2;
        ASSERT_EQ(NeskaPluginLDAO::save(plugin, false), "");
        pluginId = plugin.id;
    }
    void TearDown() override {
        // The screen size source is set globally, so a height chosen by one test would otherwise
        // still shape the forms of the next.
        setScreenMetricsSource({});
        test::FolderTest::TearDown();
    }
    // Writes through the DAO, past the form's trimming and its rule that a save makes the source
    // active, so inactive or broken sources can be set up.
    static int64_t addSource(const std::string& name, const std::string& text, bool active = true) {
        NeskaPluginSource source = must(NeskaPluginSourceLDAO::create());
        source.code = "SHOP";
        source.name = name;
        source.memo = text;
        source.isActive = active;
        EXPECT_EQ(NeskaPluginSourceLDAO::save(source), "") << name;
        return source.id;
    }
    GenControls form(int64_t id) { return answerOf(screen->genFormGetControls({.objectId = id, .parentId = pluginId})); }
    std::string press(const GenControls& controls, const std::string& button) {
        const GenControlPtr c = Field::getControl(controls, button);
        // The button's name is part of the answer, so a failed comparison tells which control was
        // missing or had nothing to run.
        if (!c || !c->validate) return "no button " + button;
        return answerOf(c->validate(controls, page.ref()));
    }
    // The icons are addressed by position; index 3 is the canSave example.
    std::string pressExample(const GenControls& controls, size_t icon) {
        return answerOf(Field::getControl(controls, "btnExampleSourceCode")->expandIcons.at(icon).validate(controls, page.ref()));
    }
    // Id 0 saves a new source. A refusal answers 0 too, with the reason in the screen's lastError.
    int64_t save(const GenControls& controls, int64_t id) {
        GenRequest r;
        r.controls = controls;
        r.objectId = id;
        r.parentId = pluginId;
        r.context = page.ref();
        return answerOf(screen->genFormSave(r));
    }

    int64_t pluginId = 0;
    test::RecordingPageHost page;
    std::shared_ptr<UiGenNeskaPluginSource> screen = std::make_shared<UiGenNeskaPluginSource>();
};

// The list: the plug-in's title, its own search field read for the cards, inactive ones grey.
TEST_F(NeskaPluginSourceTest, TheListShowsThePluginsSourcesFilteredByItsOwnSearch) {
    addSource("main", "f() => 1;");
    addSource("helpers", "g() => 2;", false);
    EXPECT_EQ(answerOf(screen->genListGetTitle({.parentId = pluginId})), "Code for plugin 'SHOP'");
    GenControls header = answerOf(screen->genListFirstControls({.parentId = pluginId}));
    ASSERT_TRUE(Field::getControl(header, "filter")->onChanged);
    EXPECT_EQ(answerOf(Field::getControl(header, "filter")->onChanged(header, page.ref())),
              std::optional<std::string>("{CMD:REFRESH_LIST}"));
    // The search text travels in the header's controls and not in the screen, so the same header
    // must be passed again for a filter to have effect.
    const GenCards all = answerOf(screen->genListGetCards({.parentId = pluginId, .count = 20, .controls = header}));
    ASSERT_EQ(all.size(), 2u);
    // The source added second comes first in the list, so cards are not in the order of adding.
    EXPECT_EQ(all[0]->columns.at(0).controls.at(0)->label, "helpers");
    EXPECT_EQ(*all[0]->columns.at(0).controls.at(0)->textStyle->color, 0xFF9E9E9E);
    // The blanks around the word are ignored: "  main " still finds "main" and leaves out
    // "helpers".
    Field::stringSet(header, "  main ", "filter");
    const GenCards some = answerOf(screen->genListGetCards({.parentId = pluginId, .count = 20, .controls = header}));
    ASSERT_EQ(some.size(), 1u);
    EXPECT_EQ(some[0]->columns.at(0).controls.at(0)->label, "main");
    // A list without its plug-in says so on its card.
    EXPECT_EQ(answerOf(screen->genListGetCards({.parentId = 0, .count = 20})).at(0)->objectId, 0);
}

// The example goes only into a field that is empty or blank; an unknown type is refused.
TEST_F(NeskaPluginSourceTest, AnExampleIsInsertedOnlyIntoAnEmptySource) {
    GenControls controls = form(0);
    EXPECT_EQ(Field::stringGet(controls, "pluginCode"), "SHOP");
    EXPECT_TRUE(Field::getControl(controls, "pluginCode")->isReadOnly);
    EXPECT_FALSE(Field::getControl(controls, "sourceName")->isReadOnly);
    ASSERT_EQ(Field::getControl(controls, "btnExampleSourceCode")->expandIcons.size(), 7u);
    Field::stringSet(controls, "  \n  ", "sourceCode");
    EXPECT_EQ(pressExample(controls, 3), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(Field::stringGet(controls, "sourceCode"), StringTools::trim(pluginExample("canSave")->source));
    // The field now holds the canSave example, so a second press answers with a message, and the
    // check after it shows that the text was not replaced.
    EXPECT_EQ(pressExample(controls, 0), "Empty the source code before to inject the example of code");
    EXPECT_EQ(Field::stringGet(controls, "sourceCode"), StringTools::trim(pluginExample("canSave")->source));
    // The field is still filled at this point, yet the answer is about the type, so the type is
    // checked before the field's content.
    EXPECT_EQ(UiGenNeskaPluginSource::updateExampleCode("nothing", controls), "ERROR: functionType nothing not found");
}

// Verify tests the field's text alone, Compile the plug-in's active sources; each off the window
// thread, nothing stored.
TEST_F(NeskaPluginSourceTest, VerifyAndCompileTestTheTextsAndStoreNothing) {
    GenControls controls = form(0);
    struct Case {
        std::string text;
        std::string answerStart;
    };
    // Blank text is refused before a job is started, while the other two are really compiled.
    // Three presses therefore make the two background jobs counted below.
    for (const Case& c : std::vector<Case>{{"   ", "ERROR: source code is empty"},
                                           {"f() => 'x';", "source code verified successfully"},
                                           {"f( => ;", "ERROR: "}}) {
        Field::stringSet(controls, c.text, "sourceCode");
        EXPECT_EQ(press(controls, "btnVerify").rfind(c.answerStart, 0), 0u) << c.text;
    }
    EXPECT_EQ(page.backgroundJobs, 2);
    GenControls header = answerOf(screen->genListFirstControls({.parentId = pluginId}));
    // No active source: an empty library compiles.
    addSource("off", "f( => ;", false);
    EXPECT_EQ(press(header, "btnCompile"), "code compiled successfully");
    // The same broken text, now active, turns the answer into an error.
    addSource("on", "f( => ;");
    EXPECT_EQ(press(header, "btnCompile").rfind("ERROR: ", 0), 0u);
    EXPECT_EQ(must(NeskaPluginSourceLDAO::getList("SHOP")).size(), 2u);
}

// A save stores the text trimmed and the source active; a new source named like another, or
// without a name, is refused; an existing one keeps its name.
TEST_F(NeskaPluginSourceTest, ASaveTrimsTheTextAndRefusesATakenOrMissingName) {
    // Stored inactive, so that the active flag read back later can only come from the save.
    const int64_t main = addSource("main", "old", false);
    GenControls edit = form(main);
    EXPECT_TRUE(Field::getControl(edit, "sourceName")->isReadOnly);
    Field::stringSet(edit, "\n\n  f() => 1;  \n\n", "sourceCode");
    EXPECT_EQ(save(edit, main), main);
    const NeskaPluginSource stored = must(NeskaPluginSourceLDAO::get(main));
    EXPECT_EQ(stored.memo, "f() => 1;");
    EXPECT_TRUE(stored.isActive);
    struct Case {
        std::string pluginCode;
        std::string name;
        std::string error;
    };
    // The first case collides with the source stored above. The others fail on a missing name, a
    // missing plug-in code and a code that no plug-in has.
    for (const Case& c : std::vector<Case>{{"SHOP", "main", "A source code with the same name already exists"},
                                           {"SHOP", "", "Plugin source name cannot be empty"},
                                           {"", "x", "Plugin code cannot be empty"},
                                           {"NONE", "x", "Plugin with code 'NONE' does not exist"}}) {
        GenControls fresh = form(0);
        // The control is read-only for the user, but a test can still set it; this is how the
        // save's own check of the code is reached.
        Field::stringSet(fresh, c.pluginCode, "pluginCode");
        Field::stringSet(fresh, c.name, "sourceName");
        EXPECT_EQ(save(fresh, 0), 0) << c.name;
        EXPECT_EQ(screen->lastError, c.error);
    }
    EXPECT_EQ(must(NeskaPluginSourceLDAO::getList("SHOP")).size(), 1u);
    // With neither a source nor a plug-in to go by, the form consists of one text control with the
    // error.
    const GenControls orphan = answerOf(screen->genFormGetControls({.objectId = 0, .parentId = 0}));
    ASSERT_EQ(orphan.size(), 1u);
    EXPECT_NE(orphan[0]->label.find("parentId cannot be 0 when objectId is 0"), std::string::npos);
}

// A deleted source offers only Undelete, which brings it back through the same delete.
TEST_F(NeskaPluginSourceTest, ADeletedSourceOffersOnlyUndelete) {
    const int64_t id = addSource("main", "f() => 1;");
    // Delete works as a switch: the first call removes the source and the same call further down
    // brings it back, both answering with its id.
    EXPECT_EQ(answerOf(screen->genFormDelete({.objectId = id})), id);
    // The list leaves out a deleted source, but the record can still be read by its id, which is
    // how the form below can offer Undelete.
    EXPECT_TRUE(must(NeskaPluginSourceLDAO::getList("SHOP")).empty());
    const GenControls deleted = form(id);
    EXPECT_FALSE(Field::getControl(deleted, "btnVerify"));
    EXPECT_EQ(deleted.back()->label, "Undelete");
    EXPECT_EQ(answerOf(screen->genFormDelete({.objectId = id})), id);
    EXPECT_EQ(must(NeskaPluginSourceLDAO::getList("SHOP")).size(), 1u);
    EXPECT_EQ(answerOf(screen->genFormDelete({.objectId = 0})), 0);
    EXPECT_EQ(screen->lastError, "ERROR: UiGenNeskaPluginSource.genFormDelete requires objectId != 0");
}

// The source field's height follows the screen: 30 lines at 800 px, never fewer than 10.
TEST_F(NeskaPluginSourceTest, TheSourceFieldHeightFollowsTheScreen) {
    struct Case {
        double height;
        int lines;
    };
    // From 800 to 1000 px the field gains 12 lines. At that rate 400 px would leave only 6, so the
    // 10 expected there, as at height 0, is the lower limit.
    for (const Case& c : std::vector<Case>{{800, 30}, {400, 10}, {1000, 42}, {0, 10}}) {
        EXPECT_EQ(UiGenNeskaPluginSource::_getMaxLines(c.height), c.lines) << c.height;
        // The height is copied into the lambda because the source stays set after this pass of the
        // loop, when c no longer exists.
        setScreenMetricsSource([h = c.height] { return ScreenMetrics{1200, h}; });
        // The form is built anew for each height, after the source is set, because the line count
        // is given to the control when the form is made.
        EXPECT_EQ(Field::getControl(form(0), "sourceCode")->maxLines, std::optional<int>(c.lines)) << c.height;
    }
}

}  // namespace
}  // namespace neska
