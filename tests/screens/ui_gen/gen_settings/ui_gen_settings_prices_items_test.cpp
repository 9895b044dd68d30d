/*
 * Takes the settings pages through the steps a user takes: open a page to get its controls, set
 * values in them, let change() run the page's validator, then save(). In these tests change()
 * answers "{CMD:UPDATE_CONTROLS}" or an empty text for an accepted value and the message itself
 * for a refused one, while save() answers 1 or 0 and leaves the reason in lastError. What was kept
 * is read back through Settings, Count, Use and FieldSize, with their caches cleared where a
 * cached value could hide the store. Table-driven tests run their cases on one store, so a later
 * case starts from what the earlier ones saved.
 */
#include "screens/ui_gen/gen_settings/ui_gen_settings_prices_items.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/services/cache_service.h"
#include "base/tools/date_time.h"
#include "base/tools/dyn_value.h"
#include "base/tools/string_tools.h"
#include "logic/services/count.h"
#include "logic/services/field_size.h"
#include "logic/services/settings/settings.h"
#include "logic/services/use.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/page_operations.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_setting.h"
#include "screens/ui_gen/gen_controller_impl.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_analytics.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_options.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_pay.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_toggle.h"
#include "settings_fixture.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/services/sqlite_service.h"
#include "store/services/store_faults.h"
#include "support/answer_of.h"
#include "support/recording_page_host.h"

namespace neska {
namespace ui_gen_settings_prices_items_test {

class SettingsPricesItemsTest : public test::SettingsPageTest {
protected:
    // A control that is missing and one that is hidden both give false, so
    // EXPECT_FALSE(shown(...)) accepts either. Where the difference matters, a test compares
    // getControl with nullptr itself.
    static bool shown(const GenControls& controls, const std::string& fieldName) {
        const GenControlPtr c = Field::getControl(controls, fieldName);
        return c && c->isVisible;
    }
    // Looks only at text controls and matches case-sensitively, so an error shown in the label of
    // another type of control is not seen. Null entries in the list are skipped.
    static bool anyFailureText(const GenControls& controls) {
        for (const GenControlPtr& c : controls)
            if (c && c->controlType == GenControlType::text &&
                (c->label.find("not found") != std::string::npos || c->label.find("Error") != std::string::npos))
                return true;
        return false;
    }
    // From now on the store refuses every write of a setting.
    void refuseAll() const {
        // The object store can be told to fail by table name, while the SQL store needs triggers.
        // Both carry the text "refused here", which AFailedStoreAnswersZeroOnEveryPage looks for
        // in lastError, so the two texts have to stay the same.
        if (onObjectDb()) {
            StoreFaults::failPuts("LookupCode", "refused here");
            return;
        }
        // A SQLite trigger of this form names one event, and storing a setting may insert a row or
        // update one, so two triggers are made, refuse_all_INSERT and refuse_all_UPDATE. Deletes
        // still pass. A failing ASSERT here leaves only this helper, not the test that called it.
        for (const char* when : {"INSERT", "UPDATE"})
            ASSERT_EQ(SqliteService::tryExecuteSqlSync(std::string("CREATE TRIGGER refuse_all_") + when + " BEFORE " +
                                                       when + " ON [LookupCode] BEGIN SELECT RAISE(ABORT, "
                                                       "'refused here'); END"),
                      "");
    }
};

TEST_F(SettingsPricesItemsTest, TariffsShowTheNamesPerCompanyLanguage) {
    // The languages sit in slots 1 and 3 and the test sets nothing in slot 2, so the page has to
    // pick up each filled slot and not stop at a gap.
    setSetting("COMPANY_LANG1", DynValue("F"));
    setSetting("COMPANY_LANG3", DynValue("N"), true);
    ASSERT_EQ(Count::saveSync("ART_TARIF", 2), "");
    UiGenSettingsPricesTariff page;
    const GenControls controls = open(page);
    EXPECT_FALSE(anyFailureText(controls));
    // Group fields carry their number twice, in front of the # and at the end of the key: the N
    // name of tariff 2 is "2#@TARIF_LIB_N_2". The base names, such as "@TARIF_LIB_N", belong to no
    // group and have neither.
    for (const char* name : {"@TARIF_LIB_F", "@TARIF_LIB_N", "1#@TARIF_CURRID_1", "1#@TARIF_LIB_F_1", "1#@TARIF_LIB_N_1",
                             "2#@TARIF_CURRID_2", "2#@TARIF_LIB_N_2", "!IF_TARIF_ZERO", "!COUNT_ART_TARIF"})
        EXPECT_TRUE(shown(controls, name)) << name;
    EXPECT_EQ(Field::getControl(controls, "1#@TARIF_LIB_N_1")->label, "Name of tariff 1 in N");
    // Two tariffs are stored, so the third group is the first that must not appear.
    EXPECT_FALSE(shown(controls, "3#@TARIF_CURRID_3"));

    // No company language at all: one base name, keyed with nothing after the prefix.
    setSetting("COMPANY_LANG1", DynValue(""));
    setSetting("COMPANY_LANG3", DynValue(""), true);
    // The same page object is opened a second time, so the language columns must come from the
    // settings at each opening and not from what the first one found.
    const GenControls bare = open(page);
    EXPECT_TRUE(shown(bare, "@TARIF_LIB_"));
    // Checks for nullptr because the F name must be gone altogether; shown() would also accept a
    // control that is merely hidden.
    EXPECT_EQ(Field::getControl(bare, "@TARIF_LIB_F"), nullptr);
}

// One page whose count decides how many groups are shown. For the steps to mean anything, lowered
// must be in range and below stored, and field must belong to group number stored, so that
// lowering the count takes exactly that field away.
struct GroupCase {
    const char* name;
    // A factory and not a page, so each case works on a fresh object.
    std::function<std::shared_ptr<GenListForm>()> page;
    // The bare key of the count, as Count takes it; the name of its control is derived from it
    // with fieldNameCount.
    const char* count;
    int stored;        // count stored before the page opens
    const char* field;  // a field of the last group
    std::int64_t lowered;
    std::vector<const char*> refused;  // out of range
    const char* message;
};

// Tariffs and item languages: a count change writes nothing, a group lowered away keeps what was
// typed and shows it again, Cancel keeps the store, Save stores only the groups shown.
TEST_F(SettingsPricesItemsTest, RepeatedGroupsWriteOnlyAtSaveAndKeepWhatWasTyped) {
    setSetting("COMPANY_LANG1", DynValue("F"), true);
    const GroupCase cases[] = {
        {"tariffs", [] { return std::make_shared<UiGenSettingsPricesTariff>(); }, "ART_TARIF", 2, "2#@TARIF_LIB_F_2", 1,
         {"10", "-1"}, "The number of tariffs must be between 0 and 9"},
        {"languages", [] { return std::make_shared<UiGenSettingsItemsLanguages>(); }, "ART_LANG", 3, "3#@ART_LANG3", 2,
         {"0", "-1", "10"}, "The number of languages must be between 1 and 9"},
    };
    for (const GroupCase& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_EQ(Count::saveSync(k.count, k.stored), "");
        std::shared_ptr<GenListForm> page = k.page();
        GenControls controls = open(*page);
        const std::string count = FieldSetting::fieldNameCount(k.count);
        ASSERT_TRUE(shown(controls, k.field));
        // A field tied to a child table holds a lookup, so free text is typed, and checked later,
        // only where there is no such table.
        const bool isText = Field::getControl(controls, k.field)->childTableName.empty();
        if (isText) Field::setControlValue(controls, std::string("typed"), k.field);

        // For tariffs the count goes from 2 to 1, which hides "2#@TARIF_LIB_F_2"; 10 and -1 are
        // then refused, and going back to 2 shows the field again with "typed" still in it. The
        // same control list is used throughout, since it is what holds the typed text.
        Field::setControlValue(controls, std::to_string(k.lowered), count);
        EXPECT_EQ(change(controls, count), "{CMD:UPDATE_CONTROLS}");
        EXPECT_FALSE(shown(controls, k.field));
        for (const char* wrong : k.refused) {
            Field::setControlValue(controls, std::string(wrong), count);
            EXPECT_EQ(change(controls, count), k.message) << wrong;
        }
        Field::setControlValue(controls, std::to_string(k.stored), count);
        EXPECT_EQ(change(controls, count), "{CMD:UPDATE_CONTROLS}");
        EXPECT_TRUE(shown(controls, k.field));
        if (isText) EXPECT_EQ(Field::stringGet(controls, k.field), "typed");
        // Nothing written yet: leaving the page now (Cancel) keeps the store as it was.
        EXPECT_EQ(Count::get(k.count), k.stored);

        // Lowered once more so that the save meets a hidden group that still holds typed text.
        // That is the case in which a save going through all the controls would store too much.
        Field::setControlValue(controls, std::to_string(k.lowered), count);
        ASSERT_EQ(change(controls, count), "{CMD:UPDATE_CONTROLS}");
        EXPECT_EQ(save(*page, controls), 1) << page->lastError;
        EXPECT_EQ(Count::get(k.count), k.lowered);
        // Adding 3 skips the "2#@" in front, which leaves the setting's key, TARIF_LIB_F_2. This
        // holds only while the group number has one digit.
        if (isText) EXPECT_EQ(settingOf(k.field + 3, ""), DynValue(""));
    }
}

// The form's Save runs only the fields' own rules: a count or a number the page's validator refused
// is refused again by the page's save, with the same message, and nothing of the page is stored.
TEST_F(SettingsPricesItemsTest, TheSaveRefusesWhatThePageRefusedAndStoresNothing) {
    setSetting("COMPANY_LANG1", DynValue("F"), true);
    ASSERT_EQ(LookupCodeLDAO("LANGUAGE").createIfNotExist("F", "French"), "");
    // The accepted value is applied first so that typedField is shown, then typed is put into it,
    // and only then do the refused values follow. The function store gives one text for all that
    // the case watches, so a single comparison covers it.
    struct Case {
        const char* name;
        std::function<std::shared_ptr<GenListForm>()> page;
        const char* field;     // the count, or the number checked
        const char* accepted;  // a value in range; it shows the typed field
        std::vector<const char*> refused;
        const char* message;
        const char* typedField;
        // Text for a name or a header, true for a switch.
        GenValue typed;
        std::function<std::string()> store;  // what the store holds of the page
    };
    // These three turn a count, a setting and an option into text, so that a case can join them
    // with "|". The cases capture them by reference, so they must stay declared ahead of the array
    // and in the same scope.
    const auto count = [](const char* key) { return std::to_string(Count::get(key)); };
    const auto text = [](const char* key) { return StringTools::dynamicToString(Settings::get(key)); };
    const auto use = [](const char* key) { return std::string(Use::get(key) ? "on" : "off"); };
    // The tax case also watches the option RECUPEL, the value it types as tax type, so a refused
    // save that switched the option would be noticed. The two barcode cases share a page: the
    // first saves BARCODE on, so in the second the difference after the save comes from
    // BARCODE_LAST_NUM. Its refused value "000000001" has nine characters though the number is 1,
    // which shows that digits are counted and not the size of the number.
    const Case cases[] = {
        {"payments", [] { return std::make_shared<UiGenSettingsOptionsPayment>(); }, "!REMINDER_LEVEL_COUNT", "2",
         {"10", "0"}, "The number of levels must be between 1 and 9", "1#@REMINDER_HEADER_F_1", "Dear customer",
         [&] { return text("REMINDER_LEVEL_COUNT") + "|" + text("REMINDER_HEADER_F_1"); }},
        {"taxes", [] { return std::make_shared<UiGenSettingsOptionsTax>(); }, "!COUNT_TAX", "1", {"6", "-1"},
         "The number of levels must be between 0 and 5", "1#@TAX_TYP1", "RECUPEL",
         [&] { return count("TAX") + "|" + text("TAX_TYP1") + "|" + use("RECUPEL"); }},
        {"tariffs", [] { return std::make_shared<UiGenSettingsPricesTariff>(); }, "!COUNT_ART_TARIF", "1",
         {"10", "-1"}, "The number of tariffs must be between 0 and 9", "1#@TARIF_LIB_F_1", "Wholesale",
         [&] { return count("ART_TARIF") + "|" + text("TARIF_LIB_F_1"); }},
        {"languages", [] { return std::make_shared<UiGenSettingsItemsLanguages>(); }, "!COUNT_ART_LANG", "3",
         {"0", "10"}, "The number of languages must be between 1 and 9", "0#@USE_MEMO_LANG", true,
         [&] { return count("ART_LANG") + "|" + use("MEMO_LANG"); }},
        {"barcode first", [] { return std::make_shared<UiGenSettingsItemsBarcode>(); }, "!BARCODE_FIRST_NUM",
         "12345678", {"123456789"}, "The number of digits must be <= 8", "@USE_BARCODE", true,
         [&] { return text("BARCODE_FIRST_NUM") + "|" + use("BARCODE"); }},
        {"barcode last", [] { return std::make_shared<UiGenSettingsItemsBarcode>(); }, "!BARCODE_LAST_NUM",
         "87654321", {"000000001"}, "The number of digits must be <= 8", "@USE_BARCODE", true,
         [&] { return text("BARCODE_LAST_NUM") + "|" + use("BARCODE"); }},
    };
    // Read afresh: nothing the page's save cached stands in for the store.
    const auto stored = [](const Case& k) {
        Use::clearCache();
        Count::clearCache();
        CacheService::clear();
        return k.store();
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Taken before the page is opened, so a write made by the opening itself would also count
        // as a difference.
        const std::string before = stored(k);
        std::shared_ptr<GenListForm> page = k.page();
        GenControls controls = open(*page);
        Field::setControlValue(controls, std::string(k.accepted), k.field);
        // Only the refusal is ruled out, because acceptance reads differently from page to page:
        // the tariff count answers the update command, a barcode number an empty text.
        ASSERT_NE(change(controls, k.field), k.message);
        // This value stays in the controls during all the refused saves. A save that stored the
        // fields first and checked the count afterwards would therefore show up in the comparison
        // with before.
        Field::setControlValue(controls, k.typed, k.typedField);
        for (const char* wrong : k.refused) {
            Field::setControlValue(controls, std::string(wrong), k.field);
            // Asserted, because the save below is only of interest for a value that the page's
            // validator has really turned down.
            ASSERT_EQ(change(controls, k.field), k.message) << wrong;
            EXPECT_EQ(save(*page, controls), 0) << wrong;
            EXPECT_EQ(page->lastError, k.message) << wrong;
            EXPECT_EQ(stored(k), before) << wrong;
        }
        // Back in range, the same page saves what was typed.
        Field::setControlValue(controls, std::string(k.accepted), k.field);
        // change() is not called after the value is put right, so the save has to check the value
        // it finds now and not remember the last refusal.
        EXPECT_EQ(save(*page, controls), 1) << page->lastError;
        // The same page object carried the refusal a moment ago, so a successful save must also
        // empty lastError.
        EXPECT_EQ(page->lastError, "");
        EXPECT_NE(stored(k), before);
    }
}

// The same refusal through the form page's save, on the recording page host: the message shows
// in a pop-up and the form stays open; in range, the save closes it for the list to refresh.
TEST_F(SettingsPricesItemsTest, OnTheFormPageARefusedCountShowsItsMessageAndTheFormStaysOpen) {
    setSetting("COMPANY_LANG1", DynValue("F"), true);
    GenListForm::clearRegisteredAll();
    // The registry is static and would leak into other tests. The destructor clears it even when a
    // failing ASSERT leaves the test early.
    struct Unregister {
        ~Unregister() { GenListForm::clearRegisteredAll(); }
    } unregister;
    // The controller is asked for a table name, not given a page, so the page must be registered
    // before its controls are requested.
    GenListForm::registerForm(std::make_shared<UiGenSettingsPricesTariff>());
    auto controller = std::make_shared<GenControllerImpl>();
    test::RecordingPageHost host;
    GenFormArguments arguments;
    arguments.tableName = GenListForms::settingsPricesTariff;
    GenRequest r;
    r.context = host.ref();
    // The list is const, but its entries are pointers, so the steps below can still set values in
    // the controls.
    const GenControls controls = test::answerOf(controller->genFormGetControls(arguments.tableName, r));
    // Captures by reference and passes the controls as they stand at the moment of the call, so
    // the refused and the accepted save run through exactly the same code.
    const auto saveOnPage = [&] {
        return test::answerOf(PageOperations::save(host.ref(), nullptr, controller, arguments, controls, {}, true));
    };

    // The count is accepted as 1 first, to bring up the group that the name is typed into; the 10
    // that follows leaves that name in place.
    Field::setControlValue(controls, std::string("1"), "!COUNT_ART_TARIF");
    ASSERT_EQ(change(controls, "!COUNT_ART_TARIF"), "{CMD:UPDATE_CONTROLS}");
    Field::setControlValue(controls, std::string("Wholesale"), "1#@TARIF_LIB_F_1");
    Field::setControlValue(controls, std::string("10"), "!COUNT_ART_TARIF");
    ASSERT_EQ(change(controls, "!COUNT_ART_TARIF"), "The number of tariffs must be between 0 and 9");
    EXPECT_EQ(saveOnPage(), 0);
    // Asserted, since the next line reads the first entry.
    ASSERT_EQ(host.popups.size(), 1u);
    EXPECT_EQ(host.popups[0].message, "The number of tariffs must be between 0 and 9");
    EXPECT_TRUE(host.closes.empty());
    // The test stored no count before, so 0 means that nothing was written.
    EXPECT_EQ(Count::get("ART_TARIF"), 0);
    EXPECT_EQ(StringTools::dynamicToString(Settings::get("TARIF_LIB_F_1")), "");

    Field::setControlValue(controls, std::string("1"), "!COUNT_ART_TARIF");
    EXPECT_EQ(saveOnPage(), 1);
    // The host keeps adding to its list, so a size still at 1 means the second save raised no
    // pop-up of its own.
    EXPECT_EQ(host.popups.size(), 1u);
    ASSERT_EQ(host.closes.size(), 1u);
    EXPECT_EQ(host.closes[0], PageResult{std::string("REFRESH")});
    EXPECT_EQ(Count::get("ART_TARIF"), 1);
    EXPECT_EQ(Settings::get("TARIF_LIB_F_1"), DynValue("Wholesale"));
    EXPECT_TRUE(host.pushes.empty());
}

// Covers the base name and the name of a group in one save. Both lose what stands before the key:
// "1#@TARIF_LIB_F_1" is stored as TARIF_LIB_F_1 and "@TARIF_LIB_F" as TARIF_LIB_F, so the two must
// not overwrite each other.
TEST_F(SettingsPricesItemsTest, ATariffSavedStoresItsGroupsAndCount) {
    setSetting("COMPANY_LANG1", DynValue("F"), true);
    UiGenSettingsPricesTariff page;
    GenControls controls = open(page);
    Field::setControlValue(controls, std::string("1"), "!COUNT_ART_TARIF");
    ASSERT_EQ(change(controls, "!COUNT_ART_TARIF"), "{CMD:UPDATE_CONTROLS}");
    Field::setControlValue(controls, std::string("Wholesale"), "1#@TARIF_LIB_F_1");
    Field::setControlValue(controls, std::string("Base"), "@TARIF_LIB_F");
    EXPECT_EQ(save(page, controls), 1) << page.lastError;
    EXPECT_EQ(Count::get("ART_TARIF"), 1);
    EXPECT_EQ(settingOf("TARIF_LIB_F_1", ""), DynValue("Wholesale"));
    EXPECT_EQ(settingOf("TARIF_LIB_F", ""), DynValue("Base"));
}

// Every page answers a refused store with 0 and its text, and keeps nothing of it: its option
// switched stays as it was.
TEST_F(SettingsPricesItemsTest, AFailedStoreAnswersZeroOnEveryPage) {
    // One page, the argument it is opened with and the option to switch on it. The name of the
    // control is put together from prefix and option: for languages "0#" and MEMO_LANG give
    // "0#@USE_MEMO_LANG".
    struct Case {
        const char* name;
        std::function<std::shared_ptr<GenListForm>()> page;
        const char* argument;
        const char* option;
        // Has a default so that the rows whose field stands in no group can leave it out.
        const char* prefix = "";  // of the option's field name
    };
    const Case cases[] = {
        {"toggle", [] { return std::make_shared<UiGenSettingsToggle>(); }, "LOTSER", "LOTSER"},
        {"attachments", [] { return UiGenSettingsSwitchPages::attachment(); }, "", "ALWAYS"},
        {"e-commerce", [] { return UiGenSettingsSwitchPages::eCommerce(); }, "", "ECOM"},
        {"intrastat", [] { return UiGenSettingsSwitchPages::intrastat(); }, "", "INTRASTAT"},
        {"ubl", [] { return UiGenSettingsSwitchPages::ubl(); }, "", "UBL"},
        {"compound", [] { return UiGenSettingsSwitchPages::itemsCompound(); }, "", "ARTPART"},
        {"sizes", [] { return UiGenSettingsSwitchPages::itemsSizes(); }, "", "SIZE"},
        {"criteria", [] { return UiGenSettingsSwitchPages::pricesCriteria(); }, "", "DISCOUNT_CRIT"},
        {"inventory", [] { return std::make_shared<UiGenSettingsOptionsInventory>(); }, "", "STOCK"},
        {"orders", [] { return std::make_shared<UiGenSettingsOptionsOrder>(); }, "", "ORDER"},
        {"accounting", [] { return std::make_shared<UiGenSettingsOptionsAccounting>(); }, "", "ACCOUNT"},
        {"projects", [] { return std::make_shared<UiGenSettingsOptionsProject>(); }, "", "CRM"},
        {"payments", [] { return std::make_shared<UiGenSettingsOptionsPayment>(); }, "", "PAY"},
        {"point of sale", [] { return std::make_shared<UiGenSettingsOptionsPos>(); }, "", "POS"},
        {"taxes", [] { return std::make_shared<UiGenSettingsOptionsTax>(); }, "", "TAX"},
        {"tariffs", [] { return std::make_shared<UiGenSettingsPricesTariff>(); }, "", "TARIF"},
        {"discounted", [] { return std::make_shared<UiGenSettingsPricesDiscounted>(); }, "", "PRICE_DISCOUNTED"},
        {"barcodes", [] { return std::make_shared<UiGenSettingsItemsBarcode>(); }, "", "BARCODE"},
        {"fields", [] { return std::make_shared<UiGenSettingsItemsFields>(); }, "", "ART_FIELDS"},
        {"languages", [] { return std::make_shared<UiGenSettingsItemsLanguages>(); }, "", "MEMO_LANG", "0#"},
        {"analytics", [] { return std::make_shared<UiGenSettingsAnalytics>(); }, "ANA_ART", "ANA_ART"},
    };
    // Called once and ahead of all the cases, so the pages are opened as well as saved while the
    // store refuses writes.
    refuseAll();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::shared_ptr<GenListForm> page = k.page();
        const GenControls controls = open(*page, k.argument);
        // The stored value is read instead of assumed, because the options do not all have to
        // start alike; setting the opposite makes sure that the save has something to write.
        const bool before = Use::get(k.option);
        const std::string field = k.prefix + FieldSetting::fieldNameUse(k.option);
        // Without this check a misspelt option would surface only later, as a save that does not
        // fail as expected.
        ASSERT_TRUE(Field::getControl(controls, field)) << field;
        Field::setControlValue(controls, !before, field);
        EXPECT_EQ(save(*page, controls), 0);
        EXPECT_NE(page->lastError.find("refused here"), std::string::npos) << page->lastError;
        // Otherwise the next line could be answered from memory and would say nothing about the
        // store.
        Use::clearCache();
        EXPECT_EQ(Use::get(k.option), before);
    }
}

TEST_F(SettingsPricesItemsTest, DiscountedPricesProposeTodayAndAYearLater) {
    UiGenSettingsPricesDiscounted page;
    const GenControls controls = open(page);
    const DateTime today = DateTime::now().startOfDay();
    const std::optional<DateTime> from = Field::dateGet(controls, "@DISCOUNTED_PRICE_FROM");
    const std::optional<DateTime> to = Field::dateGet(controls, "@DISCOUNTED_PRICE_TO");
    ASSERT_TRUE(from && to);
    // Compared as formatted days, so the time of day plays no part.
    EXPECT_EQ(from->startOfDay().format("yyyy-MM-dd"), today.format("yyyy-MM-dd"));
    // The proposal is 365 days and not a calendar year: with a 29 February in between it falls one
    // day before the same date of the next year.
    EXPECT_EQ(to->startOfDay().format("yyyy-MM-dd"), DateTime::now().addDays(365).format("yyyy-MM-dd"));
    // Nothing was typed, so this save stores the proposed dates themselves.
    EXPECT_EQ(save(page, controls), 1) << page.lastError;
    const DynValue stored = settingOf("DISCOUNTED_PRICE_TO");
    // The setting has to come back as a date and not as text; asserted because asDateTime() is
    // called on it next.
    ASSERT_TRUE(stored.isDateTime()) << StringTools::dynamicToString(stored);
    EXPECT_EQ(stored.asDateTime().format("yyyy-MM-dd"), to->format("yyyy-MM-dd"));
}

TEST_F(SettingsPricesItemsTest, BarcodeNumbersFitTheDigitsAndTheEan13TextFollowsTheType) {
    UiGenSettingsItemsBarcode page;
    GenControls controls = open(page);
    // The length at opening, and the source of the 8 in the messages below.
    EXPECT_EQ(Field::integerGet(controls, "!SIZE_BARCODE_LEN"), 8);
    // Visible at opening whatever the stored type.
    EXPECT_TRUE(shown(controls, UiGenSettingsItemsBarcode::kDigitsEan13));
    struct Case {
        const char* key;
        const char* typed;
        const char* answer;
    };
    // Each number is tried with nine characters, one over the limit, and then with exactly eight.
    // The accepted value comes last on purpose, as it stays in the control for the save at the
    // end.
    for (const Case& k : {Case{"BARCODE_FIRST_NUM", "123456789", "The number of digits must be <= 8"},
                          Case{"BARCODE_FIRST_NUM", "12345678", ""},
                          Case{"BARCODE_LAST_NUM", "000000001", "The number of digits must be <= 8"},
                          Case{"BARCODE_LAST_NUM", "99999999", ""}}) {
        Field::setControlValue(controls, std::string(k.typed), FieldSetting::fieldNameInt(k.key));
        EXPECT_EQ(change(controls, FieldSetting::fieldNameInt(k.key)), k.answer) << k.key << " " << k.typed;
    }
    // The text is visible at the start, so the order 1, 2, 0 sees it hidden, shown again and
    // hidden once more; only type 2 shows it.
    for (const auto& [type, visible] : {std::pair{"1", false}, std::pair{"2", true}, std::pair{"0", false}}) {
        Field::setControlValue(controls, std::string(type), "!BARCODE_TYPE");
        EXPECT_EQ(change(controls, "!BARCODE_TYPE"), "{CMD:UPDATE_CONTROLS}");
        EXPECT_EQ(shown(controls, UiGenSettingsItemsBarcode::kDigitsEan13), visible) << type;
    }
    // The number of digits is the length of the barcode field.
    Field::setControlValue(controls, std::string("12"), "!SIZE_BARCODE_LEN");
    // Both numbers still hold eight characters, which fit the new length of 12, so the save has no
    // reason to refuse them.
    EXPECT_EQ(save(page, controls), 1) << page.lastError;
    FieldSize::clearCache();
    EXPECT_EQ(FieldSize::getLength("BARCODE"), 12);
}

TEST_F(SettingsPricesItemsTest, TheOptionalFieldsAreLabelledSwitchesSavedAsOptions) {
    UiGenSettingsItemsFields page;
    const GenControls controls = open(page);
    EXPECT_FALSE(anyFailureText(controls));
    int switches = 0;
    std::set<std::string> labels;
    for (const GenControlPtr& c : controls) {
        // rfind with position 0 is a test for the prefix: it can match only at the start of the
        // name.
        if (!c || c->fieldName.rfind("@USE_", 0) != 0) continue;
        ++switches;
        EXPECT_FALSE(c->label.empty()) << c->fieldName;
        // substr(5) cuts off "@USE_". A label equal to the bare key would mean that the switch has
        // no readable text.
        EXPECT_NE(c->label, c->fieldName.substr(5)) << c->fieldName;
        // No two switches read alike.
        EXPECT_TRUE(labels.insert(c->label).second) << c->fieldName << ": " << c->label;
    }
    // The page's own option, ART_FIELDS, plus 32 switches for single fields. A field added to the
    // page has to be counted here too.
    EXPECT_EQ(switches, 1 + 32);
    EXPECT_EQ(Field::getControl(controls, "@USE_ART_COEF")->label, "Coef x (Sale)");
    EXPECT_EQ(Field::getControl(controls, "@USE_ART_COEFFINAL")->label, "Coef x (Final)");
    // After the option, its explanation and the separator, the page's explanation of the switches.
    ASSERT_GE(controls.size(), 4u);
    EXPECT_EQ(controls[1]->label, "This option allows to manage optional fields in the items.");
    EXPECT_EQ(controls[3]->label,
              "Each switch below shows its field in the item form; a field switched off is not shown there.");
    // Must be on to begin with, or switching it off would prove nothing. ART_TEMPLATE, looked at
    // after the save, shows that the other switches keep their value.
    EXPECT_TRUE(Use::get("ART_MEMO"));
    Field::setControlValue(controls, false, "@USE_ART_MEMO");
    EXPECT_EQ(save(page, controls), 1) << page.lastError;
    Use::clearCache();
    EXPECT_FALSE(Use::get("ART_MEMO"));
    EXPECT_TRUE(Use::get("ART_TEMPLATE"));
}

// Starts from a page that shows two languages, so raising the count to 3 has to bring up a group
// that was not shown at opening.
TEST_F(SettingsPricesItemsTest, ItemLanguagesStoreTheCommentOptionAndTheCount) {
    UiGenSettingsItemsLanguages page;
    GenControls controls = open(page);
    EXPECT_TRUE(shown(controls, "1#@ART_LANG1"));
    EXPECT_TRUE(shown(controls, "2#@ART_LANG2"));
    EXPECT_FALSE(shown(controls, "3#@ART_LANG3"));
    Field::setControlValue(controls, true, "0#@USE_MEMO_LANG");
    Field::setControlValue(controls, std::string("3"), "!COUNT_ART_LANG");
    ASSERT_EQ(change(controls, "!COUNT_ART_LANG"), "{CMD:UPDATE_CONTROLS}");
    // The comment switch carries the number 0 and so belongs to none of the counted groups; a
    // change of the count must leave it visible.
    EXPECT_TRUE(shown(controls, "0#@USE_MEMO_LANG"));
    EXPECT_EQ(save(page, controls), 1) << page.lastError;
    Use::clearCache();
    EXPECT_TRUE(Use::get("MEMO_LANG"));
    EXPECT_EQ(Count::get("ART_LANG"), 3);
}

// Adds nothing to its base. It exists so that the test below runs on a folder with a back office
// and not on the one the tests above use.
class SettingsPricesItemsKeptInStepTest : public test::SettingsCloudTest {};

// On a folder kept in step with the back office, what it owns is shown read-only and marked, and
// the save leaves it alone: a value the back office stores while the page is open stays.
TEST_F(SettingsPricesItemsKeptInStepTest, TheBackOfficesCountsAndLengthsAreReadOnlyAndTheSaveLeavesThemAlone) {
    setSetting("COMPANY_LANG1", DynValue("F"), true);
    // What one control must look like. In the rows below an owned field has a mark at the end of
    // its label, (1) for counts and lengths and (*) for switches, and a field that is not owned
    // has none.
    struct Shown {
        const char* field;
        const char* label;
        bool owned;
    };
    // The value that meanwhile stores must differ from the one the page was opened with. If they
    // were equal, a save that wrote the page's old value back would go unnoticed.
    struct Case {
        const char* name;
        std::function<std::shared_ptr<GenListForm>()> page;
        const char* argument;
        std::vector<Shown> shown;
        std::function<std::string()> meanwhile;  // what the back office stores while the page is open
        std::function<std::int64_t()> stored;
        std::int64_t expected;
    };
    const Case cases[] = {
        {"tariffs", [] { return std::make_shared<UiGenSettingsPricesTariff>(); }, "",
         {{"!COUNT_ART_TARIF", "Number of additional tariffs (1)", true},
          {"@USE_TARIF_QTY", "Tariffs by quantities (*)", true},
          {"@USE_TARIF_BY_SIZE", "Prices by sizes for tariffs (*)", true},
          {"@USE_TARIF_CATALOGUE", "Final prices for tariffs (*)", true},
          {"@USE_PRICE_QTY_CONFIRM", "Confirm price change", false}},
         [] { return Count::saveSync("ART_TARIF", 2); }, [] { return Count::get("ART_TARIF"); }, 2},
        {"barcodes", [] { return std::make_shared<UiGenSettingsItemsBarcode>(); }, "",
         {{"!SIZE_BARCODE_LEN", "# digits (1)", true}, {"!BARCODE_FIRST_NUM", "First number", false}},
         [] { return FieldSize::saveLengthSync("BARCODE", 12); }, [] { return FieldSize::getLength("BARCODE"); }, 12},
        {"languages", [] { return std::make_shared<UiGenSettingsItemsLanguages>(); }, "",
         {{"!COUNT_ART_LANG", "Number of languages (1)", true}},
         [] { return Count::saveSync("ART_LANG", 4); }, [] { return Count::get("ART_LANG"); }, 4},
        {"analytics", [] { return std::make_shared<UiGenSettingsAnalytics>(); }, "ANA_ART",
         {{"count", "Count of analytics plans (1)", true}, {"analyticsIdLength#0", "Length of the code (1)", true},
          {"names#0#0", "Name plan 1 F", false}},
         [] { return Count::saveSync("ART_ANA", 3); }, [] { return Count::get("ART_ANA"); }, 3},
    };
    // One plan has to exist so that the analytics page has the fields of plan 1, whose controls
    // are numbered from 0: "names#0#0" is labelled "Name plan 1 F".
    ASSERT_EQ(Count::saveSync("ART_ANA", 1), "");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::shared_ptr<GenListForm> page = k.page();
        const GenControls controls = open(*page, k.argument);
        for (const Shown& w : k.shown) {
            const GenControlPtr c = Field::getControl(controls, w.field);
            ASSERT_TRUE(c) << w.field;
            EXPECT_EQ(c->label, w.label) << w.field;
            EXPECT_EQ(c->isReadOnly, w.owned) << w.field;
            // A count owned has no +/- to change it.
            if (w.owned) EXPECT_FALSE(c->isButtons) << w.field;
        }
        // Has to come between opening and saving: the controls now hold an outdated value. For
        // analytics they were built with a count of 1 while the store has 3, and a save that wrote
        // the count would put the 1 back.
        ASSERT_EQ(k.meanwhile(), "");
        EXPECT_EQ(save(*page, controls), 1) << page->lastError;
        // Both caches are cleared because stored() reads a count in some cases and a field length
        // in another.
        Count::clearCache();
        FieldSize::clearCache();
        EXPECT_EQ(k.stored(), k.expected);
    }
}

}  // namespace ui_gen_settings_prices_items_test
}  // namespace neska
