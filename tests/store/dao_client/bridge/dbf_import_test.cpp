/*
 * Builds small dBASE tables in a test package, runs the DbfTools imports over them and reads the
 * outcome back through the local DAOs. A test first fills tables with pkg.rows, then takes queries
 * from getInitQueries, getSettingsQueries or getDbfQueriesDoc and hands them to importDbf, which
 * returns the imported records. The settings queries are built from lookup tables already stored,
 * so the initial import comes before them. The last test goes the other way, from stored settings
 * to the incodes table. Messages meant for the user are captured in a list shared by the fixture
 * and its tests.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/services/toast.h"
#include "base/services/translation_service.h"
#include "model/om_api/action.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/journal.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/third_party.h"
#include "store/dao_client/action_ldao.h"
#include "store/dao_client/bridge/dbf_bridge_fixture.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "store/dao_client/third_party_ldao.h"

namespace neska {
namespace {

using test::DbfTestRow;
using Json = nlohmann::ordered_json;

// Adds to the bridge fixture a toast recorder and builders for the rows of a document, its lines
// and its customer.
class DbfImportTest : public test::DbfBridgeTest {
protected:
    // The base set-up runs first. The sink captures this, so it may not outlive the fixture
    // object; TearDown takes it away before the base is torn down.
    void SetUp() override {
        DbfBridgeTest::SetUp();
        Toast::setSink([this](const ToastRequest& r) { toasts.push_back(r); });
    }
    void TearDown() override {
        Toast::setSink(nullptr);
        DbfBridgeTest::TearDown();
    }

    // A document header row. The number is cast to int before it goes into the id, because
    // std::to_string on a double would give "FAC1.000000" where "FAC1" is wanted. The default date
    // is in year-month-day form without separators, and type and date are the parameters the
    // Peppol test varies.
    static DbfTestRow head(const std::string& jnl, double number, const std::string& third,
                           const std::string& type = "CI", const std::string& date = "20240301") {
        return {{"docheadid", jnl + std::to_string(static_cast<int>(number))},
                {"jnl", jnl},
                {"number", number},
                {"type", type},
                {"date", date},
                {"thirdid", third},
                {"currid", std::string("EUR")},
                {"topay", 121.0}};
    }
    // A document line, tied to its header by the same jnl and number. The id joins journal, number
    // and order: row("FAC", 1, 2, "B") gets "FAC1-2", so two lines of one document differ as long
    // as their order does.
    static DbfTestRow row(const std::string& jnl, double number, double order, const std::string& item) {
        return {{"docdetid", jnl + std::to_string(static_cast<int>(number)) + "-" + std::to_string(static_cast<int>(order))},
                {"jnl", jnl},
                {"number", number},
                {"lineorder", order},
                {"artid", item},
                {"qty", 1.0},
                {"unitprice", 100.0},
                {"amount", 100.0}};
    }
    // A customer row. The VAT country is filled in only along with a VAT number, so cust("C1")
    // stands for a customer with neither. The status travels in the column currid2.
    static DbfTestRow cust(const std::string& id, const std::string& vat = "", const std::string& status = "") {
        return {{"custid", id}, {"name", "Client " + id}, {"vat", vat}, {"vatcountry", std::string(vat.empty() ? "" : "BE")},
                {"currid2", status}};
    }
    // Finds the document's PEPPOL actions by journal and number rather than by record id, so the
    // result doesn't depend on which local id the document has. An empty list means that no such
    // action exists.
    static std::vector<Action> peppolActions(const Doc& doc) {
        std::vector<Action> out;
        for (const Action& a : test::must(ActionLDAO::getListFilter(0, {{"docJournalId", doc.journalId},
                                                                     {"docNumber", doc.number},
                                                                     {"actionTypeId", std::string("PEPPOL")}})))
            out.push_back(a);
        return out;
    }

    // Toasts in order of arrival, so back() is the one from the latest call.
    std::vector<ToastRequest> toasts;
};

// Conversion of single JSON records, without reading package tables. The query's table decides
// which model class comes back; the static_casts are unchecked, so they have to agree with that
// table.
TEST_F(DbfImportTest, ListFieldsStopAtTheFirstMissingColumnAndSkipNulls) {
    const DbfQuery q{.table = "cust", .isClearTable = true};
    // ana2 is absent here, so the list ends after "A" and ana3 is not reached.
    auto made = test::must(DbfTools::getNewObjFromDbfObj(q, Json{{"custid", "C1"}, {"ana1", "A"}, {"ana3", "C"}}));
    EXPECT_EQ(static_cast<ThirdParty&>(*made).analyticsIds, (std::vector<std::string>{"A"}));
    // Now ana2 is present but null: it adds no entry, yet the scan goes on and picks up "C". The
    // list closes up, so a value's position need not match its column number.
    made = test::must(DbfTools::getNewObjFromDbfObj(q, Json{{"custid", "C1"}, {"ana1", "A"}, {"ana2", nullptr}, {"ana3", "C"}}));
    EXPECT_EQ(static_cast<ThirdParty&>(*made).analyticsIds, (std::vector<std::string>{"A", "C"}));
    // The record has a sysUId although the source columns supplied none.
    EXPECT_FALSE(made->sysUId.empty());

    // Decimals from any number; a text where a number belongs is refused.
    const DbfQuery h{.table = "dochead", .isClearTable = true};
    // 100 is an integer in the JSON and 2.5 a floating-point number; both end up as doubles.
    made = test::must(DbfTools::getNewObjFromDbfObj(h, Json{{"jnl", "FAC"}, {"basis1", 100}, {"basis2", 2.5}}));
    EXPECT_EQ(static_cast<Doc&>(*made).totalBaseAmounts, (std::vector<double>{100.0, 2.5}));
    // The bad value fails the whole conversion through the Result, and the message names table and
    // column so that the source record can be found.
    Result<std::shared_ptr<BaseOM>> bad = DbfTools::getNewObjFromDbfObj(h, Json{{"jnl", "FAC"}, {"basis1", "x"}});
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error(), "DBF: table dochead, column basis1: the value is not a number");

    // A lookup code's code is its first text value.
    const DbfQuery c{.table = "incodes", .isClearTable = true};
    // The numeric tableid is passed over and vala1 comes before vala2, which gives "EUR" and not
    // "Euro".
    made = test::must(DbfTools::getNewObjFromDbfObj(c, Json{{"tableid", 3}, {"vala1", "EUR"}, {"vala2", "Euro"}}));
    EXPECT_EQ(static_cast<LookupCode&>(*made).code, "EUR");
    // Without a text value the code is empty, and the conversion still succeeds.
    made = test::must(DbfTools::getNewObjFromDbfObj(c, Json{{"tableid", 3}}));
    EXPECT_EQ(static_cast<LookupCode&>(*made).code, "");
}

// Follows the initial import into the settings import: the table ids stored by the first become
// the numbers in the where clause of the second.
TEST_F(DbfImportTest, TheInitialQueriesReplaceJournalsAndLookupTables) {
    pkg.rows("jnl", {DbfTestRow{{"jnl", std::string("FAC")}, {"type", std::string("CI")}, {"name1", std::string("Factures")},
                                {"name2", std::string("Facturen")}}});
    pkg.rows("codes", {DbfTestRow{{"tableid", 1.0}, {"name", std::string("PARAM")}},
                       DbfTestRow{{"tableid", 3.0}, {"name", std::string("CURRENCY")}},
                       DbfTestRow{{"tableid", 4.0}, {"name", std::string("VAT")}}});
    Result<DbfRecords> r = DbfTools::importDbf(DbfTools::getInitQueries());
    ASSERT_TRUE(r.ok()) << r.error();
    // One journal and three lookup tables.
    EXPECT_EQ(r.value().size(), 4u);
    const std::optional<Journal> fac = test::must(JournalLDAO::getByJournalIdSync("FAC"));
    ASSERT_TRUE(fac);
    EXPECT_EQ(fac->names, (std::vector<std::string>{"Factures", "Facturen"}));
    EXPECT_EQ(test::must(LookupTableLDAO::getTableIdSync("CURRENCY", false)), 3);

    // A "jnl" query without rows leaves the journal table empty.
    pkg.rows("jnl", {});
    // The codes rows are still in the package, so the lookup tables needed by getSettingsQueries
    // below remain available.
    ASSERT_TRUE(DbfTools::importDbf(DbfTools::getInitQueries()).ok());
    EXPECT_FALSE(test::must(JournalLDAO::getByJournalIdSync("FAC")));

    // The settings query reads the company and Peppol codes of PARAM and every currency and VAT code.
    const std::vector<DbfQuery> settings = test::must(DbfTools::getSettingsQueries());
    ASSERT_EQ(settings.size(), 1u);
    // The ids 1, 3 and 4 are those just imported for PARAM, CURRENCY and VAT. In dBASE expressions
    // $ tests whether the left text occurs in the right one, while = on texts can match on the
    // beginning alone, which is how "UBL_" finds "UBL_FAC_LAYOUT".
    EXPECT_EQ(settings[0].where,
              "(tableid=1 AND (\"COMPANY_\" $ vala1 OR vala1 = \"UBL_\")) OR tableid=3 OR tableid=4");
    // Three of these five rows qualify. "OTHER_UBL_" has the prefix in the wrong place, and
    // "COMPANY_X" has a fitting code but belongs to table 9.
    pkg.rows("incodes", {DbfTestRow{{"tableid", 1.0}, {"vala1", std::string("COMPANY_NAME")}, {"vala2", std::string("Acme")}},
                         DbfTestRow{{"tableid", 1.0}, {"vala1", std::string("UBL_FAC_LAYOUT")}, {"vala2", std::string("2")}},
                         DbfTestRow{{"tableid", 1.0}, {"vala1", std::string("OTHER_UBL_")}},
                         DbfTestRow{{"tableid", 3.0}, {"vala1", std::string("EUR")}},
                         DbfTestRow{{"tableid", 9.0}, {"vala1", std::string("COMPANY_X")}}});
    r = DbfTools::importDbf(settings);
    ASSERT_TRUE(r.ok()) << r.error();
    std::vector<std::string> codes;
    for (const auto& rec : r.value()) codes.push_back(static_cast<LookupCode&>(*rec).code);
    EXPECT_EQ(codes, (std::vector<std::string>{"COMPANY_NAME", "UBL_FAC_LAYOUT", "EUR"}));
    // Merged: a second import keeps the local records.
    const auto stored = [] { return test::must(LookupCodeLDAO::getListFilter({{"code", std::string("COMPANY_NAME")}})); };
    ASSERT_EQ(stored().size(), 1u);
    const int64_t id = stored()[0].id;
    r = DbfTools::importDbf(settings);
    ASSERT_TRUE(r.ok()) << r.error();
    // The returned record carries the id of the stored one, so the import updated it instead of
    // adding a duplicate. Index 0 is COMPANY_NAME, as in the list of codes above.
    EXPECT_EQ(static_cast<LookupCode&>(*r.value()[0]).id, id);
    ASSERT_EQ(stored().size(), 1u);
}

// Imports two documents, changes the source, then imports only the first again, to separate what
// must survive from what must be replaced.
TEST_F(DbfImportTest, ADocumentImportedAgainKeepsItsIdentityAndGetsItsNewRows) {
    pkg.rows("jnl", {DbfTestRow{{"jnl", std::string("FAC")}, {"type", std::string("CI")}}});
    ASSERT_TRUE(DbfTools::importDbf(DbfTools::getInitQueries()).ok());
    pkg.rows("cust", {cust("C1", "0876.543.270", "PKO"), cust("C2", " .-/ ")});
    pkg.rows("dochead", {head("FAC", 1, "C1"), head("FAC", 2, "C2")});
    pkg.rows("docdet", {row("FAC", 1, 1, "A"), row("FAC", 1, 2, "B"), row("FAC", 2, 1, "C")});
    Result<DbfRecords> r = DbfTools::importDbf(getDbfQueriesDoc("FAC", 1, 2));
    ASSERT_TRUE(r.ok()) << r.error();
    // Two customers, two headers and three lines.
    EXPECT_EQ(r.value().size(), 7u);
    const Doc first = *test::must(DocLDAO::getByJournalIdNumberSync("FAC", 1));
    EXPECT_EQ(test::must(DocRowLDAO::getListOfDocSync(first)).size(), 2u);
    // Separators alone are no VAT number; one with digits stays as it is.
    EXPECT_EQ(test::must(ThirdPartyLDAO::getByThirdPartyIdSync("C1"))->vatNumber, "0876.543.270");
    EXPECT_EQ(test::must(ThirdPartyLDAO::getByThirdPartyIdSync("C2"))->vatNumber, "");

    // The Peppol status found by the program wins over the DBF's.
    ThirdParty c1 = *test::must(ThirdPartyLDAO::getByThirdPartyIdSync("C1"));
    // The cust table still says "PKO" and is not rewritten below, so the second import meets a
    // real conflict between the two values.
    c1.peppolStatus = "POK";
    std::vector<ThirdParty> one{c1};
    ASSERT_EQ(ThirdPartyLDAO::justSaveAllSync(one), "");

    // pkg.rows replaces a table's contents, so both documents are listed again. Document 1 goes
    // from lines A and B to the single line X.
    pkg.rows("dochead", {head("FAC", 1, "C1"), head("FAC", 2, "C2")});
    pkg.rows("docdet", {row("FAC", 1, 1, "X"), row("FAC", 2, 1, "C")});
    // The range is 1 to 1, which leaves document 2 outside the import.
    r = DbfTools::importDbf(getDbfQueriesDoc("FAC", 1, 1));
    ASSERT_TRUE(r.ok()) << r.error();
    const Doc again = *test::must(DocLDAO::getByJournalIdNumberSync("FAC", 1));
    // Keeping id and sysUId means that records pointing to the document stay valid after a new
    // import.
    EXPECT_EQ(again.id, first.id);
    EXPECT_EQ(again.sysUId, first.sysUId);
    EXPECT_FALSE(again.deleted);
    const std::vector<DocRow> rows = test::must(DocRowLDAO::getListOfDocSync(again));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].itemId, "X");
    EXPECT_EQ(rows[0].doc_id, again.id);
    // Lines A and B are not left behind as records marked deleted; the new set takes their place
    // entirely.
    EXPECT_TRUE(test::must(DocRowLDAO::getListFilter({{"deleted", true}})).empty());
    EXPECT_EQ(test::must(ThirdPartyLDAO::getByThirdPartyIdSync("C1"))->peppolStatus, "POK");
    // The other document was not touched.
    const Doc second = *test::must(DocLDAO::getByJournalIdNumberSync("FAC", 2));
    EXPECT_EQ(test::must(DocRowLDAO::getListOfDocSync(second)).size(), 1u);
}

// Three documents each miss one condition for Peppol and a fourth meets them all. The three get a
// closed action that records the decision; the fourth gets none and stays marked for sending.
TEST_F(DbfImportTest, DocumentsNotToSendGetOneNotToSendAction) {
    pkg.rows("jnl", {DbfTestRow{{"jnl", std::string("FAC")}, {"type", std::string("CI")}},
                     DbfTestRow{{"jnl", std::string("BL")}, {"type", std::string("CD")}}});
    ASSERT_TRUE(DbfTools::importDbf(DbfTools::getInitQueries()).ok());
    // The start date has to be set before the import, since the decision is taken while documents
    // are imported.
    setSetting("COMPANY_PEPPOL_START_DATE", DynValue(DateTime::local(2024, 2, 1)), true);
    pkg.rows("cust", {cust("C1"), cust("C2", "0876543270")});
    // FAC 1 has a customer without a VAT number, FAC 3 is dated 31 January 2024, one day before
    // the start date, and BL 1 is of type CD. FAC 2 has a VAT number, type CI and a date of 1
    // March 2024, so it is due.
    pkg.rows("dochead", {head("FAC", 1, "C1"), head("FAC", 2, "C2"), head("FAC", 3, "C2", "CI", "20240131"),
                         head("BL", 1, "C2", "CD")});
    ASSERT_TRUE(DbfTools::importDbf(getDbfQueriesDoc("FAC", 1, 3)).ok());
    ASSERT_TRUE(DbfTools::importDbf(getDbfQueriesDoc("BL", 1, 1)).ok());
    const Doc noPeppol = *test::must(DocLDAO::getByJournalIdNumberSync("FAC", 1));
    const Doc due = *test::must(DocLDAO::getByJournalIdNumberSync("FAC", 2));
    const Doc delivery = *test::must(DocLDAO::getByJournalIdNumberSync("BL", 1));
    const Doc early = *test::must(DocLDAO::getByJournalIdNumberSync("FAC", 3));
    for (const Doc* d : {&noPeppol, &delivery, &early}) {
        const std::vector<Action> actions = peppolActions(*d);
        ASSERT_EQ(actions.size(), 1u) << d->journalId;
        EXPECT_EQ(actions[0].subject, "Not to send");
        EXPECT_EQ(actions[0].body.value_or(""), "This document is not to be sent to Peppol.");
        // The action is finished from the start: status OK and a close date, so it doesn't remain
        // as open work.
        EXPECT_EQ(actions[0].status, "OK");
        EXPECT_TRUE(actions[0].closeDate.has_value());
        EXPECT_EQ(actions[0].startTime.size(), 8u);
    }
    EXPECT_TRUE(peppolActions(due).empty());
    EXPECT_TRUE(due.isToSendToPeppol);
    // Imported again: no second action. Each one went to the "hist" write file.
    ASSERT_TRUE(DbfTools::importDbf(getDbfQueriesDoc("FAC", 1, 3)).ok());
    EXPECT_EQ(peppolActions(noPeppol).size(), 1u);
    const std::string hist = readFile(pkg.data() / "hist_histid.csv");
    // One line each for FAC 1, FAC 3 and BL 1. The search text includes the quotes, so it counts
    // whole fields and not parts of a longer text.
    EXPECT_EQ(countOf(hist, "\"Not to send\""), 3u) << hist;
    // Carries the waiting lines from the write file into the hist table, where the same three must
    // turn up.
    ASSERT_EQ(DbfTools::writeAllInDbf(), "");
    EXPECT_EQ(test::readDbfTable(pkg.table("hist")).size(), 3u);
}

// Checks the returned error text and the toast together, since a caller may rely on either: blue
// for nothing to do, green for success, red for failure.
TEST_F(DbfImportTest, ImportOneDocSaysHowItWent) {
    pkg.rows("cust", {cust("C1")});
    pkg.rows("dochead", {head("FAC", 7, "C1")});
    // A zero number or an empty journal id counts as nothing to import. It is not an error, so the
    // result is empty, but the user is still told.
    EXPECT_EQ(DbfTools::importOneDoc("FAC", 0), "");
    EXPECT_EQ(DbfTools::importOneDoc("", 7), "");
    ASSERT_EQ(toasts.size(), 2u);
    EXPECT_EQ(toasts[0].message, TS::l("1457^import") + ": " + TS::l("1455^nothing"));
    EXPECT_EQ(toasts[0].backgroundColor, Toast::kBlue);
    EXPECT_FALSE(test::must(DocLDAO::getByJournalIdNumberSync("FAC", 7)));

    // No lines were supplied for this document; a header without lines imports successfully.
    EXPECT_EQ(DbfTools::importOneDoc("FAC", 7), "");
    EXPECT_EQ(toasts.back().message, TS::l("1457^import") + ": " + TS::l("1452^succeeded"));
    EXPECT_EQ(toasts.back().backgroundColor, Toast::kGreen);
    EXPECT_TRUE(test::must(DocLDAO::getByJournalIdNumberSync("FAC", 7)));

    // Removing the lines table makes the third query of the set fail. The returned text is
    // repeated in full at the end of the red toast.
    std::filesystem::remove(pkg.table("docdet"));
    const std::string e = DbfTools::importOneDoc("FAC", 7);
    EXPECT_NE(e.find("DBF server: query 3: the table '"), std::string::npos) << e;
    EXPECT_EQ(toasts.back().message, TS::l("1457^import") + ": " + TS::l("1453^failed") + ": " + e);
    EXPECT_EQ(toasts.back().backgroundColor, Toast::kRed);
    EXPECT_NE(DbfTools::importOneDoc("F\"", 7), "");

    // Without a package nothing happens.
    SessionService::setDbfPackage("");
    toasts.clear();
    // The docdet table is still missing here, so an attempted import would have failed; the empty
    // result and the absence of toasts show that none was started.
    EXPECT_EQ(DbfTools::importOneDoc("FAC", 7), "");
    EXPECT_TRUE(toasts.empty());
}

// One call to checkDbfPackage does the work of both imports. The lookup tables have to be stored
// before the settings query is made, because that query needs their ids.
TEST_F(DbfImportTest, TheLoginCheckImportsTheTablesAndTheSettings) {
    pkg.rows("jnl", {DbfTestRow{{"jnl", std::string("FAC")}, {"type", std::string("CI")}}});
    pkg.rows("codes", {DbfTestRow{{"tableid", 1.0}, {"name", std::string("PARAM")}},
                       DbfTestRow{{"tableid", 3.0}, {"name", std::string("CURRENCY")}},
                       DbfTestRow{{"tableid", 4.0}, {"name", std::string("VAT")}}});
    pkg.rows("incodes", {DbfTestRow{{"tableid", 1.0}, {"vala1", std::string("COMPANY_NAME")}, {"vala2", std::string("Acme")}}});
    EXPECT_EQ(DbfTools::checkDbfPackage("acme"), "");
    EXPECT_TRUE(test::must(JournalLDAO::getByJournalIdSync("FAC")));
    EXPECT_EQ(test::must(LookupCodeLDAO::getListFilter({{"code", std::string("COMPANY_NAME")}})).size(), 1u);

    // A folder the package does not know is refused with the package's message first.
    const std::string notBridged = TS::lArgs("2892^It is not a {0} database.", {"Zuzuridur"});
    // Two lines: the general message, then the package's own reason with the full path. "other" is
    // looked for beside the current database folder.
    EXPECT_EQ(DbfTools::checkDbfPackage("other"),
              notBridged + "\n'" + (pkg.database().parent_path() / "other").string() + "' directory does not exist.");
    // A folder that is not bridged, beside a package.
    setFolderKind("local-only");
    // The package raised no complaint of its own in this case, so the message stands alone without
    // a second line.
    EXPECT_EQ(DbfTools::checkDbfPackage("acme"), notBridged);
    SessionService::setDbfPackage("");
    // The folder is still of the local-only kind, but with no package set there is nothing to
    // check and the result is empty.
    EXPECT_EQ(DbfTools::checkDbfPackage("acme"), "");
}

// The opposite direction: settings saved locally are selected by code, then written to incodes
// without losing text that is too long for its column.
TEST_F(DbfImportTest, CompanySettingsReachTheDbfFilesWhole) {
    pkg.rows("codes", {DbfTestRow{{"tableid", 1.0}, {"name", std::string("PARAM")}}});
    // Supplies the PARAM lookup table, the one the company settings belong to.
    ASSERT_TRUE(DbfTools::importDbf(DbfTools::getInitQueries()).ok());
    ASSERT_EQ(FolderHooks::saveSettingIsolate("COMPANY_NAME", DynValue(std::string("Acme"))), "");
    const std::string longText(60, 'L');
    ASSERT_EQ(FolderHooks::saveSettingIsolate("COMPANY_ADDRESS", DynValue(longText)), "");
    ASSERT_EQ(FolderHooks::saveSettingIsolate("UBL_FAC_LAYOUT", DynValue(std::string("2"))), "");
    ASSERT_EQ(FolderHooks::saveSettingIsolate("OTHER", DynValue(std::string("x"))), "");
    std::vector<std::string> codes;
    for (const LookupCode& c : test::must(DbfTools::getCompanySettings())) codes.push_back(c.code);
    // "OTHER" is left out, having neither the COMPANY_ nor the UBL_ prefix. The codes come back in
    // alphabetical order, although COMPANY_NAME was saved before COMPANY_ADDRESS.
    EXPECT_EQ(codes, (std::vector<std::string>{"COMPANY_ADDRESS", "COMPANY_NAME", "UBL_FAC_LAYOUT"}));
    ASSERT_EQ(DbfTools::saveCompanySettingsToDbf(), "");
    std::map<std::string, std::map<std::string, std::string>> byCode;
    // Keyed by vala1, so rows with the same code would collapse into one; the size check below
    // counts distinct codes.
    for (const auto& r : test::readDbfTable(pkg.table("incodes"))) byCode[r.at("vala1")] = r;
    ASSERT_EQ(byCode.size(), 3u);
    // As the settings store keeps them: texts in quotes.
    EXPECT_EQ(byCode["COMPANY_NAME"].at("vala2"), "\"Acme\"");
    EXPECT_EQ(byCode["UBL_FAC_LAYOUT"].at("vala2"), "\"2\"");
    // Longer than vala2 holds: the memo carries it whole.
    const std::string kept = byCode["COMPANY_ADDRESS"].at("vala2") + byCode["COMPANY_ADDRESS"].at("memo");
    EXPECT_NE(kept.find(longText), std::string::npos) << kept;
}

}  // namespace
}  // namespace neska
