/*
 * Follows a setting from its stored value to a control on a form, through validation, and back
 * into the store. The field name steers the way back: an optional prefix ending in "#", then a
 * type character ("!" whole number, "€" decimal, "@" other values), then the key. Keys beginning
 * with USE_, COUNT_ or SIZE_ go to the options, counts and field sizes, which keep cached values
 * of their own, so the tests read both the stored setting and those caches. Folder kind and
 * database mode are shared by a whole test and are switched within it to check read-only controls,
 * refused writes and exports.
 */
#include "screens/ui_gen/field/field_setting.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "logic/services/count.h"
#include "logic/services/field_size.h"
#include "logic/services/settings/settings.h"
#include "logic/services/sync_service_export.h"
#include "logic/services/use.h"
#include "model/om_api/lookup_code.h"
#include "screens/ui_gen/field/field.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "store/services/sqlite_service.h"
#include "store/services/store_faults.h"
#include "support/answer_of.h"
#include "support/folder_test.h"

namespace neska {
namespace field_setting_test {

using test::must;

using test::answerOf;

// An empty answer means that the validator accepts the value. A control without a validator gets a
// text of its own, so that it cannot pass for an accepted one. The page is passed separately
// because validators look values up in it.
std::string validated(const GenControlPtr& control, const GenControls& page) {
    if (!control->validate) return "no validator";
    return answerOf(control->validate(page, PageRef()));
}

// A text field as the page leaves it after typing.
GenControlPtr typed(const std::string& fieldName, const std::string& text) {
    return Field::stringControl(fieldName, "", 0, text);
}

class FieldSettingTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        // The settings' lookup table exists, as in a folder already imported: a cloud folder would
        // otherwise ask its server for it.
        ASSERT_TRUE(LookupTableLDAO::getByName("PARAM").ok());
    }
    // Every write of the folder's main and local databases fails from now on, as on a database
    // opened read-only.
    static void makeReadOnly(bool on) {
        // query_only belongs to the connection: reads go on working, writes fail, and it lasts
        // until it is switched off. The second call, with true as last argument, does the same for
        // the local database.
        const std::string pragma = std::string("PRAGMA query_only = ") + (on ? "ON" : "OFF");
        ASSERT_EQ(SqliteService::tryExecuteSqlSync(pragma), "");
        ASSERT_EQ(SqliteService::tryExecuteSqlSync(pragma, {}, true), "");
    }
};

// The value's type decides both the control and the type character in its name. A decimal such as
// POS_FIDELITY_DISCOUNT becomes a text field named with "€" showing "10.00"; a yes/no option
// becomes a switch named with "@". A prefix is put in front unchanged, giving "0#@USE_MEMO_LANG".
TEST_F(FieldSettingTest, TheControlOfASettingFollowsTheTypeOfItsValue) {
    LookupCodeLDAO currencies("CURRENCY");
    ASSERT_EQ(currencies.createIfNotExist("EUR", "Euro"), "");
    // The setting stores the currency's code, while its drop-down holds the record's id, so the
    // expected value has to be fetched.
    const std::int64_t eur = must(currencies.getByCode("EUR"))->id;
    const DateTime march = DateTime::local(2024, 3, 5);
    // Only the UNTIL date gets a value; FROM stays unset and must show an empty date picker.
    setSetting("POS_FIDELITY_ACCEPT_NODISCOUNT_UNTIL", DynValue(march));
    setSetting("POS_SEARCH_NAME_1", DynValue(std::string("name")));

    struct Case {
        const char* key;
        const char* prefix;
        const char* fieldName;
        GenControlType type;
        GenValue value;
        double width;  // asked 50; the drop-downs over a value map take the whole row
    };
    const Case cases[] = {
        {"USE_MEMO_LANG", "0#", "0#@USE_MEMO_LANG", GenControlType::switchBox, false, 50},
        {"BARCODE_FIRST_NUM", "", "!BARCODE_FIRST_NUM", GenControlType::textField, "1000", 50},
        {"BARCODE_TYPE", "3#", "3#!BARCODE_TYPE", GenControlType::dropdown, "1", 100},
        {"POS_FIDELITY_DISCOUNT", "", "€POS_FIDELITY_DISCOUNT", GenControlType::textField, "10.00", 50},
        {"COMPANY_CURRID", "", "@COMPANY_CURRID", GenControlType::dropdown, eur, 50},
        {"POS_SEARCH_NAME_1", "", "@POS_SEARCH_NAME_1", GenControlType::textField, "name", 50},
        {"COMPANY_COUNTRYCODE", "", "@COMPANY_COUNTRYCODE", GenControlType::dropdown, "BE", 100},
        {"POS_FIDELITY_ACCEPT_NODISCOUNT_FROM", "", "@POS_FIDELITY_ACCEPT_NODISCOUNT_FROM",
         GenControlType::dateTimePicker, GenValue(), 50},
        {"POS_FIDELITY_ACCEPT_NODISCOUNT_UNTIL", "", "@POS_FIDELITY_ACCEPT_NODISCOUNT_UNTIL",
         GenControlType::dateTimePicker, march, 50},
        // No group knows the key: a text that is never saved.
        {"NO_SUCH_SETTING", "0#", "", GenControlType::text, GenValue(), 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const GenControlPtr control = FieldSetting::settingControl(c.key, {.prefixKey = c.prefix, .widthPercentage = 50});
        EXPECT_EQ(control->fieldName, c.fieldName);
        EXPECT_EQ(control->controlType, c.type);
        EXPECT_EQ(control->value, c.value) << control->value.toText();
        EXPECT_EQ(control->widthPercentage, c.width);
        EXPECT_FALSE(control->isReadOnly);
        // The unknown key has no setting whose label could be compared; its message is checked
        // below.
        if (c.type != GenControlType::text) EXPECT_EQ(control->label, Settings::getSetting(c.key)->label);
    }

    // The message stands in the label and the field name stays empty, so a save finds no type
    // character and passes over it.
    EXPECT_EQ(FieldSetting::settingControl("NO_SUCH_SETTING")->label, "Setting NO_SUCH_SETTING not found");
    const GenControlPtr integer = FieldSetting::settingControl("BARCODE_FIRST_NUM");
    EXPECT_TRUE(integer->isInt);
    const GenControlPtr types = FieldSetting::settingControl("BARCODE_TYPE");
    ASSERT_TRUE(types->dropdownItems);
    // One item for each labelled value of the setting, so a label added there appears in the list
    // without a change here.
    EXPECT_EQ(types->dropdownItems->size(), Settings::getSetting("BARCODE_TYPE")->valueLabels->size());
    EXPECT_EQ(types->dropdownDisplayControl, GenDropdownDisplay::name);
    EXPECT_EQ(FieldSetting::settingControl("COMPANY_CURRID")->childTableName, "CURRENCY");
    EXPECT_EQ(FieldSetting::settingControl("POS_SEARCH_NAME_1")->maxLength, 20);

    // A stored code that no longer exists shows no record, not a failure.
    setSetting("COMPANY_CURRID", DynValue(std::string("XYZ")));
    const GenControlPtr gone = FieldSetting::settingControl("COMPANY_CURRID");
    EXPECT_EQ(gone->controlType, GenControlType::dropdown);
    EXPECT_EQ(gone->value, GenValue(std::int64_t{0}));
}

// Each case saves one control and reads the setting back at once. For "2#!SIZE_QTY_DEC" with the
// text "4", the prefix is dropped, "!" makes the text a whole number, and the SIZE_ key with its
// _DEC ending sends 4 to the decimals of QTY.
TEST_F(FieldSettingTest, EachFieldNameIsSavedIntoItsStore) {
    LookupCodeLDAO currencies("CURRENCY");
    ASSERT_EQ(currencies.createIfNotExist("USD", "Dollar"), "");
    const std::int64_t usd = must(currencies.getByCode("USD"))->id;
    const DateTime march = DateTime::local(2024, 3, 5, 14, 7, 9);

    struct Case {
        const char* what;
        GenControlPtr control;
        const char* key;        // the setting that must hold the value afterwards
        // In each case the default differs from the expected value, so a save that wrote nothing
        // cannot pass. That is why the decimals expected to become 0 are read with 5.5.
        DynValue defaultValue;  // read with this default
        DynValue stored;
    };
    // All the cases share one folder, and some write the same key again: the discount goes to 0,
    // then 12.5, then back to 0. The checks below rely on what the last case for a key left
    // behind.
    const Case cases[] = {
        {"an option, its prefix dropped", Field::booleanControl(true, "0#@USE_MEMO_LANG", ""), "USE_MEMO_LANG", false,
         true},
        {"USE_ of no option: a plain setting", Field::booleanControl(true, "@USE_NOT_AN_OPTION", ""),
         "USE_NOT_AN_OPTION", false, true},
        {"a trimmed text", typed("@POS_SEARCH_NAME_1", "  name  "), "POS_SEARCH_NAME_1", "", "name"},
        {"a date", Field::dateControl(march, "@POS_FIDELITY_ACCEPT_NODISCOUNT_FROM", ""),
         "POS_FIDELITY_ACCEPT_NODISCOUNT_FROM", DynValue(), march},
        {"a lookup id as its code", Field::lookupControl("@COMPANY_CURRID", usd, "", "CURRENCY"), "COMPANY_CURRID", "",
         "USD"},
        {"a size length", typed("!SIZE_QTY_LEN", "12"), "SIZE_QTY_LEN", 0, 12},
        {"size decimals", typed("2#!SIZE_QTY_DEC", "4"), "SIZE_QTY_DEC", 0, 4},
        {"decimals of no size", typed("!SIZE_NOPE_DEC", "3"), "SIZE_NOPE_DEC", 0, 3},
        {"a count", typed("!COUNT_TAX", "4"), "COUNT_TAX", 0, 4},
        {"COUNT_ of no count", typed("!COUNT_NOPE", "7"), "COUNT_NOPE", 0, 7},
        {"a whole number cut at the point", typed("!BARCODE_FIRST_NUM", "12.9"), "BARCODE_FIRST_NUM", 0, 12},
        {"the text of a value-map drop-down", Field::dropdownNameControl("2", "!BARCODE_TYPE", {}, ""),
         "BARCODE_TYPE", 0, 2},
        {"an empty decimal", typed("€POS_FIDELITY_DISCOUNT", ""), "POS_FIDELITY_DISCOUNT", 5.5, 0.0},
        {"a decimal with a comma", typed("€POS_FIDELITY_DISCOUNT", "12,5"), "POS_FIDELITY_DISCOUNT", 0.0, 12.5},
        {"a null decimal", typed("€POS_FIDELITY_DISCOUNT", "null"), "POS_FIDELITY_DISCOUNT", 5.5, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FieldSetting::saveSettingSync(*c.control), "");
        EXPECT_EQ(settingOf(c.key, c.defaultValue), c.stored);
    }
    // The stores' own caches follow.
    EXPECT_TRUE(Use::get("MEMO_LANG"));
    // Read through the services and not from the store, so a save that left an old cached value in
    // place would show here.
    EXPECT_EQ(FieldSize::getLength("QTY"), 12);
    EXPECT_EQ(FieldSize::getDec("QTY"), 4);
    EXPECT_EQ(Count::get("TAX"), 4);
    EXPECT_EQ(Settings::get("POS_FIDELITY_ACCEPT_NODISCOUNT_FROM"), DynValue(march));
    // A key shaped like a size but naming no known size is still saved, as an ordinary setting;
    // the log is the only sign of it.
    EXPECT_NE(logText().find("saveSetting(SIZE_NOPE_DEC) : sizeKey NOPE not found"), std::string::npos);

    // Saved back from the controls that settingControl builds, with the value read again.
    for (const char* key : {"BARCODE_TYPE", "COMPANY_CURRID", "POS_FIDELITY_DISCOUNT", "USE_MEMO_LANG"}) {
        SCOPED_TRACE(key);
        // Opening a form and saving it unchanged must not alter a setting. For COMPANY_CURRID this
        // runs both conversions: the code "USD" becomes a record id in the control, and the id
        // becomes the code again.
        const DynValue before = Settings::get(key);
        EXPECT_EQ(FieldSetting::saveSettingSync(*FieldSetting::settingControl(key)), "");
        EXPECT_EQ(Settings::get(key), before);
    }

    // No type character: nothing is saved, and that is no failure.
    for (const GenControlPtr& skipped :
         {Field::separator("#sep"), Field::textControl("Setting X not found"), Field::row("beginRow_1")})
        EXPECT_EQ(FieldSetting::saveSettingSync(*skipped), "");

    // A size beyond what a field size holds is refused, not wrapped round.
    EXPECT_EQ(FieldSetting::saveSettingSync(*typed("!SIZE_QTY_LEN", "4294967308")),
              "saveSetting(SIZE_QTY_LEN) : value 4294967308 out of range");
    // 4294967308 is 2^32 + 12 and would wrap to 12 in 32 bits, the very length already stored.
    // This line alone could not tell a refusal from a wrap; the message checked above does.
    EXPECT_EQ(FieldSize::getLength("QTY"), 12);
}

// A count of 0 shows as an empty field, and an empty field is valid. The validator answers with
// the allowed range, so the user sees both limits whichever one is broken.
TEST_F(FieldSettingTest, ACountIsEditedWithinItsBounds) {
    const GenControlPtr control = FieldSetting::countControl("TAX", "Taxes");
    EXPECT_EQ(control->fieldName, "!COUNT_TAX");
    EXPECT_EQ(control->label, "Taxes");
    EXPECT_EQ(control->value, GenValue(""));  // 0, the default
    EXPECT_TRUE(control->isButtons);
    EXPECT_FALSE(control->isReadOnly);

    // TAX counts 0 to 5.
    const std::pair<const char*, const char*> typedCounts[] = {
        {"", ""}, {"5", ""}, {"3", ""}, {"6", "Must be between 0 and 5"}, {"-1", "Must be between 0 and 5"}};
    // The page holds the same shared control, so each text assigned in the loop is also what the
    // validator finds there.
    GenControls page{Field::row(), control};
    for (const auto& [text, answer] : typedCounts) {
        control->value = text;
        EXPECT_EQ(validated(control, page), answer) << text;
    }
    // The validator reads the page's list, not the control it was built on.
    control->value = "9";
    EXPECT_EQ(validated(control, {typed("!COUNT_TAX", "2")}), "");

    // An unknown count gives a plain text with an empty field name, which a form can show and a
    // save skips.
    const GenControlPtr unknown = FieldSetting::countControl("NOPE", "x");
    EXPECT_EQ(unknown->controlType, GenControlType::text);
    EXPECT_EQ(unknown->label, "CountKey 'NOPE' not found");
    EXPECT_EQ(unknown->fieldName, "");
}

TEST_F(FieldSettingTest, FieldSizesGiveALengthAndDecimalsInARow) {
    ASSERT_EQ(FieldSize::saveLengthSync("DISCOUNT", 7), "");
    const GenControls controls = FieldSetting::fieldSizeNumControl("DISCOUNT", "Discount");
    // The size is asserted before the list is indexed, since an unknown field size gives a shorter
    // one.
    ASSERT_EQ(controls.size(), 4u);
    EXPECT_EQ(controls[0]->controlType, GenControlType::row);
    // The same object marks the start and the end of the row, so this compares pointers and not
    // contents.
    EXPECT_EQ(controls[3], controls[0]);
    const GenControlPtr& length = controls[1];
    const GenControlPtr& decimals = controls[2];
    EXPECT_EQ(length->fieldName, "!SIZE_DISCOUNT_LEN");
    // The 5 in the label does not follow the length saved above; the 7 appears only as the value.
    EXPECT_EQ(length->label, "Discount (5)");
    EXPECT_EQ(length->value, GenValue("7"));
    EXPECT_EQ(length->widthPercentage, 60);
    EXPECT_TRUE(length->isButtons);
    EXPECT_EQ(decimals->fieldName, "!SIZE_DISCOUNT_DEC");
    EXPECT_EQ(decimals->label, "dec (2)");
    EXPECT_EQ(decimals->value, GenValue("2"));
    // 60 and 39 add up to 99, so length and decimals fit side by side in a row of 100.
    EXPECT_EQ(decimals->widthPercentage, 39);
    EXPECT_TRUE(decimals->isButtons);

    // DISCOUNT: length 2 to 9, decimals 0 to 6 and at most the typed length minus 2.
    length->value = "5";
    // With 5 typed as length the top is 5 - 2 = 3, which is below the fixed 6: "3" passes and "4"
    // does not. Empty decimals pass too.
    const std::pair<const char*, const char*> typedDecimals[] = {
        {"", ""}, {"1", ""}, {"3", ""}, {"4", "Must be between 0 and 3"}, {"-1", "Must be between 0 and 3"}};
    for (const auto& [text, answer] : typedDecimals) {
        decimals->value = text;
        EXPECT_EQ(validated(decimals, controls), answer) << text;
    }
    // Now 9 - 2 = 7 is above the fixed top, so 6 is the limit: the smaller of the two always
    // applies.
    length->value = "9";
    decimals->value = "7";
    EXPECT_EQ(validated(decimals, controls), "Must be between 0 and 6");
    decimals->value = "6";
    EXPECT_EQ(validated(decimals, controls), "");
    // Without its length control in the page, the stored length (7) bounds the decimals.
    EXPECT_EQ(validated(decimals, {decimals}), "Must be between 0 and 5");

    // The length is checked against its own bounds only. The decimals still hold "6" here, and a
    // length of 2 passes all the same; the conflict is for the validator of the decimals to
    // report.
    const std::pair<const char*, const char*> typedLengths[] = {
        {"2", ""}, {"9", ""}, {"1", "Must be between 2 and 9"}, {"10", "Must be between 2 and 9"}};
    for (const auto& [text, answer] : typedLengths) {
        length->value = text;
        EXPECT_EQ(validated(length, controls), answer) << text;
    }

    // The page's own row marker is used at both ends.
    const GenControlPtr start = Field::startRow();
    // A caller that passes its own marker gets that same object back at both ends, not a copy or a
    // new one.
    const GenControls given = FieldSetting::fieldSizeNumControl("QTY", "Qty", start);
    ASSERT_EQ(given.size(), 4u);
    EXPECT_EQ(given[0], start);
    EXPECT_EQ(given[3], start);

    // The arguments are the other way round from fieldSizeNumControl: label first, then the key.
    // Both are strings, so a swap compiles and ends in the "not found" text.
    const GenControlPtr alpha = FieldSetting::fieldSizeAlphaControl("Name", "ART_NAME");
    EXPECT_EQ(alpha->fieldName, "!SIZE_ART_NAME_LEN");
    EXPECT_EQ(alpha->label, "Name (40)");
    EXPECT_EQ(alpha->widthPercentage, 100);
    alpha->value = "20";
    EXPECT_EQ(validated(alpha, {alpha}), "Must be between 30 and 240");

    // An unknown size gives one text control without row markers. Code that takes the length at
    // index 1 must check the size of the list first.
    const GenControls unknown = FieldSetting::fieldSizeNumControl("NOPE", "x");
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_EQ(unknown[0]->controlType, GenControlType::text);
    EXPECT_EQ(unknown[0]->label, "FieldSize NOPE not found");
    EXPECT_EQ(FieldSetting::fieldSizeAlphaControl("x", "NOPE")->label, "FieldSize NOPE not found");
}

// The same controls are built once in a local folder and once in a logistics folder. In the
// second, those that the back office owns become read-only and have their label marked: "(1)" for
// counts and settings, "(*)" for options. A count also loses its buttons.
TEST_F(FieldSettingTest, ALogisticsFolderMarksWhatItsBackOfficeOwns) {
    for (const char* kind : {"local-only", "logistics"}) {
        SCOPED_TRACE(kind);
        setFolderKind(kind);
        const bool logistics = std::string(kind) == "logistics";

        const GenControlPtr count = FieldSetting::countControl("TAX", "Taxes");
        EXPECT_EQ(count->label, logistics ? "Taxes (1)" : "Taxes");
        EXPECT_EQ(count->isReadOnly, logistics);
        EXPECT_EQ(count->isButtons, !logistics);

        // Ownership goes by setting and not by screen: the barcode length is marked, the barcode
        // type next to it stays editable.
        const GenControlPtr owned = FieldSetting::settingControl("SIZE_BARCODE_LEN");
        EXPECT_EQ(owned->label, logistics ? "# digits (1)" : "# digits");
        EXPECT_EQ(owned->isReadOnly, logistics);
        const GenControlPtr free = FieldSetting::settingControl("BARCODE_TYPE");
        EXPECT_EQ(free->label, "Type");
        EXPECT_FALSE(free->isReadOnly);

        // POS is flagged, DISPLAY_COLOR is not.
        const GenControlPtr pos = FieldSetting::useControl("POS");
        EXPECT_EQ(pos->fieldName, "@USE_POS");
        EXPECT_EQ(pos->controlType, GenControlType::switchBox);
        EXPECT_EQ(pos->label, logistics ? "Point of sale (*)" : "Point of sale");
        EXPECT_EQ(pos->isReadOnly, logistics);
        // A label given by the caller is used as it is, without the mark, but the control is still
        // locked. The read-only flag, not the label, is what to rely on.
        const GenControlPtr named = FieldSetting::useControl("POS", "Counter");
        EXPECT_EQ(named->label, "Counter");
        EXPECT_EQ(named->isReadOnly, logistics);
        const GenControlPtr color = FieldSetting::useControl("DISPLAY_COLOR");
        EXPECT_EQ(color->label, "Display color");
        EXPECT_FALSE(color->isReadOnly);
    }
    // A folder with no access record is no logistics folder.
    SessionService::setCloudDbAccess(std::nullopt);
    // The loop ended on the logistics kind, where POS was read-only, so the change seen here comes
    // from removing the access record.
    EXPECT_FALSE(FieldSetting::useControl("POS")->isReadOnly);

    const GenControlPtr unknown = FieldSetting::useControl("NOPE");
    EXPECT_EQ(unknown->controlType, GenControlType::text);
    EXPECT_EQ(unknown->label, "UseKey 'NOPE' not found");
}

TEST_F(FieldSettingTest, AnOptionShowsItsCurrentValue) {
    ASSERT_EQ(Use::saveSync("STOCK", true), "");
    // The control is built from the value at that moment: STOCK shows what was just saved, while
    // ORDER, not saved here, shows as off.
    EXPECT_EQ(FieldSetting::useControl("STOCK")->value, GenValue(true));
    EXPECT_EQ(FieldSetting::useControl("ORDER")->value, GenValue(false));
    // Always on, whatever is stored.
    ASSERT_EQ(Use::saveSync("ART_LANG_TRUE", false), "");
    EXPECT_EQ(FieldSetting::useControl("ART_LANG_TRUE")->value, GenValue(true));
}

// Removal finds its store from the field name in the same way as saving does. Once the setting is
// gone, options and counts are read again and fall back to their defaults.
TEST_F(FieldSettingTest, RemovingASettingGoesByItsTypeCharacter) {
    // Here a control without a type character is an error, whereas saveSettingSync passes over it
    // silently.
    EXPECT_EQ(FieldSetting::removeSetting(*Field::separator("#sep")), "removeSetting(#sep) : separator not found");

    // A count: the setting goes, and the count is read afresh.
    ASSERT_EQ(FieldSetting::saveSettingSync(*typed("!COUNT_TAX", "4")), "");
    ASSERT_EQ(Count::get("TAX"), 4);
    const GenControlPtr count = FieldSetting::countControl("TAX", "Taxes");
    EXPECT_EQ(FieldSetting::removeSetting(*count), "");
    // The service answers 0 at once, so the removal must also have dropped the 4 it held in its
    // cache.
    EXPECT_EQ(Count::get("TAX"), 0);
    // Removing twice is not harmless to the caller: the second attempt reports that the setting
    // does not exist.
    EXPECT_EQ(FieldSetting::removeSetting(*count), "Setting COUNT_TAX not found");

    // An option, also one whose setting keeps its own name.
    for (const char* option : {"MEMO_LANG", "CRM_USE_OPPORTUNITY"}) {
        SCOPED_TRACE(option);
        // The field name comes from fieldNameUse because an option's setting is not always USE_
        // plus its name: CRM_USE_OPPORTUNITY keeps its own. Saving and removing must arrive at the
        // same key, or the option would stay on.
        ASSERT_EQ(FieldSetting::saveSettingSync(*Field::booleanControl(true, FieldSetting::fieldNameUse(option), "")),
                  "");
        ASSERT_TRUE(Use::get(option));
        EXPECT_EQ(FieldSetting::removeSetting(*FieldSetting::useControl(option)), "");
        EXPECT_FALSE(Use::get(option));
    }

    // A decimal and a plain text, by the character before the key.
    ASSERT_EQ(FieldSetting::saveSettingSync(*typed("€POS_FIDELITY_DISCOUNT", "7.5")), "");
    ASSERT_EQ(FieldSetting::saveSettingSync(*typed("5#@POS_SEARCH_NAME_1", "name")), "");
    // The removal looks at the name and not at the value, which is empty here. The text saved
    // under the prefix "5#" is also found without it, as the prefix is no part of the key.
    EXPECT_EQ(FieldSetting::removeSetting(*typed("€POS_FIDELITY_DISCOUNT", "")), "");
    EXPECT_EQ(FieldSetting::removeSetting(*typed("@POS_SEARCH_NAME_1", "")), "");
    // With nothing stored the settings' own defaults answer again, 10 for the discount.
    EXPECT_EQ(Settings::get("POS_FIDELITY_DISCOUNT"), DynValue(10));
    EXPECT_EQ(Settings::get("POS_SEARCH_NAME_1"), Settings::getSetting("POS_SEARCH_NAME_1")->defaultValue);
}

TEST_F(FieldSettingTest, AFormIsSavedInOrderWithoutAnExportInALocalFolder) {
    // The counter runs on across requests, so only the difference before and after the save says
    // anything.
    const int64_t exports = SyncServiceExport::requestCount();
    GenControls form{Field::textTitle("Barcodes"),
                     Field::row("beginRow_1"),
                     typed("0#!BARCODE_FIRST_NUM", "100"),
                     typed("1#!BARCODE_LAST_NUM", "900"),
                     Field::row("finishRow_1"),
                     Field::separator("#sep"),
                     typed("!SIZE_QTY_LEN", "11"),
                     typed("!BARCODE_FIRST_NUM", "200"),  // the later control wins
                     nullptr};
    // Titles, row markers, separators and even a null entry are passed over, and the answer stays
    // empty. BARCODE_FIRST_NUM is written twice, 100 and then 200, which makes the order of the
    // list part of the result.
    EXPECT_EQ(answerOf(FieldSetting::saveSettings(form)), "");
    EXPECT_EQ(Settings::get("BARCODE_FIRST_NUM"), DynValue(200));
    EXPECT_EQ(Settings::get("BARCODE_LAST_NUM"), DynValue(900));
    EXPECT_EQ(FieldSize::getLength("QTY"), 11);
    EXPECT_EQ(SyncServiceExport::requestCount(), exports);
}

TEST_F(FieldSettingTest, AFormStopsAtTheFirstRefusedSave) {
    // The store refuses one key.
    StoreFaults::failPuts("LookupCode", "refused here", StoreFaults::Put::insert, [](const BaseConvert& r) {
        // Settings are kept as lookup codes with the key as code, so this condition refuses one
        // setting and lets the rest through. The cast relies on the fault being registered for
        // LookupCode records.
        return static_cast<const LookupCode&>(r).code == "BARCODE_LAST_NUM";
    });
    // The refused key stands in the middle, so the test can tell what was saved before it from
    // what was never tried after it.
    GenControls form{typed("!BARCODE_FIRST_NUM", "100"), typed("!BARCODE_LAST_NUM", "900"),
                     typed("!BARCODE_TYPE", "2")};
    const std::string answer = answerOf(FieldSetting::saveSettings(form));
    EXPECT_NE(answer.find("refused here"), std::string::npos) << answer;
    // There is no roll-back: the 100 saved before the refusal stays. The two keys from the refusal
    // onwards read as their default of 0.
    EXPECT_EQ(settingOf("BARCODE_FIRST_NUM", 0), DynValue(100));
    EXPECT_EQ(settingOf("BARCODE_LAST_NUM", 0), DynValue(0));
    EXPECT_EQ(settingOf("BARCODE_TYPE", 0), DynValue(0));
    // The form hands on the message of the single save unchanged. The fault is still active, so
    // saving that control alone gives the same text.
    EXPECT_EQ(FieldSetting::saveSettingSync(*form[1]), answer);
}

TEST_F(FieldSettingTest, AWriteOnAReadOnlyDatabaseIsReported) {
    makeReadOnly(true);
    // One control for each route a save can take: text, decimal, whole number, option, count, size
    // length, size decimals, and a USE_ key that names no option. A new route needs an entry here,
    // or its errors go unchecked.
    const GenControlPtr controls[] = {
        typed("@POS_SEARCH_NAME_1", "name"),  typed("€POS_FIDELITY_DISCOUNT", "7.5"),
        typed("!BARCODE_FIRST_NUM", "100"),   Field::booleanControl(true, "@USE_MEMO_LANG", ""),
        typed("!COUNT_TAX", "4"),             typed("!SIZE_QTY_LEN", "12"),
        typed("!SIZE_QTY_DEC", "4"),          Field::booleanControl(true, "@USE_NOT_AN_OPTION", ""),
    };
    for (const GenControlPtr& control : controls) {
        const std::string answer = FieldSetting::saveSettingSync(*control);
        // SQLite's own wording contains "readonly", so finding it shows that the store's message
        // reaches the caller.
        EXPECT_NE(answer.find("readonly"), std::string::npos) << control->fieldName << ": " << answer;
    }
    // Nothing kept of what was refused.
    EXPECT_FALSE(Use::get("MEMO_LANG"));
    // The caches must not run ahead of the store: count, length and barcode number still have the
    // values they show when nothing is saved, 0, 10 and 1000.
    EXPECT_EQ(Count::get("TAX"), 0);
    EXPECT_EQ(FieldSize::getLength("QTY"), 10);
    EXPECT_EQ(Settings::get("BARCODE_FIRST_NUM"), DynValue(1000));

    // In a cloud folder a refused form starts no export.
    setFolderKind("logistics");
    const int64_t exports = SyncServiceExport::requestCount();
    // The first control is refused, which ends the form before the count is tried and before an
    // export is asked for.
    const std::string answer = answerOf(FieldSetting::saveSettings({controls[0], controls[4]}));
    EXPECT_NE(answer.find("readonly"), std::string::npos) << answer;
    EXPECT_EQ(SyncServiceExport::requestCount(), exports);

    setFolderKind("local-only");
    makeReadOnly(false);
    // The same two controls now save, so the refusals came from the state of the database and left
    // nothing behind in the controls.
    EXPECT_EQ(answerOf(FieldSetting::saveSettings({controls[0], controls[4]})), "");
    EXPECT_EQ(Count::get("TAX"), 4);
}

}  // namespace field_setting_test
}  // namespace neska
