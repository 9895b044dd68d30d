/*
 * Checks LookupTableLDAO::fill, which turns a table holding just a name and lists of the right
 * size into a full definition: labels, group, translation flag, and the titles, lengths and
 * pictures of its columns. Most tests go through filled(), which sizes a table, fills it and
 * returns it without saving. The texts are fixed at the moment of filling and depend on the
 * current language, the company currency and the number of user languages. That state is shared by
 * the whole process, so the fixture resets the language, the assets folder and the count cache
 * after each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/services/file_tools.h"
#include "base/services/translation_service.h"
#include "logic/services/count.h"
#include "logic/services/settings/settings_company.h"
#include "logic/services/settings_service.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "store/dao_sqlite/sdao_fixture.h"
#include "support/must.h"

namespace neska {
namespace {

class LookupTableFillTest : public test::SdaoTest {
protected:
    void SetUp() override {
        test::SdaoTest::SetUp();
        // A count cached by an earlier test would otherwise decide how many names the tables here
        // get.
        Count::clearCache();
    }
    void TearDown() override {
        // The other tests compare English titles, and the assets variable points to a temporary
        // folder that is gone once its test ends.
        TS::setLanguage("E");
        unsetenv("NESKA_ASSETS_DIR");
        Count::clearCache();
        test::SdaoTest::TearDown();
    }

    // Uses EXPECT because the ASSERT macros return without a value and do not compile in a
    // function that returns a table. The check of lastError also proves that a successful fill
    // clears the error of an earlier one.
    static LookupTable filled(const std::string& name) {
        LookupTable t = test::must(LookupTableLDAO::newSizedSync(name));
        EXPECT_EQ(LookupTableLDAO::fill(t), "") << name;
        EXPECT_EQ(LookupTableLDAO::lastError(), "") << name;
        return t;
    }
};

// The lists have a fixed size and mark an unused column with an empty title, so size() cannot tell
// how many columns are in use.
size_t usedTitles(const std::vector<std::string>& titles) {
    size_t n = 0;
    // The bool adds 1 for a title with text and 0 for an empty one.
    for (const auto& t : titles) n += !t.empty();
    return n;
}

TEST_F(LookupTableFillTest, EveryBuiltInNameHasItsGroupFlagCodeAndColumns) {
    // The field code is the length of the first alphanumeric column, and alphas, numerics and
    // booleans count the columns that have a title. VAT reads as group 1, translated, a code of 5
    // characters, five alphanumeric and five numeric columns, one boolean and a memo.
    const struct {
        const char* name;
        const char* label;
        int64_t type;
        bool translated;
        int64_t code;
        size_t alphas, numerics, booleans;
        bool memo;
    } cases[] = {
        {"ACCOUNT", "General ledger account", 1, true, 10, 4, 0, 3, false},
        {"HISTSTATUS", "Action status", 5, true, 5, 4, 0, 0, false},
        {"HISTTYPE", "Action type", 5, true, 3, 4, 0, 0, false},
        {"AGENT", "Agent", 2, false, 6, 6, 1, 1, true},
        {"ACCOUNTSOC", "Booking company", 1, false, 2, 4, 0, 0, false},
        {"CIVILITY", "Civility", 2, true, 5, 4, 0, 0, false},
        {"COUNTRY", "Country", 2, true, 2, 6, 0, 0, false},
        {"CURRENCY", "Currency", 1, false, 3, 6, 3, 1, true},
        {"DLVMODE", "Delivery mode", 2, false, 4, 6, 0, 0, false},
        {"FORECOLOR", "Display color", 1, true, 10, 4, 2, 0, false},
        {"PLUGIN", "Plugins", 9, false, 20, 4, 2, 2, true},
        {"PLUGIN_SOURCE", "Plugin_source", 9, false, 40, 1, 0, 2, true},
        {"INTRASTAT", "Intrastat commodity code", 6, false, 10, 4, 2, 2, false},
        {"INVOICE_LAYOUT", "Document layout (offer, invoice, ...)", 0, false, 32, 6, 4, 0, true},
        {"ARTACC", "Item booking category", 6, true, 10, 4, 0, 0, false},
        {"PARTTYPE", "Item component type", 6, true, 5, 4, 0, 0, false},
        {"ARTFAMILY", "Item family", 6, true, 20, 4, 0, 0, false},
        {"LABEL_LAYOUT", "Label layout (POS)", 9, true, 20, 4, 0, 0, true},
        {"LABEL_SETTINGS", "Page layout for labels", 9, true, 20, 4, 0, 0, true},
        {"LANGUAGE", "Language", 1, true, 1, 5, 2, 0, true},
        {"CRMOPPSTEP", "CRM opportunity step", 4, true, 10, 4, 0, 0, false},
        {"CRMOPPTYPE", "CRM opportunity type", 4, true, 10, 4, 0, 0, false},
        {"PAYMODE", "Payment mode", 2, true, 4, 5, 3, 4, true},
        {"PAYDELAY", "Paydelay", 2, true, 5, 4, 3, 1, false},
        {"PARAM", "Settings", 1, false, 40, 3, 0, 0, true},
        {"T_AUVIBEL", "AUVIBEL tax code", 6, true, 25, 4, 5, 0, false},
        {"T_BEBAT", "BEBAT tax code", 6, true, 25, 4, 3, 0, false},
        {"T_FOSTPLUS", "FOSTPLUS tax code", 6, true, 25, 4, 3, 0, false},
        {"T_RECUPEL", "RECUPEL tax code", 6, true, 25, 4, 3, 0, false},
        {"T_REPROBEL", "REPROBEL tax code", 6, true, 25, 4, 4, 0, false},
        {"TEXT_REPLACEMENT", "Text_replacement", 1, false, 20, 2, 0, 0, true},
        {"CUSTACC", "Customer booking category", 2, true, 10, 4, 0, 0, false},
        {"CUSTTYPE", "Customer type", 2, true, 5, 4, 0, 0, false},
        {"UNIT", "Unit of measure", 6, true, 8, 4, 1, 0, false},
        {"VAT", "VAT code", 1, true, 5, 5, 5, 1, true},
        {"VATCAT", "VAT regime", 2, true, 1, 4, 0, 0, true},
        {"STOCK", "Warehouse", 6, true, 2, 4, 1, 5, false},
        {"ZIP", "ZIP code", 2, false, 8, 4, 0, 0, false},
        // Unknown upper-case names get the basic definition, labelled from the name.
        {"FOO_BAR", "Foo_bar", 1, true, 10, 4, 0, 0, false},
        {"\xC3\x89TAT", "\xC3\x89tat", 1, true, 10, 4, 0, 0, false},
    };
    // The last two names have no definition of their own. Their label keeps the first letter and
    // lowers the rest, underscore included: FOO_BAR gives Foo_bar. The two-byte capital at the
    // start of the last name stays whole and counts as uppercase.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LookupTable t = filled(c.name);
        // There is one name for each user language, and this fixture runs with two. The same label
        // goes into both, as the language of filling decides the text.
        ASSERT_EQ(t.names.size(), 2u);
        EXPECT_EQ(t.names[0], c.label);
        EXPECT_EQ(t.names[1], c.label);
        EXPECT_EQ(t.type, c.type);
        EXPECT_EQ(t.isTranslation, c.translated);
        EXPECT_EQ(t.lengthAlphas[0], c.code);
        EXPECT_EQ(usedTitles(t.titleAlphas), c.alphas);
        EXPECT_EQ(usedTitles(t.titleNumerics), c.numerics);
        EXPECT_EQ(usedTitles(t.titleBooleans), c.booleans);
        EXPECT_EQ(!t.titleComment.empty(), c.memo);
        // Of these tables only INTRASTAT has a button. The name is made a std::string so that the
        // text is compared and not the pointer.
        EXPECT_EQ(!t.button.empty(), std::string(c.name) == "INTRASTAT");
        // An alphanumeric column is in use exactly when it has a title and a length.
        for (size_t i = 0; i < t.titleAlphas.size(); ++i)
            EXPECT_EQ(t.titleAlphas[i].empty(), t.lengthAlphas[i] == 0) << "alpha " << i;
    }
}

// Pins every list in full, since stored codes are read by column position: moving a title would
// give existing values another meaning.
TEST_F(LookupTableFillTest, VatInEnglish) {
    const LookupTable t = filled("VAT");
    EXPECT_EQ(t.names, (std::vector<std::string>{"VAT code", "VAT code"}));
    // Column 0 is the code and columns 1 to 3 hold the names. The sixth column is unused, so its
    // title is empty and its length below is 0, but it keeps its place in the list.
    EXPECT_EQ(t.titleAlphas, (std::vector<std::string>{"Code", "Description", "Description", "Description",
                                                       "Booking code", ""}));
    EXPECT_EQ(t.lengthAlphas, (std::vector<int64_t>{5, 40, 40, 40, 10, 0}));
    // A vector built from a number holds that many empty strings: no column of this table has a
    // picture.
    EXPECT_EQ(t.pictureAlphas, std::vector<std::string>(6));
    EXPECT_EQ(t.titleNumerics,
              (std::vector<std::string>{"% VAT to pay", "% VAT to book", "Display order",
                                        "Type (1=purchase,2=sale,3=both)", "Region (1=nat.,2=com.,3=inter.,4=all)"}));
    // Type and region are one digit wide, enough for their values 1 to 3 and 1 to 4.
    EXPECT_EQ(t.lengthNumerics, (std::vector<int64_t>{10, 10, 10, 1, 1}));
    EXPECT_EQ(t.pictureNumerics, std::vector<std::string>(5));
    EXPECT_EQ(t.titleBooleans, (std::vector<std::string>{"Not in the INTRASTAT statement", "", "", "", ""}));
    EXPECT_EQ(t.titleComment, "PEPPOL VAT category");
    EXPECT_EQ(t.type, 1);
    EXPECT_TRUE(t.isTranslation);
}

// Columns whose title, length or picture differ from the pattern of their neighbours.
TEST_F(LookupTableFillTest, ColumnsThatOtherPartsReadByPosition) {
    // Length and picture are compared for kinds A and N only; for B, M and K they are fillers, and
    // M and K ignore the index too. The length 0 of INTRASTAT N1 is a real expectation: a numeric
    // column may have a title and no length, unlike an alphanumeric one.
    const struct {
        const char* name;
        char kind;  // A alpha, N numeric, B boolean, M memo, K button
        size_t index;
        const char* title;
        int64_t length;
        const char* picture;
    } cases[] = {
        {"ACCOUNT", 'A', 0, "General ledger account number", 10, ""},
        {"ZIP", 'A', 0, "Code", 8, ""},
        {"ZIP", 'A', 1, "City", 30, ""},
        {"ZIP", 'A', 3, "Description", 40, ""},
        {"COUNTRY", 'A', 5, "PEPPOL schemeID", 4, ""},
        {"AGENT", 'A', 1, "Name", 30, ""},
        {"AGENT", 'N', 0, "Commission %", 5, ""},
        {"PLUGIN_SOURCE", 'A', 0, "Source name (max 19 chars)", 40, ""},
        {"INVOICE_LAYOUT", 'A', 4, "Type (PDF, ESC/POS, StarPRNT)", 10, ""},
        {"INVOICE_LAYOUT", 'N', 3, "Number of copies", 2, ""},
        {"INTRASTAT", 'N', 1, "Additional unit coefficient", 0, ""},
        {"INTRASTAT", 'K', 0, "Options", 0, ""},
        {"PAYMODE", 'N', 2, "ID for the payment device", 6, ""},
        {"PAYMODE", 'M', 0, "ID for the payment device", 0, ""},
        // The adjustment is a choice list; the caret inside the picture must survive translation.
        {"PAYDELAY", 'N', 0, "Count of days added to the invoice date before the adjustment", 4, "9999"},
        {"PAYDELAY", 'N', 1, "Adjustment", 1, "@^ None;Same day;End of month"},
        {"PAYDELAY", 'N', 2, "Count of days added after the adjustment", 4, ""},
        {"PAYDELAY", 'B', 0, "Use as default", 0, ""},
        {"T_REPROBEL", 'N', 1, "Max amount in % of the sale price", 10, ""},
        {"T_RECUPEL", 'N', 1, "Unit price (journal VAT incl.)", 10, ""},
        {"STOCK", 'B', 4, "Not available for the sales", 0, ""},
        {"LABEL_SETTINGS", 'M', 0, "Settings for the position of the labels", 0, ""},
        {"CURRENCY", 'B', 0, "Rate for 1 EUR", 0, ""},
        {"LANGUAGE", 'A', 4, "ISO code", 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.kind + std::to_string(c.index));
        const LookupTable t = filled(c.name);
        // There is no default branch, so a new kind letter needs its own case here, or its rows
        // would check nothing.
        switch (c.kind) {
        case 'A':
            EXPECT_EQ(t.titleAlphas[c.index], c.title);
            EXPECT_EQ(t.lengthAlphas[c.index], c.length);
            EXPECT_EQ(t.pictureAlphas[c.index], c.picture);
            break;
        case 'N':
            EXPECT_EQ(t.titleNumerics[c.index], c.title);
            EXPECT_EQ(t.lengthNumerics[c.index], c.length);
            EXPECT_EQ(t.pictureNumerics[c.index], c.picture);
            break;
        case 'B': EXPECT_EQ(t.titleBooleans[c.index], c.title); break;
        case 'M': EXPECT_EQ(t.titleComment, c.title); break;
        case 'K': EXPECT_EQ(t.button, c.title); break;
        }
    }
}

// The title is put together during fill from the setting as it stands then, so each change of
// currency below needs a newly filled table.
TEST_F(LookupTableFillTest, CurrencyRateSwitchNamesTheCompanyCurrency) {
    const std::string key = SettingsCompany::keyCurrency();
    ASSERT_EQ(SettingsService::saveSettingIsolateSync(key, DynValue("USD")), "");
    EXPECT_EQ(filled("CURRENCY").titleBooleans[0], "Rate for 1 USD");
    // A currency of spaces counts as none, and the title falls back to a general wording instead
    // of ending in blanks.
    ASSERT_EQ(SettingsService::saveSettingIsolateSync(key, DynValue("   ")), "");
    EXPECT_EQ(filled("CURRENCY").titleBooleans[0], "Rate for 1 folder currency");
}

TEST_F(LookupTableFillTest, BadNameOrSizeFailsAndWritesNothing) {
    // The yardstick for "nothing written": sized like the others but not filled. newSizedSync
    // accepts any name, even an empty one; the name is judged by fill.
    const LookupTable blank = test::must(LookupTableLDAO::newSizedSync(""));
    const auto sameAsBlank = [&blank](const LookupTable& t) {
        EXPECT_EQ(t.names, blank.names);
        EXPECT_EQ(t.titleAlphas, blank.titleAlphas);
        EXPECT_EQ(t.lengthAlphas, blank.lengthAlphas);
        EXPECT_EQ(t.titleNumerics, blank.titleNumerics);
        EXPECT_EQ(t.titleBooleans, blank.titleBooleans);
        EXPECT_EQ(t.titleComment, "");
        EXPECT_EQ(t.type, 0);
        EXPECT_FALSE(t.isTranslation);
    };
    // One lowercase letter is enough to refuse a name, as "Foo" shows. The texts are compared
    // whole, so a changed wording has to be changed here too.
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"vat", "LookupTableLDAO.fill('vat'): lookupTableId.name must be uppercase"},
        {"Foo", "LookupTableLDAO.fill('Foo'): lookupTableId.name must be uppercase"},
        {"", "LookupTableLDAO.fill(''): lookupTableId.name is empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LookupTable t = test::must(LookupTableLDAO::newSizedSync(c.name));
        EXPECT_EQ(LookupTableLDAO::fill(t), c.message);
        EXPECT_EQ(LookupTableLDAO::lastError(), c.message);
        sameAsBlank(t);
    }

    // A table that was not sized by newSized fails on the size before the name is looked at.
    LookupTable unsized = test::must(LookupTableLDAO::newSizedSync("vat"));
    // The name is wrong as well, so the message tells which check ran first. Four numeric titles
    // are left where five are required.
    unsized.titleNumerics.pop_back();
    const std::string message = LookupTableLDAO::fill(unsized);
    // Searching backwards from position 0 can match only at the start, so this tests a prefix; the
    // message goes on after it. The prefix reads fill()('vat') here, against fill('vat') in the
    // name errors above.
    EXPECT_EQ(message.rfind("LookupTableLDAO.fill()('vat'): lookupTable.titleNumerics has the wrong size.", 0), 0u)
        << message;
    EXPECT_EQ(LookupTableLDAO::lastError(), message);
    EXPECT_EQ(unsized.titleAlphas, blank.titleAlphas);

    // fillBasic checks the sizes on its own; a good fill afterwards clears the last error.
    EXPECT_NE(LookupTableLDAO::fillBasic(unsized, "x", 1, 10), "");
    EXPECT_EQ(unsized.names, blank.names);
    // The result is not needed: filled() itself expects lastError to be empty, although the call
    // before it failed.
    filled("UNIT");
}

TEST_F(LookupTableFillTest, TitlesAreStoredInTheLanguageOfCreation) {
    test::TempDir assets;
    // The variable and the file must be in place before the switch to "F", or the French texts
    // could not be found.
    setenv("NESKA_ASSETS_DIR", assets.str().c_str(), 1);
    // Each line holds a number, the French text, the separator and the English text. The whole
    // choice list is one text, caret and semicolons included. A hex escape takes in every hex
    // digit that follows it, so one placed before a digit or a letter from a to f would need the
    // string split there.
    ASSERT_EQ(FileTools::stringToFile("289,Code TVA<separator>VAT code\n"
                                      "309,Code<separator>Code\n"
                                      "840,Libell\xC3\xA9<separator>Description\n"
                                      "1280,Code comptable<separator>Booking code\n"
                                      "3140,@^ Aucun;M\xC3\xAAme jour;Fin de mois<separator>@^ None;Same day;End of month\n",
                                      (assets.path() / "F.txt").string()),
              "");
    TS::setLanguage("F");
    ASSERT_EQ(TS::loadedLanguage(), "F");

    const LookupTable vat = filled("VAT");
    const LookupTable term = filled("PAYDELAY");
    // Back to English before the checks: the French titles must come from the filled tables
    // themselves and not from a translation made on reading.
    TS::setLanguage("E");

    EXPECT_EQ(vat.names[0], "Code TVA");
    EXPECT_EQ(vat.titleAlphas[1], "Libell\xC3\xA9");
    EXPECT_EQ(vat.titleAlphas[4], "Code comptable");
    // A text without a French version stays in English.
    EXPECT_EQ(vat.titleNumerics[0], "% VAT to pay");
    EXPECT_EQ(term.pictureNumerics[1], "@^ Aucun;M\xC3\xAAme jour;Fin de mois");
    EXPECT_EQ(term.names[0], "Paydelay");

    // Created again in English, the same table gets English titles.
    EXPECT_EQ(filled("VAT").titleAlphas[1], "Description");
}

TEST_F(LookupTableFillTest, LabelGoesToTheFirstThreeLanguagesOnly) {
    // One value on each side of the limit of three. With 1 the list has a single name; with 4 it
    // has four places, of which the last stays empty.
    for (const int count : {1, 4}) {
        SCOPED_TRACE(count);
        ASSERT_EQ(SettingsService::saveSettingIsolateSync("COUNT_USER_LANG", DynValue(count)), "");
        // The count is cached, so the saved setting takes effect only after the cache is cleared;
        // the ASSERT that follows makes sure of it before the names are judged.
        Count::clearCache();
        ASSERT_EQ(Count::get("USER_LANG"), count);
        const LookupTable t = filled("UNIT");
        const std::vector<std::string> expected =
            count == 1 ? std::vector<std::string>{"Unit of measure"}
                       : std::vector<std::string>{"Unit of measure", "Unit of measure", "Unit of measure", ""};
        EXPECT_EQ(t.names, expected);
    }
}

}  // namespace
}  // namespace neska
