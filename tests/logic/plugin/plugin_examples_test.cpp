/*
 * Runs the plug-in examples through the method parser and the library checker and compares the
 * outcome with a table written by hand. The first test walks that table and pluginExamples() in
 * step, by index, so both must keep the same order. For each example it compares the parsed names,
 * then checks the source together with a small runner that calls its functions. The other two
 * tests feed the checker libraries that must fail, and pin the one diagnostic each gives.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/tools/method_parser.h"
#include "base/tools/plugin_lang/plugin_checker.h"
#include "logic/plugin/plugin_examples.h"

namespace neska {
namespace {

using plugin_lang::checkLibrary;
using plugin_lang::diagnosticsText;
using plugin_lang::SourceText;

// A parse failure becomes a single "ERROR ..." entry, so the comparison of names fails and shows
// the parser's own text. The " async" suffix makes a lost or added async marker fail too.
std::vector<std::string> registeredNames(const std::string& source) {
    auto r = MethodParser::extractMethods(source);
    if (!r.ok()) return {"ERROR " + r.error()};
    std::vector<std::string> out;
    for (const MethodInfo& m : r.value()) out.push_back(m.registeredName() + (m.isAsync ? " async" : ""));
    return out;
}

// Each example, the functions a registration names, and a call of each with the values its runner
// passes (the checker counts them).
struct Expected {
    // Also the name the example's source gets in the checked library.
    std::string functionType;
    std::vector<std::string> names;
    // Whole statements, semicolons included, since they are pasted as they stand into the body of
    // run().
    std::string runnerCalls;
};

// A new example needs a row here at the same position it has in pluginExamples().
const std::vector<Expected>& expected() {
    static const std::vector<Expected> table = {
        {"validate", {"validBeforeSave async"}, "validBeforeSave([], '{\"objectId\": 1}');"},
        {"afterBuildUI", {"exampleAfterBuildUI"}, "exampleAfterBuildUI([]);"},
        {"buildMenu", {"exampleBuildMenu async"}, "exampleBuildMenu([]);"},
        {"canSave", {"source2.canSave async"}, "source2.canSave('Item', [], 1);"},
        {"beforeSave", {"source2.beforeSave async"}, "source2.beforeSave([], 'Item', {'id': 1});"},
        {"function", {"testFunc async"}, "testFunc([], {});"},
        {"ListForm",
         {"ExampleListForm.genListGetTitle async", "ExampleListForm.genListFirstControls async",
          "ExampleListForm.genListGetCards async", "ExampleListForm.genListGetCard async",
          "ExampleListForm.genListNavigateBack async", "ExampleListForm.genPreviewGetControls async",
          "ExampleListForm.genGetDropdownDisplay async", "ExampleListForm.genGetSearchCode async",
          "ExampleListForm.genFormGetTitle async", "ExampleListForm.genFormGetControls async",
          "ExampleListForm.genFormSave async", "ExampleListForm.genFormDelete async",
          "ExampleListForm.genFormNavigateBack async"},
         "ExampleListForm.genListGetTitle(0, '', '');\n"
         "ExampleListForm.genListFirstControls(0, '', '');\n"
         "ExampleListForm.genListGetCards('', 0, 20, 0, '', [], '');\n"
         "ExampleListForm.genListGetCard(1, '', 0, [], '');\n"
         "ExampleListForm.genListNavigateBack([]);\n"
         "ExampleListForm.genPreviewGetControls(1, false, '');\n"
         "ExampleListForm.genGetDropdownDisplay(1, '');\n"
         "ExampleListForm.genGetSearchCode(1, '');\n"
         "ExampleListForm.genFormGetTitle(1, 0, '', '', '');\n"
         "ExampleListForm.genFormGetControls(1, 0, '', '', '', [], '');\n"
         "ExampleListForm.genFormSave([], 1, 0, '', null, '', '');\n"
         "ExampleListForm.genFormDelete(1, '');\n"
         "ExampleListForm.genFormNavigateBack([], 1);"},
    };
    return table;
}

TEST(PluginExamplesTest, ParseCheckAndListTheirFunctions) {
    // Fatal on a mismatch, because the loop reads both lists with one index.
    ASSERT_EQ(pluginExamples().size(), expected().size());
    for (size_t i = 0; i < expected().size(); ++i) {
        const Expected& e = expected()[i];
        const PluginExample& example = pluginExamples()[i];
        SCOPED_TRACE(e.functionType);
        EXPECT_EQ(example.functionType, e.functionType);
        // Compares addresses: the lookup must hand out the listed element itself, not an equal
        // copy.
        EXPECT_EQ(pluginExample(e.functionType), &example);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        EXPECT_EQ(example.source.rfind("//", 0), 0u) << "an example starts by saying what it does";
        EXPECT_EQ(registeredNames(example.source), e.names);
        // Both sources form one library, so the runner's calls are checked against the example's
        // declarations.
        const std::vector<SourceText> library = {{e.functionType, example.source}, {"runner", "void run() {\n" + e.runnerCalls + "\n}"}};
        EXPECT_EQ(diagnosticsText(checkLibrary(library, {})), "");
    }
    EXPECT_EQ(pluginExample("missing"), nullptr);
}

// A call with one value too few is caught, so the runner calls above do check the counts.
TEST(PluginExamplesTest, AValueTooFewForARunnerIsCaught) {
    const std::vector<SourceText> library = {{"canSave", pluginExample("canSave")->source},
                                             {"runner", "void run() {\n  source2.canSave('Item', []);\n}"}};
    const auto d = checkLibrary(library, {});
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].toString(), "source 'runner', line 2, column 3: 'source2.canSave' takes 3 values, 2 given");
}

// canSave and beforeSave both declare source2: they cannot share a plug-in.
TEST(PluginExamplesTest, CanSaveAndBeforeSaveCannotShareAPlugin) {
    const std::vector<SourceText> library = {{"canSave", pluginExample("canSave")->source},
                                             {"beforeSave", pluginExample("beforeSave")->source}};
    const auto d = checkLibrary(library, {});
    // The clash gives one diagnostic for the pair, not one per source.
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].source, "beforeSave");
    // These line numbers follow the examples' text: a line added above source2 in either one
    // shifts them.
    EXPECT_EQ(d[0].line, 4);
    EXPECT_NE(d[0].message.find("in source 'canSave' line 3 and in source 'beforeSave' line 4"), std::string::npos) << d[0].message;
}

}  // namespace
}  // namespace neska
