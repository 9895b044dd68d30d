/*
 * Checks the payment, point of sale and tax pages, whose repeated groups of fields grow and shrink
 * with a count. Changing a count only shows or hides groups in the open page, and the store moves
 * at the save. A save is expected to succeed as a whole or to leave the earlier values alone,
 * which the tests check by refusing single keys. Other tests cover a failing language table and a
 * tax count that is read only.
 */
#include "screens/ui_gen/gen_settings/ui_gen_settings_pay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/tools/dyn_value.h"
#include "logic/services/count.h"
#include "logic/services/settings/settings.h"
#include "logic/services/settings/settings_pos.h"
#include "logic/services/use.h"
#include "model/om_api/lookup_code.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_groups.h"
#include "settings_fixture.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/services/store_faults.h"

namespace neska {
namespace ui_gen_settings_pay_test {

class SettingsPayTest : public test::SettingsPageTest {
protected:
    // Languages must be stored before the payment page is opened, since their codes become part of
    // the field names, as in REMINDER_HEADER_F_1.
    void languages() {
        LookupCodeLDAO language("LANGUAGE");
        ASSERT_EQ(language.createIfNotExist("F", "French"), "");
        ASSERT_EQ(language.createIfNotExist("N", "Dutch"), "");
    }
    // The groups whose separator is shown.
    static std::vector<int> shown(const GenControls& controls) {
        // A field name such as "3#@REMINDER_HEADER_N_3" belongs to group 3, and controls without a
        // group are skipped. Only visible separators count, so a group that exists but is hidden
        // is left out. The numbers come in the order of the controls.
        std::vector<int> out;
        for (const GenControlPtr& c : controls) {
            const auto group = UiGenSettingsGroups::groupOf(c->fieldName);
            if (group && c->isVisible && c->controlType == GenControlType::separator) out.push_back(*group);
        }
        return out;
    }
    // Sets the count as typed text, then lets the page react. The answer is kUpdate for an
    // accepted count and the message for a refused one.
    static std::string count(GenControls& controls, const std::string& field, const std::string& value) {
        Field::setControlValue(controls, value, field);
        return change(controls, field);
    }
};

constexpr const char* kUpdate = "{CMD:UPDATE_CONTROLS}";
constexpr const char* kLevels = "!REMINDER_LEVEL_COUNT";
const std::string kTaxes = "!COUNT_TAX";

TEST_F(SettingsPayTest, ReminderLevelsAreKeyedByLanguageAndLevelAndWrittenOnlyAtTheSave) {
    languages();
    UiGenSettingsOptionsPayment page;
    EXPECT_EQ(title(page), "Settings / Options / Payments");
    GenControls controls = open(page);
    EXPECT_EQ(shown(controls), (std::vector<int>{1}));
    // All the groups up to level 9 exist from the start, although only level 1 is shown. Raising
    // the count therefore reveals controls instead of creating them. The level appears both before
    // the # and at the end of the name.
    for (const char* name : {"1#@REMINDER_HEADER_F_1", "1#@REMINDER_FOOTER_F_1", "1#@REMINDER_HEADER_N_1",
                             "1#@REMINDER_FOOTER_N_1", "1#F", "1#N", "9#@REMINDER_FOOTER_N_9"})
        EXPECT_TRUE(Field::getControl(controls, name)) << name;
    EXPECT_EQ(Field::getControl(controls, "1#F")->label, "F - French");
    EXPECT_EQ(Field::getControl(controls, "1#@REMINDER_HEADER_F_1")->maxLines, 5);

    // Up to 3, texts typed in 1 and 3, down to 2: level 3 hides and keeps its text.
    EXPECT_EQ(count(controls, kLevels, "3"), kUpdate);
    EXPECT_EQ(shown(controls), (std::vector<int>{1, 2, 3}));
    Field::setControlValue(controls, "Dear customer", "1#@REMINDER_HEADER_F_1");
    Field::setControlValue(controls, "Last notice", "3#@REMINDER_HEADER_N_3");
    EXPECT_EQ(count(controls, kLevels, "2"), kUpdate);
    EXPECT_FALSE(Field::getControl(controls, "3#@REMINDER_HEADER_N_3")->isVisible);
    // 10 and 0 lie just outside the range of 1 to 9. A refused count must leave the groups as the
    // last accepted count of 2 had them.
    for (const char* wrong : {"10", "0"}) {
        EXPECT_EQ(count(controls, kLevels, wrong), "The number of levels must be between 1 and 9") << wrong;
        EXPECT_EQ(shown(controls), (std::vector<int>{1, 2}));
    }
    // Showing level 3 again proves that its text stayed in the hidden control.
    EXPECT_EQ(count(controls, kLevels, "3"), kUpdate);
    EXPECT_EQ(Field::stringGet(controls, "3#@REMINDER_HEADER_N_3"), "Last notice");
    // Nothing written by the changes: leaving now keeps the store as it was.
    EXPECT_EQ(settingOf("REMINDER_LEVEL_COUNT", DynValue(std::int64_t{1})), DynValue(std::int64_t{1}));
    EXPECT_EQ(settingOf("REMINDER_HEADER_N_3", ""), DynValue(""));

    // Saved at 2: the levels shown are stored, level 3 is not.
    EXPECT_EQ(count(controls, kLevels, "2"), kUpdate);
    EXPECT_EQ(save(page, controls), 1) << page.lastError;
    EXPECT_EQ(settingOf("REMINDER_LEVEL_COUNT", DynValue(std::int64_t{1})), DynValue(std::int64_t{2}));
    EXPECT_EQ(settingOf("REMINDER_HEADER_F_1", ""), DynValue("Dear customer"));
    EXPECT_EQ(settingOf("REMINDER_HEADER_N_3", ""), DynValue(""));
    controls = open(page);
    EXPECT_EQ(shown(controls), (std::vector<int>{1, 2}));
    EXPECT_EQ(Field::stringGet(controls, "1#@REMINDER_HEADER_F_1"), "Dear customer");
}

// A folder whose language table cannot be had: the lookup's error is the one language of each
// level, and the page still counts and saves its levels.
TEST_F(SettingsPayTest, AFolderWithoutTheLanguageTableShowsTheLookupErrorAsItsOneLanguage) {
    // The fault must be in place before the page is opened. The condition limits it to inserting
    // the LANGUAGE table, so other tables can still be created. The cast relies on the fault being
    // registered for LookupTable records.
    StoreFaults::failPuts("LookupTable", "no language", StoreFaults::Put::insert,
                          [](const BaseConvert& r) { return static_cast<const LookupTable&>(r).name == "LANGUAGE"; });
    UiGenSettingsOptionsPayment page;
    GenControls controls = open(page);
    // The languages' titles of level 1.
    std::vector<std::string> titles;
    // Language titles are recognised by a label of the form "F - French", which sets them apart
    // from the other controls of group 1.
    for (const GenControlPtr& c : controls)
        if (UiGenSettingsGroups::groupOf(c->fieldName) == 1 && c->label.find(" - ") != std::string::npos)
            titles.push_back(c->fieldName);
    EXPECT_EQ(titles, (std::vector<std::string>{"1#ERROR"}));
    const GenControlPtr language = Field::getControl(controls, "1#ERROR");
    ASSERT_TRUE(language);
    // Searching backwards from position 0 can only match at the very start, so this tests that the
    // label begins with "ERROR - ".
    EXPECT_EQ(language->label.rfind("ERROR - ", 0), 0u) << language->label;
    EXPECT_NE(language->label.find("no language"), std::string::npos) << language->label;
    for (const char* name : {"1#@REMINDER_HEADER_ERROR_1", "1#@REMINDER_FOOTER_ERROR_1", "9#@REMINDER_FOOTER_ERROR_9"})
        EXPECT_TRUE(Field::getControl(controls, name)) << name;
    EXPECT_EQ(shown(controls), (std::vector<int>{1}));

    EXPECT_EQ(count(controls, kLevels, "2"), kUpdate);
    EXPECT_EQ(shown(controls), (std::vector<int>{1, 2}));
    EXPECT_EQ(save(page, controls), 1) << page.lastError;
    EXPECT_EQ(settingOf("REMINDER_LEVEL_COUNT", DynValue(std::int64_t{1})), DynValue(std::int64_t{2}));
}

TEST_F(SettingsPayTest, AFailedStoreAnswersZeroWithItsTextAndKeepsNothing) {
    languages();
    // One key is refused for each of the three pages, and the values read back later belong to
    // other keys. If those are unchanged too, the whole save was dropped and not just the refused
    // key.
    for (const char* key : {"REMINDER_FOOTER_N_2", "POS_SEARCH_NAME_2", "TAX_ARTID1"}) refuse(key);
    UiGenSettingsOptionsPayment payments;
    GenControls controls = open(payments);
    // Level 2 has to be shown, because levels above the count are not written and the refused
    // REMINDER_FOOTER_N_2 would then never be reached.
    ASSERT_EQ(count(controls, kLevels, "2"), kUpdate);
    Field::setControlValue(controls, "Dear customer", "1#@REMINDER_HEADER_F_1");
    EXPECT_EQ(save(payments, controls), 0);
    EXPECT_NE(payments.lastError.find("refused here"), std::string::npos) << payments.lastError;
    EXPECT_EQ(settingOf("REMINDER_LEVEL_COUNT", DynValue(std::int64_t{1})), DynValue(std::int64_t{1}));
    EXPECT_EQ(settingOf("REMINDER_HEADER_F_1", ""), DynValue(""));

    SettingsPos::initialize(true);
    UiGenSettingsOptionsPos pos;
    controls = open(pos);
    Field::setControlValue(controls, "Brand", "@POS_SEARCH_NAME_1");
    EXPECT_EQ(save(pos, controls), 0);
    EXPECT_NE(pos.lastError.find("refused here"), std::string::npos) << pos.lastError;
    EXPECT_EQ(settingOf("POS_SEARCH_NAME_1", ""), DynValue(""));

    UiGenSettingsOptionsTax taxes;
    controls = open(taxes);
    // With a count of 0 no tax would be saved, so tax 1 is shown first to bring the refused
    // TAX_ARTID1 into the save.
    ASSERT_EQ(count(controls, kTaxes, "1"), kUpdate);
    Field::setControlValue(controls, "RECUPEL", "1#@TAX_TYP1");
    EXPECT_EQ(save(taxes, controls), 0);
    EXPECT_NE(taxes.lastError.find("refused here"), std::string::npos) << taxes.lastError;
    EXPECT_EQ(Count::get("TAX"), 0);
    EXPECT_FALSE(Use::get("RECUPEL"));
}

TEST_F(SettingsPayTest, TheLoyaltyDatesShowWhileDiscountedSalesCountAndTheSaveRebuildsTheSearch) {
    UiGenSettingsOptionsPos page;
    EXPECT_EQ(title(page), "Settings / Options / POS");
    GenControls controls = open(page);
    const std::vector<std::string> dates{"except", "@POS_FIDELITY_ACCEPT_NODISCOUNT_FROM",
                                         "@POS_FIDELITY_ACCEPT_NODISCOUNT_UNTIL"};
    // The dates are visible at first because accepting discounted sales is on by default;
    // switching it off below hides them.
    for (const std::string& name : dates) EXPECT_TRUE(Field::getControl(controls, name)->isVisible) << name;
    for (const char* name : {"@POS_DEFAULTCUSTID", "!POS_SEARCH_SOURCE_1", "@POS_SEARCH_NAME_2",
                             "@pos_hide_full_text_search", "@POS_FIDELITY_ARTID", "!POS_FIDELITY_COUNT",
                             "€POS_FIDELITY_DISCOUNT", "!POS_FIDELITYDISCOUNT_MODE"})
        EXPECT_TRUE(Field::getControl(controls, name)) << name;
    EXPECT_TRUE(Field::getControl(controls, "!POS_FIDELITY_COUNT")->isButtons);

    Field::setControlValue(controls, false, "@POS_FIDELITY_ACCEPT_DISCOUNT");
    EXPECT_EQ(change(controls, "@POS_FIDELITY_ACCEPT_DISCOUNT"), kUpdate);
    for (const std::string& name : dates) EXPECT_FALSE(Field::getControl(controls, name)->isVisible) << name;

    // The drop-downs the point of sale already read follow the saved search settings.
    SettingsPos::initialize(true);
    EXPECT_EQ(SettingsPos::getSearchName(1), "Families");
    Field::setControlValue(controls, "Brand", "@POS_SEARCH_NAME_1");
    EXPECT_EQ(save(page, controls), 1) << page.lastError;
    // Nothing calls initialize between the save and this read, so the new name shows that the save
    // itself refreshed the search settings.
    EXPECT_EQ(SettingsPos::getSearchName(1), "Brand");
    controls = open(page);
    // The switch was saved as off, so the dates are hidden from the opening on, without any change
    // call.
    for (const std::string& name : dates) EXPECT_FALSE(Field::getControl(controls, name)->isVisible) << name;
}

TEST_F(SettingsPayTest, TaxTypesSetTheirOptionsAndALoweredCountDeletesTheTaxAtTheSaveOnly) {
    UiGenSettingsOptionsTax page;
    EXPECT_EQ(title(page), "Settings / Options / Taxes");
    GenControls controls = open(page);
    EXPECT_EQ(shown(controls), (std::vector<int>{}));
    // Unlike reminder levels, taxes may number 0, and the upper limit is 5. The refused 6 is tried
    // first, while no group is shown.
    EXPECT_EQ(count(controls, kTaxes, "6"), "The number of levels must be between 0 and 5");
    EXPECT_EQ(count(controls, kTaxes, "2"), kUpdate);
    EXPECT_EQ(shown(controls), (std::vector<int>{1, 2}));
    Field::setControlValue(controls, "RECUPEL", "1#@TAX_TYP1");
    Field::setControlValue(controls, "BEBAT", "2#@TAX_TYP2");
    Field::setControlValue(controls, true, "2#@TAX_DET2");
    // Two taxes are filled in by now, but the stored count is still 0 because nothing has been
    // saved.
    EXPECT_EQ(Count::get("TAX"), 0);
    EXPECT_EQ(save(page, controls), 1) << page.lastError;
    // The save derives the options from the chosen types: RECUPEL from tax 1 and BEBAT from tax 2
    // are on, and the other three must be off.
    for (const char* tax : {"BEBAT", "RECUPEL", "FOSTPLUS", "AUVIBEL", "REPROBEL"})
        EXPECT_EQ(Use::get(tax), std::string(tax) == "BEBAT" || std::string(tax) == "RECUPEL") << tax;
    EXPECT_EQ(Count::get("TAX"), 2);
    EXPECT_EQ(settingOf("TAX_TYP2", ""), DynValue("BEBAT"));

    // Lowered to 1: nothing moves in the store until the save.
    controls = open(page);
    EXPECT_EQ(count(controls, kTaxes, "1"), kUpdate);
    EXPECT_EQ(shown(controls), (std::vector<int>{1}));
    EXPECT_EQ(Count::get("TAX"), 2);
    EXPECT_EQ(settingOf("TAX_TYP2", ""), DynValue("BEBAT"));
    EXPECT_EQ(save(page, controls), 1) << page.lastError;
    EXPECT_EQ(Count::get("TAX"), 1);
    // No fallback is passed, so an empty DynValue means that the setting is gone and not merely
    // blank.
    for (const char* key : {"TAX_TYP2", "TAX_DET2"}) EXPECT_EQ(settingOf(key), DynValue()) << key;
    // BEBAT was the type of tax 2 alone, so its option goes off with that tax, while RECUPEL is
    // still used by tax 1.
    EXPECT_FALSE(Use::get("BEBAT"));
    EXPECT_TRUE(Use::get("RECUPEL"));
    // Raised again, tax 2 is empty.
    controls = open(page);
    EXPECT_EQ(count(controls, kTaxes, "2"), kUpdate);
    // The page was opened again after the save, so these values come from the store and not from
    // the controls that were hidden before it.
    EXPECT_EQ(Field::stringGet(controls, "2#@TAX_TYP2"), "");
    EXPECT_FALSE(Field::booleanGet(controls, "2#@TAX_DET2"));
}

TEST_F(SettingsPayTest, TheTaxSaveKeepsTheUsedTaxOptionsInItsTransaction) {
    // The option of a type in use cannot be stored: the count and the types stay as they were.
    refuse("USE_BEBAT");
    UiGenSettingsOptionsTax page;
    GenControls controls = open(page);
    ASSERT_EQ(count(controls, kTaxes, "1"), kUpdate);
    Field::setControlValue(controls, "RECUPEL", "1#@TAX_TYP1");
    // The refused option is BEBAT's although the only tax is of type RECUPEL. The save fails all
    // the same, because it also writes the options of types that are not chosen.
    EXPECT_EQ(save(page, controls), 0);
    EXPECT_NE(page.lastError.find("refused here"), std::string::npos) << page.lastError;
    EXPECT_EQ(Count::get("TAX"), 0);
    EXPECT_EQ(settingOf("TAX_TYP1", ""), DynValue(""));
    EXPECT_FALSE(Use::get("RECUPEL"));
}

class SettingsPayKeptInStepTest : public test::SettingsCloudTest {};

TEST_F(SettingsPayKeptInStepTest, TheBackOfficesTaxCountIsReadOnlyAndItsTaxesAboveItStay) {
    ASSERT_EQ(Count::saveSync("TAX", 1), "");
    // A second type is stored above the count of 1. On an editable page, saving a lowered count
    // deletes such a tax, but here it must stay.
    ASSERT_EQ(Settings::save("TAX_TYP2", DynValue("BEBAT")), "");
    UiGenSettingsOptionsTax page;
    GenControls controls = open(page);
    const GenControlPtr count = Field::getControl(controls, kTaxes);
    ASSERT_TRUE(count);
    EXPECT_TRUE(count->isReadOnly);
    EXPECT_EQ(count->label, "Number of taxes (1)");
    // Only the count is locked: the type of a tax within it can still be edited and is stored by
    // the save.
    Field::setControlValue(controls, "RECUPEL", "1#@TAX_TYP1");
    EXPECT_EQ(save(page, controls), 1) << page.lastError;
    EXPECT_EQ(settingOf("TAX_TYP1", ""), DynValue("RECUPEL"));
    EXPECT_EQ(settingOf("TAX_TYP2", ""), DynValue("BEBAT"));
    EXPECT_EQ(Count::get("TAX"), 1);
}

}  // namespace ui_gen_settings_pay_test
}  // namespace neska
