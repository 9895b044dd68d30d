/*
 * Checks the list, form and dropdown that show the methods found in a plug-in's source texts. Each
 * test stores sources for a plug-in, asks UiGenMethodLookup through a GenRequest and reads the
 * labels of the returned cards or controls. Methods are not records of their own: they are parsed
 * from the active sources, and an object id leads back to its method only together with the
 * plug-in's id. That id travels as parentId for lists and forms and as an argument for the
 * dropdown.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/dyn_value.h"
#include "base/tools/method_parser.h"
#include "model/om_client/neska_plugin.h"
#include "model/om_client/neska_plugin_source.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/plugin/ui_gen_method_lookup.h"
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

// Ten lines, the function on the last one.
const std::string kFirst = "// 1\n// 2\n// 3\n// 4\n// 5\n// 6\n// 7\n// 8\n// 9\nfirst() => 1;";
// Two classes with the same static method, so that neither the name nor the kind is enough to tell
// the two cards apart.
const std::string kSecond =
    "class A {\n  static String canSave() => '';\n}\nclass B {\n  static String canSave() => '';\n}";

// Starts each test with a plug-in SHOP that has no sources; the tests add what they need, and the
// refusal test relies on this empty start.
class MethodLookupTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        pluginId = addPlugin("SHOP");
    }
    static int64_t addPlugin(const std::string& code) {
        NeskaPlugin plugin = must(NeskaPluginLDAO::create());
        plugin.code = code;
        plugin.type = 2;
        // EXPECT and not ASSERT, because a GoogleTest ASSERT returns without a value and cannot
        // stand in a function that returns the id.
        EXPECT_EQ(NeskaPluginLDAO::save(plugin, false), "");
        return plugin.id;
    }
    static void addSource(const std::string& code, const std::string& name, const std::string& text, bool active = true) {
        NeskaPluginSource source = must(NeskaPluginSourceLDAO::create());
        source.code = code;
        source.name = name;
        source.memo = text;
        source.isActive = active;
        ASSERT_EQ(NeskaPluginSourceLDAO::save(source), "") << name;
    }
    // A negative parent stands for the plug-in of the fixture. This leaves 0 free to be sent as it
    // is, which is how the request without a plug-in is tested.
    GenCards cards(const std::string& filter = "", int offset = 0, int count = 0, int64_t parent = -1) {
        GenRequest r;
        r.parentId = parent < 0 ? pluginId : parent;
        r.filter = filter;
        r.offset = offset;
        r.count = count;
        r.context = page.ref();
        return answerOf(lookup.genListGetCards(r));
    }
    // The labels of a card by position: 0 is the name, 1 the kind, 2 the line and 3 the
    // declaration. A card with fewer controls makes at() throw and so fails the test.
    static std::string label(const GenCardPtr& card, size_t i) { return card->columns.at(0).controls.at(i)->label; }
    // The dropdown gets its plug-in through args, not parentId. Without a value the argument is
    // left out altogether, which is a case of its own for the lookup.
    std::string display(int64_t id, std::optional<int64_t> plugin) {
        GenRequest r;
        r.objectId = id;
        if (plugin) r.args = GenArgs{{"pluginId", DynValue(*plugin)}};
        return answerOf(lookup.genGetDropdownDisplay(r));
    }

    int64_t pluginId = 0;
    test::RecordingPageHost page;
    UiGenMethodLookup lookup;
};

// The active sources are parsed as one text, a blank line between them: lines count across
// them; two methods of one name keep two cards; the parse runs off the window thread.
TEST_F(MethodLookupTest, MethodsOfTheActiveSourcesWithLinesAcrossSources) {
    addSource("SHOP", "a", kFirst);
    addSource("SHOP", "b", "ignored() => 2;", false);
    addSource("SHOP", "c", "second() => 2;");
    addSource("SHOP", "d", kSecond);
    const GenCards all = cards();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(page.backgroundJobs, 1);
    EXPECT_EQ(label(all[0], 0), "first");
    EXPECT_EQ(label(all[0], 2), "Line: 10");
    EXPECT_EQ(label(all[1], 0), "second");
    EXPECT_EQ(label(all[1], 2), "Line: 12");
    EXPECT_EQ(label(all[1], 1), "MethodType.topLevelFunction");
    EXPECT_EQ(label(all[2], 0), "canSave");
    EXPECT_EQ(label(all[2], 1), "MethodType.classMethod (static)");
    EXPECT_EQ(label(all[3], 0), "canSave");
    // Ids must differ although the names are equal, or both cards would open the same method. They
    // are above 0 because 0 marks an error card.
    EXPECT_NE(all[2]->objectId, all[3]->objectId);
    EXPECT_GT(all[2]->objectId, 0);
    // Each card, its form and its display find their own method again.
    for (const GenCardPtr& card : all) {
        GenRequest r;
        r.objectId = card->objectId;
        r.parentId = pluginId;
        EXPECT_EQ(label(answerOf(lookup.genListGetCard(r)), 2), label(card, 2));
        const GenControls form = answerOf(lookup.genFormGetControls(r));
        ASSERT_EQ(form.size(), 6u);
        // The form holds the bare number where the card shows it with a prefix, so the prefix is
        // added before comparing.
        EXPECT_EQ("Line: " + Field::stringGet(form, "lineNumber"), label(card, 2));
        EXPECT_TRUE(form[0]->isReadOnly);
        EXPECT_EQ(display(card->objectId, pluginId), label(card, 0));
    }
    GenRequest detail;
    detail.objectId = all[2]->objectId;
    detail.parentId = pluginId;
    const GenControls form = answerOf(lookup.genFormGetControls(detail));
    EXPECT_EQ(Field::stringGet(form, "isStatic"), "Yes");
    EXPECT_EQ(Field::stringGet(form, "isAsync"), "No");
}

// Filter on the name or the kind, in lower case; paging only with an offset or a count.
TEST_F(MethodLookupTest, TheFilterAndThePages) {
    addSource("SHOP", "a", kFirst);
    addSource("SHOP", "d", kSecond);
    struct Case {
        std::string filter;
        int offset;
        int count;
        std::vector<std::string> names;
    };
    // The three methods in source order are first, canSave, canSave. "CLASS" is lowered and
    // matches the kind MethodType.classMethod, not a name. Offset 1 with count 1 gives the second
    // card, while count 0 means no upper bound and gives the last two. An offset of 3 is past the
    // end and gives an empty list, not an error.
    for (const Case& c : std::vector<Case>{{"", 0, 0, {"first", "canSave", "canSave"}},
                                           {"CLASS", 0, 0, {"canSave", "canSave"}},
                                           {"fir", 0, 0, {"first"}},
                                           {"", 1, 1, {"canSave"}},
                                           {"", 1, 0, {"canSave", "canSave"}},
                                           {"", 3, 5, {}},
                                           {"", 0, 2, {"first", "canSave"}}}) {
        std::vector<std::string> names;
        for (const GenCardPtr& card : cards(c.filter, c.offset, c.count)) names.push_back(label(card, 0));
        EXPECT_EQ(names, c.names) << c.filter << " " << c.offset << " " << c.count;
    }
}

// A declaration longer than 80 characters is cut to 77 and "..."; one of 80 is shown whole.
TEST_F(MethodLookupTest, ALongDeclarationIsCutAfter77Characters) {
    std::string of80;
    std::string of81;
    // Lengthens the text by one x at a time until the parser reports a declaration of exactly 80
    // and one of exactly 81 characters. Measuring the parsed text and not the input keeps the test
    // independent of what the parser counts as part of a declaration.
    for (int k = 1; k < 120 && (of80.empty() || of81.empty()); ++k) {
        const std::string text = "f() => '" + std::string(static_cast<size_t>(k), 'x') + "';";
        const auto parsed = must(PluginMethodParser::extractMethods(text));
        ASSERT_EQ(parsed.size(), 1u);
        if (parsed[0].sourceText.size() == 80) of80 = text;
        if (parsed[0].sourceText.size() == 81) of81 = text;
    }
    ASSERT_FALSE(of80.empty());
    ASSERT_FALSE(of81.empty());
    addSource("SHOP", "a", of80);
    const std::string shown80 = label(cards().at(0), 3);
    EXPECT_EQ(shown80.size(), 80u);
    EXPECT_EQ(shown80.find("..."), std::string::npos);
    // The longer text goes to a plug-in of its own, so its card is the first and only one in that
    // list.
    const int64_t other = addPlugin("OTHER");
    addSource("OTHER", "a", of81);
    const std::string shown81 = label(cards("", 0, 0, other).at(0), 3);
    // 77 characters and three dots make 80 again, the same size as the uncut text, so the dots
    // have to be checked as well.
    EXPECT_EQ(shown81.size(), 80u);
    EXPECT_EQ(shown81.substr(77), "...");
}

// The refusals: no plug-in, no active source, a source that does not parse, a missing id; the
// form stores and deletes nothing.
TEST_F(MethodLookupTest, TheRefusalsAreErrorCardsAndTexts) {
    EXPECT_EQ(label(cards("", 0, 0, 0).at(0), 0), "MethodLookup.genListGetCards: Plugin ID is required");
    // Must run before the first addSource below, while SHOP has no source at all.
    EXPECT_EQ(label(cards().at(0), 0), "MethodLookup.genListGetCards: No active source codes found for plugin SHOP");
    addSource("SHOP", "a", "f( => ;");
    // One text that cannot be parsed turns the whole list into a single card with id 0, so it
    // cannot be taken for a method.
    const GenCards broken = cards();
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_EQ(broken[0]->objectId, 0);
    GenRequest r;
    r.objectId = 42;
    r.parentId = pluginId;
    // The source that does not parse is still active, so asking for one card ends in an error card
    // too, not in a null pointer.
    EXPECT_EQ(answerOf(lookup.genListGetCard(r))->objectId, 0);
    EXPECT_EQ(display(0, pluginId), "");
    // Without a plug-in the id cannot be resolved, and the text says so; with one, the method is
    // looked for and reported as not found.
    EXPECT_EQ(display(42, std::nullopt), "method 42 (no plugin context)");
    EXPECT_EQ(display(42, pluginId), "method 42 not found");
    EXPECT_TRUE(answerOf(lookup.genFormGetControls({.objectId = 0, .parentId = pluginId})).empty());
    // The answer 0 stands for a refusal, and the reason is left in lastError. Each call is checked
    // before the next one replaces that text.
    EXPECT_EQ(answerOf(lookup.genFormSave({})), 0);
    EXPECT_EQ(lookup.lastError, "This form is read-only");
    EXPECT_EQ(answerOf(lookup.genFormDelete({})), 0);
    EXPECT_EQ(lookup.lastError, "Deletion not supported for this form");
    // With a parent the title names the plug-in by its code, read from the record; without one it
    // falls back to a general title.
    EXPECT_EQ(answerOf(lookup.genListGetTitle({.parentId = pluginId})), "Methods in Plugin 'SHOP'");
    EXPECT_EQ(answerOf(lookup.genListGetTitle({})), "Available Methods");
}

}  // namespace
}  // namespace neska
