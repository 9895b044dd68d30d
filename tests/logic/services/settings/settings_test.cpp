/*
 * Checks the setting descriptors, the values stored for them and the helpers for company, mail,
 * prices and drop-downs built on them. A key is resolved by Settings::getSetting() to a descriptor
 * with its default, label and choices; Settings::get() returns the stored value or else that
 * default, and Settings::save() writes a literal into lookup table 1. Several tests look at that
 * literal directly, because its form matters beyond this program. The kind of folder is session
 * state and changes which choices are offered and which settings are read-only. SettingsPos holds
 * its drop-down values in static state, so the tests call initialize(true) after changing what
 * these depend on.
 */
#include "logic/services/settings/settings.h"

#include <gtest/gtest.h>

#include <set>

#include "base/services/cache_service.h"
#include "base/services/date_tools.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "logic/services/settings/settings_company.h"
#include "logic/services/settings/settings_email.h"
#include "logic/services/settings/settings_pos.h"
#include "logic/services/settings/settings_price.h"
#include "logic/services/settings_service.h"
#include "model/dictionary/tables/dic_analytics_structure.h"
#include "model/om_api/analytics_structure.h"
#include "store/dao_client/analytics_structure_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/services/sqlite_service.h"
#include "support/folder_test.h"

namespace neska {
namespace {

class SettingsTest : public test::FolderTest {
protected:
    // A folder opened without a kind of its own: the settings of every kind are offered.
    void SetUp() override {
        FolderTest::SetUp();
        // Also undoes the kind that an earlier test set, since the session outlives the folder.
        SessionService::setCloudDbAccess(std::nullopt);
    }
    // Changes only what the session says about the folder, not the folder itself. The kind stays
    // in force until the next call or the next SetUp.
    static void setFolderType(const std::string& type) {
        CloudDbAccess access;
        access.dbType = type;
        access.dbName = "acme";
        SessionService::setCloudDbAccess(access);
    }
    // The literal stored for a key in lookup table 1: its second text value or its comment.
    static std::string storedLiteral(const std::string& key) {
        auto codes = LookupCodeLDAO::getListFilter({{"lookupTableId", 1}, {"code", key}, {"deleted", false}});
        if (!codes.ok() || codes->size() != 1) return "<none>";
        const LookupCode& code = codes->front();
        // The comment wins when it is filled, because a literal too long for the text value is
        // stored there.
        if (const std::string comment = code.valueComment.value_or(""); !comment.empty()) return comment;
        return code.valueAlphas.size() > 1 ? code.valueAlphas[1] : "";
    }
    // Adds a level for entity "A", whose levels the drop-downs offer as "Analytics#1 - Brand". A
    // child level has codes that belong to a code of the level before it.
    static void addItemLevel(const std::string& level, const std::string& name, bool isChild) {
        AnalyticsStructure s;
        s.entity = "A";
        s.level = level;
        s.names = {name};
        s.isChildOfPreviousLevel = isChild;
        ASSERT_EQ(AnalyticsStructureLDAO::justSaveSync(s), "");
    }
};

// A value of the same type as v but different from it.
DynValue otherValue(const DynValue& v) {
    // "EUR" becomes "EURx", 45 becomes 47 and true becomes false. An absent default carries no
    // type of its own and falls through to the date-time at the end; the settings without a
    // default in the table below are moments, so that type fits them. Its 42 milliseconds show
    // whether fractions of a second survive storage.
    if (v.isString()) return DynValue(v.asString() + "x");
    if (v.isInt()) return DynValue(v.asInt() + 2);
    if (v.isDouble()) return DynValue(v.asDouble() + 0.25);
    if (v.isBool()) return DynValue(!v.asBool());
    return DynValue(DateTime::local(2024, 3, 5, 14, 7, 9, 42));  // a date-time, also for an absent default
}

TEST_F(SettingsTest, EveryDescriptorReadsItsDefaultOnANewFolderAndReadsBackWhatWasSaved) {
    const std::string subjectE = "{{J.names#0}} {{D.number}} from {{SET.COMPANY_NAME}}";
    // Each key with the default expected on a new folder. The literal's C++ type counts too: 1 is
    // a number, while "21" and "false" are texts. Keys keep their own letter case, and some
    // company keys appear with a prefix such as B1_ to show that they share the descriptor of the
    // plain key.
    const std::vector<std::pair<std::string, DynValue>> cases = {
        // company, plain and prefixed
        {"COMPANY_LANG1", ""}, {"COMPANY_LANG2", ""}, {"COMPANY_LANG3", ""}, {"COMPANY_NAME", ""},
        {"B1_COMPANY_NAME", ""}, {"COMPANY_NAME_ZAVIVI_UUID", ""}, {"COMPANY_ADDRESS", ""},
        {"COMPANY_STREETNUMBER", ""}, {"COMPANY_ZIP", ""}, {"COMPANY_CITY", ""}, {"COMPANY_COUNTRY", ""},
        {"COMPANY_NUM", ""}, {"COMPANY_NAME_N", ""}, {"COMPANY_ADDRESS_N", ""}, {"COMPANY_ZIP_N", ""},
        {"COMPANY_CITY_N", ""}, {"COMPANY_COUNTRY_N", ""}, {"COMPANY_NUM_N", ""}, {"COMPANY_EMAIL", ""},
        {"COMPANY_WEB", ""}, {"COMPANY_TEL", ""}, {"COMPANY_FAX", ""}, {"COMPANY_BANK", ""}, {"COMPANY_IBAN", ""},
        {"COMPANY_IBAN_ZAVIVI_UUID", ""}, {"COMPANY_SWIFT", ""}, {"COMPANY_VAT", ""}, {"COMPANY_ISENTERPRISE", false},
        {"COMPANY_COUNTRYCODE", "BE"}, {"B2_COMPANY_CURRID", "EUR"}, {"COMPANY_ZAVIVI_STATUS", ""},
        {"COMPANY_ZAVIVI_UUID", ""}, {"COMPANY_PEPPOL_RECEIVER", false}, {"COMPANY_PEPPOL_PUR_JOURNAL_ID", ""},
        {"COMPANY_PEPPOL_CN_JOURNAL_ID", ""}, {"COMPANY_PEPPOL_UNKNOWN_JOURNAL_ID", ""},
        {"COMPANY_PEPPOL_ENVIRONMENT", ""}, {"COMPANY_PEPPOL_START_DATE", DateTools::fromToday()},
        {"COMPANY_PEPPOL_RECEIVE_LAST_DATE", DynValue()}, {"COMPANY_PEPPOL_CHECK_DAYS", 45},
        {"COMPANY_PEPPOL_REJECTED_STATUSES", "invalid,rejected,send-error,not-registered"},
        {"COMPANY_PEPPOL_CHECK_STATUSES", "unknown,created,sending"}, {"UBL_USEALWAYS_REFDOCHEAD", false},
        // inventory, items, prices
        {"ART_STOCK_TYPE", 1}, {"STOCK_MAIN", "A"}, {"ART_DEFAULTROTATION", 0}, {"STOCKINDAY_JNLLIST", ""},
        {"ART_VALUE_TYPE_OUT", 1}, {"ART_VALUE_TYPE_DEF", 1}, {"ART_VALUE_TYPE_LOT", 1}, {"ART_VALUE_TYPE_SER", 1},
        {"ART_VALUE_TYPE_SET", 1}, {"ART_VALUE_TYPE_SYS", 1}, {"ART_VALUE_TYPE_KIT", 1}, {"ART_VALUE_TYPE_BIZ", 1},
        {"ART_VALUE_CUSTOM", ""}, {"ART_VALUE_PROPRICE", 1}, {"USE_MEMO_LANG", false}, {"BARCODE_TYPE", 1},
        {"SIZE_BARCODE_LEN", 8}, {"BARCODE_FIRST_NUM", 1000}, {"BARCODE_LAST_NUM", 99999999},
        {"BARCODE_TYPE_EAN13_CHECK", true}, {"ART_LANG2", ""}, {"IF_TARIF_ZERO", 1}, {"TARIF_LIB_1", ""},
        {"TARIF_CURRID_1", ""}, {"DISCOUNT_FIELD_3", ""},
        // orders, payments, journals, taxes
        {"DLV_EDIT_QUANTITY", true}, {"ART_CALC_BO", true}, {"JNL_ORDER_WITHOUT_DLV_NOT_IN_BO", false},
        {"BACK_ORDER_BACKTOBACK", false}, {"BACK_ORDER_BY_DEPOT", false}, {"ORDER_BY_ARTICLE", false},
        {"ORDER_BY_ARTICLE_DEFAULT", 1}, {"LIST_STOCK_MIN", ""}, {"REMINDER_LEVEL_COUNT", 1},
        {"REMINDER_HEADER2", ""}, {"REMINDER_FOOTER1", ""}, {"JNL_LANGF", ""}, {"TAX_TYP1", ""},
        {"TAX_ARTID2", ""}, {"TAX_DET3", false}, {"TAX_INCL_IN_VATINCJNL1", false},
        // accounting, reseller, project, formats, layout, invoicing
        {"DEFAULT_ART_VATID", "21"}, {"DEFAULT_ART_BUYVATID", "M21"}, {"DEFAULT_COMMUNITY_VATID", "E"},
        {"DEFAULT_COMMUNITY_BUYVATID", "EM21"}, {"DEFAULT_INTERNATIONAL_VATID", "X"},
        {"DEFAULT_INTERNATIONAL_BUYVATID", "XM"}, {"ACCOUNT_NATIONAL_SALE", "700000"},
        {"ACCOUNT_NATIONAL_PURCHASE", "604000"}, {"ACCOUNT_COMMUNITY_SALE", "700000"},
        {"ACCOUNT_COMMUNITY_PURCHASE", "604000"}, {"ACCOUNT_INTERNATIONAL_SALE", "700000"},
        {"ACCOUNT_INTERNATIONAL_PURCHASE", "604000"}, {"DEALER_NAME", ""}, {"DEALER_ADDRESS", ""},
        {"DEALER_ZIP", ""}, {"DEALER_CITY", ""}, {"DEALER_COUNTRY", ""}, {"DEALER_EMAIL", ""}, {"DEALER_WEB", ""},
        {"DEALER_TEL", ""}, {"CRM_USE_OPPORTUNITY", false}, {"FORMAT_DATE", "dd/MM/yyyy"}, {"FORMAT_TIME", "HH:mm"},
        {"FORMAT_DATETIME", "dd/MM/yyyy HH:mm"}, {"FORMAT_DECIMAL_SEPARATOR", "."},
        {"FORMAT_THOUSAND_SEPARATOR", ","}, {"STANDARD_LAYOUT_TEMPLATE", "ticket"},
        {"STANDARD_LAYOUT_LOGO_FILE_PATH", ""}, {"STANDARD_LAYOUT_PRINT_ROW_ITEM_CODE", true},
        {"STANDARD_LAYOUT_PRINT_ROW_NAME", true}, {"STANDARD_LAYOUT_PRINT_ROW_COMMENT", true},
        {"INVOICING_BREAKING_DEFAULT", ""},
        // this device
        {"synchronize_export_automatic", 1}, {"synchronize_import_automatic", 9}, {"synchronize_frequency", 0},
        {"no_cache_doc_updated", false}, {"synchronize_transaction", false}, {"synchronize_safe", false},
        {"log_peppol", true}, {"Log_peppol_header", false}, {"admin_log_last_id_seen", 0}, {"email_is_html", true},
        {"pos_hide_full_text_search", false}, {"text_replacement_trigger_char", ":"},
        // invoice e-mail
        {"SEND_INVOICE_EMAIL_REPLY_TO", ""}, {"SEND_INVOICE_EMAIL_MAILGUN_PREFIX", "invoice"},
        {"SEND_INVOICE_EMAIL_EDIT_BEFORE_SENDING", "false"}, {"SEND_INVOICE_EMAIL_SUBJECT_E", subjectE},
        {"SEND_INVOICE_EMAIL_SUBJECT_F", "{{J.names#0}} {{D.number}} de {{SET.COMPANY_NAME}}"},
        {"SEND_INVOICE_EMAIL_SUBJECT_N", "{{J.names#0}} {{D.number}} van {{SET.COMPANY_NAME}}"},
        {"SEND_INVOICE_EMAIL_CC", ""}, {"SEND_INVOICE_EMAIL_BCC", ""},
        // point of sale, in a folder without analytic levels
        {"POS_DEFAULTCUSTID", ""}, {"pos_print_ticket", false}, {"POS_FIDELITY_ARTID", ""},
        {"POS_FIDELITY_ACCEPT_DISCOUNT", true}, {"POS_FIDELITY_ACCEPT_NODISCOUNT_FROM", DynValue()},
        {"POS_FIDELITY_ACCEPT_NODISCOUNT_UNTIL", DynValue()}, {"POS_FIDELITY_CANUSEITANYTIME", false},
        {"POS_FIDELITY_DELFIDELIFDELDOC", false}, {"POS_FIDELITYDISCOUNT_MODE", 1}, {"POS_FIDELITY_COUNT", 10},
        {"POS_FIDELITY_DISCOUNT", 10}, {"POS_SEARCH_SOURCE_1", 1}, {"POS_SEARCH_SOURCE_2", 0},
        {"POS_SEARCH_NAME_1", "Families"}, {"POS_SEARCH_NAME_2", ""},
    };
    // Each key is saved before the next one is examined, so a default must hold with the earlier
    // keys already changed. POS_SEARCH_NAME_1, for example, is still "Families" after
    // POS_SEARCH_SOURCE_1 went from 1 to 3.
    for (const auto& [key, expected] : cases) {
        const std::optional<Setting> s = Settings::getSetting(key);
        // An ASSERT, since the lines below dereference the optional.
        ASSERT_TRUE(s) << key;
        EXPECT_EQ(s->defaultValue, expected) << key;
        // Nothing is stored for the key yet, so get() has to fall back on the descriptor's
        // default.
        EXPECT_EQ(Settings::get(key), expected) << key;
        // A value of the setting's type goes through lookup table 1 and reads back as it was.
        const DynValue saved = otherValue(expected);
        // The saved value differs from the default; a get() that ignored the store would be caught
        // by the next line.
        EXPECT_EQ(Settings::save(key, saved), "") << key;
        EXPECT_EQ(Settings::get(key), saved) << key;
    }
    // The literal forms that other devices and the server read.
    EXPECT_EQ(storedLiteral("STOCK_MAIN"), "\"Ax\"");
    // 45 + 2, written with seven decimals although the setting is a whole number.
    EXPECT_EQ(storedLiteral("COMPANY_PEPPOL_CHECK_DAYS"), "47.0000000");
    // The default true was flipped, and false is written as .F.
    EXPECT_EQ(storedLiteral("DLV_EDIT_QUANTITY"), ".F.");
    // The day comes before the month, and the 42 milliseconds are padded to three digits.
    EXPECT_EQ(storedLiteral("COMPANY_PEPPOL_RECEIVE_LAST_DATE"), "CTOT(\"05/03/2024 14:07:09.042\")");
    EXPECT_EQ(storedLiteral("SEND_INVOICE_EMAIL_SUBJECT_E"), "\"" + subjectE + "x\"");  // long: in the comment
}

TEST_F(SettingsTest, DateDefaultsFollowTheMomentOfTheQuestion) {
    // The defaults are computed when asked for, so they cannot be compared with a fixed value.
    // They must lie between the two clock readings, for the end date shifted by 365 days.
    const DateTime before = DateTime::now();
    const DynValue from = Settings::get("DISCOUNTED_PRICE_FROM");
    const DynValue to = Settings::get("DISCOUNTED_PRICE_TO");
    const DateTime after = DateTime::now();
    // Guards the asDateTime() calls that follow.
    ASSERT_TRUE(from.isDateTime() && to.isDateTime());
    EXPECT_FALSE(from.asDateTime() < before);
    EXPECT_FALSE(after < from.asDateTime());
    EXPECT_FALSE(to.asDateTime() < before.addDays(365));
    EXPECT_FALSE(after.addDays(365) < to.asDateTime());
}

TEST_F(SettingsTest, AnUndescribedKeyIsNotFoundButCanBeStored) {
    try {
        Settings::get("NO_SUCH_KEY");
        // Reached only when get() did not throw; it ends the test there.
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Setting 'NO_SUCH_KEY' not found");
    }
    // With true as second argument get() does not throw but returns the message as a value. This
    // text begins with "Settings", the exception's with "Setting".
    EXPECT_EQ(Settings::get("NO_SUCH_KEY", true), DynValue("Settings 'NO_SUCH_KEY' not found"));
    // In this mode an existing value comes back as text, "1000" instead of the number 1000.
    EXPECT_EQ(Settings::get("BARCODE_FIRST_NUM", true), DynValue("1000"));

    EXPECT_EQ(Settings::save("NO_SUCH_KEY", "kept"), "");
    // Saving does not create a descriptor, so get() still refuses the key. The stored value is
    // reachable through SettingsService, which takes the fallback from its caller.
    EXPECT_THROW(Settings::get("NO_SUCH_KEY"), std::runtime_error);
    EXPECT_EQ(SettingsService::getSettingIsolateSync("NO_SUCH_KEY", ""), DynValue("kept"));

    // remove() reports failure through its return text and does not throw; an empty text means
    // that it removed something.
    EXPECT_EQ(Settings::remove("NEVER_SAVED"), "Setting NEVER_SAVED not found");
    EXPECT_EQ(Settings::remove("NO_SUCH_KEY"), "");
    // The fallback differs from "kept", so a row that survived the removal would show.
    EXPECT_EQ(SettingsService::getSettingIsolateSync("NO_SUCH_KEY", "gone"), DynValue("gone"));
    // A stored value of another type gives the descriptor's default.
    EXPECT_EQ(Settings::save("FORMAT_DATE", 5), "");
    EXPECT_EQ(Settings::get("FORMAT_DATE"), DynValue("dd/MM/yyyy"));
}

TEST_F(SettingsTest, SettingsOfTheOtherProgramAreReadOnlyInALogisticsFolder) {
    const char* owned[] = {"CRM_USE_OPPORTUNITY", "SIZE_BARCODE_LEN"};
    for (const char* type : {"", "sql-server", "local-only", "logistics"}) {
        // The empty type stands for the folder as SetUp left it, without a kind.
        if (*type) setFolderType(type);
        const bool logistics = std::string(type) == "logistics";
        for (const char* key : owned) {
            const Setting s = *Settings::getSetting(key);
            EXPECT_EQ(s.isReadOnly(), logistics) << type << " " << key;
            // The label itself stays unchanged; shownLabel() adds " (1)" only while the setting is
            // read-only.
            EXPECT_EQ(s.shownLabel(), logistics ? s.label + " (1)" : s.label) << type << " " << key;
        }
        // The counterexample: a setting outside the owned list stays writable in the logistics
        // folder too.
        EXPECT_FALSE(Settings::getSetting("BARCODE_TYPE")->isReadOnly()) << type;
    }
    // The loop ended with "logistics", and that kind is still in force here.
    EXPECT_EQ(Settings::getSetting("CRM_USE_OPPORTUNITY")->shownLabel(), "Manage opportunities (1)");
}

TEST_F(SettingsTest, NumberedFamiliesAndPrefixedCompanyKeysAreLabelledFromTheKey) {
    // The number is read from the last part of the key. TARIF_LIB_EUR_2 gives 2 and EUR, but
    // TARIF_LIB_EUR_2_X ends in X and shows "?", even though a 2 stands before it. A company
    // prefix such as B1_ does not appear in the label.
    const std::pair<const char*, const char*> labels[] = {
        {"ART_LANG2", "Language 2"},
        {"JNL_LANGF", "Language F"},
        {"TARIF_LIB_1", "Name of base tariff 1"},
        {"TARIF_LIB_EUR_2", "Name of tariff 2 in EUR"},
        {"TARIF_LIB_EUR_2_X", "Name of tariff ? in EUR"},
        {"TARIF_LIB_EUR_X", "Name of tariff ? in EUR"},  // no number: no exception
        {"TARIF_CURRID_3", "Currency 3"},
        {"DISCOUNT_FIELD_2", "Field 2"},
        {"B1_COMPANY_NAME", "Name"},
        {"B1_COMPANY_NAME_ZAVIVI_UUID", "Name Uuid"},
        {"POS_SEARCH_SOURCE_2", "Field 2"},
        {"POS_SEARCH_NAME_1", "Name 1"},
    };
    for (const auto& [key, label] : labels) {
        const std::optional<Setting> s = Settings::getSetting(key);
        ASSERT_TRUE(s) << key;
        EXPECT_EQ(s->label, label) << key;
    }
    EXPECT_EQ(Settings::getSetting("ART_LANG2")->tableName, "LANGUAGE");
    // Unlike the tariff names, a drop-down key without a number has no descriptor at all.
    EXPECT_FALSE(Settings::getSetting("POS_SEARCH_SOURCE_X"));
    EXPECT_EQ(SettingsCompany::keyName("B1"), "B1_COMPANY_NAME");
    // Spaces around the prefix are trimmed; without a prefix the key gets no leading underscore.
    EXPECT_EQ(SettingsCompany::keyName("  B1 "), "B1_COMPANY_NAME");
    EXPECT_EQ(SettingsCompany::keyName(), "COMPANY_NAME");
    EXPECT_EQ(Settings::price().keyTariffCurrency(2), "TARIF_CURRID_2");

    // The explanation of the invoice grouping: introduction, header, rule and six fields.
    const std::string explanation = Settings::getSetting("INVOICING_BREAKING_DEFAULT")->explanation;
    EXPECT_EQ(StringTools::split(explanation, "\n").size(), 9u);

    // Valuation methods based on inventories are not offered out of stock, but are for production.
    auto codes = [](const char* key) {
        std::set<std::string> c;
        // Copied out of the temporary optional, so that the labels live through the loop. The
        // lambda is meant for settings with a list of choices, because valueLabels is dereferenced
        // unchecked.
        const Setting s = *Settings::getSetting(key);
        for (const auto& [code, label] : *s.valueLabels) c.insert(code);
        return c;
    };
    for (const char* method : {"3", "14", "7"}) {
        // The same three methods are looked up in both settings, which shows that the choices are
        // filtered for each item type and not removed altogether.
        EXPECT_FALSE(codes("ART_VALUE_TYPE_OUT").count(method)) << method;
        EXPECT_TRUE(codes("ART_VALUE_TYPE_SET").count(method)) << method;
    }
    EXPECT_FALSE(codes("ART_VALUE_TYPE_SYS").count("11"));
}

TEST_F(SettingsTest, TheTemplateChoicesDependOnTheKindOfFolder) {
    // The session has no kind of folder here, so all six templates are offered.
    EXPECT_EQ(Settings::getSetting("STANDARD_LAYOUT_TEMPLATE")->valueLabels->size(), 6u);
    for (const char* type : {"local-only", "peppol"}) {
        setFolderType(type);
        const Setting s = *Settings::getSetting("STANDARD_LAYOUT_TEMPLATE");
        // Both kinds narrow the choices to three. An ASSERT, because front() below needs a list
        // that is not empty.
        ASSERT_EQ(s.valueLabels->size(), 3u) << type;
        EXPECT_EQ(s.valueLabels->front().first, "ticket");
        // The default has to be among the remaining choices, and it stays the first of them.
        EXPECT_EQ(s.defaultValue, DynValue("ticket"));
    }
}

TEST_F(SettingsTest, TheVatNumberIsSplitIntoCountryAndNumber) {
    // One stored text and what the two getters make of it. A country of nullptr means that
    // getVatCountryCode() must throw.
    struct Case {
        const char* stored;
        const char* number;  // or the start of the error text
        const char* country;
    };
    // Spaces and dots are dropped, and a Belgian number of nine digits gets a leading zero:
    // BE123456789 gives 0123456789. Eight or twelve digits are refused for BE, while the eleven of
    // the French number pass. "be" in small letters does not count as a country code, and "FR"
    // alone has a country but no number.
    const Case cases[] = {
        {"BE 0123.456.789", "0123456789", "BE"},
        {"BE123456789", "0123456789", "BE"},
        {"FR12345678901", "12345678901", "FR"},
        {"be0123456789", "2360", nullptr},
        {"", "2360", nullptr},
        {"FR", "2362", "FR"},
        {"BE12345678", "2361", "BE"},
        {"BE123456789012", "2361", "BE"},
    };
    for (const Case& c : cases) {
        // Every case overwrites the same key, so the getters below see the text of this case
        // alone.
        EXPECT_EQ(Settings::save(SettingsCompany::keyVatNumber("B1"), c.stored), "");
        // Exactly four digits mark an error case. The real numbers in the table have ten or more,
        // so the two cannot be confused.
        const bool isError = std::isdigit(static_cast<unsigned char>(c.number[0])) && std::string(c.number).size() == 4;
        if (isError) {
            // Translates the marker into a part of the message. One side of each comparison is a
            // std::string, so the characters are compared and not the pointers.
            const std::string expected = c.number == std::string("2360")   ? "does not start with the country code"
                                         : c.number == std::string("2361") ? "Belgian VAT number must be 10 digits"
                                                                           : "is not defined";
            try {
                SettingsCompany::getVatNumber("B1");
                // Records the failure without leaving the test, so that the remaining cases still
                // run.
                ADD_FAILURE() << c.stored;
            } catch (const std::runtime_error& e) {
                EXPECT_TRUE(StringTools::contains(e.what(), expected)) << c.stored << ": " << e.what();
            }
        } else {
            EXPECT_EQ(SettingsCompany::getVatNumber("B1"), c.number) << c.stored;
        }
        // The country is checked apart from the number, because it can be read even when the
        // number is refused: BE12345678 still gives BE.
        if (c.country)
            EXPECT_EQ(SettingsCompany::getVatCountryCode("B1"), c.country) << c.stored;
        else
            EXPECT_THROW(SettingsCompany::getVatCountryCode("B1"), std::runtime_error) << c.stored;
    }
    // The plain key is another setting.
    EXPECT_THROW(SettingsCompany::getVatNumber(), std::runtime_error);
}

TEST_F(SettingsTest, TheMailAccountLivesInTheCaseThatItsTypeSelects) {
    // Nothing is stored yet: the host is empty, while driver and port have defaults of their own.
    const SmtpCredentials empty = SettingsEmail::getSmtp();
    EXPECT_EQ(empty.host, "");
    EXPECT_EQ(empty.driver, "smtp");
    EXPECT_EQ(empty.port, "587");

    EXPECT_EQ(SettingsEmail::saveSmtp("smtp", "mail.example.test", "465", "ssl", "me", "s3cret"), "");
    // The port is a text setting, hence the quotes and no decimals.
    EXPECT_EQ(storedLiteral("EMAIL_SETTINGS_EMAIL_SMTP_PORT"), "\"465\"");
    // The letter case in which a key is asked for does not matter; it is turned into the case of
    // the selected type, here the shared one in capitals.
    EXPECT_EQ(SettingsEmail::getSettingSync("Email_Settings_Email_Smtp_Port", ""), DynValue("465"));
    EXPECT_EQ(SettingsEmail::getSmtp().password, "s3cret");
    // The password stays on this device, encrypted; no shared copy exists.
    EXPECT_EQ(storedLiteral("EMAIL_SETTINGS_EMAIL_SMTP_PASSWORD"), "<none>");
    EXPECT_EQ(storedLiteral("email_settings_email_smtp_password").find("s3cret"), std::string::npos);
    EXPECT_EQ(storedLiteral("email_settings_email_smtp_password").rfind("\"enc:", 0), 0u);
    // A clear shared copy of an earlier version is read, then emptied by the next save.
    EXPECT_EQ(Settings::save("EMAIL_SETTINGS_GMAIL_TOKEN", "old-token"), "");
    EXPECT_EQ(SettingsEmail::getGoogleAuth().accessToken, "old-token");

    // From here on the account is read from the small-letter keys.
    EXPECT_EQ(Settings::save("email_setting_type", "device"), "");
    // The shared port 465 still exists but is not used as a fallback, so the default returns.
    EXPECT_EQ(SettingsEmail::getSmtp().port, "587");  // nothing stored on this device yet
    EXPECT_EQ(SettingsEmail::saveGoogleAuth("token-a", "me@example.test", "token-r"), "");
    EXPECT_EQ(storedLiteral("email_settings_gmail_token").find("token-a"), std::string::npos);
    // The shared row remains, with an empty text in place of the old token.
    EXPECT_EQ(storedLiteral("EMAIL_SETTINGS_GMAIL_TOKEN"), "\"\"");
    const GoogleAuth auth = SettingsEmail::getGoogleAuth();
    // The stored literal does not contain the token, yet reading gives it back in clear.
    EXPECT_EQ(auth.accessToken, "token-a");
    EXPECT_EQ(auth.email, "me@example.test");
    EXPECT_EQ(auth.refreshToken, "token-r");
}

TEST_F(SettingsTest, DropdownsOfAFolderWithoutAnalyticLevels) {
    SettingsPos::initialize(true);
    // The position in this list is the source number: 0 for none, 1 for the families. Without
    // levels there is nothing more to choose.
    EXPECT_EQ(SettingsPos::getSearchNames(), (std::vector<std::string>{"(none)", "Families"}));
    EXPECT_EQ(SettingsPos::getSearchProperty(1), "familyCode");
    EXPECT_EQ(SettingsPos::getSearchName(1), "Families");
    // Drop-down 2 defaults to source 0, for which property and name are empty texts and not
    // errors.
    EXPECT_EQ(SettingsPos::getSearchProperty(2), "");
    EXPECT_EQ(SettingsPos::getSearchName(2), "");
    EXPECT_FALSE(SettingsPos::isChildOfPreviousDropdown(2));
    try {
        SettingsPos::getSearchName(3);
        FAIL() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "getSearchName(3): index has to be between 1 and 2");
    }
    // Drop-downs are numbered from 1, so 0 is out of range just like 3.
    EXPECT_THROW(SettingsPos::saveSearchName(0, "x"), std::out_of_range);
}

TEST_F(SettingsTest, DropdownsFollowTheAnalyticLevelsAndWhatIsSaved) {
    addItemLevel("1", "Brand", false);
    addItemLevel("2", "Model", true);
    EXPECT_EQ(SettingsPos::getSearchNames(),
              (std::vector<std::string>{"(none)", "Families", "Analytics#1 - Brand", "Analytics#2 - Model"}));
    // With a level defined, the default of drop-down 2 moves from 0 to 2, the first level. The
    // default name follows it, without the "Analytics#1 - " in front.
    EXPECT_EQ(Settings::get("POS_SEARCH_SOURCE_2"), DynValue(2));
    EXPECT_EQ(Settings::get("POS_SEARCH_NAME_2"), DynValue("Brand"));
    // Only the part after the prefix counts as a name, so a level without one gives an empty text.
    EXPECT_EQ(SettingsPos::cleanSearchName("Analytics#3 - "), "");

    // The levels were added behind the back of SettingsPos, so it is told to read them again.
    SettingsPos::initialize(true);
    EXPECT_EQ(SettingsPos::getSearchName(2), "Brand");
    EXPECT_EQ(SettingsPos::getSearchProperty(2), "analyticsIds");
    EXPECT_FALSE(SettingsPos::isChildOfPreviousDropdown(2));

    // Level 2 under level 1: a child only when the first drop-down shows level 1.
    SettingsPos::saveSearchSource(2, 3);
    // Drop-down 1 still shows the families, so there is no level 1 choice to depend on.
    EXPECT_FALSE(SettingsPos::isChildOfPreviousDropdown(2));
    SettingsPos::saveSearchSource(1, 2);
    // The source of drop-down 2 is saved again after that of drop-down 1, so that the pair in
    // force is level 1 above level 2.
    SettingsPos::saveSearchSource(2, 3);
    EXPECT_TRUE(SettingsPos::isChildOfPreviousDropdown(2));

    SettingsPos::saveSearchSource(1, 3);
    // No name was chosen, so the name comes from the source: 3 is level 2, "Model".
    EXPECT_EQ(SettingsPos::getSearchName(1), "Model");
    // The stored name stays empty, which marks it as derived; a name saved here would no longer
    // follow the source.
    EXPECT_EQ(storedLiteral("POS_SEARCH_NAME_1"), "\"\"");
    EXPECT_EQ(storedLiteral("POS_SEARCH_SOURCE_1"), "3.0000000");
    SettingsPos::saveSearchName(1, "Range");
    EXPECT_EQ(SettingsPos::getSearchName(1), "Range");
    // Reading everything again shows that the name was stored and not merely held in memory.
    SettingsPos::initialize(true);
    EXPECT_EQ(SettingsPos::getSearchName(1), "Range");
    SettingsPos::saveSearchName(1, "");
    // Saving an empty name gives up the chosen one and returns to the name of the level.
    EXPECT_EQ(SettingsPos::getSearchName(1), "Model");
}

TEST_F(SettingsTest, DatesInTextsUseTheFolderDatePattern) {
    const DynValue day(DateTime::local(2024, 3, 5));
    // The default pattern dd/MM/yyyy applies as long as the folder has none stored.
    EXPECT_EQ(TS::format("{0}", {day}), "05/03/2024");
    EXPECT_EQ(Settings::save("FORMAT_DATE", "yyyy-MM-dd"), "");
    // The same value is formatted differently right after the save, with no cache cleared in
    // between.
    EXPECT_EQ(TS::format("{0}", {day}), "2024-03-05");
}

}  // namespace
}  // namespace neska
