/*
 * Runs the DBF import in place on a temporary package of tables and checks both the process record
 * it returns and what reached the store. Each test writes rows through the fixture's pkg, hands a
 * list of queries to runImport and compares status, step counts and summary text. The rows must be
 * written before the run, since the run reads them. Here status 2 goes with stored documents, 5
 * with a run that brought tables but no document, and 3 with a run ended by an error.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/services/translation_service.h"
#include "logic/business_logic/menu_process/import_dbf.h"
#include "store/dao_client/bridge/dbf_bridge_fixture.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/journal_ldao.h"

namespace neska {
namespace {

using test::DbfTestRow;

// A server program that only ever fails.
class ScriptedErrorServer : public DbfServer {
public:
    void run(const std::string&, const std::string& second, std::chrono::steady_clock::time_point) override {
        // Puts the error text beside the file named by the second argument, with that name's last
        // five characters replaced by ".err". Nothing else is written, so the caller finds an
        // error and no result.
        std::ofstream(second.substr(0, second.size() - 5) + ".err") << "the files are locked";
    }
};

class ImportDbfTest : public test::DbfBridgeTest {
protected:
    static ProcessBL runImport(const std::vector<DbfQuery>& queries) {
        IsolateArgs args;
        args["queries"] = queries;
        return ImportDbf::definition().run(args, false);
    }
    static DbfTestRow head(const std::string& jnl, double number) {
        return {{"jnl", jnl}, {"number", number}, {"type", std::string("CD")}, {"thirdid", std::string("C1")}};
    }
};

TEST_F(ImportDbfTest, TheSummaryCountsTheDocumentsPerJournal) {
    pkg.rows("cust", {DbfTestRow{{"custid", std::string("C1")}}});
    pkg.rows("dochead", {head("FAC", 1), head("NC", 1), head("FAC", 2), head("FAC", 3)});
    const ProcessBL p =
        runImport({DbfQuery{.table = "cust"}, DbfQuery{.table = "dochead", .where = "number >= 1"}});
    EXPECT_EQ(p.status, 2) << p.errorMessage;
    EXPECT_EQ(p.resultSummary, TS::l("979^Import new documents from Zuzuridur") + ":\n\nFAC: 3 " + TS::l("367^Documents") +
                                   "\nNC: 1 " + TS::l("367^Documents"));
    // One sub-step per row and per query.
    EXPECT_EQ(p.subStepCount, 7);
    // One cust row, four dochead rows and two queries give 1 + 4 + 2 = 7, and a finished run has
    // counted up to the total.
    EXPECT_EQ(p.subStep, 7);
    EXPECT_EQ(p.step, 1);
    EXPECT_TRUE(test::must(DocLDAO::getByJournalIdNumberSync("NC", 1)));
}

TEST_F(ImportDbfTest, TablesAloneEndWithNoDocuments) {
    pkg.rows("jnl", {DbfTestRow{{"jnl", std::string("FAC")}}, DbfTestRow{{"jnl", std::string("NC")}},
                     DbfTestRow{{"jnl", std::string("BL")}}, DbfTestRow{{"jnl", std::string("OF")}}});
    pkg.rows("codes", {DbfTestRow{{"tableid", 1.0}, {"name", std::string("PARAM")}}, DbfTestRow{{"tableid", 2.0}},
                       DbfTestRow{{"tableid", 3.0}}, DbfTestRow{{"tableid", 4.0}}, DbfTestRow{{"tableid", 5.0}},
                       DbfTestRow{{"tableid", 6.0}}});
    const ProcessBL p = runImport(DbfTools::getInitQueries());
    EXPECT_EQ(p.status, 5) << p.errorMessage;
    EXPECT_EQ(p.resultSummary, TS::l("905^No documents selected"));
    EXPECT_EQ(p.subStepCount, 12);  // 4 and 6 rows, 2 queries
    EXPECT_TRUE(test::must(JournalLDAO::getByJournalIdSync("OF")));
}

TEST_F(ImportDbfTest, AnErrorOfTheServerEndsTheRunBeforeAnythingIsStored) {
    pkg.rows("jnl", {DbfTestRow{{"jnl", std::string("FAC")}}});
    // Installed after the jnl row is written, so there is something to import, and FAC missing
    // from the store at the end shows that the run stopped first.
    DbfServer::install(std::make_shared<ScriptedErrorServer>());
    const ProcessBL p = runImport(DbfTools::getInitQueries());
    EXPECT_EQ(p.status, 3);
    // The run ends in its first step, counted from 0, while the successful run above ends on step
    // 1.
    EXPECT_EQ(p.step, 0);
    EXPECT_EQ(p.errorMessage, "DBF server: the files are locked");
    EXPECT_EQ(p.resultSummary, "\nDBF server: the files are locked");
    EXPECT_FALSE(test::must(JournalLDAO::getByJournalIdSync("FAC")));
}

TEST_F(ImportDbfTest, ARowThatDoesNotFitEndsTheRunAndKeepsWhatWasStored) {
    pkg.rows("jnl", {DbfTestRow{{"jnl", std::string("FAC")}}});
    // The table is named by its file path inside the SQL text, hence the double quotes around it.
    const std::string ph = "\"" + pkg.table("jnl").string() + "\"";
    // The journal's name read into the head's list of base amounts: not a number.
    const ProcessBL p = runImport({DbfQuery{.table = "jnl", .isClearTable = true},
                                   DbfQuery{.table = "dochead", .query = "SELECT jnl, name AS basis1 FROM " + ph}});
    EXPECT_EQ(p.status, 3);
    EXPECT_NE(p.errorMessage.find("DBF: table dochead, column basis1: the value is not a number\n"), std::string::npos)
        << p.errorMessage;
    EXPECT_EQ(p.resultSummary, "\nDBF: table dochead, column basis1: the value is not a number");
    // The first query's journal stays although the second query failed: the run does not undo the
    // tables it has finished.
    EXPECT_TRUE(test::must(JournalLDAO::getByJournalIdSync("FAC")));
}

}  // namespace
}  // namespace neska
