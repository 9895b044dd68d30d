// The dashboard's figures: the stored record, the steps of a computation on real folders, and the
// start guard with a real worker.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <any>
#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/services/background_worker.h"
#include "base/services/session_service.h"
#include "base/tools/date_time.h"
#include "logic/business_logic/base_bl.h"
#include "logic/services/settings/settings.h"
#include "logic/services/use.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "model/om_client/item_order.h"
#include "model/om_client/process_order_to_supplier_parameters.h"
#include "screens/ui_gen/dashboard/stat_dash_board.h"
#include "screens/ui_gen/dashboard/ui_gen_dashboard.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_list_ldao.h"
#include "store/dao_client/item_order_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/process_ldao.h"
#include "store/services/store/sync_and_store_service.h"
#include "store/services/sqlite_service.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Json = nlohmann::json;
using test::must;

// ---- The stored record's text.

TEST(StatDashBoardJson, WritesIntegersWithoutAndRealsWithAPoint) {
    StatDashBoard s(2023, 2024);
    s.array = {std::vector<double>(12, 150.0), std::vector<double>(12, 0.0)};
    s.listTO = {1234.565, 0.0};
    s.listYTD = {10.0, 0.0};
    s.countToDeliver = 3;
    s.amountToDeliver = 150.0;
    s.computing();
    const std::string text = s.toJson();
    EXPECT_THAT(text, HasSubstr("\"yearFrom\":2023,\"yearTo\":2024,\"offset\":0"));
    EXPECT_THAT(text, HasSubstr("\"countToDeliver\":3,\"amountToDeliver\":150.0,"));
    EXPECT_THAT(text, HasSubstr("\"amountToInvoice\":0.0,"));
    EXPECT_THAT(text, HasSubstr("\"listTO\":[1234.57,0.0]"));
    EXPECT_THAT(text, HasSubstr("[150.0,150.0,"));
    EXPECT_THAT(text, HasSubstr("\"dateLastCompute\":null"));
    EXPECT_THAT(text, HasSubstr("\"computingStock\":true}"));
    // The keys in their fixed order.
    EXPECT_EQ(text.find("\"dateLastCompute\""), 1u);
    EXPECT_LT(text.find("\"futureStockLowerMin\""), text.find("\"computingTO\""));

    s.dateLastCompute = DateTime::local(2024, 5, 6, 7, 8, 9, 250);
    s.listTO = {1234.57, 0.0};
    const StatDashBoard back = must(StatDashBoard::fromJson(s.toJson()));
    EXPECT_EQ(back, s);
}

TEST(StatDashBoardJson, ReadsEachKeyAsTheTableTypesIt) {
    struct Case {
        const char* text;
        bool reads;
        std::function<void(const StatDashBoard&)> check;
    };
    const std::vector<Case> cases = {
        {R"({})", true, [](const StatDashBoard& s) { EXPECT_EQ(s, StatDashBoard(0, 0)); }},
        {R"({"dateLastCompute":null,"yearFrom":null,"array":null,"listTO":null,"computingTO":null})", true,
         [](const StatDashBoard& s) { EXPECT_EQ(s, StatDashBoard(0, 0)); }},
        {R"({"yearFrom":2024,"yearTo":2024,"amountToDeliver":150,"listYTD":[1,2.5]})", true,
         [](const StatDashBoard& s) {
             EXPECT_EQ(s.yearFrom, 2024);
             EXPECT_EQ(s.amountToDeliver, 150.0);
             EXPECT_THAT(s.listYTD, ElementsAre(1.0, 2.5));
         }},
        {R"({"array":[[0,0,0,0,0,0,0,0,0,0,0,0],[0.0,0,0,0,0,0,0,0,0,0,0,0]]})", true,
         [](const StatDashBoard& s) {
             ASSERT_EQ(s.array.size(), 2u);
             EXPECT_EQ(s.array[0], std::vector<double>(12, 0.01));
             EXPECT_EQ(s.array[1], std::vector<double>(12, 0.0));
         }},
        {R"({"array":[[0,0,0,0,0,0,0,0,0,0,0,0],[0,5,0,0,0,0,0,0,0,0,0,0]]})", true,
         [](const StatDashBoard& s) { EXPECT_EQ(s.array[0], std::vector<double>(12, 0.0)); }},
        {R"({"dateLastCompute":"2024-05-06T07:08:09.250"})", true,
         [](const StatDashBoard& s) { EXPECT_EQ(s.dateLastCompute, DateTime::local(2024, 5, 6, 7, 8, 9, 250)); }},
        {R"({"yearFrom":2024.0})", false, nullptr},
        {R"({"countToDeliver":"3"})", false, nullptr},
        {R"({"computingTO":1})", false, nullptr},
        {R"({"titleRows":"2024"})", false, nullptr},
        {R"({"listTO":["1"]})", false, nullptr},
        {R"({"dateLastCompute":"yesterday"})", false, nullptr},
        {R"([1,2])", false, nullptr},
        {"not json", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Result<StatDashBoard> r = StatDashBoard::fromJson(c.text);
        ASSERT_EQ(r.ok(), c.reads) << (r.ok() ? std::string() : r.error());
        if (c.check) c.check(r.value());
    }
}

// ---- On a folder.

struct StatDocShape {
    std::string journalType = "CI";
    std::optional<DateTime> date = DateTime::local(2024, 3, 4, 10, 0);
    std::vector<double> bases = {100.0};
    int64_t number = 1;
    bool deleted = false;
    int64_t isClosed = 0;
    bool isEditing = false;
    std::string posOperation{};
    std::string journalId2{};
    bool isToSendToPeppol = false;
};

class DashboardStatTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        journal("VF", "CI");
        journal("NC", "CC");
        journal("CO", "CO");
    }
    void TearDown() override {
        BackgroundWorker::waitAll();
        UiGenDashboard::setWorkerStartHookForTest(nullptr);
        SessionService::setSqlite(true);
        test::FolderTest::TearDown();
    }

    static void journal(const std::string& id, const std::string& type, bool vatIncluded = false,
                        bool hidden = false) {
        Journal j;
        j.journalId = id;
        j.name = "Journal " + id;
        j.type = type;
        j.isVatIncluded = vatIncluded;
        j.isHidden = hidden;
        j.sysUId = "uid-dash-" + id;
        ASSERT_EQ(JournalLDAO::justSaveSync(j), "");
    }
    static void doc(const StatDocShape& s) {
        static int made = 0;
        ++made;
        Doc d;
        d.docId = "DASH" + std::to_string(made);
        d.sysUId = "uid-dash-doc-" + std::to_string(made);
        d.journalType = s.journalType;
        d.journalId = s.journalType == "CC" ? "NC" : s.journalType == "CO" ? "CO" : s.journalType == "CD" ? "BL" : "VF";
        d.number = s.number;
        d.date = s.date;
        d.totalBaseAmounts = s.bases;
        d.deleted = s.deleted;
        d.isClosed = s.isClosed;
        d.isEditing = s.isEditing;
        d.posOperation = s.posOperation;
        d.journalId2 = s.journalId2;
        d.isToSendToPeppol = s.isToSendToPeppol;
        ASSERT_EQ(DocLDAO::justSaveSync(d), "");
    }
    static void at(int year, int month, int day, double base, const std::string& type = "CI") {
        doc({.journalType = type, .date = DateTime::local(year, month, day, 12, 0), .bases = {base}});
    }
    static StatDashBoard turnover(int64_t from, int64_t to, const DateTime& today = DateTime::local(2024, 12, 31)) {
        StatDashBoard s(from, to);
        UiGenDashboard::_computeTurnover(s, today);
        return s;
    }
    static Json stored() {
        const DynValue v = settingOf(UiGenDashboard::kSettingDashboard, DynValue(std::string()));
        return v.isString() && !v.asString().empty() ? Json::parse(v.asString()) : Json();
    }
    static void option(const std::string& key, bool on) { ASSERT_EQ(Use::save(key, on), ""); }
};

TEST_F(DashboardStatTest, YearRangeEndsWithTheNewestDocumentAndSpansAtMostThreeYears) {
    struct Case {
        std::vector<int> years;
        std::pair<int64_t, int64_t> range;
    };
    const std::vector<Case> cases = {
        {{}, {0, 0}},
        {{2019, 2022, 2024}, {2022, 2024}},
        {{1999, 2024}, {2024, 2024}},
        {{2023, 2024}, {2023, 2024}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.years));
        ASSERT_EQ(DocLDAO::deleteAllSync(), "");
        for (int y : c.years) at(y, 6, 1, 10.0);
        EXPECT_EQ(UiGenDashboard::computeYearFromTo(), c.range);
    }
}

TEST_F(DashboardStatTest, WorkerOnAFolderWithoutDocumentsStoresOneYearZero) {
    UiGenDashboard screen;
    screen._computeAll(true);
    BackgroundWorker::waitAll();
    const Json j = stored();
    EXPECT_EQ(j["yearFrom"], 0);
    EXPECT_EQ(j["yearTo"], 0);
    EXPECT_EQ(j["array"], Json::parse("[[0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0]]"));
    EXPECT_EQ(j["titleRows"], Json::parse(R"(["0"])"));
    EXPECT_EQ(j["titleCols"].size(), 12u);
    EXPECT_EQ(j["listTO"], Json::parse("[0.0]"));
    EXPECT_EQ(j["listYTD"], Json::parse("[0.0]"));
    EXPECT_EQ(j["computingTO"], false);
    EXPECT_EQ(j["computingStock"], false);
    EXPECT_TRUE(j["dateLastCompute"].is_string());
    EXPECT_FALSE(DocLDAO::updated());
}

TEST_F(DashboardStatTest, TurnoverSumsInvoicesLessCreditNotesIntoRunningMonths) {
    at(2024, 1, 10, 100.0);
    at(2024, 3, 2, 300.0);
    at(2024, 3, 20, 250.0, "CC");
    at(2023, 2, 1, 40.0);
    at(2021, 5, 1, 999.0);                                                             // before the range
    doc({.journalType = "CO", .date = DateTime::local(2024, 1, 5, 9, 0), .bases = {70.0}});  // not turnover
    doc({.date = DateTime::local(2024, 1, 5, 9, 0), .bases = {70.0}, .deleted = true});
    doc({.date = DateTime::local(2024, 2, 5, 9, 0), .bases = {10.10, 0.20}});          // two VAT codes

    const StatDashBoard s = turnover(2023, 2024);
    EXPECT_THAT(s.titleRows, ElementsAre("2023", "2024"));
    ASSERT_EQ(s.array.size(), 2u);
    EXPECT_THAT(s.array[1], ElementsAre(100.0, 110.3, 160.3, 160.3, 160.3, 160.3, 160.3, 160.3, 160.3, 160.3, 160.3,
                                        160.3));
    EXPECT_EQ(s.array[0][0], 0.0);
    EXPECT_EQ(s.array[0][1], 40.0);
    EXPECT_EQ(s.array[0][11], 40.0);
    EXPECT_DOUBLE_EQ(s.listTO[1], 160.3);
    EXPECT_DOUBLE_EQ(s.listTO[0], 40.0);
    // Saved as it ends.
    EXPECT_EQ(stored()["listTO"], Json::parse("[40.0,160.3]"));
}

TEST_F(DashboardStatTest, CreditNoteOfAMonthCountsAgainstItsInvoice) {
    at(2024, 6, 3, 300.0);
    at(2024, 6, 28, 100.0, "CC");
    const StatDashBoard s = turnover(2024, 2024);
    EXPECT_EQ(s.array[0][5], 200.0);
    EXPECT_EQ(s.array[0][4], 0.0);
    EXPECT_EQ(s.listTO[0], 200.0);
}

TEST_F(DashboardStatTest, RunningTotalsOfOneHundredNothingAndFifty) {
    at(2024, 1, 15, 100.0);
    at(2024, 3, 15, 50.0);
    EXPECT_THAT(turnover(2024, 2024).array[0],
                ElementsAre(100.0, 100.0, 150.0, 150.0, 150.0, 150.0, 150.0, 150.0, 150.0, 150.0, 150.0, 150.0));
}

TEST_F(DashboardStatTest, YearToDateCutsEveryYearAtTodaysMonthAndDay) {
    for (int y : {2023, 2024}) {
        at(y, 1, 31, 1.0);
        at(y, 2, 28, 2.0);
        doc({.date = DateTime::local(y, 3, 15, 23, 30), .bases = {4.0}});
        doc({.date = DateTime::local(y, 3, 16, 0, 0), .bases = {8.0}});
        at(y, 4, 1, 16.0);
    }
    const StatDashBoard s = turnover(2023, 2024, DateTime::local(2024, 3, 15, 8, 0));
    EXPECT_THAT(s.listYTD, ElementsAre(7.0, 7.0));
    EXPECT_THAT(s.listTO, ElementsAre(31.0, 31.0));
}

TEST_F(DashboardStatTest, TurnoverOnDeliveriesOnlyInACloudFolderWithPaymentsAndVatIncludedPrices) {
    struct Case {
        const char* kind;
        bool pay;
        bool vatIncluded;
        bool hidden;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"local-only", true, true, false, false}, {"peppol", true, true, false, false},
        {"cloud", false, true, false, false},     {"cloud", true, false, false, false},
        {"cloud", true, true, true, false},       {"cloud", true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " pay " + (c.pay ? "on" : "off") + (c.vatIncluded ? " vat" : "") +
                     (c.hidden ? " hidden" : ""));
        setFolderKind("local-only");
        option("PAY", c.pay);
        JournalLDAO::deleteAllSync();
        journal("BL", "CD", c.vatIncluded, c.hidden);
        setFolderKind(c.kind);
        EXPECT_EQ(UiGenDashboard::turnoverOnDeliveries(), c.expected);
    }
    setFolderKind("local-only");
    EXPECT_THAT(logText(), HasSubstr("Turnover on deliveries: true, computed in "));
}

TEST_F(DashboardStatTest, DeliveriesMakeTheTurnoverWhenSoConfigured) {
    option("PAY", true);
    journal("BL", "CD", true);
    at(2024, 2, 1, 300.0);
    at(2024, 2, 2, 100.0, "CC");
    at(2024, 2, 3, 70.0, "CD");
    setFolderKind("cloud");
    const StatDashBoard s = turnover(2024, 2024);
    setFolderKind("local-only");
    EXPECT_EQ(s.listTO[0], 70.0);
    EXPECT_EQ(s.array[0][1], 70.0);
}

TEST_F(DashboardStatTest, TheTurnoverCountsTerminatedSalesOnly) {
    option("PAY", true);
    journal("BL", "CD", true);
    for (const std::string kind : {"cloud", "local-only"}) {
        // In the cloud folder the tickets (deliveries) make the turnover, else the invoices.
        const std::string type = kind == "cloud" ? "CD" : "CI";
        SCOPED_TRACE(kind + " " + type);
        ASSERT_EQ(DocLDAO::deleteAllSync(), "");
        doc({.journalType = type, .date = DateTime::local(2024, 2, 3, 10, 0), .bases = {20.66}});
        doc({.journalType = type, .date = DateTime::local(2024, 2, 3, 11, 0), .bases = {9.08}});
        // A ticket held at the till: not numbered yet and still being edited.
        doc({.journalType = type, .date = DateTime::local(2024, 2, 3, 12, 0), .bases = {8.22}, .number = 0,
             .isEditing = true});
        // Being edited keeps a numbered one out too.
        doc({.journalType = type, .date = DateTime::local(2024, 2, 3, 12, 10), .bases = {2.0}, .isEditing = true});
        // A paid ticket waiting for the number the server gives it at the export counts.
        doc({.journalType = type, .date = DateTime::local(2024, 2, 3, 12, 5), .bases = {1.0}, .number = 0});
        setFolderKind(kind);
        const StatDashBoard s = turnover(2024, 2024);
        setFolderKind("local-only");
        EXPECT_DOUBLE_EQ(s.listTO[0], 30.74);
        EXPECT_DOUBLE_EQ(s.listYTD[0], 30.74);
        EXPECT_DOUBLE_EQ(s.array[0][1], 30.74);
    }
}

TEST_F(DashboardStatTest, OpenOrdersDeliveriesAndPeppolCounts) {
    option("ORDER", true);
    journal("BL", "CD");
    doc({.journalType = "CO", .bases = {60.0, 40.0}});
    doc({.journalType = "CO", .bases = {5.0}, .isClosed = 1});
    doc({.journalType = "CO", .bases = {5.0}, .number = 0});
    doc({.journalType = "CO", .bases = {5.0}, .isEditing = true});
    doc({.journalType = "CO", .bases = {5.0}, .deleted = true});
    doc({.journalType = "CD", .bases = {50.0}});
    doc({.journalType = "CD", .bases = {5.0}, .posOperation = "SALE"});
    doc({.journalType = "CD", .bases = {5.0}, .journalId2 = "VF"});
    doc({.journalType = "CD", .bases = {5.0}, .isClosed = 1});
    // Peppol starts by default today.
    ASSERT_EQ(Settings::save("COMPANY_PEPPOL_START_DATE", DynValue(DateTime::local(2020, 1, 1))), "");
    doc({.journalType = "CI", .isToSendToPeppol = true});
    doc({.journalType = "CC", .isToSendToPeppol = true});
    doc({.journalType = "CI", .number = 0, .isToSendToPeppol = true});

    StatDashBoard s(2024, 2024);
    UiGenDashboard::_computeOrders(s);
    UiGenDashboard::_computeDeliveries(s);
    UiGenDashboard::_computeToSendToPeppol(s);
    EXPECT_EQ(s.countToDeliver, 1);
    EXPECT_EQ(s.amountToDeliver, 100.0);
    EXPECT_EQ(s.countToInvoice, 1);
    EXPECT_EQ(s.amountToInvoice, 50.0);
    EXPECT_EQ(s.countToSendToPeppol, 2);
    EXPECT_EQ(s.countRejectedByPeppol, 0);
    EXPECT_EQ(s.countToCheckPeppol, 0);
    // The same documents as the lists of whole records.
    EXPECT_EQ(must(DocListLDAO::getOpenOrders()).size(), 1u);
    EXPECT_EQ(must(DocListLDAO::getOpenDeliveries()).size(), 1u);
    const Json j = stored();
    EXPECT_EQ(j["countToDeliver"], 1);
    EXPECT_EQ(j["amountToInvoice"], 50.0);
    EXPECT_EQ(j["countToSendToPeppol"], 2);
}

TEST_F(DashboardStatTest, StreamedBasesAreThoseOfTheStoredRecords) {
    doc({.bases = {10.5, 2.0}});
    doc({.journalType = "CC", .bases = {}});
    doc({.date = std::nullopt, .bases = {0.0, 3.25}});
    std::vector<double> streamed;
    std::vector<std::string> types;
    const int64_t n = must(DocListLDAO::forEachBaseSumFilter({{"deleted", false}}, [&] { streamed.clear(); },
                                                             [&](const DocBaseSum& d) {
                                                                 streamed.push_back(d.bases);
                                                                 types.emplace_back(d.journalType);
                                                             }));
    EXPECT_EQ(n, 3);
    EXPECT_THAT(streamed, ElementsAre(12.5, 0.0, 3.25));
    EXPECT_THAT(types, ElementsAre("CI", "CC", "CI"));

    // A damaged list fails the read rather than counting as zero.
    at(2024, 1, 10, 1.0);
    at(2024, 6, 1, 1.0);
    // (Every document is marked for Peppol first: the worker below would count them.)
    ASSERT_EQ(Settings::save("COMPANY_PEPPOL_START_DATE", DynValue(DateTime::local(2020, 1, 1))), "");
    int64_t damagedId = 0;
    for (Doc d : must(DocListLDAO::getListFilter(0, {{"deleted", false}}))) {
        if (!d.totalBaseAmounts.empty() && d.totalBaseAmounts.front() == 10.5) damagedId = d.id;
        d.isToSendToPeppol = true;
        ASSERT_EQ(DocLDAO::justSaveSync(d), "");
    }
    ASSERT_NE(damagedId, 0);
    ASSERT_EQ(must(DocListLDAO::countDocToSendOrRejectedByPeppol(false)), 4);
    // On SQLite its text is spoilt; on the object database the record cannot be read.
    if (onObjectDb()) SyncAndStoreService::get().putRawForTest("Doc", damagedId, "not a record");
    else
        ASSERT_EQ(SqliteService::tryExecuteSqlSync("UPDATE [Doc] SET [totalBaseAmounts] = '1,5|2' WHERE [id] = ?",
                                                   {damagedId}),
                  "");
    Result<int64_t> damaged = DocListLDAO::forEachBaseSumFilter({}, nullptr, [](const DocBaseSum&) {});
    ASSERT_FALSE(damaged.ok());
    EXPECT_THAT(damaged.error(), HasSubstr(onObjectDb() ? "record " + std::to_string(damagedId) + " of Doc" : "1,5"));
    StatDashBoard s(2024, 2024);
    EXPECT_THROW(UiGenDashboard::_computeTurnover(s, DateTime::local(2024, 3, 15)), std::runtime_error);

    // In the worker the steps after it are skipped, and the record still ends done.
    UiGenDashboard screen;
    screen._computeAll(true);
    BackgroundWorker::waitAll();
    const Json j = stored();
    EXPECT_EQ(j["titleRows"], Json::parse(R"(["2024"])"));
    EXPECT_EQ(j["countToSendToPeppol"], 0);
    EXPECT_EQ(j["computingTO"], false);
    EXPECT_EQ(j["computingToInvoice"], false);
    EXPECT_TRUE(j["dateLastCompute"].is_string());
    EXPECT_FALSE(UiGenDashboard::isComputing());
}

TEST_F(DashboardStatTest, OrdersOffAndNoDeliveryJournalLeaveTheirFiguresUnsaved) {
    option("ORDER", false);
    doc({.journalType = "CO", .bases = {60.0}});
    StatDashBoard s(2024, 2024);
    s.countToDeliver = 7;
    s.amountToDeliver = 7.5;
    s.countToInvoice = 9;
    UiGenDashboard::_computeOrders(s);
    UiGenDashboard::_computeDeliveries(s);
    EXPECT_EQ(s.countToDeliver, 7);
    EXPECT_EQ(s.amountToDeliver, 7.5);
    EXPECT_EQ(s.countToInvoice, 9);
    EXPECT_TRUE(stored().is_null());
}

TEST_F(DashboardStatTest, StockCountsTheOrderingRecordsAfterTheTaskRanInPlace) {
    auto line = [](const std::string& item, double available, double future, double min) {
        ItemOrder o(0, item, "", "");
        o.isRowToOrder = true;
        o.stockAvailableQty = available;
        o.stockFutureQty = future;
        o.stockMin = min;
        return o;
    };
    std::vector<ItemOrder> lines = {line("A", 1, 6, 5), line("B", 5, -1, 0), line("C", 9, 2, 3), line("D", 5, 5, 5)};
    ASSERT_EQ(ItemOrderLDAO::saveListSync(lines, std::nullopt), "");

    StatDashBoard s(2024, 2024);
    s.stockLowerMin = 42;
    option("STOCK", false);
    UiGenDashboard::_computeStock(s);
    EXPECT_EQ(s.stockLowerMin, 42);
    EXPECT_TRUE(stored().is_null());

    option("STOCK", true);
    UiGenDashboard::_computeStock(s);
    EXPECT_EQ(s.stockLowerMin, 1);
    EXPECT_EQ(s.futureStockLowerZero, 1);
    EXPECT_EQ(s.futureStockLowerMin, 2);
    EXPECT_EQ(stored()["futureStockLowerMin"], 2);

    // A registered task runs first, on this thread, and its records are counted.
    BaseBL task;
    task.taskCode = "process.OrderToSupplier";
    task.taskLabel = [] { return std::string("Order to supplier"); };
    auto seen = std::make_shared<std::optional<std::thread::id>>();
    task.isolate = [seen, line](IsolateArgs& args) {
        ProcessBL p = BaseBL::getProcessAndRestoreEnvironment(args);
        *seen = std::this_thread::get_id();
        // Incremental: the review's edits of the items that did not change stay.
        EXPECT_FALSE(std::any_cast<ProcessOrderToSupplierParameters>(args.at("parameters")).recomputeAll);
        std::vector<ItemOrder> more = {line("E", -2, -2, 0)};
        EXPECT_EQ(ItemOrderLDAO::saveListSync(more, std::nullopt), "");
        ProcessLDAO::endSync(p, 2);
    };
    UiGenDashboard::_computeStock(s, task);
    EXPECT_EQ(*seen, std::this_thread::get_id());
    EXPECT_EQ(s.stockLowerMin, 2);
    EXPECT_EQ(s.futureStockLowerZero, 2);
    EXPECT_EQ(s.futureStockLowerMin, 3);
}

// ---- The start guard, with a real worker.

// Holds each worker at its start until released; counts the workers that got there.
struct HeldWorkers {
    std::atomic<int> started{0};
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
};

TEST_F(DashboardStatTest, RefreshWhileTheWorkerRunsStartsNothingAndTheNextTickAfterItDoes) {
    at(2024, 2, 1, 300.0);
    auto held = std::make_shared<HeldWorkers>();
    UiGenDashboard::setWorkerStartHookForTest([held](IsolateArgs&) {
        ++held->started;
        held->released.wait();
    });
    UiGenDashboard screen;
    screen._computeAll(true);
    EXPECT_TRUE(UiGenDashboard::isComputing());
    EXPECT_TRUE(screen.stat.computingTO);
    EXPECT_TRUE(stored()["computingTO"]);

    // The refresh button: documents changed, and forced.
    ASSERT_EQ(DocLDAO::setUpdated(true), "");
    screen._computeAll(true);
    screen._computeAll();
    EXPECT_EQ(BackgroundWorker::runningCount(), 1u);
    EXPECT_TRUE(DocLDAO::updated());

    held->release.set_value();
    BackgroundWorker::waitAll();
    EXPECT_EQ(held->started, 1);
    EXPECT_FALSE(UiGenDashboard::isComputing());
    EXPECT_EQ(stored()["computingTO"], false);
    EXPECT_EQ(stored()["listTO"], Json::parse("[300.0]"));

    // The first tick after it ended starts the next one.
    screen._computeAll();
    BackgroundWorker::waitAll();
    EXPECT_EQ(held->started, 2);
    EXPECT_FALSE(DocLDAO::updated());
    // Nothing changed since: the tick starts nothing.
    screen._computeAll();
    BackgroundWorker::waitAll();
    EXPECT_EQ(held->started, 2);
}

TEST_F(DashboardStatTest, FlagsLeftByAFailedWorkerNeverBlock) {
    at(2024, 2, 1, 300.0);
    // Left by a worker of an earlier run that died.
    StatDashBoard left(2024, 2024);
    left.computing();
    ASSERT_EQ(UiGenDashboard::saveStat(left), "");

    // This run's worker cannot restore its environment, then one throws at its start.
    std::atomic<int> attempt{0};
    UiGenDashboard::setWorkerStartHookForTest([&attempt](IsolateArgs& args) {
        const int n = ++attempt;
        if (n == 1) args["logLevel"] = std::string("verbose");
        if (n == 2) throw std::runtime_error("worker lost");
    });
    UiGenDashboard screen;
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        ASSERT_EQ(DocLDAO::setUpdated(true), "");
        screen._computeAll();
        BackgroundWorker::waitAll();
        EXPECT_EQ(attempt, n);
        EXPECT_FALSE(UiGenDashboard::isComputing());
        EXPECT_EQ(stored()["computingTO"], true);
    }

    ASSERT_EQ(DocLDAO::setUpdated(true), "");
    screen._computeAll();
    BackgroundWorker::waitAll();
    EXPECT_EQ(attempt, 3);
    const Json j = stored();
    EXPECT_EQ(j["computingTO"], false);
    EXPECT_EQ(j["listTO"], Json::parse("[300.0]"));
}

TEST_F(DashboardStatTest, NothingStartsWithoutAChangeOrAnOpenFolder) {
    std::atomic<int> started{0};
    UiGenDashboard::setWorkerStartHookForTest([&started](IsolateArgs&) { ++started; });
    UiGenDashboard screen;
    ASSERT_EQ(DocLDAO::setUpdated(false), "");
    screen._computeAll();
    // Without the store of the engine in use the folder is not open.
    if (onObjectDb()) SyncAndStoreService::close();
    else SessionService::setSqlite(false);
    screen._computeAll(true);
    if (onObjectDb()) reopenStore();
    else SessionService::setSqlite(true);
    BackgroundWorker::waitAll();
    EXPECT_EQ(started, 0);
    EXPECT_TRUE(stored().is_null());
    SqliteService::close();
    screen._computeAll(true);
    BackgroundWorker::waitAll();
    EXPECT_EQ(started, 0);
}

TEST_F(DashboardStatTest, AStoredTextThatDoesNotReadIsLoggedOncePerText) {
    // Texts of their own: what was logged once stays known for the whole process.
    static int run = 0;
    const std::string mark = std::to_string(++run);
    setSetting(UiGenDashboard::kSettingDashboard,
               DynValue(std::string(R"({"titleRows":["run )") + mark + R"("],"yearFrom":2024.0})"));
    for (int tick = 0; tick < 3; ++tick) EXPECT_EQ(UiGenDashboard::getStat(2022, 2023), StatDashBoard(2022, 2023));
    setSetting(UiGenDashboard::kSettingDashboard, DynValue(std::string("{broken ") + mark));
    for (int tick = 0; tick < 3; ++tick) EXPECT_EQ(UiGenDashboard::getStat(2022, 2023), StatDashBoard(2022, 2023));
    EXPECT_EQ(countOf(logText(), "Error in getStat:\n"), 2u);
}

}  // namespace
}  // namespace neska
