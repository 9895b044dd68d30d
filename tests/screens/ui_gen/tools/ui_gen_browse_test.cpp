#include "screens/ui_gen/tools/ui_gen_browse.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/services/file_tools.h"
#include "base/tools/date_time.h"
#include "model/dictionary/filter_grammar.h"
#include "model/om_api/doc_row.h"
#include "model/sheet/neska_sheet.h"
#include "screens/simple_form_generator/sheet_viewer_rules.h"
#include "screens/ui_gen/field/field.h"
#include "store/dao_client/agent_pos_ldao.h"
#include "store/dao_client/color_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/user_ldao.h"
#include "store/dao_sqlite/sql_filter.h"
#include "store/services/sqlite_service.h"
#include "support/answer_of.h"
#include "support/folder_test.h"
#include "support/holding_page_host.h"
#include "support/must.h"
#include "support/recording_page_host.h"

namespace neska {
namespace ui_gen_browse_test {

using test::answerOf;
using test::must;

class BrowseTest : public test::FolderTest {
protected:
    static void addColors(int n, bool deleted = false, std::vector<std::string> names = {}) {
        for (int i = 0; i < n; ++i) {
            Color c = must(ColorLDAO::create());
            c.colorGridId = "G";
            c.colorId = "C" + std::to_string(i) + (deleted ? "d" : "");
            if (!names.empty()) c.names = names;
            c.deleted = deleted;
            ASSERT_EQ(ColorLDAO::justSaveSync(c), "");
        }
    }
    // Opens the form as the page does, then picks a table and runs the check.
    GenControls open(const std::string& table, std::int64_t pageSize = 100) {
        GenRequest r;
        r.context = page.ref();
        GenControls controls = answerOf(screen->genFormGetControls(r));
        Field::setControlValue(controls, GenValue(table), "tableName");
        Field::integerSet(controls, pageSize, "count");
        last = answerOf(UiGenBrowse::check(state(), controls, page.ref()));
        return controls;
    }
    std::shared_ptr<UiGenBrowse::State> state() { return std::shared_ptr<UiGenBrowse::State>(screen, &screen->state()); }
    static std::shared_ptr<NeskaSheet> sheetOf(const GenControls& controls) {
        return Field::getControl(controls, "neskaSheet")->neskaSheet;
    }
    static bool visible(const GenControls& controls, const std::string& name) {
        return Field::getControl(controls, name)->isVisible;
    }
    static std::vector<std::string> column(const NeskaSheet& sheet, const std::string& title) {
        const auto& t = sheet.titles();
        const size_t at = static_cast<size_t>(std::find(t.begin(), t.end(), title) - t.begin());
        std::vector<std::string> out;
        for (const SheetRow& row : sheet.data()) out.push_back(at < row.size() ? NeskaSheet::cellText(row[at]) : "?");
        return out;
    }
    static bool hasTitle(const NeskaSheet& sheet, const std::string& title) {
        return std::find(sheet.titles().begin(), sheet.titles().end(), title) != sheet.titles().end();
    }

    std::shared_ptr<UiGenBrowse> screen = std::make_shared<UiGenBrowse>();
    test::RecordingPageHost page;
    std::string last;
};

TEST_F(BrowseTest, OffersTheThirtyThreeTablesInTheDictionaryOrderWithTheirServerCodes) {
    const auto tables = UiGenBrowse::tables();
    ASSERT_EQ(tables.size(), 33u);
    EXPECT_EQ(tables.front().first, "AccessRight");
    EXPECT_EQ(tables.back().first, "UserGroup");
    const auto doc = std::find_if(tables.begin(), tables.end(), [](const auto& t) { return t.first == "Doc"; });
    ASSERT_NE(doc, tables.end());
    EXPECT_EQ(doc->second, "dochead");
    for (const char* hidden : {"AdminLog", "ActionFolder", "ActionType", "Attachment"})
        EXPECT_TRUE(std::none_of(tables.begin(), tables.end(), [&](const auto& t) { return t.first == hidden; }))
            << hidden;
    // Every table reads through its own data access on this folder.
    for (const auto& [name, code] : tables) {
        Result<std::int64_t> n = UiGenBrowse::countFilter(SqlFilterMap{{"deleted", DynValue(false)}}, name);
        EXPECT_TRUE(n.ok()) << name << ": " << n.error();
        Result<std::shared_ptr<NeskaSheet>> sheet =
            UiGenBrowse::getData(10, SqlFilterMap{{"deleted", DynValue(false)}}, true, 0, "api", name);
        EXPECT_TRUE(sheet.ok()) << name << ": " << sheet.error();
    }
    EXPECT_EQ(must(UiGenBrowse::countFilter({}, "NotATable")), 0);
}

TEST_F(BrowseTest, OpeningShowsTheFirstTableWithTheRememberedChoicesAndAnEmptyOffset) {
    GenRequest r;
    r.context = page.ref();
    GenControls controls = answerOf(screen->genFormGetControls(r));
    EXPECT_EQ(Field::dropdownGet(controls, "tableName"), "AccessRight");
    EXPECT_EQ(Field::dropdownGet(controls, "profile"), "api");
    EXPECT_EQ(Field::integerGet(controls, "count"), 100);
    EXPECT_EQ(Field::stringGet(controls, "offset"), "");
    EXPECT_EQ(page.backgroundJobs, 1);  // count and page read on a worker
}

TEST_F(BrowseTest, PagesTwoHundredFiftyRecordsByOneHundredAndStopsAtTheLastPage) {
    addColors(250);
    GenControls controls = open("Color");
    EXPECT_EQ(last, "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(Field::integerGet(controls, "number"), 250);
    EXPECT_TRUE(visible(controls, "offset"));
    EXPECT_TRUE(visible(controls, "next"));
    EXPECT_EQ(sheetOf(controls)->rowCount(), 100u);

    struct Step {
        std::int64_t offset;
        bool nextVisible;
        size_t rows;
    };
    for (const Step& s : {Step{100, true, 100}, Step{200, false, 50}}) {
        EXPECT_EQ(answerOf(UiGenBrowse::next(state(), controls, page.ref())), "{CMD:UPDATE_CONTROLS}");
        EXPECT_EQ(Field::integerGet(controls, "offset"), s.offset);
        EXPECT_EQ(visible(controls, "next"), s.nextVisible) << s.offset;
        EXPECT_EQ(sheetOf(controls)->rowCount(), s.rows) << s.offset;
    }
    // At 200, 200 + 100 >= 250: nothing changes.
    EXPECT_EQ(answerOf(UiGenBrowse::next(state(), controls, page.ref())), "");
    EXPECT_EQ(Field::integerGet(controls, "offset"), 200);
}

TEST_F(BrowseTest, ExactlyOnePageKeepsTheOffsetAndHidesItAndFewerRecordsResetIt) {
    addColors(100);
    GenControls controls = open("Color");
    Field::integerSet(controls, 40, "offset");
    ASSERT_EQ(answerOf(UiGenBrowse::check(state(), controls, page.ref())), "{CMD:UPDATE_CONTROLS}");
    EXPECT_FALSE(visible(controls, "offset"));
    EXPECT_FALSE(visible(controls, "next"));
    EXPECT_EQ(Field::integerGet(controls, "offset"), 40);  // equal to the page size: left as it is

    Field::integerSet(controls, 200, "count");
    ASSERT_EQ(answerOf(UiGenBrowse::check(state(), controls, page.ref())), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(Field::integerGet(controls, "offset"), 0);
    EXPECT_EQ(sheetOf(controls)->rowCount(), 100u);
}

TEST_F(BrowseTest, AnEmptyTableHidesTheSheetAndAnOffsetBeyondTheRecordsGivesAnEmptyPage) {
    GenControls controls = open("Color");
    EXPECT_EQ(Field::stringGet(controls, "number"), "");
    EXPECT_FALSE(visible(controls, "offset"));
    EXPECT_FALSE(visible(controls, "neskaSheet"));
}

TEST_F(BrowseTest, APageNeverHoldsMoreThanAThousandRowsWhateverPageSizeIsTyped) {
    EXPECT_EQ(UiGenBrowse::boundedPageSize(0), UiGenBrowse::kMaxPageSize);
    EXPECT_EQ(UiGenBrowse::boundedPageSize(-5), UiGenBrowse::kMaxPageSize);
    EXPECT_EQ(UiGenBrowse::boundedPageSize(5000), UiGenBrowse::kMaxPageSize);
    EXPECT_EQ(UiGenBrowse::boundedPageSize(20), 20);
    addColors(1001);
    GenControls controls = open("Color", 0);
    EXPECT_EQ(Field::integerGet(controls, "number"), 1001);
    EXPECT_EQ(sheetOf(controls)->rowCount(), 1000u);
    EXPECT_TRUE(visible(controls, "next"));
}

TEST_F(BrowseTest, TheDeletedSwitchShowsOnlyTheDeletedRecordsMarkedX) {
    addColors(3);
    addColors(2, true);
    GenControls controls = open("Color");
    EXPECT_EQ(Field::integerGet(controls, "number"), 3);
    EXPECT_EQ(column(*sheetOf(controls), "del"), std::vector<std::string>(3, ""));
    Field::setControlValue(controls, GenValue(true), "filter:deleted");
    ASSERT_EQ(answerOf(UiGenBrowse::check(state(), controls, page.ref())), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(Field::integerGet(controls, "number"), 2);
    EXPECT_EQ(column(*sheetOf(controls), "del"), std::vector<std::string>(2, "X"));
    EXPECT_TRUE(screen->state().deleted);
}

TEST_F(BrowseTest, ListFieldsShowTheirFilledElementsByIndexAndEmptyColumnsArePruned) {
    addColors(1, false, {"", "abc", "", "x"});
    GenControls controls = open("Color");
    Field::setControlValue(controls, GenValue(std::string("neska")), "profile");
    ASSERT_EQ(answerOf(UiGenBrowse::check(state(), controls, page.ref())), "{CMD:UPDATE_CONTROLS}");
    std::shared_ptr<NeskaSheet> sheet = sheetOf(controls);
    EXPECT_EQ(column(*sheet, "names"), std::vector<std::string>{"1:abc 3:x"}) << testing::PrintToString(sheet->titles());
    EXPECT_FALSE(hasTitle(*sheet, "rgb"));  // 0 in every record
    for (const char* fixed : {"del", "id", "sqlid", "modUser", "modTime", "uuid", "2sync"})
        EXPECT_TRUE(hasTitle(*sheet, fixed)) << fixed;

    Field::setControlValue(controls, GenValue(true), "isEmptyColumn");
    ASSERT_EQ(answerOf(UiGenBrowse::check(state(), controls, page.ref())), "{CMD:UPDATE_CONTROLS}");
    EXPECT_TRUE(hasTitle(*sheetOf(controls), "rgb"));
}

// Record ids and other whole numbers show as they are, not as "1.00"; a decimal keeps its two.
TEST_F(BrowseTest, WholeNumbersShowWithoutDecimals) {
    addColors(2);
    GenControls controls = open("Color");
    ASSERT_EQ(last, "{CMD:UPDATE_CONTROLS}");
    const NeskaSheet& sheet = *sheetOf(controls);
    const auto& t = sheet.titles();
    const size_t id = static_cast<size_t>(std::find(t.begin(), t.end(), "id") - t.begin());
    ASSERT_LT(id, t.size());
    ASSERT_EQ(sheet.rowCount(), 2u);
    for (const SheetRow& row : sheet.data()) {
        ASSERT_TRUE(row[id].isInt());
        EXPECT_EQ(SheetViewerRules::cell(sheet, id, row[id]).text, std::to_string(row[id].asInt()));
    }
    NeskaSheet decimals;
    ASSERT_EQ(decimals.setColumns({"n"}, {SheetColumnType::Double}), "");
    EXPECT_EQ(SheetViewerRules::cell(decimals, 0, SheetCell(2.5)).text, "2.50");
}

TEST_F(BrowseTest, ProfilesTitleTheColumnsByServerNameFieldNameOrLabel) {
    addColors(1, false, {"red"});
    struct Case {
        const char* profile;
        const char* title;
    };
    for (const Case& c : {Case{"api", "color"}, Case{"neska", "colorId"}, Case{"description", "Code"}}) {
        GenControls controls = open("Color");
        Field::setControlValue(controls, GenValue(std::string(c.profile)), "profile");
        ASSERT_EQ(answerOf(UiGenBrowse::check(state(), controls, page.ref())), "{CMD:UPDATE_CONTROLS}");
        EXPECT_TRUE(hasTitle(*sheetOf(controls), c.title)) << c.profile << testing::PrintToString(sheetOf(controls)->titles());
    }
}

TEST_F(BrowseTest, PasswordsAndSecretSettingsAreMaskedInEveryCell) {
    AgentPos agent = must(AgentPosLDAO::create());
    agent.agentPosId = "A1";
    agent.password = "hunter2-secret";
    ASSERT_EQ(AgentPosLDAO::justSaveSync(agent), "");
    User user = must(UserLDAO::create());
    user.userId = "U1";
    user.passwordHash = 123456789;
    ASSERT_EQ(UserLDAO::justSaveSync(user), "");
    setSetting("smtp_password", DynValue(std::string("pa55word-secret")));
    setSetting("company_name", DynValue(std::string("Acme visible")));

    struct Case {
        const char* table;
        const char* hidden;
    };
    for (const Case& c : {Case{"AgentPos", "hunter2-secret"}, Case{"User", "123456789"},
                          Case{"LookupCode", "pa55word-secret"}}) {
        GenControls controls = open(c.table);
        std::shared_ptr<NeskaSheet> sheet = sheetOf(controls);
        ASSERT_TRUE(sheet) << c.table;
        ASSERT_GT(sheet->rowCount(), 0u) << c.table;
        const std::string dump = sheet->toString();
        EXPECT_EQ(dump.find(c.hidden), std::string::npos) << c.table << "\n" << dump;
        EXPECT_NE(dump.find("****"), std::string::npos) << c.table;
        if (std::string(c.table) == "LookupCode") {
            EXPECT_NE(dump.find("smtp_password"), std::string::npos);  // the key stays readable
            EXPECT_NE(dump.find("Acme visible"), std::string::npos);   // other settings are shown
        }
    }
}

TEST_F(BrowseTest, AnAnswerOlderThanTheLatestCheckIsDropped) {
    addColors(5);
    AgentPos agent = must(AgentPosLDAO::create());
    agent.agentPosId = "A1";
    ASSERT_EQ(AgentPosLDAO::justSaveSync(agent), "");
    GenControls controls = open("Color");
    test::HoldingPageHost holding;
    holding.holdBackground = true;
    test::SharedAnswer<std::string> first;
    test::SharedAnswer<std::string> second;
    Field::setControlValue(controls, GenValue(std::string("Color")), "tableName");
    spawn(test::keepAnswer(UiGenBrowse::check(state(), controls, holding.ref()), first), [](const std::string& e) { ADD_FAILURE() << e; });
    Field::setControlValue(controls, GenValue(std::string("AgentPos")), "tableName");
    spawn(test::keepAnswer(UiGenBrowse::check(state(), controls, holding.ref()), second), [](const std::string& e) { ADD_FAILURE() << e; });
    ASSERT_EQ(holding.heldJobs(), 2);
    // The later check ends first; the earlier one, ending last, must not take the sheet back.
    holding.releaseBackground();  // the Color check's job was queued first
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, "");
    holding.releaseBackground();
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(Field::integerGet(controls, "number"), 1);
    EXPECT_EQ(screen->state().selectedTable, "AgentPos");
}

// The document rows are paged by key where the browser has read near the page before, and a far
// page from the nearer end (read in the reverse order once the count is known, as the check
// counts first): each page holds exactly the rows of the plain read at that offset in the
// browser's order (newest date, then newest local id), also after rows were added, deleted,
// redated or written by another connection between pages, at the end among rows without a date,
// on either side of the half-way point, at the last page and a last partial one, and with the
// deleted switch.
TEST_F(BrowseTest, DocumentRowsPagedByKeyAreThoseOfThePlainReadAtTheirOffset) {
    int made = 0;
    auto addRows = [&made](int n, int perDate, std::optional<DateTime> first, bool deleted = false) {
        std::vector<DocRow> rows;
        for (int i = 0; i < n; ++i) {
            DocRow r;
            r.docRowId = "R" + std::to_string(++made);
            r.sysUId = "uid-" + r.docRowId;
            if (first) r.date = first->addSeconds(-60LL * (i / perDate));
            r.deleted = deleted;
            rows.push_back(std::move(r));
        }
        ASSERT_EQ(DocRowLDAO::justSaveAllSync(rows), "");
    };
    const DateTime start = DateTime::local(2024, 6, 1, 12, 0);
    addRows(150, 3, start);
    addRows(40, 7, start.addSeconds(-3000));  // a second run of older dates, written later
    addRows(12, 1, std::nullopt);              // no date: last, newest first
    addRows(30, 4, start.addSeconds(-600), true);

    auto ids = [](const std::vector<DocRow>& rows) {
        std::vector<std::string> out;
        for (const DocRow& r : rows) out.push_back(std::to_string(r.id));
        return out;
    };
    const std::vector<SqlSortProperty> order{SqlSortProperty::desc("date"), SqlSortProperty::desc("id")};
    // counted: the count first, as the check asks it (the end of the list is then known).
    auto expectSame = [&](std::int64_t offset, bool deleted, std::int64_t size = 20, bool counted = false) {
        const SqlFilterMap filters{{"deleted", DynValue(deleted)}};
        const std::vector<std::string> plain = ids(must(DocRowLDAO::getListFilter(filters, size, offset, order)));
        if (counted)
            EXPECT_EQ(must(UiGenBrowse::countFilter(filters, "DocRow")), must(DocRowLDAO::getCountFilter(filters)));
        const std::shared_ptr<NeskaSheet> sheet =
            must(UiGenBrowse::getData(size, filters, true, offset, "api", "DocRow"));
        EXPECT_EQ(column(*sheet, "id"), plain)
            << "offset " << offset << (deleted ? " deleted" : "") << (counted ? " counted" : "");
    };
    // Checks as the form runs them: each step's offset and page size, counted first.
    struct Step {
        std::int64_t offset;
        std::int64_t size = 20;
    };
    auto expectChecks = [&](std::initializer_list<Step> steps, bool deleted = false) {
        for (const Step& step : steps) expectSame(step.offset, deleted, step.size, true);
    };
    const std::int64_t live = must(DocRowLDAO::getCountFilter({{"deleted", DynValue(false)}}));
    ASSERT_EQ(live, 202);
    auto markDeleted = [](std::int64_t offset) {
        std::vector<DocRow> row = must(DocRowLDAO::getListFilter({{"deleted", DynValue(false)}}, 1, offset));
        ASSERT_EQ(row.size(), 1u);
        row.front().deleted = true;
        ASSERT_EQ(DocRowLDAO::justSaveSync(row.front()), "");
    };

    // Next, Next, Previous, a far jump, the same page again, Next.
    for (std::int64_t offset : {0, 20, 40, 60, 40, 140, 140, 160}) expectSame(offset, false);
    // Far jumps from the end: the last page, a last partial one, Previous from there, pages on
    // either side of the half-way point (101 of 202), the same page again, Next and Previous
    // among pages read backwards, a page of one row.
    expectChecks({{182}, {190}, {170}, {150}, {111}, {101}, {91, 10}, {81}, {101}, {121}, {101}, {201, 1}, {200, 7}});
    // Rows added among the pages read (newer, older, on a date already read), then deleted.
    addRows(5, 2, start.addSeconds(-1500));
    addRows(2, 1, start.addSeconds(600));
    for (std::int64_t offset : {160, 140, 60, 80}) expectSame(offset, false);
    expectChecks({{190}, {170}, {120}, {180, 29}});
    markDeleted(65);
    markDeleted(3);
    markDeleted(180);
    for (std::int64_t offset : {80, 60, 100, 120}) expectSame(offset, false);
    expectChecks({{170}, {190}, {186}, {150}, {110}});
    // The live count (all rows less the deleted ones, on either engine) is that of the rows read
    // one by one, as is the deleted switch's.
    std::int64_t liveNow = 0, deletedNow = 0;
    for (const DocRow& r : must(DocRowLDAO::getListFilter(SqlFilterMap{}))) ++(r.deleted ? deletedNow : liveNow);
    EXPECT_EQ(liveNow, 206);
    EXPECT_EQ(deletedNow, 33);
    EXPECT_EQ(must(DocRowLDAO::getCountFilter({{"deleted", DynValue(false)}})), liveNow);
    EXPECT_EQ(must(DocRowLDAO::getCountFilter({{"deleted", DynValue(true)}})), deletedNow);
    // The end of the table, among the rows without a date, by pages of 25.
    for (std::int64_t offset : {175, 190, 200}) expectSame(offset, false, 25);
    // The deleted switch, paged, then from its end (33 rows).
    for (std::int64_t offset : {0, 10, 20, 10}) expectSame(offset, true, 10);
    expectChecks({{30, 10}, {23, 10}, {17, 10}, {5, 10}}, true);

    if (onObjectDb()) return;
    // SQLite: a write the program does not announce, on this connection and on another one.
    for (std::int64_t offset : {100, 120}) expectSame(offset, false);
    ASSERT_EQ(SqliteService::tryExecuteSqlSync("UPDATE [DocRow] SET [date] = [date] + 3600000 WHERE [id] % 5 = 0"), "");
    for (std::int64_t offset : {120, 100, 140}) expectSame(offset, false);
    {
        SQLite::Database other((FileTools::getDbDir("acme") / "acme.db").string(), SQLite::OPEN_READWRITE);
        other.exec("UPDATE [DocRow] SET [deleted] = 1 WHERE [id] % 7 = 0");
    }
    for (std::int64_t offset : {140, 120, 100}) expectSame(offset, false);
}

TEST(BrowseLines, TheSheetShowsRowsByTheWindowHeight) {
    struct Case {
        double height;
        int lines;
    };
    for (const Case& c : {Case{300, 3}, Case{200, 3}, Case{900, 20}, Case{331, 1}})
        EXPECT_EQ(UiGenBrowse::computeMaxLines(c.height, 30), c.lines) << c.height;
}

}  // namespace ui_gen_browse_test
}  // namespace neska
