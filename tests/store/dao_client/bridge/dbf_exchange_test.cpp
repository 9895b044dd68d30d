/*
 * Tests the exchange of files between the bridge and the DBF server program. To read, the bridge
 * writes its queries to one .sql file, lets the server run, then takes either an error file or one
 * numbered JSON file per query. To write, records are appended to CSV files named after a table
 * and its key, and a later run applies them as updates or inserts. Runs on one database folder
 * take turns under a lock and a time limit. Some tests use the built-in server on real table
 * files; others install a scripted one to produce incomplete or wrong answers.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "base/services/session_service.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/third_party.h"
#include "stand_ins/dbf_server/dbf_server.h"
#include "store/dao_client/bridge/dbf_bridge_fixture.h"
#include "support/must.h"

namespace neska {
namespace {

namespace fs = std::filesystem;
using test::DbfTestRow;
using test::must;
using Json = nlohmann::ordered_json;

class DbfExchangeTest : public test::DbfBridgeTest {
protected:
    // The common stem of the exchange files: query.sql holds the queries, query1.json the first
    // result and query.err an error.
    std::string base() const { return (pkg.database() / "query").string(); }
};

// A server program of the tests' own: it writes what it is told, as a faulty program might.
class ScriptedServer : public DbfServer {
public:
    explicit ScriptedServer(std::function<void(const std::string&, const std::string&)> act) : act_(std::move(act)) {}
    // The second argument is the result path, from which the scripts derive the names they write.
    // The deadline is ignored, so a script has to end by itself.
    void run(const std::string& first, const std::string& second, std::chrono::steady_clock::time_point) override {
        act_(first, second);
    }

private:
    std::function<void(const std::string&, const std::string&)> act_;
};

TEST_F(DbfExchangeTest, ThePackageAndItsFoldersAreFoundWithoutRegardToCase) {
    EXPECT_EQ(DbfTools::getDbfPackageName(), "Zuzuridur");
    EXPECT_EQ(DbfTools::getDbfPackagePath(), pkg.packageFolder().string());
    EXPECT_EQ(DbfTools::getDbfIniFilePath(pkg.packageFolder().string()), (pkg.packageFolder() / "LOGISTICS.INI").string());
    EXPECT_EQ(DbfTools::isDbfIniPath(pkg.packageFolder().string()), "");
    // DataPath of the entries before the first section: the [printer] one is not read.
    const std::string root = (pkg.database().parent_path()).string() + "/";
    EXPECT_EQ(DbfTools::getDbfPackageDataPath(), root);
    // A trailing separator or none, blanks around the name: the same database folder.
    EXPECT_EQ(DbfTools::getDbfDataPath(pkg.packageFolder().string(), "  acme "), pkg.database().string());
    // DataPath is given without its closing slash this time; the resulting database folder must be
    // the same as with one.
    pkg.put(pkg.packageFolder() / "LOGISTICS.INI", "DataPath=" + pkg.database().parent_path().string() + "\n");
    EXPECT_EQ(DbfTools::getDbfDataPath(pkg.packageFolder().string(), "acme"), pkg.database().string());
    EXPECT_EQ(getDbfDirPath(), pkg.database().string() + "/");
    EXPECT_EQ(getDbfPathData(), pkg.data().string() + "/");
    // Upper-case table files answer to their lower-case names.
    EXPECT_EQ(getDbfPath("cust"), pkg.table("cust").string());
    // A table that is not there still gets a path, in lower case, so that a message can name the
    // missing file.
    EXPECT_EQ(getDbfPath("nothing"), pkg.data().string() + "/nothing.dbf");
    EXPECT_EQ(DbfTools::isDbfDataPath(pkg.packageFolder().string(), "acme"), "");
}

TEST_F(DbfExchangeTest, TheDataCheckNamesTheFirstMissingPart) {
    const std::string folder = pkg.packageFolder().string();
    const std::string ini = (pkg.packageFolder() / "LOGISTICS.INI").string();
    // The entry stands under a section, and entries are read up to the first section, so it counts
    // as missing.
    pkg.put(ini, "[default]\nDataPath=/x/\n");
    EXPECT_EQ(DbfTools::isDbfDataPath(folder, "acme"), "<DataPath> not found in " + folder);
    pkg.put(ini, "DataPath=" + folder + "/none/\n");
    EXPECT_EQ(DbfTools::isDbfDataPath(folder, "acme"), "'" + folder + "/none/' directory does not exist.");
    pkg.put(ini, "DataPath=" + pkg.database().parent_path().string() + "\n");
    EXPECT_EQ(DbfTools::isDbfDataPath(folder, "other"),
              "'" + (pkg.database().parent_path() / "other").string() + "' directory does not exist.");
    // The name is checked before a path is built from it: "../acme" would otherwise lead out of
    // the data folder.
    EXPECT_EQ(DbfTools::isDbfDataPath(folder, "../acme"), "The DBF database name '../acme' is not a plain folder name.");
    // Removing one needed table is enough to fail the check, although its folder is complete
    // otherwise.
    fs::remove(pkg.table("incodes"));
    EXPECT_EQ(DbfTools::isDbfDataPath(folder, "acme"),
              "The file '" + (pkg.data() / "incodes.dbf").string() + "' does not exist.");
    // With the whole DATA folder gone, the folder is reported and not the table missing inside it:
    // the check goes from the outside in.
    fs::rename(pkg.data(), pkg.database() / "gone");
    EXPECT_EQ(DbfTools::isDbfDataPath(folder, "acme"), "'" + (pkg.database() / "DATA").string() + "' directory does not exist.");

    // A line that is neither an entry, a section nor a comment is a message, not a fault.
    pkg.put(ini, "; fine\nDataPath=/x/\nnot an entry\n");
    EXPECT_EQ(DbfTools::isDbfDataPath(folder, "acme"),
              "'" + ini + "' line 3: 'not an entry' is neither a section, a comment nor an entry");
    // This getter has no way to return a message, so an ini file that cannot be read gives an
    // empty path.
    EXPECT_EQ(DbfTools::getDbfPackageDataPath(), "");
    // A line that starts with white space continues the one before.
    pkg.put(ini, "DataPath=" + folder + "\n   /data\n");
    // The continuation is joined without its leading blanks, so the two lines make one path.
    EXPECT_EQ(must(DbfTools::readIniValue(ini, "DataPath")).value_or("?"), folder + "/data");
}

TEST_F(DbfExchangeTest, AGeneratedQueryGivesItsRowsAsTypedJson) {
    // I3 is marked deleted and I4 belongs to another table id, so the condition tableid=3 has to
    // leave I1 and I2.
    pkg.rows("incodes", {
                            DbfTestRow{{"incodesid", std::string("I1")}, {"tableid", 3.0}, {"vala1", std::string("EUR")},
                                       {"vala2", std::string("Café crème")}, {"valn1", 1.5}, {"vall1", true},
                                       {"memo", std::string("line one\r\nline \"two\"")}},
                            DbfTestRow{{"incodesid", std::string("I2")}, {"tableid", 3.0}, {"vala1", std::string("USD")},
                                       {"valn1", 2.0}, {"vall1", false}},
                            DbfTestRow{{"*", true}, {"incodesid", std::string("I3")}, {"tableid", 3.0}},
                            DbfTestRow{{"incodesid", std::string("I4")}, {"tableid", 4.0}, {"vala1", std::string("21")}},
                        });
    Result<DbfResults> r = DbfTools::readDbf({DbfQuery{.table = "incodes", .where = "tableid=3"}});
    ASSERT_TRUE(r.ok()) << r.error();
    const DbfRows& rows = r.value().at(0);
    ASSERT_EQ(rows.size(), 2u);  // the deleted row is not read
    // The ordered JSON type keeps the columns as the table has them, so the text comparison also
    // checks their order. Quotes and line breaks in the memo must come back escaped.
    EXPECT_EQ(Json(rows[0]).dump(),
              R"({"incodesid":"I1","tableid":3,"vala1":"EUR","vala2":"Café crème","valn1":1.5,"vall1":true,)"
              R"("memo":"line one\r\nline \"two\""})");
    // Whether a number has decimals follows the column and not the value: 2 in valn1 is written as
    // 2.0, while tableid 3 above is a plain 3.
    EXPECT_EQ(rows[1]["valn1"].dump(), "2.0");
    // A text or memo that was never filled reads as an empty text, unlike an empty date, which
    // reads as null.
    EXPECT_TRUE(rows[1]["vala2"] == "");
    EXPECT_TRUE(rows[1]["memo"] == "");
    // The query file stays; the result files are gone.
    EXPECT_EQ(readFile(base() + ".sql"), "SELECT * FROM '" + pkg.table("incodes").string() + "' WHERE tableid=3");
    EXPECT_FALSE(exists(base() + "1.json"));

    // Dates as ISO texts or null; queries joined by CR LF, one result per query.
    pkg.rows("dochead", {DbfTestRow{{"jnl", std::string("FAC")}, {"number", 1.0}, {"date", std::string("20240131")}},
                         DbfTestRow{{"jnl", std::string("FAC")}, {"number", 2.0}}});
    // A single "=" compares texts up to the length of the right side, so "U" finds "USD" and gives
    // one row. An exact comparison needs "==" with the value padded to the column's width.
    r = DbfTools::readDbf({DbfQuery{.table = "dochead"}, DbfQuery{.table = "incodes", .where = "vala1 = \"U\""}});
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r.value().at(0).at(0)["date"], "2024-01-31");
    EXPECT_TRUE(r.value().at(0).at(1)["date"].is_null());
    EXPECT_TRUE(r.value().at(0).at(1)["topay"].is_null());
    EXPECT_EQ(r.value().at(1).size(), 1u);
    const std::string sql = readFile(base() + ".sql");
    EXPECT_EQ(sql, "SELECT * FROM '" + pkg.table("dochead").string() + "'\r\nSELECT * FROM '" +
                       pkg.table("incodes").string() + "' WHERE vala1 = \"U\"");
}

TEST_F(DbfExchangeTest, TheDocumentQueriesReadCustomersHeadsAndRowsOfTheRange) {
    // An upper number of 0 means no upper limit, so the conditions below end at "dh.number >= 2".
    const auto q = getDbfQueriesDoc("FAC", 2, 0);
    ASSERT_EQ(q.size(), 3u);
    const std::string ph = "\"" + pkg.table("dochead").string() + "\"";
    // "==" compares the whole text, so the journal is padded to the 8 characters of its column.
    // With a plain "=", "FAC" would match "FACX" as well.
    EXPECT_EQ(q[1].query, "SELECT dh.* FROM " + ph + " dh WHERE dh.jnl == PADR(\"FAC\",8) AND dh.number >= 2");
    EXPECT_EQ(q[0].query, "SELECT cust.* FROM \"" + pkg.table("cust").string() +
                              "\" cust WHERE cust.custid IN (SELECT dh.thirdid FROM " + ph +
                              " dh WHERE dh.jnl == PADR(\"FAC\",8) AND dh.number >= 2)");
    // Heads and rows are joined on the journal followed by the number in a fixed width of 8. The
    // fixed width keeps a number's digits from running into the journal's text.
    EXPECT_EQ(q[2].query, "SELECT dd.* FROM " + ph + " dh JOIN \"" + pkg.table("docdet").string() +
                              "\" dd ON dh.jnl+STR(dh.number,8) == dd.jnl+STR(dd.number,8) WHERE dh.jnl == "
                              "PADR(\"FAC\",8) AND dh.number >= 2");
    // These queries read just a range of numbers, so they must not ask for the target table to be
    // cleared: documents outside the range would be lost.
    for (const DbfQuery& one : q) EXPECT_FALSE(one.isClearTable);
    EXPECT_NE(getDbfQueriesDoc("FAC", 2, 3)[1].query.find("AND dh.number >= 2 AND dh.number <= 3"), std::string::npos);

    pkg.rows("cust", {DbfTestRow{{"custid", std::string("C1")}}, DbfTestRow{{"custid", std::string("C2")}},
                      DbfTestRow{{"custid", std::string("C3")}}});
    pkg.rows("dochead", {DbfTestRow{{"jnl", std::string("FAC")}, {"number", 1.0}, {"thirdid", std::string("C1")}},
                         DbfTestRow{{"jnl", std::string("FAC")}, {"number", 2.0}, {"thirdid", std::string("C2")}},
                         DbfTestRow{{"jnl", std::string("FACX")}, {"number", 2.0}, {"thirdid", std::string("C3")}},
                         DbfTestRow{{"jnl", std::string("FAC")}, {"number", 12.0}, {"thirdid", std::string("C2")}}});
    // The rows are stored out of order on purpose, with those of document 2 on both sides of 1 and
    // 12.
    pkg.rows("docdet", {DbfTestRow{{"jnl", std::string("FAC")}, {"number", 2.0}, {"lineorder", 1.0}},
                        DbfTestRow{{"jnl", std::string("FAC")}, {"number", 1.0}, {"lineorder", 1.0}},
                        DbfTestRow{{"jnl", std::string("FAC")}, {"number", 12.0}, {"lineorder", 1.0}},
                        DbfTestRow{{"jnl", std::string("FAC")}, {"number", 2.0}, {"lineorder", 2.0}},
                        DbfTestRow{{"jnl", std::string("FACX")}, {"number", 2.0}, {"lineorder", 1.0}}});
    Result<DbfResults> r = DbfTools::readDbf(getDbfQueriesDoc("FAC", 2, 12));
    ASSERT_TRUE(r.ok()) << r.error();
    std::vector<std::string> got;
    // Flattens the three results into one list of short texts: a customer gives its id, a head
    // "FAC2" and a row "FAC2/1".
    for (const auto& [i, rows] : r.value())
        for (const Json& row : rows)
            got.push_back(row.contains("custid") ? row["custid"].get<std::string>()
                                                 : row["jnl"].get<std::string>() + row["number"].dump() +
                                                       (row.contains("lineorder") ? "/" + row["lineorder"].dump() : ""));
    // C2 appears once although two documents use it; C1 belongs to document 1 and C3 to journal
    // FACX, both outside the range. The rows follow the order of their heads, so FAC2/2 comes
    // before FAC12/1 although it was stored later.
    EXPECT_EQ(got, (std::vector<std::string>{"C2", "FAC2", "FAC12", "FAC2/1", "FAC2/2", "FAC12/1"}));
}

TEST_F(DbfExchangeTest, TheErrorFileAndAMissingResultFileEndTheRun) {
    // A program that writes the first and third results only.
    DbfServer::install(std::make_shared<ScriptedServer>([](const std::string&, const std::string& second) {
        // Cuts the five characters of ".json" from the result path. The streams opened below are
        // temporaries, so each file is closed and complete before the next line runs.
        const std::string stem = second.substr(0, second.size() - 5);
        std::ofstream(stem + "1.json") << "[]";
        std::ofstream(stem + "3.json") << "[]";
    }));
    const std::vector<DbfQuery> three = {DbfQuery{.table = "jnl"}, DbfQuery{.table = "codes"}, DbfQuery{.table = "cust"}};
    Result<DbfResults> r = DbfTools::readDbf(three);
    ASSERT_FALSE(r.ok());
    // The results are matched to the queries by number: file 2 is missing, so the message names
    // the table of the second query.
    EXPECT_EQ(r.error(), "JSON file for table 'codes' not found.");
    // Results are taken in order and removed once read. The first was consumed before the gap was
    // found, and the third was never reached.
    EXPECT_FALSE(exists(base() + "1.json"));
    EXPECT_TRUE(exists(base() + "3.json"));

    // The error file wins over results; it is read as Latin-1 and removed, the results stay.
    DbfServer::install(std::make_shared<ScriptedServer>([](const std::string&, const std::string& second) {
        const std::string stem = second.substr(0, second.size() - 5);
        std::ofstream(stem + "1.json") << "[]";
        // The text literal is split after \xE9 because a hex escape takes every hex digit that
        // follows: the "e" would be read as part of the number.
        std::ofstream(stem + ".err", std::ios::binary) << "table verrouill\xE9" "e";
    }));
    r = DbfTools::readDbf({DbfQuery{.table = "jnl"}});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "DBF server: table verrouillée");
    EXPECT_FALSE(exists(base() + ".err"));
    EXPECT_TRUE(exists(base() + "1.json"));

    // A result that is no JSON list.
    DbfServer::install(std::make_shared<ScriptedServer>([](const std::string&, const std::string& second) {
        std::ofstream(second.substr(0, second.size() - 5) + "1.json") << "{\"a\":1}";
    }));
    r = DbfTools::readDbf({DbfQuery{.table = "jnl"}});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Read JSON file for table 'jnl': the value is not a list");
    // queryDbf returns bare rows, so the same failure shows as an empty result instead of a
    // message.
    EXPECT_TRUE(DbfTools::queryDbf("jnl", "SELECT * FROM 'x'").empty());
}

// Only the forms the bridge writes are taken; anything else is refused by the server's error file.
TEST_F(DbfExchangeTest, TheServerRefusesWhatTheBridgeNeverAsks) {
    pkg.rows("dochead", {DbfTestRow{{"jnl", std::string("FAC")}, {"number", 1.0}}});
    const std::string ph = "\"" + pkg.table("dochead").string() + "\"";
    // Messages are searched for as parts, since the positions in them depend on the length of the
    // path in the query. The path with ".." starts inside the data folder but resolves to a file
    // outside the database folder, so the check has to look at the resolved path.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"DELETE FROM " + ph, "DBF server: query 1: 'DELETE' at 1 is not taken here"},
        {"SELECT * FROM " + ph + " ORDER BY jnl", "DBF server: query 1: 'ORDER' at "},
        {"SELECT * FROM " + ph + " WHERE number > 2", "DBF server: query 1: '>' at"},
        {"SELECT * FROM " + ph + " WHERE nosuch = 2", "DBF server: query 1: the column nosuch does not exist"},
        {"SELECT * FROM " + ph + " WHERE jnl = 2", "DBF server: query 1: a text cannot be compared with a number"},
        {"SELECT * FROM \"/etc/passwd\"", "DBF server: query 1: the table '/etc/passwd' lies outside"},
        {"SELECT * FROM \"" + (pkg.data() / ".." / ".." / "other.dbf").string() + "\"", "lies outside"},
        {"SELECT jnl, number FROM " + ph + " GROUP BY jnl", "is neither grouped nor aggregated"},
        {"SELECT * FROM " + ph + "; DROP", "DBF server: query 1: ';' at"},
    };
    for (const auto& [query, message] : cases) {
        Result<DbfResults> r = DbfTools::readDbf({DbfQuery{.table = "dochead", .query = query}});
        ASSERT_FALSE(r.ok()) << query;
        EXPECT_NE(r.error().find(message), std::string::npos) << query << "\n" << r.error();
    }
    // Names that would leave the folder never reach a path.
    EXPECT_EQ(DbfTools::readDbf({DbfQuery{.table = "../cust"}}).error(), "DBF: '../cust' is not a table name.");
}

TEST_F(DbfExchangeTest, OneRunAtATimePerDatabaseFolder) {
    // A short limit, because the two blocked runs below wait for the lock until it expires.
    DbfTools::setRunTimeoutMsForTest(300);
    {
        // Another process holds the folder.
        const int fd = ::open((pkg.database() / ".neska-dbf.lock").c_str(), O_RDWR | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        // A flock belongs to the opened file, not to the process, so this separate descriptor
        // blocks the bridge just as another program would. Closing it ends the lock.
        ASSERT_EQ(::flock(fd, LOCK_EX), 0);
        Result<DbfResults> r = DbfTools::readDbf({DbfQuery{.table = "jnl"}});
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), "DBF: the database folder '" + pkg.database().string() + "' stays busy.");
        ::close(fd);
    }
    {
        // Another thread of this process holds it.
        DbfFolderLock held(pkg.database().string(), std::chrono::steady_clock::now() + std::chrono::seconds(1));
        ASSERT_TRUE(held.locked());
        std::string error;
        // The session's folder access is copied here and set again inside the thread, since the
        // new thread does not have it by itself.
        const auto access = SessionService::apiParam().cloudDbAccess;
        std::thread other([&] {
            SessionService::setCloudDbAccess(access);
            Result<DbfResults> r = DbfTools::readDbf({DbfQuery{.table = "jnl"}});
            error = r.ok() ? "" : r.error();
        });
        // The join must come before error is read: until then the other thread may still be
        // writing it.
        other.join();
        EXPECT_NE(error.find("stays busy"), std::string::npos) << error;
        // The holding thread itself goes on.
        EXPECT_TRUE(DbfTools::readDbf({DbfQuery{.table = "jnl"}}).ok());
    }
    // Lifts the 300 ms limit, since ten runs now have to wait for one another.
    DbfTools::setRunTimeoutMsForTest(0);
    // Runs of two threads on one folder both get their own answers.
    pkg.rows("jnl", {DbfTestRow{{"jnl", std::string("FAC")}}, DbfTestRow{{"jnl", std::string("NC")}}});
    // Each thread adds to its own element, so the sums need no lock.
    std::vector<size_t> sizes(2);
    std::vector<std::thread> threads;
    const auto access = SessionService::apiParam().cloudDbAccess;
    for (size_t t = 0; t < 2; ++t)
        threads.emplace_back([&, t] {
            SessionService::setCloudDbAccess(access);
            for (int i = 0; i < 5; ++i) {
                Result<DbfResults> r = DbfTools::readDbf({DbfQuery{.table = "jnl", .where = t ? "jnl==\"NC      \"" : ""}});
                // A failed run adds 100, which makes it visible in the sum. Five good runs give 5
                // x 2 rows without a condition and 5 x 1 with the one for NC.
                sizes[t] += r.ok() ? r.value().at(0).size() : 100;
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(sizes, (std::vector<size_t>{10, 5}));
}

TEST_F(DbfExchangeTest, AStuckRunEndsAtItsTimeLimit) {
    // Enough rows that scanning them cannot finish within the limit of 1 ms. The message comes
    // from the server's query and not from waiting for the lock.
    std::vector<DbfTestRow> many(30000, DbfTestRow{{"jnl", std::string("FAC")}, {"number", 1.0}});
    pkg.rows("dochead", many);
    DbfTools::setRunTimeoutMsForTest(1);
    Result<DbfResults> r = DbfTools::readDbf({DbfQuery{.table = "dochead", .where = "jnl == \"FAC     \""}});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "DBF server: query 1: the run took longer than its time limit");
}

// ---- Write files ----

TEST_F(DbfExchangeTest, WriteFilesTakeTheirForm) {
    // The file name carries the target: the table before the underscore and the key by which the
    // lines are matched after it.
    const fs::path cust = pkg.data() / "cust_custid.csv";
    ThirdParty a;
    a.thirdPartyId = "C1";
    a.peppolStatus = "POK";
    ThirdParty b;
    b.thirdPartyId = "C\"2";
    b.peppolStatus = "";
    EXPECT_EQ(DbfTools::addToWriteInDbf({}, "cust", "custid"), "");
    EXPECT_FALSE(exists(cust));  // no records, no file
    // The blank in "custid, currid2" must not get into the header. The columns go by their DBF
    // names: custid is filled from thirdPartyId and currid2 from peppolStatus.
    ASSERT_EQ(DbfTools::addToWriteInDbf({&a, &b}, "cust", "custid", "custid, currid2"), "");
    EXPECT_EQ(readFile(cust), "custid,currid2\n\"C1\",\"POK\"\n\"C\"\"2\",\"\"\n");
    // A second call appends its lines only.
    ASSERT_EQ(DbfTools::addToWriteInDbf({&a}, "cust", "custid", "custid,currid2"), "");
    // The header is written when the file is created, so a later call must use the same columns
    // for its lines to fit.
    EXPECT_EQ(readFile(cust), "custid,currid2\n\"C1\",\"POK\"\n\"C\"\"2\",\"\"\n\"C1\",\"POK\"\n");

    // Line breaks as "||", cut to 250 characters before the quotes are doubled, numbers bare,
    // lists as numbered columns.
    LookupCode code;
    code.lookupTableId = 7;
    // 240 x and 10 quotes make exactly 250 characters, so the cut drops the 50 y. The quotes are
    // doubled afterwards, so the field in the file is longer than 250, but a doubled quote can
    // never be cut in half.
    code.valueAlphas = {"CODE", std::string(240, 'x') + "\"\"\"\"\"\"\"\"\"\"" + std::string(50, 'y')};
    code.valueNumerics = {1.5, 2.0};
    code.valueComment = "one\ntwo\r\nthree\rfour";
    code.code = "CODE";
    ASSERT_EQ(DbfTools::addToWriteInDbf({&code}, "incodes", "TABCODE", "tableid,vala1,vala2,vala3,valn1,valn2,memo"), "");
    const std::string text = readFile(pkg.data() / "incodes_TABCODE.csv");
    // vala3 was asked for but the code has two texts, so the column is missing from the header as
    // well. "\r\n" counts as one line break and gives a single "||".
    EXPECT_EQ(text, "tableid,vala1,vala2,valn1,valn2,memo\n7,\"CODE\",\"" + std::string(240, 'x') +
                        std::string(20, '"') + "\",1.5,2.0,\"one||two||three||four\"\n");
    // The final "s" of a list's name gives way to a number from 1 on: valns [1,2] becomes valn1
    // and valn2. An empty list leaves no column behind, and other fields pass through.
    const Json expanded = DbfTools::expandListFields(Json{{"valas", Json::array()}, {"valns", {1, 2}}, {"x", 1}});
    EXPECT_EQ(expanded.dump(), R"({"valn1":1,"valn2":2,"x":1})");

    // Without a package nothing is written.
    SessionService::setDbfPackage("");
    ASSERT_EQ(DbfTools::addToWriteInDbf({&a}, "hist", "histid"), "");
    EXPECT_FALSE(exists(pkg.data() / "hist_histid.csv"));
    EXPECT_EQ(DbfTools::writeAllInDbf(), "");
    // Names that are not plain never become a file.
    SessionService::setDbfPackage("Zuzuridur");
    // The package is set again for this check, because without one the call above returned before
    // it had anything to refuse.
    EXPECT_EQ(DbfTools::addToWriteInDbf({&a}, "../cust", "custid"), "DBF: bad file name '../cust_custid'");
}

TEST_F(DbfExchangeTest, TheWriteBackUpdatesAndInsertsByKey) {
    pkg.rows("cust", {DbfTestRow{{"custid", std::string("C1")}, {"name", std::string("One")}, {"currid2", std::string("PKO")}},
                      DbfTestRow{{"custid", std::string("C2")}, {"name", std::string("Two")}}});
    pkg.rows("incodes", {DbfTestRow{{"tableid", 1.0}, {"vala1", std::string("COMPANY_NAME")}, {"vala2", std::string("Old")}},
                         DbfTestRow{{"tableid", 2.0}, {"vala1", std::string("COMPANY_NAME")}, {"vala2", std::string("Other")}}});
    // C1 exists and is updated; C9 does not and is inserted. C2 is not mentioned and must stay as
    // it is.
    pkg.put(pkg.data() / "cust_custid.csv", "custid,currid2\n\"C1\",\"POK\"\n\"C9\",\"PNC\"\n");
    pkg.put(pkg.data() / "incodes_TABCODE.csv",
            "tableid,vala1,vala2,memo\n1,\"COMPANY_NAME\",\"New\",\"\"\n1,\"COMPANY_LONG\",\"\",\"a||b\"\n");
    // Both lines have key H1, so the second must find the row inserted by the first. The table has
    // no column "unknown"; it is passed over without a message.
    pkg.put(pkg.data() / "hist_histid.csv",
            "histid,histtype,subject,body,refjnl,refnumber,date,deleted,unknown\n"
            "\"H1\",\"PEPPOL\",\"Not to send\",\"This document is not to be sent to Peppol.\",\"FAC\",12,"
            "\"2024-03-05T10:11:12.000\",\"false\",\"x\"\n"
            "\"H1\",\"PEPPOL\",\"accepted\",\"\",\"FAC\",12,\"2024-03-06T00:00:00.000\",\"false\",\"x\"\n");
    ASSERT_EQ(DbfTools::writeAllInDbf(), "");
    for (const char* f : {"cust_custid.csv", "incodes_TABCODE.csv", "hist_histid.csv"})
        EXPECT_FALSE(exists(pkg.data() / f)) << f;

    const auto cust = test::readDbfTable(pkg.table("cust"));
    ASSERT_EQ(cust.size(), 3u);
    EXPECT_EQ(cust[0].at("currid2"), "POK");
    // The update touches the columns named in the file and leaves the others, here the name.
    EXPECT_EQ(cust[0].at("name"), "One");
    EXPECT_EQ(cust[1].at("currid2"), "");
    EXPECT_EQ(cust[2].at("custid"), "C9");
    EXPECT_EQ(cust[2].at("currid2"), "PNC");
    const auto codes = test::readDbfTable(pkg.table("incodes"));
    ASSERT_EQ(codes.size(), 3u);
    EXPECT_EQ(codes[0].at("vala2"), "New");
    // Codes are matched on table id and name together, so COMPANY_NAME of table 2 keeps its value.
    EXPECT_EQ(codes[1].at("vala2"), "Other");  // another table's code of the same name
    EXPECT_EQ(codes[2].at("vala1"), "COMPANY_LONG");
    // The "||" of the write file turns back into a line break, stored as CR LF.
    EXPECT_EQ(codes[2].at("memo"), "a\r\nb");
    const auto hist = test::readDbfTable(pkg.table("hist"));
    ASSERT_EQ(hist.size(), 1u);  // inserted, then updated by its key
    EXPECT_EQ(hist[0].at("subject"), "accepted");
    EXPECT_EQ(hist[0].at("refnumber"), "12");
    // The column holds a date without a time, so the ISO text is cut to its day; the quoted
    // "false" likewise becomes the logical F.
    EXPECT_EQ(hist[0].at("date"), "20240306");
    EXPECT_EQ(hist[0].at("deleted"), "F");

    // A line that does not fit is named; the others are applied, and the file is done.
    pkg.put(pkg.data() / "cust_custid.csv", "custid,currid2\n\"C1\",\"PKO\"\n\"C2\"\n");
    // A table that is not there keeps its file for a later run.
    pkg.put(pkg.data() / "nothing_key.csv", "key\n1\n");
    const std::string e = DbfTools::writeAllInDbf();
    EXPECT_EQ(e, "DBF: cust_custid.csv line 3: 1 values for 2 columns\nnothing_key.csv: the table nothing does not exist "
                 "(the file is kept)");
    EXPECT_EQ(test::readDbfTable(pkg.table("cust"))[0].at("currid2"), "PKO");
    EXPECT_FALSE(exists(pkg.data() / "cust_custid.csv"));
    EXPECT_TRUE(exists(pkg.data() / "nothing_key.csv"));
    EXPECT_FALSE(exists(pkg.data() / "update.err"));
}

// Local ids use "ƒ", which Latin-1 lacks: such a key is stored, found again by its key and read back.
TEST_F(DbfExchangeTest, KeysAndTextsBeyondLatin1AreWrittenBackAndReadAgain) {
    const std::string id = "AC" + SessionService::encodeIdCode(123456789012);  // holds "é" and "ƒ"
    // Checked first, because with an id made of plain letters the rest of the test would prove
    // nothing.
    ASSERT_NE(id.find("ƒ"), std::string::npos);
    pkg.put(pkg.data() / "hist_histid.csv",
            "histid,histtype,subject\n\"" + id + "\",\"PEPPOL\",\"created\"\n\"" + id +
                "\",\"PEPPOL\",\"€ 5 – “accepted”\"\n\"H2\",\"PEPPOL\",\"→ refused\"\n\"H3\",\"PEPPOL\",\"sent\"\n");
    // A character that the tables cannot hold is named with its line; the other lines are applied.
    EXPECT_EQ(DbfTools::writeAllInDbf(),
              "DBF: hist_histid.csv line 4: column subject: a character outside the tables' code page (Windows-1252)");
    const auto hist = test::readDbfTable(pkg.table("hist"));
    // The lines for the id became one row and H3 another. H2 holds an arrow, which Windows-1252
    // lacks, so that line was left out whole; the euro sign, the dash and the curly quotes do
    // exist there.
    ASSERT_EQ(hist.size(), 2u);  // the id's second line updated its first
    EXPECT_EQ(hist[0].at("histid"), id);
    EXPECT_EQ(hist[0].at("subject"), "€ 5 – “accepted”");
    EXPECT_EQ(hist[1].at("histid"), "H3");

    // The id now travels through the query file too, so it has to be encoded there in a way that
    // matches the stored bytes.
    Result<DbfResults> r = DbfTools::readDbf({DbfQuery{.table = "hist", .where = "histid = \"" + id + "\""}});
    ASSERT_TRUE(r.ok()) << r.error();
    ASSERT_EQ(r.value().at(0).size(), 1u);
    EXPECT_EQ(r.value().at(0).at(0)["histid"], id);
    // Read back through the server, the text has to be UTF-8 again and equal to what was put into
    // the write file.
    EXPECT_EQ(r.value().at(0).at(0)["subject"], "€ 5 – “accepted”");
}

TEST_F(DbfExchangeTest, WriteInDbfAppliesTheCodesAtOnce) {
    pkg.rows("incodes", {DbfTestRow{{"tableid", 1.0}, {"vala1", std::string("UBL_FAC_LAYOUT")}, {"vala2", std::string("1")}}});
    LookupCode c;
    c.lookupTableId = 1;
    c.valueAlphas = {"UBL_FAC_LAYOUT", "2"};
    c.code = "UBL_FAC_LAYOUT";
    // Writes the codes and runs the write-back in one call, so the table can be checked without a
    // separate writeAllInDbf.
    ASSERT_EQ(DbfTools::writeInDbf({c}, "tableid,vala1,vala2"), "");
    const auto codes = test::readDbfTable(pkg.table("incodes"));
    // Still one row: table id 1 and the name matched the stored code, so its second text went from
    // 1 to 2 instead of a new row being added.
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0].at("vala2"), "2");
}

}  // namespace
}  // namespace neska
