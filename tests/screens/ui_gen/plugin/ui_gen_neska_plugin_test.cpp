#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/services/shared_pref.h"
#include "model/om_client/neska_plugin.h"
#include "model/services/maps.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/plugin/ui_gen_neska_plugin.h"
#include "store/dao_client/lookup_codes/neska_plugin_ldao.h"
#include "support/answer_of.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::answerOf;

class UiGenNeskaPluginTest : public test::FolderTest {
protected:
    // The preferences file of the test's own working folder.
    void SetUp() override {
        test::FolderTest::SetUp();
        ASSERT_EQ(SharedPref::init(), "");
    }
    static void store(const std::string& code, const std::string& description, int64_t type, bool active) {
        NeskaPlugin plugin = test::must(NeskaPluginLDAO::create());
        plugin.code = code;
        plugin.description = description;
        plugin.type = type;
        plugin.isActive = active;
        ASSERT_EQ(NeskaPluginLDAO::save(plugin, false), "") << code;
    }
    std::shared_ptr<UiGenNeskaPlugin> screen = std::make_shared<UiGenNeskaPlugin>();
};

// The switch shows the preference and its change stores it and redraws the page, whichever way.
TEST_F(UiGenNeskaPluginTest, TheDeveloperSwitchShowsAndStoresThePreference) {
    struct Case {
        std::string stored;
        bool shown;
        bool turnedTo;
        std::string storedAfter;
    };
    for (const Case& c : std::vector<Case>{{"", false, true, "true"},
                                           {"true", true, false, "false"},
                                           {"false", false, true, "true"}}) {
        ASSERT_EQ(SharedPref::set("isDeveloperMode", c.stored), "");
        const GenControls controls = answerOf(screen->genListFirstControls({}));
        ASSERT_EQ(controls.size(), 1u);
        const GenControlPtr& developer = controls[0];
        EXPECT_EQ(developer->controlType, GenControlType::switchBox);
        EXPECT_EQ(developer->fieldName, "isDeveloperMode");
        EXPECT_EQ(developer->label, "Developer mode");
        EXPECT_EQ(Field::booleanGet(controls, "isDeveloperMode"), c.shown) << c.stored;
        ASSERT_TRUE(developer->validate);
        Field::setControlValue(controls, GenValue(c.turnedTo), "isDeveloperMode");
        EXPECT_EQ(answerOf(developer->validate(controls, PageRef{})), "{CMD:REFRESH_PAGE}");
        EXPECT_EQ(SharedPref::get("isDeveloperMode"), std::optional<std::string>(c.storedAfter));
        EXPECT_EQ(SharedPref::isDeveloperMode(), c.turnedTo);
    }
}

// One card per plug-in in code order: the code in bold, grey when inactive; the description and
// the type's label on two lines, an empty part left out, a type the map lacks named by number.
TEST_F(UiGenNeskaPluginTest, EachPluginIsACardWithItsCodeDescriptionAndType) {
    store("ZETA", "", 7, false);
    store("ALPHA", "Prices per region", 2, true);
    std::string interpreted;
    for (const auto& [code, label] : Maps::neskaPluginTypes())
        if (code == "2") interpreted = label;
    ASSERT_FALSE(interpreted.empty());

    const GenCards cards = answerOf(screen->genListGetCards({.count = 20}));
    ASSERT_EQ(cards.size(), 2u);
    struct Expected {
        std::string title;
        ArgbColor colour;
        std::string body;
    };
    const std::vector<Expected> expected{{"ALPHA", 0xFF000000, "Prices per region\n" + interpreted},
                                         {"ZETA", 0xFF9E9E9E, "unknown 7"}};
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const GenControls& left = cards[i]->columns.at(0).controls;
        ASSERT_GE(left.size(), 2u);
        EXPECT_EQ(left[0]->label, expected[i].title);
        ASSERT_TRUE(left[0]->textStyle && left[0]->textStyle->color);
        EXPECT_EQ(*left[0]->textStyle->color, expected[i].colour) << expected[i].title;
        EXPECT_EQ(left[0]->textStyle->fontWeight, 700);
        EXPECT_EQ(left[1]->label, expected[i].body);
        // The single card of a refresh is the same card.
        const GenCardPtr one = answerOf(screen->genListGetCard({.objectId = cards[i]->objectId}));
        EXPECT_EQ(one->columns.at(0).controls.at(1)->label, expected[i].body);
    }
    EXPECT_EQ(answerOf(screen->genListGetCards({.filter = "zeta", .count = 20})).size(), 1u);
    EXPECT_EQ(answerOf(screen->genListGetTitle({})), "Plugins");
}

}  // namespace
}  // namespace neska
