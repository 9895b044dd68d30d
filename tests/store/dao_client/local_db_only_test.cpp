#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/services/file_tools.h"
#include "base/services/folder_hooks.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "model/dictionary/tables/dic_journal.h"
#include "model/dictionary/tables/dic_lookup_table.h"
#include "model/om_api/lookup_code.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/local_db_only.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_codes/currency_ldao.h"
#include "store/dao_client/lookup_codes/vat_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "store/dao_client/user_ldao.h"
#include "store/dao_client/user_password.h"
#include "store/dao_sqlite/lookup_code_sdao.h"
#include "store/services/store_faults.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

const std::vector<std::string> kLocalDbTables = {
    "PARAM",   "ACCOUNT",  "HISTSTATUS",       "HISTTYPE", "AGENT", "CIVILITY", "COUNTRY",
    "CURRENCY", "INTRASTAT", "INVOICE_LAYOUT", "ARTFAMILY", "LANGUAGE", "PAYMODE", "PAYDELAY",
    "TEXT_REPLACEMENT", "CUSTTYPE", "UNIT",    "VAT",      "VATCAT", "STOCK",    "ZIP",
};

class LocalDbOnlyTest : public test::FolderTest {
protected:
    void TearDown() override {
        TS::setLanguage("E");
        SessionService::setLanguage("");
        unsetenv("NESKA_ASSETS_DIR");
        test::FolderTest::TearDown();
    }

    static std::map<std::string, LookupCode> localDbCodes(const std::string& table) {
        std::map<std::string, LookupCode> byCode;
        LookupCodeLDAO dao(table, false);
        for (LookupCode& c : test::must(dao.getList())) byCode.emplace(c.code, std::move(c));
        return byCode;
    }
    static std::vector<std::string> localDbKeys(const std::map<std::string, LookupCode>& codes) {
        std::vector<std::string> keys;
        for (const auto& [key, code] : codes) keys.push_back(key);
        return keys;
    }
    static Journal localDbJournal(const std::string& journalId) {
        std::optional<Journal> j = test::must(JournalLDAO::getByJournalIdSync(journalId));
        EXPECT_TRUE(j.has_value()) << journalId;
        return j.value_or(Journal{});
    }
    // The read sizes the lists: the one element written, then empty ones.
    static ::testing::AssertionResult localDbOnlyFirst(const std::vector<std::string>& list, const std::string& first) {
        if (list.empty() || list[0] != first) return ::testing::AssertionFailure() << "first is not " << first;
        for (size_t i = 1; i < list.size(); ++i)
            if (!list[i].empty()) return ::testing::AssertionFailure() << "element " << i << " is " << list[i];
        return ::testing::AssertionSuccess();
    }
    // A French list holding just the texts the set-up writes that the test looks at.
    void useLocalDbFrench() {
        setenv("NESKA_ASSETS_DIR", assets.str().c_str(), 1);
        ASSERT_EQ(FileTools::stringToFile("1181,FAC\xC2\xA8" "FACTURE<separator>INV\xC2\xA8INVOICE\n"
                                          "1496,NC\xC2\xA8NOTE DE CREDIT<separator>CN\xC2\xA8" "CREDIT NOTE\n"
                                          "1413,Facture<separator>Invoice\n"
                                          "3147,FM\xC2\xA8" "fin de mois<separator>E\xC2\xA8" "end of month\n"
                                          "3149,{0} jours<separator>{0} days\n"
                                          "3135,{0} jours fin de mois<separator>{0} days end of month\n"
                                          "3143,cdt\xC2\xA8" "Cordialement<separator>kr\xC2\xA8Kind regards,\n"
                                          "3144,Cordialement,<separator>Kind regards,\n"
                                          "1502,Vente cocontractant<separator>Sale contracting party\n",
                                          (assets.path() / "F.txt").string()),
                  "");
        TS::setLanguage("F");
        ASSERT_EQ(TS::loadedLanguage(), "F");
        SessionService::setLanguage("F");
    }

    test::TempDir assets;
};

TEST_F(LocalDbOnlyTest, LocalDbNewFolderGetsJournalsTablesAndStartCodes) {
    // Settings written before the set-up (as opening the folder does), and the settings table
    // itself, which a read of the settings by table name makes, do not count as data.
    ASSERT_EQ(FolderHooks::saveSettingIsolate("COMPANY_NAME", DynValue("Acme")), "");
    ASSERT_EQ(test::must(LookupTableLDAO::getByName("PARAM")).lookupTableId, 1);
    ASSERT_EQ(LocalDbOnly::initializeLocalDb(), "");

    // Journals.
    EXPECT_EQ(test::must(JournalLDAO::countAll()), 2);
    const struct {
        const char* id;
        const char* type;
        int64_t order;
        const char* name;
    } journals[] = {{"INV", "CI", 1, "Invoice"}, {"CN", "CC", 2, "Credit note"}};
    for (const auto& c : journals) {
        const Journal j = localDbJournal(c.id);
        EXPECT_EQ(j.type, c.type);
        EXPECT_EQ(j.displayOrder, c.order);
        EXPECT_EQ(j.name, c.name);
        EXPECT_TRUE(localDbOnlyFirst(j.names, c.name));
        EXPECT_TRUE(j.isThirdPartyMandatory);
        EXPECT_TRUE(j.isTodaysDate);
        EXPECT_TRUE(localDbOnlyFirst(j.layouts, "invoice modern 1"));
    }

    // The 21 built-in tables, numbered in order.
    EXPECT_EQ(test::must(LookupTableLDAO::countAll()), 21);
    for (size_t i = 0; i < kLocalDbTables.size(); ++i) {
        std::optional<LookupTable> t = test::must(LookupTableLDAO::getByNameSync(kLocalDbTables[i], false));
        ASSERT_TRUE(t.has_value()) << kLocalDbTables[i];
        EXPECT_EQ(t->lookupTableId, static_cast<int64_t>(i + 1)) << kLocalDbTables[i];
    }
    // The setting written before is still there.
    EXPECT_EQ(FolderHooks::settingIsolate("COMPANY_NAME", DynValue("")).asString(), "Acme");

    // Civilities, countries, languages.
    const auto civilities = localDbCodes("CIVILITY");
    EXPECT_EQ(localDbKeys(civilities), (std::vector<std::string>{"BV", "M.", "MEVR.", "MME.", "MR", "MR.", "MS", "NV",
                                                                  "SA", "SIR", "SRL"}));
    EXPECT_EQ(civilities.at("MEVR.").valueAlphas.at(1), "Mevrouw");
    EXPECT_EQ(civilities.at("MR").valueAlphas.at(0), "MR");
    const auto countries = localDbCodes("COUNTRY");
    EXPECT_EQ(localDbKeys(countries), (std::vector<std::string>{"BE", "FR", "LU", "NL"}));
    EXPECT_EQ(countries.at("NL").valueAlphas.at(1), "Nederland");
    EXPECT_EQ(countries.at("NL").valueAlphas.at(4), "NL");
    EXPECT_EQ(countries.at("LU").valueAlphas.at(4), "L");
    EXPECT_EQ(countries.at("BE").valueNumerics.at(0), 1.0);
    EXPECT_EQ(countries.at("BE").valueNumerics.at(1), 1.0);
    const auto languages = localDbCodes("LANGUAGE");
    EXPECT_EQ(localDbKeys(languages), (std::vector<std::string>{"E", "F", "N"}));
    EXPECT_EQ(languages.at("F").valueAlphas.at(1), "fran\xC3\xA7" "ais");
    EXPECT_EQ(languages.at("F").valueAlphas.at(4), "fr");
    EXPECT_EQ(languages.at("N").valueNumerics.at(0), 1.0);
    EXPECT_EQ(languages.at("N").valueNumerics.at(1), 1.0);

    // Base currency.
    std::optional<Currency> eur = test::must(CurrencyLDAO::getByCode("EUR"));
    ASSERT_TRUE(eur.has_value());
    EXPECT_EQ(eur->rate, 1.0);

    // Payment terms: days, adjustment, and "7" the only default.
    const auto terms = localDbCodes("PAYDELAY");
    EXPECT_EQ(terms.size(), 9u);
    const struct {
        const char* code;
        const char* description;
        double days, adjustment;
        bool isDefault;
    } termCases[] = {
        {"0", "Due date of invoice", 0, 1, false},  {"7", "7 days", 7, 1, true},
        {"15", "15 days", 15, 1, false},            {"30", "30 days", 30, 1, false},
        {"30E", "30 days end of month", 30, 3, false}, {"60E", "60 days end of month", 60, 3, false},
        {"90", "90 days", 90, 1, false},            {"90E", "90 days end of month", 90, 3, false},
    };
    for (const auto& c : termCases) {
        ASSERT_TRUE(terms.count(c.code)) << c.code;
        const LookupCode& t = terms.at(c.code);
        EXPECT_EQ(t.valueAlphas.at(1), c.description) << c.code;
        EXPECT_EQ(t.valueNumerics.at(0), c.days) << c.code;
        EXPECT_EQ(t.valueNumerics.at(1), c.adjustment) << c.code;
        EXPECT_EQ(t.valueBooleans.at(0), c.isDefault) << c.code;
    }

    // Text replacements: the part after "#" is the replacement text.
    const auto replacements = localDbCodes("TEXT_REPLACEMENT");
    EXPECT_EQ(localDbKeys(replacements), (std::vector<std::string>{"kr", "tho"}));
    EXPECT_EQ(replacements.at("kr").valueAlphas.at(1), "Kind regards,");
    EXPECT_EQ(replacements.at("kr").valueComment.value_or(""), "Kind regards,");
    EXPECT_EQ(replacements.at("tho").valueAlphas.at(1), "Thank for order");
    EXPECT_EQ(replacements.at("tho").valueComment.value_or(""), "Thank you for your order");

    // Units, the empty code included.
    const auto units = localDbCodes("UNIT");
    EXPECT_EQ(localDbKeys(units), (std::vector<std::string>{"", "H", "KG", "KM", "L", "M", "M2", "M3", "MM", "PCE"}));
    EXPECT_EQ(units.at("").valueNumerics.at(0), 0.0);
    EXPECT_EQ(units.at("KG").valueAlphas.at(1), "kg");
    EXPECT_EQ(units.at("KG").valueNumerics.at(0), 3.0);
    EXPECT_EQ(units.at("M2").valueAlphas.at(1), "m2");
    EXPECT_EQ(units.at("M2").valueNumerics.at(0), 2.0);

    // Sale VAT codes; reverse charge charges no VAT.
    EXPECT_EQ(localDbCodes("VAT").size(), 11u);
    const struct {
        const char* code;
        const char* description;
        const char* account;
        const char* category;
        double rate;
        int64_t order, region;
    } vatCases[] = {
        {"0", "Sale at 0%", "211100", "E", 0, 1, 1},
        {"21", "Sale at 21%", "211400", "S", 21, 4, 1},
        {"C", "Sale contracting party", "212000", "AE", 0, 5, 1},
        {"E", "Sale EU", "221000", "AE", 0, 6, 2},
        {"VE", "Emptying-packaging-consignment", "244100", "E", 0, 8, 3},
        {"SC", "Discount", "244200", "", 0, 9, 1},
        {"AXCA", "Other exemptions impact turnover", "244400", "E", 0, 11, 1},
    };
    for (const auto& c : vatCases) {
        std::optional<Vat> v = test::must(VatLDAO::get(c.code));
        ASSERT_TRUE(v.has_value()) << c.code;
        EXPECT_EQ(v->names.at(0), c.description) << c.code;
        EXPECT_EQ(v->bookingCode, c.account) << c.code;
        EXPECT_EQ(v->peppolVatCategory, c.category) << c.code;
        EXPECT_EQ(v->vatPcToPay, c.rate) << c.code;
        EXPECT_EQ(v->vatPcToBook, c.rate) << c.code;
        EXPECT_EQ(v->displayOrder, c.order) << c.code;
        EXPECT_EQ(v->type, 2) << c.code;
        EXPECT_EQ(v->region, c.region) << c.code;
        EXPECT_FALSE(v->isNotInIntrastat) << c.code;
    }
    EXPECT_EQ(test::must(VatLDAO::getVatPercentage("C")), 0.0);
}

TEST_F(LocalDbOnlyTest, LocalDbFrenchFolderTakesTheTranslatedTexts) {
    useLocalDbFrench();
    ASSERT_EQ(LocalDbOnly::initializeLocalDb(), "");

    const Journal invoices = localDbJournal("FAC");
    EXPECT_EQ(invoices.type, "CI");
    EXPECT_EQ(invoices.name, "Facture");
    EXPECT_EQ(localDbJournal("NC").type, "CC");
    // Texts without a French version stay in English.
    EXPECT_EQ(localDbJournal("NC").name, "Credit note");

    const auto terms = localDbCodes("PAYDELAY");
    EXPECT_EQ(localDbKeys(terms),
              (std::vector<std::string>{"0", "15", "30", "30FM", "60", "60FM", "7", "90", "90FM"}));
    EXPECT_EQ(terms.at("60FM").valueAlphas.at(1), "60 jours fin de mois");
    EXPECT_EQ(terms.at("60FM").valueNumerics.at(0), 60.0);
    EXPECT_EQ(terms.at("60FM").valueNumerics.at(1), 3.0);
    EXPECT_EQ(terms.at("15").valueAlphas.at(1), "15 jours");
    for (const auto& [code, term] : terms) EXPECT_EQ(term.valueBooleans.at(0), code == "7") << code;

    const auto replacements = localDbCodes("TEXT_REPLACEMENT");
    EXPECT_EQ(localDbKeys(replacements), (std::vector<std::string>{"cdt", "tho"}));
    EXPECT_EQ(replacements.at("cdt").valueAlphas.at(1), "Cordialement,");

    std::optional<Vat> reverse = test::must(VatLDAO::get("C"));
    ASSERT_TRUE(reverse.has_value());
    EXPECT_EQ(reverse->names.at(0), "Vente cocontractant");
    EXPECT_EQ(reverse->vatPcToPay, 0.0);
}

TEST_F(LocalDbOnlyTest, LocalDbFailureMidwayLeavesNothingOfTheSetUp) {
    ASSERT_EQ(FolderHooks::saveSettingIsolate("COMPANY_NAME", DynValue("Acme")), "");
    const int64_t tablesBefore = test::must(LookupTableLDAO::countAll());
    const int64_t codesBefore = test::must(LookupCodeLDAO::countAll());
    const std::string table = LookupCodeSDAO().tableName();
    // The units come after the journals, the tables and most of the codes.
    StoreFaults::failPuts(table, "no kilos", StoreFaults::Put::insert,
                          [](const BaseConvert& r) { return static_cast<const LookupCode&>(r).code == "KG"; });

    const std::string error = LocalDbOnly::initializeLocalDb();
    EXPECT_NE(error.find("no kilos"), std::string::npos) << error;
    EXPECT_EQ(test::must(JournalLDAO::countAll()), 0);
    EXPECT_EQ(test::must(LookupTableLDAO::countAll()), tablesBefore);
    EXPECT_EQ(test::must(LookupCodeLDAO::countAll()), codesBefore);
    EXPECT_EQ(FolderHooks::settingIsolate("COMPANY_NAME", DynValue("")).asString(), "Acme");
    // No id of a table that is gone is remembered.
    EXPECT_EQ(test::must(LookupTableLDAO::getTableIdSync("UNIT", false)), 0);
    EXPECT_EQ(LookupCodeLDAO("VAT", false).lookupTableId(), 0);

    // Nothing remembered from the failed run gets in the way of the next one.
    StoreFaults::clear();
    ASSERT_EQ(LocalDbOnly::initializeLocalDb(), "");
    EXPECT_EQ(test::must(JournalLDAO::countAll()), 2);
    EXPECT_EQ(test::must(LookupTableLDAO::countAll()), 21);
    EXPECT_TRUE(localDbCodes("UNIT").count("KG"));
    EXPECT_EQ(FolderHooks::settingIsolate("COMPANY_NAME", DynValue("")).asString(), "Acme");
}

TEST_F(LocalDbOnlyTest, LocalDbFolderWithDataIsRefusedAndLeftAsItIs) {
    const std::string journals = DicJournal().displayName;
    const std::string tables = DicLookupTable().displayName;
    const struct {
        const char* what;
        std::function<void()> prepare;
        std::string message;
    } cases[] = {
        {"one journal", [] { ASSERT_EQ(LocalDbOnly::createJournalSupplierInvoice("PI", 3), ""); },
         "There is already 1 record in the table '" + journals + "'."},
        {"a set-up folder", [] { ASSERT_EQ(LocalDbOnly::initializeLocalDb(), ""); },
         "There are already 2 records in the table '" + journals + "'."},
        {"a lookup table", [] { ASSERT_TRUE(test::must(LookupTableLDAO::getByName("UNIT")).lookupTableId > 0); },
         "There is already 1 record in the table '" + tables + "'."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        openFolder(std::string("acme_") + std::to_string(&c - cases), "AC");
        c.prepare();
        const int64_t journalCount = test::must(JournalLDAO::countAll());
        const int64_t tableCount = test::must(LookupTableLDAO::countAll());
        const int64_t codeCount = test::must(LookupCodeLDAO::countAll());
        EXPECT_EQ(LocalDbOnly::initializeLocalDb(), c.message);
        EXPECT_EQ(test::must(JournalLDAO::countAll()), journalCount);
        EXPECT_EQ(test::must(LookupTableLDAO::countAll()), tableCount);
        EXPECT_EQ(test::must(LookupCodeLDAO::countAll()), codeCount);
    }
}

TEST_F(LocalDbOnlyTest, LocalDbUnitRerunAddsOnlyTheMissingUnits) {
    LookupCodeLDAO units("UNIT");
    ASSERT_TRUE(units.isTable("test"));
    LookupCode kg = LookupCodeLDAO::create();
    kg.lookupTableId = units.lookupTableId();
    kg.code = "KG";
    kg.valueAlphas.at(0) = "KG";
    kg.valueAlphas.at(1) = "kilo";
    ASSERT_EQ(units.save(kg), "");

    ASSERT_EQ(LocalDbOnly::fillUnit(), "");
    ASSERT_EQ(LocalDbOnly::fillUnit(), "");
    const auto stored = localDbCodes("UNIT");
    EXPECT_EQ(stored.size(), 10u);
    EXPECT_EQ(stored.at("KG").valueAlphas.at(1), "kilo");
    EXPECT_EQ(stored.at("L").valueAlphas.at(1), "l");
}

TEST_F(LocalDbOnlyTest, LocalDbFirstUserIsMadeOnlyInAnEmptyUserTable) {
    SessionService::setLanguage("N");
    auto [user, error] = LocalDbOnly::createUser("anna", "secret");
    ASSERT_EQ(error, "");
    ASSERT_TRUE(user.has_value());
    std::optional<User> stored = test::must(UserLDAO::getByUserId("anna"));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->name, "anna");
    EXPECT_EQ(stored->language, "N");
    // A local-only folder keeps a salted key, never the six digits that can be computed back.
    EXPECT_EQ(stored->passwordHash, UserPassword::kKeyedHash);
    EXPECT_EQ(stored->passwordKey.rfind("scrypt$", 0), 0u) << stored->passwordKey;
    EXPECT_TRUE(UserPassword::checkPassWord("anna", "secret", *stored));
    EXPECT_FALSE(UserPassword::checkPassWord("anna", "secreT", *stored));
    EXPECT_EQ(stored->sysUId, user->sysUId);

    // Anyone after the first is unknown, the first one included.
    for (const char* name : {"bob", "anna"}) {
        auto [other, refusal] = LocalDbOnly::createUser(name, "x");
        EXPECT_FALSE(other.has_value()) << name;
        EXPECT_EQ(refusal, "User is not defined") << name;
    }
    EXPECT_EQ(test::must(UserLDAO::countAll()), 1);
    EXPECT_FALSE(test::must(UserLDAO::getByUserId("bob")).has_value());
}

TEST_F(LocalDbOnlyTest, LocalDbSupplierJournalsOnDemand) {
    const struct {
        std::function<std::string(const std::string&, int64_t)> make;
        const char* id;
        int64_t order;
        const char* type;
        const char* name;
    } cases[] = {
        {&LocalDbOnly::createJournalSupplierPriceOffer, "PO", 7, "SP", "Purchase unknown"},
        {&LocalDbOnly::createJournalSupplierCreditNote, "PC", 8, "SC", "Purchase credit note"},
        {&LocalDbOnly::createJournalSupplierInvoice, "PI", 9, "SI", "Purchase invoice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ASSERT_EQ(c.make(c.id, c.order), "");
        const Journal j = localDbJournal(c.id);
        EXPECT_EQ(j.type, c.type);
        EXPECT_EQ(j.displayOrder, c.order);
        EXPECT_EQ(j.name, c.name);
        EXPECT_TRUE(localDbOnlyFirst(j.names, c.name));
        EXPECT_TRUE(j.isThirdPartyMandatory);
        EXPECT_TRUE(j.isTodaysDate);
        EXPECT_TRUE(localDbOnlyFirst(j.layouts, "invoice modern 1"));
        // The journal's code is required: the save's refusal is the answer.
        EXPECT_NE(c.make("", c.order), "");
    }
    EXPECT_EQ(test::must(JournalLDAO::countAll()), 3);
}

}  // namespace
}  // namespace neska
