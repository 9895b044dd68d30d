#include "screens/ui_gen/tools/ui_gen_example.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "base/services/shared_pref.h"
#include "base/services/translation_service.h"
#include "logic/business_logic/menu_tools/developer/example.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/register/register_gen_list_form.h"
#include "store/dao_client/color_grid_ldao.h"
#include "model/om_api/color_grid.h"
#include "support/answer_of.h"
#include "support/must.h"
#include "support/recording_page_host.h"
#include "support/rest_server.h"

namespace neska {
namespace ui_gen_example_test {

using test::answerOf;
using test::must;

class ExampleScreenTest : public test::RestFolderTest {
protected:
    void SetUp() override {
        test::RestFolderTest::SetUp();
        ASSERT_EQ(SharedPref::init(), "");
        ASSERT_EQ(SharedPref::set("isDeveloperMode", "true"), "");
    }
    GenControls controlsWith(const std::string& code) {
        GenControls controls = answerOf(screen->genFormGetControls({}));
        Field::setControlValue(controls, GenValue(code), "number");
        return controls;
    }
    std::shared_ptr<UiGenExample> screen = std::make_shared<UiGenExample>();
    test::RecordingPageHost page;
};

TEST_F(ExampleScreenTest, TheFormOffersTheRegistryInItsOrderAndStartsOnTheFirstKey) {
    EXPECT_EQ(answerOf(screen->genFormGetTitle({})), "Examples");
    const GenControls controls = answerOf(screen->genFormGetControls({}));
    std::vector<std::string> names;
    for (const GenControlPtr& c : controls) names.push_back(c->fieldName);
    EXPECT_EQ(names, (std::vector<std::string>{"", "", "number", "run", "elapsed"}));
    EXPECT_EQ(controls[0]->label, "This run the function that you select.\nThe result is shown in the DEBUG CONSOLE.");
    const GenControlPtr number = Field::getControl(controls, "number");
    EXPECT_EQ(number->label, "Choose the function");
    EXPECT_EQ(Field::codeDropdownGet(controls, "number"), "39");
    ASSERT_EQ(number->dropdownOrder.size(), Example::map().size());
    EXPECT_EQ(number->dropdownOrder.front(), "39");
    EXPECT_EQ(number->dropdownOrder.back(), "1");
    EXPECT_EQ(number->dropdownItems->at("21"), "processReturnedValueFromValidate");
    EXPECT_EQ(Field::getControl(controls, "run")->label, "Run");
    EXPECT_FALSE(screen->formSave);
    EXPECT_FALSE(screen->formDelete);
}

TEST_F(ExampleScreenTest, RunRunsTheTestAsABackgroundJobAndShowsItsResult) {
    const GenControls controls = controlsWith("21");
    const std::string answer = answerOf(UiGenExample::run(controls, page.ref()));
    EXPECT_TRUE(std::regex_match(
        answer, std::regex("\\{CMD:UPDATE_CONTROLS\\}\\{CMD:REFRESH\\}processReturnedValueFromValidate:\n\nDone in [0-9]+ milliseconds")))
        << answer;
    EXPECT_EQ(page.backgroundJobs, 1);
    EXPECT_TRUE(page.popups.empty());
    EXPECT_TRUE(std::regex_match(Field::getControl(controls, "elapsed")->label,
                                 std::regex("processReturnedValueFromValidate done in [0-9]+ ms")));
}

TEST_F(ExampleScreenTest, ACodeOutsideTheRegistryIsRefused) {
    for (const char* code : {"16", "0", "40", "abc", ""}) {
        EXPECT_EQ(answerOf(UiGenExample::run(controlsWith(code), page.ref())), std::string("Invalid code ") + code);
    }
    EXPECT_EQ(page.backgroundJobs, 0);
}

TEST_F(ExampleScreenTest, OutsideDeveloperModeNothingRuns) {
    ASSERT_EQ(SharedPref::set("isDeveloperMode", "false"), "");
    EXPECT_EQ(answerOf(UiGenExample::run(controlsWith("21"), page.ref())), "The examples run only in developer mode");
    EXPECT_EQ(page.backgroundJobs, 0);
}

TEST_F(ExampleScreenTest, ATestThatChangesDataAsksFirstNamingIt) {
    rest.addTableRoute("POST", "addpeppol", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("done", "text/plain");
    });
    struct Case {
        std::string button;  // "" : dismissed
        bool runs;
    };
    for (const Case& c : {Case{"", false}, Case{TS::l("4^Cancel"), false}, Case{TS::l("377^OK"), true}}) {
        page.answerPopup(c.button);
        const std::string answer = answerOf(UiGenExample::run(controlsWith("39"), page.ref()));
        EXPECT_EQ(answer.rfind("{CMD:UPDATE_CONTROLS}{CMD:REFRESH}addPeppol:\nstatusCode: 200\ndone\nDone in ", 0) == 0, c.runs) << answer;
        if (!c.runs) EXPECT_EQ(answer, "");
    }
    ASSERT_EQ(page.popups.size(), 3u);
    EXPECT_EQ(page.popups[0].message, "Test 39 - addPeppol changes data here or on the server. Run it?");
    EXPECT_EQ(page.backgroundJobs, 1);
    EXPECT_EQ(rest.requestsTo("POST", "addpeppol"), 1);
}

TEST_F(ExampleScreenTest, AFailingTestShowsTheErrorText) {
    const std::string answer = answerOf(UiGenExample::run(controlsWith("25"), page.ref()));
    EXPECT_EQ(answer, "{CMD:UPDATE_CONTROLS}{CMD:REFRESH}Error: test exception");
}

TEST_F(ExampleScreenTest, TheColourGridTestDrivesTheScreenRouterAndSavesAGrid) {
    RegisterGenListForm::folder();
    UiGenExample::installExampleHooks({});
    ColorGrid grid = must(ColorGridLDAO::create());
    grid.colorGridId = "BASIC";
    grid.names = {"Basic colours"};
    ASSERT_EQ(ColorGridLDAO::justSaveSync(grid), "");
    std::vector<std::string> printed;
    Example::setPrintCapture(&printed);
    const std::string result = Example::main(19);
    Example::setPrintCapture(nullptr);
    ASSERT_EQ(result.rfind("gen:\n\nDone in ", 0), 0u) << result;
    const std::vector<std::string> lines(printed.begin() + 4, printed.end() - 1);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "*** List card ColorGrid ***");
    EXPECT_EQ(lines[1], std::to_string(grid.id));
    EXPECT_EQ(lines[2], "colors");
    EXPECT_EQ(lines[3], "  *** List card Color ***");
    const auto at = std::find(lines.begin(), lines.end(), "*** List controls ColorGrid ***");
    ASSERT_NE(at, lines.end());
    // One line per control: type, field name, label, value and initial value.
    EXPECT_NE(std::find(at, lines.end(), "textField - @colorGridId - Code -  - "), lines.end());
    const std::optional<ColorGrid> saved = must(ColorGridLDAO::getByColorGridIdSync("TEST1"));
    ASSERT_TRUE(saved.has_value());
    // The list printed last holds the new grid too.
    EXPECT_EQ(lines.back(), std::to_string(saved->id));
}

}  // namespace ui_gen_example_test
}  // namespace neska
