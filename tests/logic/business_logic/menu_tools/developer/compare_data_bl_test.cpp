/*
 * Runs the task that compares local tables with the server's, against a fake REST server, and
 * checks the rows, summary, status and step it stores. A test saves records locally, serves the
 * same or altered copies under the same server id, runs the comparison and reads the process back
 * from the store. A reported row has six cells: table path, server id, record key, field, server
 * value and local value. The tables are handled in a fixed order of 22 phases, on which the
 * expected step numbers and the order of rows depend. Later tests cover the options for times and
 * documents, a failing phase and a stop request.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/services/background_worker.h"
#include "base/tools/date_time.h"
#include "logic/business_logic/menu_tools/developer/compare_data_bl.h"
#include "logic/business_logic/start_up/tasks_start_up.h"
#include "logic/business_logic/tasks_bl.h"
#include "logic/services/use.h"
#include "model/om_api/access_right.h"
#include "model/om_api/agent_pos.h"
#include "model/om_api/discount.h"
#include "model/om_api/doc.h"
#include "model/om_api/item.h"
#include "model/om_api/journal.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/record_json.h"
#include "model/om_api/size_grid.h"
#include "model/om_api/third_party.h"
#include "model/om_api/user_group.h"
#include "model/om_client/process_bl.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/process_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/dao_client/unit_of_work.h"
#include "store/dao_client/user_group_ldao.h"
#include "logic/business_logic/menu_report/process_watch.h"
#include "support/must.h"
#include "support/rest_server.h"

namespace neska {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using Row = std::vector<std::string>;
using Rows = std::vector<Row>;
using Failure = test::RestServer::Failure;

// The server table paths of the 22 phases, in phase order.
const std::vector<std::string> kTablePaths = {"rights", "agentpos", "anastru", "anacode", "barcode", "lotser",
                                              "colrange", "color",  "field",   "discount", "dochead", "docdet",
                                              "docpay", "art",      "price",   "jnl",      "incodes", "category",
                                              "cust",   "user",     "ugroup",  "attach"};

// Fixture shared by plain and parameterised tests. Its helpers are public, unlike the usual
// protected ones, because the lambdas in the case table below call them from outside the class.
class CompareDataTest : public test::RestFolderTest {
public:
    void SetUp() override {
        RestFolderTest::SetUp();
        UnitOfWork::setExportStarter({});
        // Every path is registered even if a test serves nothing there, so that a phase without
        // data finds an empty table.
        for (const std::string& path : kTablePaths) rest.addTable(path);
    }

    // The record as the server holds it, under its own server id.
    template <typename R>
    void serve(const std::string& path, const R& record) {
        ASSERT_TRUE(rest.tables().put(path, recordToJson(record), true)) << path;
    }

    // The unique id is derived from the code, so two calls with the same code and server id
    // describe the same record on both sides. A server id of 0 stands for a record that was never
    // sent.
    static UserGroup group(const std::string& code, int64_t serverId, const std::string& name = "Sales") {
        UserGroup g;
        g.userGroupId = code;
        g.externalIntId = serverId;
        g.sysUId = "uid-ug-" + code;
        g.names = {name};
        return g;
    }
    // Returns the record after the save so that a test can serve exactly what it stored. It uses
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    static UserGroup localGroup(UserGroup g) {
        EXPECT_EQ(UserGroupLDAO::justSaveSync(g), "");
        return g;
    }
    static Journal journal(const std::string& code, int64_t serverId, bool hidden) {
        Journal j = test::must(JournalLDAO::create());
        j.journalId = code;
        j.type = "CI";
        j.name = "Sales " + code;
        j.externalIntId = serverId;
        j.sysUId = "uid-jnl-" + code;
        j.isHidden = hidden;
        return j;
    }
    static Item item(const std::string& code, int64_t serverId) {
        Item i;
        i.itemId = code;
        i.externalIntId = serverId;
        i.sysUId = "uid-art-" + code;
        return i;
    }
    static void saveItem(Item i) { ASSERT_EQ(ItemLDAO::justSaveSync(i), ""); }

    static ProcessBL runInPlace(bool withDateTime = false, bool onlyDoc = false) {
        return CompareDataBL::definition().run({{"withDateTime", withDateTime}, {"onlyDoc", onlyDoc}}, false);
    }
    static Rows storedRows(ProcessBL process) {
        Rows out;
        EXPECT_EQ(ProcessLDAO::sheetLoad(process), "");
        if (!process.sheet) return out;
        for (const SheetRow& r : process.sheet->data()) {
            Row texts;
            for (const SheetCell& c : r) texts.push_back(ProcessLDAO::cellText(c));
            out.push_back(std::move(texts));
        }
        return out;
    }
    // Reads the process back from the store, so the checks cover what was saved and not just the
    // object the run returned. If it is missing, the test fails here and goes on with an empty
    // process instead of dereferencing nothing.
    static ProcessBL stored(int64_t id) {
        std::optional<ProcessBL> p = test::must(ProcessLDAO::getSync(id));
        EXPECT_TRUE(p);
        return p ? *p : ProcessBL();
    }
};

TEST_F(CompareDataTest, TheToolIsRegisteredWithItsLabelAndOneStepPerTable) {
    TasksStartUp::registerAll();
    ASSERT_TRUE(TasksBL::map().count("tool.CompareData"));
    const BaseBL& task = TasksBL::map().at("tool.CompareData");
    EXPECT_EQ(task.processType, 2);
    EXPECT_EQ(TasksBL::label("tool.CompareData"), std::optional<std::string>("Compare local data with cloud data"));
    // The stored step is the zero-based position in this list: Barcode is 4, ColorGrid is 6 and
    // Attachment, the last, is 21. Inserting or moving a step shifts the numbers expected in the
    // tests below.
    EXPECT_THAT(task.steps(),
                ElementsAre("AccessRight", "AgentPos", "AnalyticsStructure", "Analytics", "Barcode", "BatchSerial",
                            "ColorGrid", "Color", "CustomField", "Discount", "Document", "Row", "DocPayment", "Item",
                            "ItemPrice", "Journal", "LookupCode", "SizeGrid", "ThirdParty", "User", "UserGroup",
                            "Attachment"));
}

// Identical data: no row, the summary says so, no sheet is stored. Local records the server never
// got (server id 0) or that are deleted are not missing on the server.
TEST_F(CompareDataTest, IdenticalDataEndsWithNoDifferenceAndNoSheet) {
    const UserGroup same = localGroup(group("SAME", 11));
    serve("ugroup", same);
    localGroup(group("NEVER", 0));
    // Has a server id that the server does not know, so only the deleted flag keeps it from being
    // reported as missing there.
    UserGroup gone = group("DELETED", 12);
    gone.deleted = true;
    localGroup(gone);
    Journal j = journal("FAC", 13, true);
    ASSERT_EQ(JournalLDAO::justSaveSync(j), "");
    serve("jnl", j);
    // Records of many kinds of fields come back from the server as they were sent.
    Doc d;
    d.journalId = "FAC";
    d.number = 7;
    d.externalIntId = 14;
    d.sysUId = "uid-doc-7";
    d.thirdPartyCode = "C1";
    d.date = DateTime::local(2025, 3, 4);
    d.timeCreation = DateTime::local(2025, 3, 4, 9, 15, 30);
    d.amountToPay = 121.1;
    d.totalVatPcs = {21, 6};
    d.isSelected = true;
    ASSERT_EQ(DocLDAO::justSaveSync(d), "");
    serve("dochead", d);
    Item it = item("SHIRT", 15);
    it.names = {"Shirt", "Chemise"};
    it.salePrice = 9.99;
    it.salePrices = {9.99, 10.5};
    it.tariffQtys = {1, 10};
    saveItem(it);
    serve("art", it);
    ThirdParty tp;
    tp.thirdPartyId = "C1";
    tp.thirdPartyCode = "C1";
    tp.name = "Customer";
    tp.isCustomer = true;
    tp.externalIntId = 16;
    tp.sysUId = "uid-cust-1";
    ASSERT_EQ(ThirdPartyLDAO::justSaveSync(tp), "");
    serve("cust", tp);
    // The discount table is read only while this option is on, and the last check expects one read
    // of every path, discounts included.
    ASSERT_EQ(Use::saveSync("DISCOUNT_CRIT", true), "");

    const ProcessBL p = runInPlace();
    EXPECT_EQ(p.status, 2) << p.errorMessage;
    EXPECT_EQ(p.resultSummary, "No difference found");
    EXPECT_EQ(p.rowCount, 0);
    // Expects no rows, but prints the table, field, server value and local value of any that turn
    // up, so a failure shows which field did not survive the round trip.
    for (const Row& r : storedRows(stored(p.id))) ADD_FAILURE() << r[0] << " " << r[3] << ": " << r[4] << " / " << r[5];
    EXPECT_TRUE(p.titles.empty());
    EXPECT_TRUE(storedRows(stored(p.id)).empty());
    EXPECT_EQ(stored(p.id).status, 2);
    EXPECT_EQ(stored(p.id).step, 21);
    // One read of every table path, without paging.
    for (const std::string& path : kTablePaths) EXPECT_EQ(rest.requestsTo("GET", path), 1) << path;
}

// Progress is stored every 100 records of each loop and at each step text, not at every record.
TEST_F(CompareDataTest, ProgressIsSavedEveryHundredRecordsOfEachLoop) {
    // The codes and server ids of the two sets do not overlap, so no record finds a partner and
    // each counts as one difference: 250 + 130 = 380.
    for (int i = 1; i <= 250; ++i) serve("ugroup", group("S" + std::to_string(i), 1000 + i));
    for (int i = 1; i <= 130; ++i) localGroup(group("L" + std::to_string(i), 2000 + i));
    // Has to exist before the run, since it collects the progress while the run is saving it.
    test::ProcessWatch watch;
    const ProcessBL p = runInPlace();
    EXPECT_EQ(p.status, 2) << p.errorMessage;
    EXPECT_EQ(p.rowCount, 380);
    EXPECT_EQ(p.resultSummary, "UserGroup: 380 difference(s)\n");
    // 250 server records, then 130 local ones: saved at 100 and 200, then at 100.
    EXPECT_EQ(watch.runningSubSteps(), (std::vector<int64_t>{0, 100, 200, 250, 0, 100, 130, 0}));
}

// One row per kind of difference, in the order of the phases and of the fields.
struct DifferenceCase {
    // Becomes part of the test's name, so it must be unique within the table and hold only
    // letters, digits or underscores.
    const char* name;
    // Prepares both sides before the run. It receives the fixture because serve needs the running
    // server, while the local helpers are static.
    std::function<void(CompareDataTest&)> arrange;
    // The complete expected sheet, so an extra row fails the test just as a missing one does.
    Rows rows;
    std::string summary;
};

// Adds the parameter through WithParamInterface because the base fixture is already a test class.
class CompareDifferenceTest : public CompareDataTest, public ::testing::WithParamInterface<DifferenceCase> {};

TEST_P(CompareDifferenceTest, EachDifferenceIsOneRowWithTheServerValueFirst) {
    const DifferenceCase& c = GetParam();
    // An ASSERT that fails inside the lambda leaves only the lambda, so the comparison below still
    // runs.
    c.arrange(*this);
    const ProcessBL p = runInPlace();
    EXPECT_EQ(p.status, 2) << p.errorMessage;
    EXPECT_EQ(p.resultSummary, c.summary);
    EXPECT_EQ(storedRows(stored(p.id)), c.rows);
    EXPECT_EQ(p.rowCount, static_cast<int64_t>(c.rows.size()));
}

// When a whole record is absent, the field cell is empty and "missing" stands on the side that
// lacks it: in the last cell for SRV, which is not stored locally, and in the one before for GONE,
// which the server no longer has.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CompareDifferenceTest,
    ::testing::Values(
        DifferenceCase{"ServerOnly", [](CompareDataTest& t) { t.serve("ugroup", CompareDataTest::group("SRV", 21)); },
                       {{"ugroup", "21", "SRV", "", "", "missing"}},
                       "UserGroup: 1 difference(s)\n"},
        DifferenceCase{"GoneFromTheServer", [](CompareDataTest&) { CompareDataTest::localGroup(CompareDataTest::group("GONE", 31)); },
                       {{"ugroup", "31", "GONE", "", "missing", ""}},
                       "UserGroup: 1 difference(s)\n"},
        DifferenceCase{"TextAndDeletedFlag",
                       [](CompareDataTest& t) {
                           UserGroup local = CompareDataTest::group("G1", 41, "Sales");
                           // A deleted local record is passed over only when the server lacks it.
                           // Here both sides hold it, so the flag is compared like other fields
                           // and gives a second row after the name.
                           local.deleted = true;
                           CompareDataTest::localGroup(local);
                           t.serve("ugroup", CompareDataTest::group("G1", 41, "Shop"));
                       },
                       {{"ugroup", "41", "G1", "names[0]", "Shop", "Sales"},
                        {"ugroup", "41", "G1", "deleted", "false", "true"}},
                       "UserGroup: 2 difference(s)\n"},
        DifferenceCase{"BooleanAsTrueAndFalse",
                       [](CompareDataTest& t) {
                           Journal local = CompareDataTest::journal("FAC", 51, false);
                           ASSERT_EQ(JournalLDAO::justSaveSync(local), "");
                           t.serve("jnl", CompareDataTest::journal("FAC", 51, true));
                       },
                       {{"jnl", "51", "FAC", "isHidden", "true", "false"}},
                       "Journals: 1 difference(s)\n"},
        DifferenceCase{"DecimalsToTwoPlaces",
                       [](CompareDataTest& t) {
                           // 12.344 and 12.341 both become 12.34 at two places, so A1 gives no
                           // row. B1 differs in the second place, 12.31 against 12.30, and is
                           // reported with the trailing zero.
                           Item a = CompareDataTest::item("A1", 61);
                           a.salePrice = 12.344;
                           CompareDataTest::saveItem(a);
                           a.salePrice = 12.341;
                           t.serve("art", a);
                           Item b = CompareDataTest::item("B1", 62);
                           b.salePrice = 12.30;
                           CompareDataTest::saveItem(b);
                           b.salePrice = 12.31;
                           t.serve("art", b);
                       },
                       {{"art", "62", "B1", "salePrice", "12.31", "12.30"}},
                       "Items: 1 difference(s)\n"},
        DifferenceCase{"ListLongerOnOneSide",
                       [](CompareDataTest& t) {
                           // The server's list ends after one entry, so index 1 exists only
                           // locally: the server cell reads "out []" and the local one 5.00.
                           Item a = CompareDataTest::item("T1", 71);
                           a.tariffQtys = {1, 5};
                           CompareDataTest::saveItem(a);
                           a.tariffQtys = {1};
                           t.serve("art", a);
                           // Beyond the server's list the local one holds only empty values.
                           Item b = CompareDataTest::item("T2", 72);
                           b.tariffQtys = {1, 0, 0};
                           CompareDataTest::saveItem(b);
                           b.tariffQtys = {1};
                           t.serve("art", b);
                           Item c = CompareDataTest::item("T3", 73);
                           // The reverse case, with the longer list on the server. Index 1 holds 0
                           // and counts as empty, so it is skipped, while the 7 at index 2 is
                           // reported against "out []".
                           c.tariffQtys = {2};
                           CompareDataTest::saveItem(c);
                           c.tariffQtys = {2, 0, 7};
                           t.serve("art", c);
                       },
                       {{"art", "71", "T1", "tariffQtys[1]", "out []", "5.00"},
                        {"art", "73", "T3", "tariffQtys[2]", "7.00", "out []"}},
                       "Items: 2 difference(s)\n"}),
    [](const ::testing::TestParamInfo<DifferenceCase>& info) { return std::string(info.param.name); });

// An item of a grid of 3 named sizes: its per-size list is as long as the grid, whatever the two
// sides hold beyond it; with sizes off only the entries both sides hold are compared.
TEST_F(CompareDataTest, PerSizeListsFollowTheNamedSizesOfTheGrid) {
    SizeGrid grid;
    grid.sizeGridId = "SG3";
    // Five slots, of which only the first three have a name, so the per-size lists are compared up
    // to index 2.
    grid.sizes = {"S", "M", "L", "", ""};
    ASSERT_EQ(SizeGridLDAO::justSaveSync(grid), "");
    Item local = item("SZ", 81);
    local.sizeGridId = "SG3";
    // The local list has five prices and the server's three. The extra 13 and 14 lie beyond the
    // named sizes and give no row, which leaves only 11 against 99 at index 1.
    local.salePrices = {10, 11, 12, 13, 14};
    saveItem(local);
    Item server = local;
    server.salePrices = {10, 99, 12};
    serve("art", server);
    Item shorter = item("SZ2", 82);
    shorter.sizeGridId = "SG3";
    shorter.salePrices = {10, 11};
    saveItem(shorter);
    // With sizes on, index 2 is within the grid, so 12.00 is reported against a local list that
    // ends at index 1, while the 13 at index 3 is ignored. With sizes off, only the two entries
    // both sides hold are compared, and they are equal.
    shorter.salePrices = {10, 11, 12, 13};
    serve("art", shorter);

    struct Case {
        bool sizes;
        Rows rows;
    };
    const Case cases[] = {
        {true, {{"art", "81", "SZ", "salePrices[1]", "99.00", "11.00"}, {"art", "82", "SZ2", "salePrices[2]", "12.00", "out []"}}},
        {false, {{"art", "81", "SZ", "salePrices[1]", "99.00", "11.00"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sizes);
        // Both cases run over the same records, and only this setting changes between them.
        ASSERT_EQ(Use::saveSync("SIZE", c.sizes), "");
        const ProcessBL p = runInPlace();
        EXPECT_EQ(p.status, 2) << p.errorMessage;
        EXPECT_EQ(storedRows(stored(p.id)), c.rows);
    }
}

// Times compare as instants to the second: a fraction of a second, or another time zone's
// writing of the same instant, is no difference; without the switch they are not compared.
struct TimeCase {
    const char* name;
    int64_t offsetMs;  // of the local modification time from the server's
    bool inLocalTime;
    bool differs;
};

class CompareTimeTest : public CompareDataTest, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(CompareTimeTest, TimesCompareAsInstantsToTheSecondOnlyWithTheSwitch) {
    const TimeCase& c = GetParam();
    // The server stamps its own modification time: 2026-01-01 00:00:00.000 UTC.
    rest.tables().setClock(2026, 1, 1, 0, 0, 0);
    const DateTime serverTime = DateTime::utc(2026, 1, 1, 0, 0, 0);
    const DateTime created = DateTime::utc(2025, 6, 1, 8, 0, 0);
    UserGroup g = group("T", 91);
    // The local creation time has 300 ms more than the served one, and the served one is written
    // in local time. Both are the same second, so this field must not give a row in any of the
    // cases.
    g.sysCreationDateTime = created.addMilliseconds(300);
    // The fraction is cut off, not rounded: +900 ms is still 00:00:00, but -100 ms is 23:59:59.900
    // of the day before and so another second, although it is the nearer of the two.
    const DateTime modified = serverTime.addMilliseconds(c.offsetMs);
    g.sysModificationDateTime = c.inLocalTime ? modified.toLocal() : modified;
    localGroup(g);
    g.sysCreationDateTime = created.toLocal();
    serve("ugroup", g);

    const ProcessBL with = runInPlace(true);
    EXPECT_EQ(with.status, 2) << with.errorMessage;
    const Rows rows = storedRows(stored(with.id));
    if (c.differs) {
        // One row means that the modification time alone differs; a creation time reported by
        // mistake would make it two.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][3], "sysModificationDateTime");
    } else {
        EXPECT_TRUE(rows.empty()) << (rows.empty() ? "" : rows[0][3] + " " + rows[0][4] + " " + rows[0][5]);
    }
    // Repeats the comparison on the same data without the switch, where even the cases that differ
    // must find nothing.
    const ProcessBL without = runInPlace(false);
    EXPECT_TRUE(storedRows(stored(without.id)).empty());
    EXPECT_EQ(without.resultSummary, "No difference found");
}

// The offsets 999 and 1000 sit on either side of the limit: the first still falls in second 00,
// the second in second 01.
INSTANTIATE_TEST_SUITE_P(Moments, CompareTimeTest,
                         ::testing::Values(TimeCase{"LaterInTheSameSecond", 900, false, false},
                                           TimeCase{"TheSameInstantInLocalTime", 0, true, false},
                                           TimeCase{"LaterInTheSameSecondInLocalTime", 999, true, false},
                                           TimeCase{"EarlierInTheSecondBefore", -100, false, true},
                                           TimeCase{"ASecondLater", 1000, false, true}),
                         [](const ::testing::TestParamInfo<TimeCase>& info) { return std::string(info.param.name); });

// Only documents: the document tables, and discounts when their option is on.
TEST_F(CompareDataTest, OnlyDocumentsComparesTheDocumentTablesAndTheDiscountsWhenOn) {
    // One server-only record in each of three tables: user groups, documents and discounts. The
    // summary therefore tells which of these phases ran.
    serve("ugroup", group("SRV", 21));
    Doc d;
    d.journalId = "FAC";
    d.number = 7;
    d.externalIntId = 101;
    d.sysUId = "uid-doc-7";
    serve("dochead", d);
    Discount disc;
    disc.discountId = "D1";
    disc.externalIntId = 102;
    disc.sysUId = "uid-disc-1";
    serve("discount", disc);

    struct Case {
        bool onlyDoc;
        bool discounts;
        std::string summary;
        // Paths that must get no request during the case. This is checked apart from the summary,
        // since a table that was read and found equal would leave no trace there.
        std::vector<std::string> notRead;
    };
    const Case cases[] = {
        {true, false, "Documents: 1 difference(s)\n", {"ugroup", "discount", "rights", "art", "attach"}},
        {true, true, "Discounts: 1 difference(s)\nDocuments: 1 difference(s)\n", {"ugroup", "rights", "art"}},
        {false, false, "Documents: 1 difference(s)\nUserGroup: 1 difference(s)\n", {"discount"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.onlyDoc) + std::to_string(c.discounts));
        ASSERT_EQ(Use::saveSync("DISCOUNT_CRIT", c.discounts), "");
        // The request counts run on through all the cases, so each case compares with the numbers
        // from just before its own run.
        const int64_t before = rest.requestsTo("GET", "dochead");
        std::vector<int64_t> others;
        for (const std::string& path : c.notRead) others.push_back(rest.requestsTo("GET", path));
        const ProcessBL p = runInPlace(false, c.onlyDoc);
        EXPECT_EQ(p.status, 2) << p.errorMessage;
        EXPECT_EQ(p.resultSummary, c.summary);
        EXPECT_EQ(rest.requestsTo("GET", "dochead"), before + 1);
        for (size_t i = 0; i < c.notRead.size(); ++i)
            EXPECT_EQ(rest.requestsTo("GET", c.notRead[i]), others[i]) << c.notRead[i];
    }
    const ProcessBL last = runInPlace();
    // Discounts are still off from the last case, and no phase before the documents finds a
    // difference, so the document comes first. Its key is the journal and the number joined by a
    // dash.
    EXPECT_THAT(storedRows(stored(last.id)).front(), ElementsAre("dochead", "101", "FAC-7", "", "", "missing"));
}

// Lookup table 9 is left out on both sides; a code of a table without a local name is keyed by
// the table's number.
TEST_F(CompareDataTest, LookupTableNineIsLeftOutOnBothSides) {
    auto code = [](int64_t table, const std::string& text, int64_t serverId) {
        LookupCode c;
        c.lookupTableId = table;
        c.code = text;
        c.externalIntId = serverId;
        c.sysUId = "uid-code-" + text;
        return c;
    };
    // Table 9 is tried in three forms: on both sides, only locally and only on the server. The
    // last two would each give a "missing" row if the table were compared.
    LookupCode nineBoth = code(9, "BOTH", 201);
    ASSERT_EQ(LookupCodeLDAO::justSaveSync(nineBoth), "");
    serve("incodes", nineBoth);
    LookupCode nineLocal = code(9, "LOCAL", 202);
    ASSERT_EQ(LookupCodeLDAO::justSaveSync(nineLocal), "");
    // Has a server id but is never served, so it is the one expected row. Its key is the table
    // number, a dot and the code: 987.X.
    LookupCode unnamed = code(987, "X", 203);
    ASSERT_EQ(LookupCodeLDAO::justSaveSync(unnamed), "");
    serve("incodes", code(9, "SERVER", 204));

    const ProcessBL p = runInPlace();
    EXPECT_EQ(p.status, 2) << p.errorMessage;
    EXPECT_EQ(storedRows(stored(p.id)), (Rows{{"incodes", "203", "987.X", "", "missing", ""}}));
    // The query is recorded in percent-encoded form, so the text searched for stands for "tableid
    // <> 9". The flag keeps the answer of the last matching request.
    bool asked = false;
    for (const auto& r : rest.recorded())
        if (r.method == "GET" && r.path == "incodes") asked = r.query.find("tableid%20%3C%3E%209") != std::string::npos;
    EXPECT_TRUE(asked) << "the server is asked for every table but 9";
}

// A failing phase ends the run with status 3: the summary of the phases before it, a line feed
// and the error; the rows found so far are stored; the later phases do not run.
TEST_F(CompareDataTest, AFailureInTheFifthPhaseKeepsTheRowsFoundSoFar) {
    // Gives the first phase one difference to find. The row's key is the right and the group
    // joined without a separator, "M.TOOLSG1".
    AccessRight right;
    right.accessRightId = "M.TOOLS";
    right.userGroupId = "G1";
    right.externalIntId = 301;
    right.sysUId = "uid-right";
    serve("rights", right);
    AgentPos agent;
    agent.agentCode = "AG";
    agent.externalIntId = 302;
    agent.sysUId = "uid-agent";
    serve("agentpos", agent);
    // Barcode is the fifth table, at step 4. The two records above belong to phases 0 and 1, so
    // their rows exist before the failure.
    rest.failRoute("GET", "barcode", Failure::withStatus(500, "the barcode table is locked"));

    const ProcessBL p = runInPlace();
    EXPECT_EQ(p.status, 3);
    EXPECT_THAT(p.errorMessage, HasSubstr("the barcode table is locked"));
    // The first of the two line feeds ends the last summary line, and the second sets the error
    // apart.
    EXPECT_EQ(p.resultSummary, "AccessRights: 1 difference(s)\nAgentPos: 1 difference(s)\n\n" + p.errorMessage);
    EXPECT_EQ(stored(p.id).status, 3);
    EXPECT_EQ(stored(p.id).step, 4);
    EXPECT_EQ(storedRows(stored(p.id)), (Rows{{"rights", "301", "M.TOOLSG1", "", "", "missing"},
                                             {"agentpos", "302", "AG", "", "", "missing"}}));
    // Checks the phase right after the failing one and one near the end, to show that the run
    // stopped and did not just skip a table.
    EXPECT_EQ(rest.requestsTo("GET", "lotser"), 0);
    EXPECT_EQ(rest.requestsTo("GET", "ugroup"), 0);
}

// A stop asked while the run waits for the server ends it with status 4 at its next save, with
// the rows found so far; the next table is not read.
TEST_F(CompareDataTest, AStopRequestEndsTheRunAbortedWithTheRowsFoundSoFar) {
    // Agent positions are compared before the colour grids where the run is held, so one row is
    // already found when the stop arrives.
    AgentPos agent;
    agent.agentCode = "AG";
    agent.externalIntId = 302;
    agent.sysUId = "uid-agent";
    serve("agentpos", agent);
    test::ReleaseGate gate;
    // Holds only the first request for this table until the gate opens, which gives the test a
    // fixed point at which the run is known to be waiting.
    rest.failRoute("GET", "colrange", Failure::heldBy(gate).onlyFor(1));

    // Here the run goes to the background worker, since this thread must stay free to ask for the
    // stop. The returned process shows only the start, so later checks use its id to read the
    // stored one.
    const ProcessBL started = CompareDataBL::definition().run({{"withDateTime", false}, {"onlyDoc", false}}, true);
    // The deadline makes the test fail after 30 seconds, rather than wait for ever, if the run
    // never gets to this table.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (rest.requestsTo("GET", "colrange") == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(rest.requestsTo("GET", "colrange"), 1);
    // The request to stop must be stored before the gate opens; otherwise the run could pass its
    // next save without seeing it and go on to the next table.
    EXPECT_EQ(ProcessLDAO::askToAbortSync(started.id), "");
    gate.open();
    // Waits for the run to end, so that the process read below is in its final state.
    BackgroundWorker::waitAll();

    const ProcessBL p = stored(started.id);
    EXPECT_EQ(p.status, 4);
    // Step 6 is the table whose read was held: the stop takes effect there, before the colours at
    // step 7.
    EXPECT_EQ(p.step, 6);
    EXPECT_THAT(p.resultSummary, EndsWith("\nAborted"));
    EXPECT_THAT(p.resultSummary, HasSubstr("AgentPos: 1 difference(s)\n"));
    EXPECT_EQ(storedRows(p), (Rows{{"agentpos", "302", "AG", "", "", "missing"}}));
    EXPECT_EQ(rest.requestsTo("GET", "color"), 0);
}

// A stop stored before the run starts ends it at once.
TEST_F(CompareDataTest, AStopAskedBeforeTheStartReadsNoTable) {
    // The process is stored with its stop flag and handed straight to _isolate, because the flag
    // has to be there before the run begins. The status must be 4 without even the first table
    // being read.
    ProcessBL p = ProcessLDAO::create(2, {"AccessRight"}, "tool.CompareData");
    p.isToAbort = true;
    ASSERT_EQ(ProcessLDAO::saveSync(p), "");
    IsolateArgs args{{"process", p}, {"inIsolate", false}};
    CompareDataBL::_isolate(args);
    EXPECT_EQ(stored(p.id).status, 4);
    EXPECT_EQ(rest.requestsTo("GET", "rights"), 0);
}

}  // namespace
}  // namespace neska
