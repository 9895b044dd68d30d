/*
 * Covers the settings groups whose answers come from other tables: the search drop-downs from
 * families and analytic codes, the levy options from the tax settings, and the orders view from
 * the warehouses. Each test fills those tables in a test folder, then lets the group read them
 * through initialize(), updateUsedTaxes() or init(). The groups hold what they read, so rows have
 * to be stored before that call. Use keeps its options in a static cache, which the fixture clears
 * on both sides of a test.
 */
#include <gtest/gtest.h>

#include "logic/services/settings/settings.h"
#include "logic/services/settings/settings_order.h"
#include "logic/services/settings/settings_pos.h"
#include "logic/services/settings/settings_tax.h"
#include "logic/services/settings_service.h"
#include "logic/services/use.h"
#include "model/om_api/analytics.h"
#include "model/om_api/analytics_structure.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "support/analytics_fixture.h"
#include "support/folder_test.h"

namespace neska {
namespace {

// Settings groups that read other tables of a real folder.
class SettingsLookupsTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        Use::clearCache();
    }
    void TearDown() override {
        test::FolderTest::TearDown();
        // Cleared after the folder is gone, so that options read from it do not reach a later
        // test.
        Use::clearCache();
    }
    // B1 deliberately gets no name, to show the fallback on the code; the others are called "Name
    // B2", "Name M1" and so on.
    static void addCode(const std::string& level, const std::string& id, const std::string& parent) {
        test::addItemAnalyticsCode(level, id, parent, id == "B1" ? "" : "Name " + id);
    }
    // Fills text value 0 with the code and 1 with the name. Flags are set by position from index
    // 0, and those not passed keep what create() gave them.
    static void addCode(LookupCodeLDAO& table, const std::string& code, const std::string& name,
                        std::vector<bool> booleans = {}) {
        LookupCode c = LookupCodeLDAO::create();
        c.code = code;
        c.valueAlphas[0] = code;
        c.valueAlphas[1] = name;
        for (size_t i = 0; i < booleans.size(); ++i) c.valueBooleans[i] = booleans[i];
        ASSERT_EQ(table.save(c), "");
    }
};

TEST_F(SettingsLookupsTest, DropdownSearchesListFamiliesOrTheCodesOfTheirLevel) {
    LookupCodeLDAO families("ARTFAMILY");
    addCode(families, "SHOES", "Shoes");
    test::addItemAnalyticsLevel("1", "Brand", false);
    test::addItemAnalyticsLevel("2", "Model", true);
    addCode("1", "B1", "");
    addCode("1", "B2", "");
    addCode("2", "M1", "B1");
    addCode("2", "M2", "B2");

    // No source is saved yet, so the defaults apply: drop-down 1 lists the families and drop-down
    // 2 the codes of level 1.
    SettingsPos::initialize(true);
    EXPECT_EQ(SettingsPos::getSearchMap(1, ""), (Maps::CodeLabels{{"", ""}, {"SHOES", "Shoes"}}));
    EXPECT_EQ(SettingsPos::getSearchList(1).back(), (CodeName{"SHOES", "Shoes"}));
    // For analytic codes the map repeats the code as its label, while the list below carries the
    // name: B2 is "B2" here and "Name B2" there. Both begin with an empty choice.
    EXPECT_EQ(SettingsPos::getSearchMap(2, ""), (Maps::CodeLabels{{"", ""}, {"B1", "B1"}, {"B2", "B2"}}));
    // A code without a name shows its code.
    EXPECT_EQ(SettingsPos::getSearchList(2), (std::vector<CodeName>{{"", ""}, {"B1", "B1"}, {"B2", "Name B2"}}));

    // Drop-down 2 on level 2 under drop-down 1 on level 1: only the children of the chosen code.
    SettingsPos::saveSearchSource(1, 2);
    // Sources count from 0: none, families, level 1, level 2. So 2 means level 1 and 3 means level
    // 2.
    SettingsPos::saveSearchSource(2, 3);
    ASSERT_TRUE(SettingsPos::isChildOfPreviousDropdown(2));
    // M1 was added under B1 and M2 under B2, so each parent leaves one model next to the empty
    // choice.
    EXPECT_EQ(SettingsPos::getSearchMap(2, "B1"), (Maps::CodeLabels{{"", ""}, {"M1", "M1"}}));
    EXPECT_EQ(SettingsPos::getSearchList(2, "B2"), (std::vector<CodeName>{{"", ""}, {"M2", "Name M2"}}));
    // Not a child any more: every code of the level.
    SettingsPos::saveSearchSource(1, 1);
    // Three entries are the empty choice and two codes; the parent "B1" that is passed no longer
    // filters.
    EXPECT_EQ(SettingsPos::getSearchMap(2, "B1").size(), 3u);

    SettingsPos::saveSearchSource(2, 0);
    // Without a source even the empty choice is missing.
    EXPECT_TRUE(SettingsPos::getSearchMap(2, "").empty());
    EXPECT_THROW(SettingsPos::getSearchMap(3, ""), std::out_of_range);
}

TEST_F(SettingsLookupsTest, LevyOptionsFollowTheDefinedLevies) {
    // Switched on beforehand to show that the update also turns off a levy that no tax setting
    // names.
    ASSERT_EQ(Use::save("BEBAT", true), "");
    ASSERT_EQ(SettingsService::saveSettingIsolateSync("COUNT_TAX", DynValue(3)), "");
    ASSERT_EQ(Settings::save(SettingsTax::keyType(1), "RECUPEL"), "");
    // Type 2 is left unset and type 3 names an unknown levy; neither may switch an option on or
    // keep RECUPEL from being set.
    ASSERT_EQ(Settings::save(SettingsTax::keyType(3), "NOT_A_LEVY"), "");
    SettingsTax::updateUsedTaxes();
    Use::clearCache();  // read back what was stored
    for (const char* levy : {"BEBAT", "RECUPEL", "FOSTPLUS", "AUVIBEL", "REPROBEL"})
        EXPECT_EQ(Use::get(levy), std::string(levy) == "RECUPEL") << levy;
}

TEST_F(SettingsLookupsTest, TheOrdersViewReadsTheWarehouses) {
    // A folder without warehouses gives an empty default instead of an error.
    SettingsOrders none;
    none.init();
    EXPECT_FALSE(none.hasSeveralWarehouses);
    EXPECT_EQ(none.defaultWarehouse, "");

    LookupCodeLDAO warehouses("STOCK");
    ASSERT_TRUE(warehouses.isTable("test"));
    // Boolean 3: not in back orders; 4: not available for sales.
    addCode(warehouses, "A", "Shop", {false, false, false, false, false});
    addCode(warehouses, "B", "Depot", {false, false, false, true, false});
    addCode(warehouses, "C", "Broken", {false, false, false, false, true});
    ASSERT_EQ(Settings::save("BACK_ORDER_BY_DEPOT", true), "");
    // A new object is filled after the warehouses are stored, since init() copies the values into
    // its members.
    SettingsOrders orders;
    orders.init();
    // The two flags work independently: B may be sold from and yet stays out of back orders, so it
    // appears in two of the lists, while C is only barred from sales.
    EXPECT_EQ(orders.warehousesAvailableForSales, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(orders.warehousesNotAvailableForSales, (std::vector<std::string>{"C"}));
    EXPECT_EQ(orders.warehousesNotInBackOrders, (std::vector<std::string>{"B"}));
    EXPECT_TRUE(orders.isBackOrderByWarehouse);
    EXPECT_TRUE(orders.hasSeveralWarehouses);
    EXPECT_EQ(orders.defaultWarehouse, "A");
}

}  // namespace
}  // namespace neska
