/*
 * Tests what the settings pages have in common: building option controls, saving a set of controls
 * in one transaction, and asking for an export afterwards on a cloud folder. Controls are made by
 * hand or by opening a page, given values, saved, and then read back through Settings, Use, Count
 * and FieldSize. The field name decides where a value goes, so most expectations are about names,
 * and refuse() makes one key fail to show that nothing else was kept. The last tests cover pages
 * with a repeated group of controls, where a count control shows and hides the groups and the
 * store is touched by the save alone.
 */
#include "screens/ui_gen/gen_settings/ui_gen_settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/tools/dyn_value.h"
#include "base/tools/string_tools.h"
#include "logic/services/count.h"
#include "logic/services/field_size.h"
#include "logic/services/settings/settings.h"
#include "logic/services/sync_service_export.h"
#include "logic/services/use.h"
#include "screens/simple_form_generator/gen_menu_item.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_setting.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_groups.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_toggle.h"
#include "screens/ui_gen/menu/ui_gen_menu_settings.h"
#include "settings_fixture.h"

namespace neska {
namespace ui_gen_settings_test {

using test::SettingsPageDriver;

// A text control with an empty label, holding its value as text the way a user types it; the save
// has to convert it.
GenControlPtr typed(const std::string& fieldName, const std::string& text) {
    return Field::stringControl(fieldName, "", 0, text);
}

// Gives the failure messages a readable list when a page has an unexpected number of controls.
std::vector<std::string> labelsOf(const GenControls& controls) {
    std::vector<std::string> out;
    for (const GenControlPtr& c : controls) out.push_back(c->label);
    return out;
}

// Runs on a local folder, where options can be edited and a save asks for no export.
class SettingsCommonTest : public test::SettingsPageTest {};
// Runs on a cloud folder kept in step with a back office, which owns some of the options.
class SettingsKeptInStepTest : public test::SettingsCloudTest {};

TEST_F(SettingsCommonTest, TheSaveStoresEachControlByItsFieldName) {
    UiGenSettingsToggle page;
    // The marks in front of the key say how the text is read: @ keeps it as it is apart from the
    // outer spaces, ! makes a whole number, and € a decimal number in which a comma is accepted,
    // so "7,5" becomes 7.5. USE_, COUNT_ and SIZE_..._LEN names are read back through Use, Count
    // and FieldSize. A group number as in 2#! is dropped before the key is used.
    const GenControls controls{
        typed("@POS_SEARCH_NAME_1", "  name  "),
        Field::booleanControl(true, "@USE_MEMO_LANG", ""),
        typed("!BARCODE_FIRST_NUM", "120"),
        typed("!COUNT_TAX", "3"),
        typed("!SIZE_QTY_LEN", "12"),
        typed("€POS_FIDELITY_DISCOUNT", "7,5"),
        typed("2#!BARCODE_LAST_NUM", "900"),
        // Page-internal names are not stored.
        Field::separator("#sep"),
        Field::textControl("Setting X not found"),
        Field::row("beginRow_1"),
        typed("textJournal", "not a setting"),
    };
    EXPECT_EQ(save(page, controls), 1);
    EXPECT_EQ(page.lastError, "");
    EXPECT_EQ(settingOf("POS_SEARCH_NAME_1", ""), DynValue("name"));
    EXPECT_TRUE(Use::get("MEMO_LANG"));
    EXPECT_EQ(Settings::get("BARCODE_FIRST_NUM"), DynValue(120));
    EXPECT_EQ(Count::get("TAX"), 3);
    EXPECT_EQ(FieldSize::getLength("QTY"), 12);
    EXPECT_EQ(settingOf("POS_FIDELITY_DISCOUNT", 0.0), DynValue(7.5));
    EXPECT_EQ(Settings::get("BARCODE_LAST_NUM"), DynValue(900));
    // A name without a mark is ignored by the save, so the default given here comes back.
    EXPECT_EQ(settingOf("textJournal", ""), DynValue(""));
}

TEST_F(SettingsCommonTest, AFailedStoreAnswersZeroWithItsTextAndKeepsNothing) {
    UiGenSettingsToggle page;
    // The refused key belongs to the last control, so a setting, an option and a count have
    // already been handled when the save fails.
    refuse("BARCODE_LAST_NUM");
    const GenControls controls{typed("!BARCODE_FIRST_NUM", "100"), Field::booleanControl(true, "@USE_MEMO_LANG", ""),
                               typed("!COUNT_TAX", "4"), typed("!BARCODE_LAST_NUM", "900")};
    EXPECT_EQ(save(page, controls), 0);
    EXPECT_NE(page.lastError.find("refused here"), std::string::npos) << page.lastError;
    // One transaction: what came before the refused control is not kept either, nor claimed by a cache.
    EXPECT_EQ(settingOf("BARCODE_FIRST_NUM", 0), DynValue(0));
    EXPECT_FALSE(Use::get("MEMO_LANG"));
    EXPECT_EQ(Count::get("TAX"), 0);
    // The next build empties the text.
    SettingsPageDriver::open(page, "UBL");
    EXPECT_EQ(page.lastError, "");
}

TEST_F(SettingsCommonTest, TheTogglePageShowsOneOptionAndEditsItOnALocalFolder) {
    UiGenSettingsToggle page;
    EXPECT_EQ(title(page, "UBL"), "Electronic invoice (UBL)");
    const GenControls controls = open(page, "UBL");
    // The switch, its explanation and a separator. The labels are printed when the number differs.
    ASSERT_EQ(controls.size(), 3u) << StringTools::join(labelsOf(controls), " | ");
    EXPECT_EQ(controls[0]->fieldName, "@USE_UBL");
    EXPECT_EQ(controls[0]->label, "Electronic invoice (UBL)");
    EXPECT_FALSE(controls[0]->isReadOnly);
    EXPECT_EQ(controls[1]->label, "This option allows to generate electronic invoices in UBL format.");
    EXPECT_EQ(controls[2]->controlType, GenControlType::separator);

    Field::setControlValue(controls, true, "@USE_UBL");
    // The counter keeps running across saves, so the test compares it with its value just before.
    const std::int64_t exports = SyncServiceExport::requestCount();
    EXPECT_EQ(save(page, controls), 1);
    EXPECT_TRUE(Use::get("UBL"));
    EXPECT_EQ(SyncServiceExport::requestCount(), exports);  // no export outside a cloud folder
}

TEST_F(SettingsCommonTest, EveryOptionShownHasALabelAndAnExplanation) {
    // The menus' toggles, the pages' own options and the options switched on a page.
    for (const char* key :
         {"ALWAYS", "ECOM", "INTRASTAT", "UBL", "ARTPART", "SIZE", "DISCOUNT_CRIT", "STOCK", "ORDER", "ACCOUNT", "CRM",
          "SUBSCRIPTION", "LOTSER", "COLOR", "ART_SLEEPING", "DISCOUNT", "PRICE_QTY", "PAY", "POS", "TAX", "TARIF",
          "PRICE_DISCOUNTED", "BARCODE", "ART_FIELDS", "ART_LANG_TRUE", "MEMO_LANG", "ANA_ART", "ANA_CUST", "ANA_DOC",
          "ANA_LINE", "JNL_LANG_TRUE", "JNL_LAYOUT_TRUE", "MINQTY_BY_COLOR", "MINQTY_BY_STKID", "STOCKINDAY", "PRIORITY",
          "RESERVED_QTY", "TRANSFERT_ORDER", "ORDER_BY_ARTICLE", "CRM_USE_OPPORTUNITY", "TARIF_QTY", "TARIF_BY_SIZE",
          "TARIF_CATALOGUE", "PRICE_QTY_CONFIRM"}) {
        SCOPED_TRACE(key);
        // An option without a label answers its own key, so a label equal to the key means that
        // the text is missing.
        EXPECT_NE(UiGenSettings::optionLabel(key), key);
        EXPECT_FALSE(UiGenSettings::optionExplanation(key).empty());
    }
    // No entry of the settings menus reads as a bare option key.
    for (const std::vector<GenMenuItem>& menu :
         {UiGenMenuSettingsOptions::getItems(), UiGenMenuSettingsItems::getItems(), UiGenMenuSettingsPrices::getItems(),
          UiGenMenuSettingsThirdParties::getItems(), UiGenMenuSettingsDocuments::getItems(),
          UiGenMenuSettingsJournals::getItems()})
        for (const GenMenuItem& item : menu) EXPECT_FALSE(Use::isInUse(item.title)) << item.title;

    // The two toggles the option table leaves unnamed: their title, switch and explanation.
    struct Case {
        const char* key;
        const char* label;
        const char* explanation;
    };
    for (const Case& k :
         {Case{"LOTSER", "Batch/Serial number",
               "This option allows to follow the stock of items by batch or serial number."},
          Case{"SUBSCRIPTION", "Subscriptions",
               "This option allows to repeat documents at a regular frequency from a subscription journal."}}) {
        SCOPED_TRACE(k.key);
        // A new page for each key, so that nothing from the first option carries over to the
        // second.
        UiGenSettingsToggle page;
        EXPECT_EQ(title(page, k.key), k.label);
        const GenControls controls = open(page, k.key);
        ASSERT_GE(controls.size(), 2u);
        EXPECT_EQ(controls[0]->fieldName, FieldSetting::fieldNameUse(k.key));
        EXPECT_EQ(controls[0]->label, k.label);
        EXPECT_EQ(controls[1]->label, k.explanation);
    }
}

// A key that no table knows must not break a page: it is its own title, and a text control names
// it where the switch would be.
TEST_F(SettingsCommonTest, UnknownKeysGiveATextControlNotAnEmptyPage) {
    UiGenSettingsToggle page;
    EXPECT_EQ(title(page, "NOPE"), "NOPE");
    const GenControls controls = open(page, "NOPE");
    ASSERT_FALSE(controls.empty());
    EXPECT_EQ(controls[0]->controlType, GenControlType::text);
    EXPECT_EQ(controls[0]->label, "UseKey 'NOPE' not found");
    // Nothing of it is stored by a save.
    EXPECT_EQ(save(page, controls), 1);

    struct Case {
        GenControlPtr control;
        const char* text;
    };
    // The three factories answer a control and not null for an unknown key, so a caller can put
    // the result on its page unchecked. The text says which table was searched.
    const Case cases[] = {
        {FieldSetting::settingControl("NO_SUCH_SETTING"), "Setting NO_SUCH_SETTING not found"},
        {FieldSetting::countControl("NOPE", "x"), "CountKey 'NOPE' not found"},
        {FieldSetting::useControl("NOPE"), "UseKey 'NOPE' not found"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.control->controlType, GenControlType::text);
        EXPECT_EQ(c.control->label, c.text);
    }
}

// These pages are described by a table and not by classes of their own. The test ties each one to
// its form name, title and option, and shows that saving the page changes that option.
TEST_F(SettingsCommonTest, TheSwitchPagesHoldTheirOptionAndSaveAsTheirTableSays) {
    struct Case {
        std::shared_ptr<UiGenSettingsSwitchPage> page;
        const char* formName;
        const char* title;
        const char* key;
    };
    const Case cases[] = {
        {UiGenSettingsSwitchPages::attachment(), "SettingsOptionsAttachment", "Settings / Options / Attachments",
         "ALWAYS"},
        {UiGenSettingsSwitchPages::eCommerce(), "SettingsOptionsECommerce", "Settings / Options / E-Commerce", "ECOM"},
        {UiGenSettingsSwitchPages::intrastat(), "SettingsOptionsIntrastat", "Settings / Options / Intrastat",
         "INTRASTAT"},
        {UiGenSettingsSwitchPages::ubl(), "SettingsOptionsUBL", "Settings / Options / Electronic invoice (UBL)", "UBL"},
        {UiGenSettingsSwitchPages::itemsCompound(), "SettingsItemsCompound", "Settings / Items / Compound items",
         "ARTPART"},
        {UiGenSettingsSwitchPages::itemsSizes(), "SettingsItemsSizes", "Settings / Items / Sizes", "SIZE"},
        {UiGenSettingsSwitchPages::pricesCriteria(), "SettingsPricesCriteria", "Settings / Prices / Discount criteria",
         "DISCOUNT_CRIT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formName);
        EXPECT_EQ(c.page->tableName, c.formName);
        EXPECT_FALSE(c.page->formDelete);
        // They can be saved but not deleted, since a settings page has no record behind it.
        EXPECT_TRUE(c.page->formSave);
        EXPECT_EQ(title(*c.page), c.title);
        const GenControls controls = open(*c.page);
        ASSERT_GE(controls.size(), 3u);
        EXPECT_EQ(controls[0]->fieldName, FieldSetting::fieldNameUse(c.key));
        // The value is read first and then reversed, so the test does not depend on whether an
        // option starts on or off.
        const bool before = Use::get(c.key);
        Field::setControlValue(controls, !before, controls[0]->fieldName);
        EXPECT_EQ(save(*c.page, controls), 1);
        EXPECT_EQ(Use::get(c.key), !before);
        // Saved without a change, it stays.
        EXPECT_EQ(save(*c.page, open(*c.page)), 1);
        EXPECT_EQ(Use::get(c.key), !before);
    }
}

TEST_F(SettingsCommonTest, AnOptionOnlySaveThatFailsAnswersZero) {
    const auto page = UiGenSettingsSwitchPages::ubl();
    const GenControls controls = open(*page);
    Field::setControlValue(controls, true, "@USE_UBL");
    // The store is refused by the full setting key, USE_UBL, while Use takes the same option as
    // UBL.
    refuse("USE_UBL");
    EXPECT_EQ(save(*page, controls), 0);
    EXPECT_NE(page->lastError.find("refused here"), std::string::npos) << page->lastError;
    // The option must still read as off: a failed save may not leave the new value in what Use
    // answers.
    EXPECT_FALSE(Use::get("UBL"));
}

// For an option owned by the back office the page is a viewer. The switch is read-only and a note
// explains why, and the save leaves the stored value alone instead of writing back what the page
// showed.
TEST_F(SettingsKeptInStepTest, TheBackOfficeOwnsItsOptionsAndTheSaveLeavesThemAlone) {
    UiGenSettingsToggle page;
    const GenControls controls = open(page, "UBL");
    // One control more than on a local folder: the note, at index 2. The (1) added to the switch's
    // label refers to it.
    ASSERT_EQ(controls.size(), 4u) << StringTools::join(labelsOf(controls), " | ");
    EXPECT_EQ(controls[0]->label, "Electronic invoice (UBL) (1)");
    EXPECT_TRUE(controls[0]->isReadOnly);
    EXPECT_EQ(controls[2]->label, "(1) This option can only be changed in DidAzedu Zuzuridur.");
    // Asserted first, because the style is optional and the next lines read through it.
    ASSERT_TRUE(controls[2]->textStyle);
    EXPECT_EQ(controls[2]->textStyle->color, 0xFFFF0000u);
    EXPECT_EQ(controls[2]->textStyle->fontSize, 12);

    // The back office changes the option while the page is open; the page's value is not written back.
    ASSERT_EQ(Use::saveSync("UBL", true), "");
    // Taken after the direct save above, so the difference counts the page's own request and
    // nothing else.
    const std::int64_t exports = SyncServiceExport::requestCount();
    EXPECT_EQ(save(page, controls), 1);
    // The page was opened while the option was off and still holds that value, so true shows that
    // it was not written back.
    EXPECT_TRUE(Use::get("UBL"));
    EXPECT_TRUE(settingOf("USE_UBL", false).asBool());
    // A cloud folder exports after a common save.
    EXPECT_EQ(SyncServiceExport::requestCount(), exports + 1);

    // The option-only page: no export, and the owned option stays too.
    const auto ubl = UiGenSettingsSwitchPages::ubl();
    const GenControls shown = open(*ubl);
    EXPECT_TRUE(shown[0]->isReadOnly);
    // The value is forced into the read-only control, which shows that the save itself skips the
    // option and does not rely on the screen to prevent the change.
    Field::setControlValue(shown, false, "@USE_UBL");
    EXPECT_EQ(save(*ubl, shown), 1);
    EXPECT_TRUE(settingOf("USE_UBL", false).asBool());
    // Still one more than at the start: the common save asked for an export and the option-only
    // save did not.
    EXPECT_EQ(SyncServiceExport::requestCount(), exports + 1);

    // An option the back office does not own stays editable, without a note.
    const GenControls free = open(page, "ALWAYS");
    EXPECT_FALSE(free[0]->isReadOnly);
    EXPECT_EQ(free.size(), 3u);
}

TEST_F(SettingsKeptInStepTest, ACloudFolderNotKeptInStepEditsTheOptionAndExports) {
    // Also a cloud folder, but without a back office that owns options. The page therefore looks
    // as it does on a local folder, with three controls and an editable switch, while the save
    // asks for an export.
    setFolderKind("sql-server");
    UiGenSettingsToggle page;
    const GenControls controls = open(page, "UBL");
    ASSERT_EQ(controls.size(), 3u) << StringTools::join(labelsOf(controls), " | ");
    EXPECT_EQ(controls[0]->label, "Electronic invoice (UBL)");
    EXPECT_FALSE(controls[0]->isReadOnly);
    Field::setControlValue(controls, true, "@USE_UBL");
    const std::int64_t exports = SyncServiceExport::requestCount();
    EXPECT_EQ(save(page, controls), 1);
    EXPECT_TRUE(settingOf("USE_UBL", false).asBool());
    EXPECT_EQ(SyncServiceExport::requestCount(), exports + 1);
}

TEST_F(SettingsKeptInStepTest, TheExportStartsOnlyOnceEverythingIsStored) {
    UiGenSettingsToggle page;
    const std::int64_t exports = SyncServiceExport::requestCount();
    refuse("BARCODE_LAST_NUM");
    // The first control alone could have been stored. The export must still not start, or it would
    // send out a state that was rolled back.
    EXPECT_EQ(save(page, {typed("!BARCODE_FIRST_NUM", "100"), typed("!BARCODE_LAST_NUM", "900")}), 0);
    EXPECT_EQ(SyncServiceExport::requestCount(), exports);
    // The refusal is still in force, so this save leaves that key out; it succeeds and asks for
    // one export.
    EXPECT_EQ(save(page, {typed("!BARCODE_FIRST_NUM", "100")}), 1);
    EXPECT_EQ(SyncServiceExport::requestCount(), exports + 1);
}

// A page of repeated groups as the tax page builds them: the count of taxes and two settings per tax.
UiGenSettingsGroups::Spec taxGroups() {
    UiGenSettingsGroups::Spec spec;
    // The validator and the group filters find the count control by this name, so it has to match
    // the one that countControl gives it.
    spec.countField = FieldSetting::fieldNameCount("TAX");
    spec.min = 0;
    spec.max = 5;
    spec.message = "602^The number of levels must be between 0 and 5";
    // Builds the controls of group i, which is counted from 1. The number goes in front of each
    // field name: for i = 2 they are 2#sep, 2#@TAX_DET2 and the second setting in the same form.
    // That prefix is how a control is later recognised as part of its group.
    spec.group = [](int i) {
        const std::string prefix = std::to_string(i) + "#";
        return GenControls{Field::separator(prefix + "sep", "Tax " + std::to_string(i)),
                           FieldSetting::settingControl("TAX_DET" + std::to_string(i), {.prefixKey = prefix}),
                           FieldSetting::settingControl("TAX_INCL_IN_VATINCJNL" + std::to_string(i), {.prefixKey = prefix})};
    };
    return spec;
}

GenControls taxPage(const UiGenSettingsGroups::Spec& spec) {
    GenControls controls{Field::textControl("Taxes"), FieldSetting::countControl("TAX", "Count")};
    // Index 1 is the count control made on the line above. Its validator adds, shows and hides
    // groups when the count changes.
    controls[1]->validate = UiGenSettingsGroups::validator(spec);
    // The first groups follow the stored count, so with nothing stored the page starts without
    // any.
    UiGenSettingsGroups::appendGroups(controls, spec, static_cast<int>(Count::get("TAX")));
    return controls;
}

// Answers the numbers of the visible groups, counting the separator that opens each one so that a
// number appears once. Not to be confused with UiGenSettingsGroups::shownGroups, which answers the
// controls to save.
std::vector<int> shownGroups(const GenControls& controls) {
    std::vector<int> out;
    for (const GenControlPtr& c : controls) {
        const auto group = UiGenSettingsGroups::groupOf(c->fieldName);
        if (group && c->isVisible && c->controlType == GenControlType::separator) out.push_back(*group);
    }
    return out;
}

// What the save answers for a count: the validator's range, and nothing to refuse on a page whose
// count could not be shown (the page shows that failure instead).
TEST_F(SettingsCommonTest, TheSavesCountCheckKeepsTheValidatorsRange) {
    UiGenSettingsGroups::Spec spec;
    spec.countField = "!COUNT_ART_LANG";
    spec.min = 1;
    spec.max = 9;
    spec.message = "659^The number of languages must be between 1 and 9";
    const std::string refused = "The number of languages must be between 1 and 9";
    struct Case {
        const char* typed;  // nullptr: no count control
        std::string answer;
    };
    // Both ends of the range are accepted, and the nearest values outside, 0 and 10, are refused
    // with the text after the ^ of the message. Without a count control there is nothing to check
    // and the answer is empty.
    for (const Case& k : {Case{"1", ""}, Case{"9", ""}, Case{"0", refused}, Case{"10", refused}, Case{"-3", refused},
                          Case{nullptr, ""}}) {
        SCOPED_TRACE(k.typed ? k.typed : "no count");
        // Stands for the page whose count could not be found: a text control takes its place.
        GenControls controls{Field::textControl("CountKey 'ART_LANG' not found")};
        if (k.typed) controls.push_back(typed(spec.countField, k.typed));
        EXPECT_EQ(UiGenSettingsGroups::countError(controls, spec), k.answer);
    }
}

TEST_F(SettingsCommonTest, RepeatedGroupsFollowTheCountAndWriteOnlyAtTheSave) {
    // A group name is a number, then #, then the rest. A name with nothing before the #, with the
    // number behind it, or with no # at all belongs to no group.
    EXPECT_EQ(UiGenSettingsGroups::groupOf("3#!TAX_DET3"), 3);
    EXPECT_EQ(UiGenSettingsGroups::groupOf("12#@X"), 12);
    for (const char* outside : {"!COUNT_TAX", "#sep", "STOCKINDAY_JNLLIST#0", "3!X", "", "3"})
        EXPECT_EQ(UiGenSettingsGroups::groupOf(outside), std::nullopt) << outside;

    // Stored before the page is built, because taxPage reads the count to decide how many groups
    // to begin with.
    ASSERT_EQ(Count::saveSync("TAX", 2), "");
    const UiGenSettingsGroups::Spec spec = taxGroups();
    GenControls page = taxPage(spec);
    EXPECT_EQ(shownGroups(page), (std::vector<int>{1, 2}));
    const std::string count = spec.countField;

    // Down to 1: tax 2 hides, and keeps what was typed in it.
    Field::setControlValue(page, true, "2#@TAX_DET2");
    Field::setControlValue(page, "1", count);
    EXPECT_EQ(change(page, count), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(shownGroups(page), (std::vector<int>{1}));
    // Up to 3: tax 2 comes back with its value, tax 3 appears.
    Field::setControlValue(page, "3", count);
    EXPECT_EQ(change(page, count), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(shownGroups(page), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(Field::booleanGet(page, "2#@TAX_DET2"));
    // Out of range: refused, nothing moves.
    for (const char* wrong : {"6", "-1"}) {
        Field::setControlValue(page, wrong, count);
        EXPECT_EQ(change(page, count), "The number of levels must be between 0 and 5") << wrong;
        EXPECT_EQ(shownGroups(page), (std::vector<int>{1, 2, 3}));
    }
    // Nothing was written by the changes: leaving the page (Cancel) keeps the store as it was.
    EXPECT_EQ(Count::get("TAX"), 2);
    EXPECT_EQ(settingOf("TAX_DET2", false), DynValue(false));

    // Lowered to 1 again, a control hidden by its own rule inside tax 1 stays as its rule put it.
    Field::setVisible(page, "1#@TAX_INCL_IN_VATINCJNL1", false);
    Field::setControlValue(page, "1", count);
    EXPECT_EQ(change(page, count), "{CMD:UPDATE_CONTROLS}");
    EXPECT_FALSE(Field::getControl(page, "1#@TAX_INCL_IN_VATINCJNL1")->isVisible);
    // The save stores the count and the shown groups only, the hidden ones are the page's to delete.
    UiGenSettingsToggle saver;
    Field::setControlValue(page, true, "1#@TAX_DET1");
    // Any page with the common save will do here. shownGroups leaves out tax 2, whose switch is
    // still on in the page, so TAX_DET2 stays off in the store.
    EXPECT_EQ(save(saver, UiGenSettingsGroups::shownGroups(page, spec)), 1);
    EXPECT_EQ(Count::get("TAX"), 1);
    EXPECT_EQ(settingOf("TAX_DET1", false), DynValue(true));
    EXPECT_EQ(settingOf("TAX_DET2", false), DynValue(false));
    const GenControls above = UiGenSettingsGroups::groupsAbove(page, spec);
    ASSERT_FALSE(above.empty());
    // value_or(0) makes a control outside any group fail the check. With the count at 1,
    // everything returned must come from group 2 or higher.
    for (const GenControlPtr& c : above) EXPECT_GE(UiGenSettingsGroups::groupOf(c->fieldName).value_or(0), 2);
}

TEST_F(SettingsCommonTest, ARepeatedGroupPageIsSavedInOneTransaction) {
    const UiGenSettingsGroups::Spec spec = taxGroups();
    GenControls page = taxPage(spec);
    // Nothing is stored, so the page starts with no groups and this change has to create both.
    Field::setControlValue(page, "2", spec.countField);
    ASSERT_EQ(change(page, spec.countField), "{CMD:UPDATE_CONTROLS}");
    Field::setControlValue(page, true, "1#@TAX_DET1");
    // The refused setting lies in the second group, while the count and the first group would be
    // stored without trouble. Both must read as before the save: a stored count of 2 without its
    // settings would leave the page half saved.
    refuse("TAX_INCL_IN_VATINCJNL2");
    UiGenSettingsToggle saver;
    EXPECT_EQ(save(saver, UiGenSettingsGroups::shownGroups(page, spec)), 0);
    EXPECT_EQ(Count::get("TAX"), 0);
    EXPECT_EQ(settingOf("TAX_DET1", false), DynValue(false));
}

}  // namespace ui_gen_settings_test
}  // namespace neska
