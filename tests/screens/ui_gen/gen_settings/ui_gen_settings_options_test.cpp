/*
 * Drives the option pages for inventory, orders, accounting and projects the way a user would:
 * seed the store, open a page into a list of controls, change values, save, and read the settings
 * back. The helpers look controls up by field name and edit them in place, so a later save sees
 * the edits through the same list. Opening the page again gives a new list built from what was
 * stored. One suite expects the pages to be editable, the other expects some controls to be read
 * only and their stored values to survive a save.
 */
#include "screens/ui_gen/gen_settings/ui_gen_settings_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/tools/dyn_value.h"
#include "base/tools/string_tools.h"
#include "logic/services/settings/settings.h"
#include "logic/services/sync_service_export.h"
#include "logic/services/use.h"
#include "model/om_api/journal.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_setting.h"
#include "settings_fixture.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_sqlite/journal_sdao.h"
#include "store/services/store_faults.h"
#include "support/must.h"

namespace neska {
namespace ui_gen_settings_options_test {

using test::must;

// Journals have to be stored before a page is opened, because the choices are built at that point.
// A failed save is reported but does not stop the calling test.
void journal(const std::string& id, const std::string& type) {
    Journal j;
    j.journalId = id;
    j.name = "Journal " + id;
    j.type = type;
    j.sysUId = "uid-sot-" + id;
    EXPECT_EQ(JournalLDAO::justSaveSync(j), "");
}

// A missing control fails the expectation here and counts as hidden. That way a caller expecting
// false cannot pass just because the name is wrong.
bool visible(const GenControls& controls, const std::string& name) {
    const GenControlPtr c = Field::getControl(controls, name);
    EXPECT_TRUE(c) << name;
    return c && c->isVisible;
}

// Chooses the codes in the multi-select as its pop-up does.
void choose(const GenControls& controls, const std::string& name, const std::vector<std::string>& codes) {
    // The items are numbered from 0 without gaps, so the first missing number ends the list.
    for (int i = 0;; ++i) {
        const GenControlPtr item = Field::getControl(controls, name + "#" + std::to_string(i));
        if (!item) break;
        // The code is what precedes the first " - ", so "VL - Journal VL" gives "VL". A label
        // without that separator is taken whole, since substr accepts npos as a length.
        const std::string code = item->label.substr(0, item->label.find(" - "));
        // Items not named in codes are unticked, so each call replaces the earlier choice instead
        // of adding to it.
        item->value = std::find(codes.begin(), codes.end(), code) != codes.end();
    }
    // The change has to run after the ticks are set. A failed assertion leaves this helper only;
    // the test that called it goes on.
    ASSERT_EQ(test::SettingsPageDriver::change(controls, name), "");
}

// Hidden controls are searched too, so a match says that the text is in the page, not that it can
// be seen.
bool anyLabelHas(const GenControls& controls, const std::string& part) {
    for (const GenControlPtr& c : controls)
        if (StringTools::contains(c->label, part)) return true;
    return false;
}

class SettingsOptionsTest : public test::SettingsPageTest {};
class SettingsOptionsKeptInStepTest : public test::SettingsCloudTest {};

TEST_F(SettingsOptionsTest, StockInDaysShowsItsSettingsAndKeepsTheChosenJournals) {
    journal("VL", "CD");
    journal("VF", "CI");
    journal("ACH", "SI");  // a purchase journal is no choice
    UiGenSettingsOptionsInventory page;
    EXPECT_EQ(title(page), "Settings / Options / Inventory");
    GenControls controls = open(page);
    const std::vector<std::string> shownBySwitch{"STOCKINDAY_JNLLIST", "textJournal", "!ART_DEFAULTROTATION",
                                                 "textRotation"};
    for (const std::string& name : shownBySwitch) EXPECT_FALSE(visible(controls, name)) << name;
    // Numbers 0 and 1 are VF and VL. Number 2 would be the third journal, which is left out
    // because of its type SI.
    EXPECT_TRUE(Field::getControl(controls, "STOCKINDAY_JNLLIST#1"));
    EXPECT_FALSE(Field::getControl(controls, "STOCKINDAY_JNLLIST#2"));
    EXPECT_TRUE(anyLabelHas(controls, "General options"));

    Field::setControlValue(controls, true, "@USE_STOCKINDAY");
    // Setting the value does not by itself run the page's reaction. The change call does, and its
    // answer asks for the controls to be refreshed because their visibility moved.
    EXPECT_EQ(change(controls, "@USE_STOCKINDAY"), "{CMD:UPDATE_CONTROLS}");
    for (const std::string& name : shownBySwitch) EXPECT_TRUE(visible(controls, name)) << name;

    choose(controls, "STOCKINDAY_JNLLIST", {"VL", "VF"});
    EXPECT_EQ(save(page, controls), 1) << page.lastError;
    // In the order of the choices, by code, whatever the order they were chosen in.
    const std::string stored = settingOf("STOCKINDAY_JNLLIST", "").asString();
    EXPECT_EQ(stored, "VF\rVL");
    EXPECT_TRUE(Use::get("STOCKINDAY"));

    controls = open(page);
    // The stored list is separated by carriage returns, while the field shows the same codes
    // separated by a comma and a space.
    EXPECT_EQ(Field::stringGet(controls, "STOCKINDAY_JNLLIST"), "VF, VL");
    for (const std::string& name : shownBySwitch) EXPECT_TRUE(visible(controls, name)) << name;

    // A refused store keeps the list as it was.
    choose(controls, "STOCKINDAY_JNLLIST", {"VL"});
    // The save of the settings puts LookupCode records, so making those puts fail is enough to
    // refuse the whole page.
    StoreFaults::failPuts("LookupCode", "attempt to write a readonly database");
    EXPECT_EQ(save(page, controls), 0);
    EXPECT_NE(page.lastError.find("readonly"), std::string::npos) << page.lastError;
    StoreFaults::clear();
    EXPECT_EQ(settingOf("STOCKINDAY_JNLLIST", "").asString(), stored);
}

TEST_F(SettingsOptionsTest, TheInventoryPageShowsTheValuationAndTheProductionNote) {
    UiGenSettingsOptionsInventory page;
    GenControls controls = open(page);
    for (const char* name : {"!ART_STOCK_TYPE", "@STOCK_MAIN", "@USE_MINQTY_BY_COLOR", "@USE_MINQTY_BY_STKID",
                             "!ART_VALUE_TYPE_OUT", "!ART_VALUE_TYPE_BIZ", "!ART_VALUE_PROPRICE"})
        EXPECT_TRUE(Field::getControl(controls, name)) << name;
    EXPECT_FALSE(anyLabelHas(controls, "ATTENTION"));
    // No journal of those types: the choice says so.
    EXPECT_TRUE(anyLabelHas(controls, "No items found"));
    // The note depends on a stored setting, so the page must be opened again; the controls made
    // earlier do not follow the store.
    setSetting("FACTORY_DELIVERY_ADD_PROD", DynValue(true), true);
    EXPECT_TRUE(anyLabelHas(open(page), "ATTENTION: The production cost"));
}

TEST_F(SettingsOptionsTest, TheOrdersPageOffersTheWarehousesAndNoNoteOnALocalFolder) {
    // Both warehouses must exist before the page is opened, or the multi-select would have no
    // items for choose to tick.
    LookupCodeLDAO stock("STOCK");
    ASSERT_EQ(stock.createIfNotExist("A", "Main"), "");
    ASSERT_EQ(stock.createIfNotExist("B", "Shop"), "");
    UiGenSettingsOptionsOrder page;
    EXPECT_EQ(title(page), "Settings / Options / Orders");
    GenControls controls = open(page);
    for (const char* name : {"@USE_PRIORITY", "@USE_RESERVED_QTY", "@USE_TRANSFERT_ORDER", "@USE_ORDER_BY_ARTICLE"}) {
        const GenControlPtr c = Field::getControl(controls, name);
        ASSERT_TRUE(c) << name;
        EXPECT_FALSE(c->isReadOnly) << name;
        EXPECT_FALSE(StringTools::contains(c->label, "(*)")) << name;
    }
    EXPECT_FALSE(anyLabelHas(controls, "can only be modified"));
    choose(controls, "LIST_STOCK_MIN", {"A", "B"});
    Field::setControlValue(controls, true, "@BACK_ORDER_BACKTOBACK");
    EXPECT_EQ(save(page, controls), 1) << page.lastError;
    EXPECT_EQ(settingOf("LIST_STOCK_MIN", "").asString(), "A\rB");
    EXPECT_EQ(settingOf("BACK_ORDER_BACKTOBACK", false), DynValue(true));
    EXPECT_EQ(Field::stringGet(open(page), "LIST_STOCK_MIN"), "A, B");
}

TEST_F(SettingsOptionsTest, TheAccountingPageShowsTheDefaultsAndAnEmptyLookupForACodeGone) {
    LookupCodeLDAO vat("VAT");
    // No accounting setting is stored yet, so the page shows its default codes. Each one needs a
    // record here, because a lookup field holds a record's id and not its code.
    for (const char* code : {"M21", "21", "EM21", "E", "XM", "X"}) ASSERT_EQ(vat.createIfNotExist(code, code), "");
    LookupCodeLDAO accounts("ACCOUNT");
    for (const char* code : {"604000", "700000"}) ASSERT_EQ(accounts.createIfNotExist(code, code), "");
    UiGenSettingsOptionsAccounting page;
    GenControls controls = open(page);
    struct Case {
        const char* key;
        const char* code;
    };
    const Case cases[] = {
        {"DEFAULT_ART_BUYVATID", "M21"},          {"DEFAULT_ART_VATID", "21"},
        {"DEFAULT_COMMUNITY_BUYVATID", "EM21"},   {"DEFAULT_COMMUNITY_VATID", "E"},
        {"DEFAULT_INTERNATIONAL_BUYVATID", "XM"}, {"DEFAULT_INTERNATIONAL_VATID", "X"},
        {"ACCOUNT_NATIONAL_PURCHASE", "604000"},  {"ACCOUNT_NATIONAL_SALE", "700000"},
        {"ACCOUNT_COMMUNITY_PURCHASE", "604000"}, {"ACCOUNT_INTERNATIONAL_SALE", "700000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::string name = FieldSetting::fieldNameString(c.key);
        const std::int64_t id = Field::lookupGet(controls, name);
        EXPECT_NE(id, 0);
        // The id is turned back into a code through the control's own table, so one loop serves
        // both the VAT and the account fields. For DEFAULT_ART_VATID the id found must lead back
        // to "21".
        EXPECT_EQ(must(FieldSetting::getCodeFrom_idSync(Field::getControl(controls, name)->childTableName, id)), c.code);
    }
    // Saved as codes, unchanged.
    EXPECT_EQ(save(page, controls), 1) << page.lastError;
    EXPECT_EQ(settingOf("DEFAULT_COMMUNITY_BUYVATID", ""), DynValue("EM21"));

    setSetting("DEFAULT_ART_VATID", DynValue("GONE"), true);
    controls = open(page);
    const GenControlPtr gone = Field::getControl(controls, "@DEFAULT_ART_VATID");
    ASSERT_TRUE(gone);
    // No VAT record has the code GONE, so the lookup falls back to id 0, the value the loop above
    // rules out for a code that exists.
    EXPECT_EQ(gone->value, GenValue(std::int64_t{0}));
}

TEST_F(SettingsOptionsTest, TheProjectsPageSavesTheOpportunities) {
    UiGenSettingsOptionsProject page;
    GenControls controls = open(page);
    const GenControlPtr opportunity = Field::getControl(controls, "@CRM_USE_OPPORTUNITY");
    ASSERT_TRUE(opportunity);
    EXPECT_EQ(opportunity->label, "Manage opportunities");
    EXPECT_FALSE(opportunity->isReadOnly);
    EXPECT_TRUE(anyLabelHas(controls, "opportunities in the CRM"));
    EXPECT_FALSE(Use::get("CRM_USE_OPPORTUNITY"));
    // The pointer refers to the control held in the list, so this edit is what the save reads.
    opportunity->value = true;
    EXPECT_EQ(save(page, controls), 1);
    EXPECT_TRUE(Use::get("CRM_USE_OPPORTUNITY"));
}

TEST_F(SettingsOptionsKeptInStepTest, TheOrdersPageMarksWhatTheBackOfficeOwns) {
    UiGenSettingsOptionsOrder page;
    GenControls controls = open(page);
    for (const char* name : {"@USE_PRIORITY", "@USE_RESERVED_QTY", "@USE_TRANSFERT_ORDER", "@USE_ORDER_BY_ARTICLE"}) {
        const GenControlPtr c = Field::getControl(controls, name);
        ASSERT_TRUE(c) << name;
        EXPECT_TRUE(c->isReadOnly) << name;
        EXPECT_TRUE(StringTools::endsWith(c->label, " (*)")) << c->label;
    }
    // The explanation of the mark is the last control of the page, after all the options.
    EXPECT_EQ(controls.back()->label, "(*) These options can only be modified in Zuzuridur.");
    // ORDER itself is the folder's own.
    EXPECT_FALSE(Field::getControl(controls, "@USE_ORDER")->isReadOnly);

    // The back office switches PRIORITY on meanwhile; the page's stale value is not written back.
    ASSERT_EQ(Use::saveSync("PRIORITY", true), "");
    Field::setControlValue(controls, true, "@USE_ORDER");
    // The counter keeps running, so the test compares it with the value just before the save:
    // exactly one export may be added.
    const std::int64_t exports = SyncServiceExport::requestCount();
    EXPECT_EQ(save(page, controls), 1) << page.lastError;
    EXPECT_TRUE(settingOf("USE_PRIORITY", false).asBool());
    EXPECT_TRUE(Use::get("ORDER"));
    EXPECT_EQ(SyncServiceExport::requestCount(), exports + 1);
}

TEST_F(SettingsOptionsKeptInStepTest, TheProjectAndInventoryPagesLeaveOwnedValuesAlone) {
    UiGenSettingsOptionsProject project;
    GenControls controls = open(project);
    const GenControlPtr opportunity = Field::getControl(controls, "@CRM_USE_OPPORTUNITY");
    ASSERT_TRUE(opportunity);
    EXPECT_EQ(opportunity->label, "Manage opportunities (1)");
    EXPECT_TRUE(opportunity->isReadOnly);
    EXPECT_TRUE(Field::getControl(controls, "@USE_CRM")->isReadOnly);
    // The value is forced although the control is read only. The save must still answer 1, yet
    // leave the stored option off.
    opportunity->value = true;
    EXPECT_EQ(save(project, controls), 1);
    EXPECT_FALSE(settingOf("CRM_USE_OPPORTUNITY", false).asBool());

    UiGenSettingsOptionsInventory inventory;
    controls = open(inventory);
    EXPECT_TRUE(Field::getControl(controls, "@USE_STOCK")->isReadOnly);
    EXPECT_TRUE(anyLabelHas(controls, "can only be changed in DidAzedu Zuzuridur"));
    // The option is switched on after the page was opened, so the control still holds the old
    // value. Writing it back would switch STOCK off again.
    ASSERT_EQ(Use::saveSync("STOCK", true), "");
    EXPECT_EQ(save(inventory, controls), 1);
    EXPECT_TRUE(Use::get("STOCK"));
}

}  // namespace ui_gen_settings_options_test
}  // namespace neska
