#include "model/dictionary/expression_solver.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/services/translation_service.h"
#include "logic/services/settings/settings.h"
#include "logic/services/settings/settings_email.h"
#include "model/dictionary/string_from.h"
#include "model/dictionary/tables/dic_barcode.h"
#include "model/dictionary/tables/dic_doc.h"
#include "model/dictionary/tables/dic_doc_row.h"
#include "model/om_api/language_context.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/doc_row_idao.h"
#include "store/services/sqlite_service.h"
#include "store/services/store_faults.h"
#include "support/comma_locale.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

// A sale of two items to a French customer, stored in the folder: journal VF, document 12 of
// customer C1, rows of item A1 (supplied by SUP) and of an item without code.
class ExpressionSolverTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        ASSERT_EQ(Settings::save("COMPANY_LANG1", DynValue("N")), "");

        Journal journal;
        journal.journalId = "VF";
        journal.name = "Sales";
        ASSERT_EQ(JournalLDAO::justSaveSync(journal), "");

        ThirdParty customer;
        customer.thirdPartyId = "C1";
        customer.name = "Dupont";
        customer.languageCode = "F";
        ASSERT_EQ(ThirdPartyLDAO::justSaveSync(customer), "");
        ThirdParty supplier;
        supplier.thirdPartyId = "SUP";
        supplier.name = "Bolts Inc";
        supplier.languageCode = "N";
        ASSERT_EQ(ThirdPartyLDAO::justSaveSync(supplier), "");

        Item item;
        item.itemId = "A1";
        item.salePrice = 12.5;
        item.supplierThirdPartyId = "SUP";
        ASSERT_EQ(ItemLDAO::justSaveSync(item), "");

        doc.journalId = "VF";
        doc.number = 12;
        doc.thirdPartyId = "C1";
        ASSERT_EQ(DocLDAO::justSaveSync(doc), "");

        DocRow stored;
        stored.doc_id = doc.id;
        stored.journalId = "VF";
        stored.number = 12;
        stored.itemId = "A1";
        stored.name = "Bolt";
        stored.qty = 4;
        stored.qtys = {1.25, 2.5, 3.4};
        ASSERT_EQ(DocRowLDAO::justSaveSync(stored), "");
        // Read back as the store of the engine in use keeps it.
        row = test::must(onObjectDb() ? DocRowIDAO().getSync(stored.id) : DocRowSDAO().getSync(stored.id))
                  .value_or(DocRow());
        ASSERT_EQ(row.itemId, "A1");
    }

    // A solver of a row and its document only, as a caller without the other aliases builds it.
    static ExpressionSolver rowAndDoc(const DocRow& r, const Doc& d) {
        ExpressionSolver solver;
        EXPECT_EQ(solver.addTable("R", std::make_shared<DicDocRow>(), std::make_shared<DocRow>(r)), "");
        EXPECT_EQ(solver.addTable("D", std::make_shared<DicDoc>(), std::make_shared<Doc>(d)), "");
        return solver;
    }

    Doc doc;
    DocRow row;
};

TEST_F(ExpressionSolverTest, OneExpressionReadsAFieldWithItsIndexAndFormat) {
    ExpressionSolver solver = rowAndDoc(row, doc);
    struct Case {
        const char* expression;
        std::string expected;
    };
    const std::string forms =
        ", should be \"alias.field\" or \"alias.field#format\" or \"alias.field#index\" or \"alias.field#index#format\"";
    const Case cases[] = {
        {"D.number#l=8", "      12"},
        {" D.number ", "12"},
        {"D.number#", "12"},
        // The index and the format in either order, each trimmed.
        {"R.qtys#2#d=0", "3"},
        {"R.qtys#d=0#2", "3"},
        {"R.qtys# 1 ", "2.50"},
        {"R.qtys#+1#d=1", "2.5"},
        // Only a part with "=" is a format: the rest is ignored.
        {"R.name#l=5#a=r", "Bolt "},
        {"R.name#a=r l=6", "  Bolt"},
        {"R.name#right#l=6", "Bolt  "},
        // A list read without an index or past its end shows a marker, not a failure.
        {"R.qtys", StringFrom::nullIndexText()},
        {"R.qtys#3", StringFrom::outOfRangeText(3, 3)},
        {"R.qtys#-1", StringFrom::outOfRangeText(-1, 3)},
        {"", ""},
        {"R.name#1#2#3", "Invalid expression \"R.name#1#2#3\"" + forms},
        {"Dnumber", "Invalid expression \"Dnumber\", should be \"alias.field\""},
        {"X.name", "Table X not found in the context"},
        {"D.nosuch", "Field nosuch not found in table Doc D"},
        // A third part joins the field name.
        {"D.number.x", "Field number.x not found in table Doc D"},
    };
    for (const Case& c : cases) EXPECT_EQ(solver.eval(c.expression), c.expected) << c.expression;

    EXPECT_TRUE(ExpressionSolver::_isNumeric(" 42 "));
    EXPECT_TRUE(ExpressionSolver::_isNumeric("-3"));
    for (const char* text : {"", " ", "4x", "1.5", "+-1", "99999999999999999999"})
        EXPECT_FALSE(ExpressionSolver::_isNumeric(text)) << text;
}

TEST_F(ExpressionSolverTest, TextsKeepTheirWordsAroundEachExpression) {
    ExpressionSolver solver = rowAndDoc(row, doc);
    const std::pair<const char*, const char*> cases[] = {
        {"no expression { here } at all", "no expression { here } at all"},
        {"Invoice {{D.number}} for {{R.qty#d=1}} x {{R.name}}.", "Invoice 12 for 4.0 x Bolt."},
        {"{{D.number}}{{D.number#l=3}}", "12 12"},
        // An expression never closed loses the rest of the text.
        {"Total {{D.number}} and {{D.journalId of the day", "Total 12 and "},
        {"}}{{R.name}}}", "}}Bolt}"},
        // A single brace inside an expression belongs to it.
        {"[{{R.name}x}}]", "[Field name}x not found in table DocRow R]"},
        // What follows "^" is kept after the value, up to a second "^".
        {"{{D.number^x}}", "12^x"},
        {"{{D.number^}}", "12"},
        {"{{D.number^x^y}}", "12^x"},
        {"{{}}", ""},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(solver.replaceExpression(text), expected) << text;
}

TEST_F(ExpressionSolverTest, ARowLoadsItsDocumentCustomerJournalItemAndSupplier) {
    ExpressionSolver solver(true);
    const std::vector<std::string> order{"D", "I", "J", "L", "R", "S", "T"};
    std::vector<std::string> aliases;
    for (const auto& [alias, entry] : solver.context()) aliases.push_back(alias);
    EXPECT_EQ(aliases, order);
    // Before any row: new records, and the words in the company's language.
    EXPECT_EQ(solver.replaceExpression("{{D.number}}|{{T.name}}|{{L.dueDate}}"), "0||Vervaldag");

    ASSERT_EQ(solver.updateObjsFromRow(row, {}), "");
    EXPECT_EQ(solver.replaceExpression(
                  "{{R.itemId}}|{{D.number}}|{{T.name}}|{{J.name}}|{{I.salePrice}}|{{S.name}}|{{L.dueDate}}|{{L.vat}}"),
              "A1|12|Dupont|Sales|12.50|Bolts Inc|Date d'\xC3\xA9" "ch\xC3\xA9" "ance|TVA");
    EXPECT_EQ(solver.eval("L.nosuchword"), "");

    // A row of no item empties the item and its supplier; the document stays.
    DocRow free = row;
    free.itemId = "";
    ASSERT_EQ(solver.updateObjsFromRow(free, {}), "");
    EXPECT_EQ(solver.replaceExpression("[{{I.salePrice}}|{{S.name}}|{{D.number}}]"), "[0.00||12]");
    // An item code that is not stored does the same.
    free.itemId = "GONE";
    ASSERT_EQ(solver.updateObjsFromRow(free, {}), "");
    EXPECT_EQ(solver.replaceExpression("[{{I.itemId}}|{{S.name}}]"), "[|]");

    // A row of no document keeps the document it had; a document that is not stored is a new one.
    DocRow orphan = row;
    orphan.doc_id = 0;
    ASSERT_EQ(solver.updateObjsFromRow(orphan, {}), "");
    EXPECT_EQ(solver.eval("D.number"), "12");
    orphan.doc_id = doc.id + 1000;
    ASSERT_EQ(solver.updateObjsFromRow(orphan, {}), "");
    EXPECT_EQ(solver.replaceExpression("[{{D.number}}|{{T.name}}|{{J.name}}|{{L.dueDate}}]"), "[0|||Due date]");
}

TEST_F(ExpressionSolverTest, OnlyTheAliasesThatTheExpressionsUseAreLoaded) {
    ExpressionSolver solver(true);
    ASSERT_EQ(solver.updateObjsFromRow(row, {"R.qty"}), "");
    EXPECT_EQ(solver.replaceExpression("{{R.qty}}|{{D.number}}|{{T.name}}|{{I.itemId}}|{{S.name}}|{{J.name}}"),
              "4.00|0||||");

    ASSERT_EQ(solver.updateObjsFromRow(row, {"R.qty", "S.name"}), "");
    // The supplier needs the item; the document is not read.
    EXPECT_EQ(solver.replaceExpression("{{I.itemId}}|{{S.name}}|{{D.number}}"), "A1|Bolts Inc|0");

    ASSERT_EQ(solver.updateObjsFromRow(row, {"J.name"}), "");
    EXPECT_EQ(solver.replaceExpression("{{D.number}}|{{J.name}}|{{T.name}}"), "12|Sales|");

    // Words alone still follow the customer of the row's document.
    ExpressionSolver words(true);
    ASSERT_EQ(words.updateObjsFromRow(row, {"L.dueDate"}), "");
    EXPECT_EQ(words.eval("L.customer"), "Client");
    EXPECT_EQ(words.eval("I.itemId"), "");
}

TEST_F(ExpressionSolverTest, TheWordsSpeakTheCustomersLanguageElseTheCompanys) {
    // No customer alias at all: the company's language.
    ExpressionSolver noCustomer = rowAndDoc(row, doc);
    ASSERT_EQ(noCustomer.updateObjsFromRow(row, {"R.qty", "D.number", "L.dueDate"}), "");
    EXPECT_EQ(noCustomer.eval("L.dueDate"), "Vervaldag");
    // An empty solver makes its "L" on first use.
    ExpressionSolver empty;
    EXPECT_EQ(empty.eval("L.toPay"), "Te betalen");
    EXPECT_EQ(empty.context().count("L"), 1u);

    // A customer without a language gets English, whatever the company speaks; so does one
    // of a language that has no words.
    for (const char* language : {"", "D"}) {
        ThirdParty other = test::must(ThirdPartyLDAO::getByThirdPartyIdSync("C1")).value_or(ThirdParty());
        other.languageCode = language;
        ASSERT_EQ(ThirdPartyLDAO::justSaveSync(other), "");
        ExpressionSolver solver(true);
        ASSERT_EQ(solver.updateObjsFromRow(row, {}), "");
        EXPECT_EQ(solver.eval("L.dueDate"), "Due date") << language;
    }

    // An empty company language is English too.
    ASSERT_EQ(Settings::save("COMPANY_LANG1", DynValue("")), "");
    EXPECT_EQ(ExpressionSolver().eval("L.dueDate"), "Due date");
}

// The title of a printout is the journal's name in the customer's language where the journal
// has one: name i is in the language that the setting JNL_LANG<i + 1> names; else its first name.
// The layouts' own texts are numbered texts in that language, whatever the user's.
TEST_F(ExpressionSolverTest, TheJournalsNameAndTheLayoutsTextsSpeakTheCustomersLanguage) {
    Journal journal = test::must(JournalLDAO::getByJournalIdSync("VF")).value_or(Journal());
    journal.names = {"Invoice", "", "Factuur"};
    ASSERT_EQ(JournalLDAO::justSaveSync(journal), "");
    auto titleFor = [&](const std::string& language) {
        ThirdParty customer = test::must(ThirdPartyLDAO::getByThirdPartyIdSync("C1")).value_or(ThirdParty());
        customer.languageCode = language;
        EXPECT_EQ(ThirdPartyLDAO::justSaveSync(customer), "");
        ExpressionSolver solver(true);
        EXPECT_EQ(solver.updateObjsFromRow(row, {}), "");
        return solver.eval("L.journalName") + "|" + solver.eval("L.receipt") + "|" + solver.eval("L.nothing");
    };
    // No journal languages set: the first name in every language.
    EXPECT_EQ(titleFor("N"), "Invoice|" + TS::lIn("N", "1007^Receipt") + "|");
    for (const auto& [key, value] : {std::pair{"JNL_LANG1", "E"}, {"JNL_LANG2", "F"}, {"JNL_LANG3", "N"}})
        ASSERT_EQ(Settings::save(key, DynValue(value)), "");
    EXPECT_EQ(titleFor("N"), "Factuur|" + TS::lIn("N", "1007^Receipt") + "|");
    EXPECT_NE(TS::lIn("N", "1007^Receipt"), "Receipt");
    // The French name is empty: the first one.
    EXPECT_EQ(titleFor("F"), "Invoice|" + TS::lIn("F", "1007^Receipt") + "|");
    EXPECT_EQ(titleFor("E"), "Invoice|Receipt|");
    // A customer of a language the journal has no name in, and one without a language.
    EXPECT_EQ(titleFor("D"), "Invoice|Receipt|");
    EXPECT_EQ(titleFor(""), "Invoice|Receipt|");

    // Without a journal there is no title.
    Doc loose = doc;
    loose.journalId = "";
    ExpressionSolver solver = rowAndDoc(row, loose);
    EXPECT_EQ(solver.eval("L.journalName"), "");
}

TEST_F(ExpressionSolverTest, SettingsAreReadButNeverTheSecrets) {
    ASSERT_EQ(Settings::save("REMINDER_HEADER_2", DynValue("Dear customer")), "");
    ASSERT_EQ(SettingsEmail::saveSmtp("smtp", "mail.acme.test", "587", "tls", "shop", "hunter2"), "");
    ASSERT_EQ(SettingsEmail::saveGoogleAuth("access-123", "shop@acme.test", "refresh-456"), "");
    ASSERT_EQ(SettingsEmail::getSmtp().password, "hunter2");
    // A key that a settings group knows and that names a token would be read as stored.
    ASSERT_EQ(Settings::save("REMINDER_HEADER_TOKEN", DynValue("t0ken")), "");
    ASSERT_EQ(Settings::get("REMINDER_HEADER_TOKEN", true).asString(), "t0ken");

    ExpressionSolver solver;
    const std::pair<const char*, const char*> cases[] = {
        {"SET.COMPANY_LANG1", "N"},
        {"SET.REMINDER_HEADER_2#5#l=3", "Dear customer"},  // neither index nor format applies
        {"SET.REMINDER_HEADER_2.more", "Dear customer"},
        {"SET.NOSUCH", "Settings 'NOSUCH' not found"},
        {"SET.", ""},
        {"SET.REMINDER_HEADER_TOKEN", ""},
        {"SET.email_settings_email_smtp_password", ""},
        {"SET.EMAIL_SETTINGS_EMAIL_SMTP_PASSWORD", ""},
        {"SET.email_settings_gmail_token", ""},
        {"SET.email_settings_gmail_refresh_token", ""},
    };
    for (const auto& [expression, expected] : cases) EXPECT_EQ(solver.eval(expression), expected) << expression;
    EXPECT_EQ(solver.replaceExpression("pw={{SET.email_settings_email_smtp_password}}"), "pw=");
    for (const char* key : {"smtp_pwd", "API_SECRET", "peppol_api_key", "Gmail_Token"})
        EXPECT_TRUE(ExpressionSolver::isSecretSetting(key)) << key;
    EXPECT_FALSE(ExpressionSolver::isSecretSetting("COMPANY_LANG1"));
}

TEST_F(ExpressionSolverTest, RecordsAreSetOnlyOnAliasesOfTheirKind) {
    ExpressionSolver solver;
    EXPECT_EQ(solver.updateObjsFromRow(row, {}), "Table R not found in the context");
    EXPECT_EQ(solver.updateObj("X", nullptr), "Table X not found in the context");
    // A row that needs an alias the caller did not add stops there.
    ExpressionSolver partial = rowAndDoc(row, doc);
    EXPECT_EQ(partial.updateObjsFromRow(row, {"T.name"}), "Table T not found in the context");

    EXPECT_NE(partial.updateObj("R", std::make_shared<Item>()), "");
    EXPECT_EQ(partial.eval("R.name"), "Bolt");
    EXPECT_NE(partial.addTable("D", std::make_shared<DicDoc>(), std::make_shared<DocRow>()), "");
    // A null record is a new empty one of the alias's kind.
    ASSERT_EQ(partial.updateObj("D", nullptr), "");
    ASSERT_NE(dynamic_cast<const Doc*>(partial.obj("D")), nullptr);
    EXPECT_EQ(partial.eval("D.number"), "0");

    // The barcode alias is the caller's.
    EXPECT_EQ(solver.getBarcode().itemId, "");
    EXPECT_EQ(solver.context().count("B"), 0u);
    auto barcode = std::make_shared<Barcode>();
    barcode->itemId = "A1";
    barcode->number = 5412345678901;
    ASSERT_EQ(solver.addTable("B", std::make_shared<DicBarcode>(), barcode), "");
    EXPECT_EQ(solver.getBarcode().itemId, "A1");
    EXPECT_EQ(solver.replaceExpression("{{B.itemId}} {{B.number}}"), "A1 5412345678901");
    // A plain alias with a plain record shows the record's mismatch as text, never a failure.
    ASSERT_EQ(solver.addTable("Z", std::make_shared<DicDoc>()), "");
    EXPECT_FALSE(solver.eval("Z.number").empty());
}

TEST_F(ExpressionSolverTest, AReadThatFailsStopsTheLoadWithItsError) {
    // On SQLite a stored row spoiled, on the object database the reads of the items refused at the store seam.
    if (onObjectDb()) {
        StoreFaults::failReads("Item", "Item A1 cannot be read");
    } else {
        ASSERT_EQ(SqliteService::tryExecuteSqlSync("UPDATE [Item] SET [salePrice] = ? WHERE [itemId] = ?",
                                                   {DynValue("many"), DynValue("A1")}),
                  "");
    }
    ExpressionSolver solver(true);
    const std::string error = solver.updateObjsFromRow(row, {"I.itemId"});
    EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
    // Never an empty record that would print as if the item had no price.
    EXPECT_EQ(solver.eval("I.itemId"), "");
    EXPECT_NE(logText().find("ItemLDAO.getByItemIdSync"), std::string::npos);
}

// The folder used under a locale whose decimal mark is a comma: values keep the point.
class ExpressionSolverCommaTest : public ExpressionSolverTest {
protected:
    void SetUp() override {
        ASSERT_EQ(locale.error(), "") << "the comma-decimal locale is needed for this test";
        ASSERT_STREQ(std::localeconv()->decimal_point, ",");
        ExpressionSolverTest::SetUp();
    }
    test::CommaDecimalLocale locale;
};

TEST_F(ExpressionSolverCommaTest, NumbersKeepThePoint) {
    ExpressionSolver solver(true);
    ASSERT_EQ(solver.updateObjsFromRow(row, {}), "");
    EXPECT_EQ(solver.replaceExpression("{{I.salePrice#l=8}}|{{R.qtys#0#d=3}}|{{R.qty#d=1}}|{{D.number#d=2}}"),
              "   12.50|1.250|4.0|12.00");
}

}  // namespace
}  // namespace neska
