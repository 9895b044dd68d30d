/*
 * Saves records through SqliteService::saveObj, then checks both the raw column values found by
 * plain SQL and the records that getObj builds from them. A save puts the row's id into the
 * record, and the later selects and rereads find the row by that id. Values that saveObj would not
 * write itself are planted by a raw UPDATE on a row saved beforehand. Many tests read the same row
 * twice, once from a row selected whole and once from the cursor of the running statement, and
 * expect the same record or the same error text from both. The database has to be open on the
 * thread before any of this, which the fixture sees to.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "model/dictionary/tables/dic_action.h"
#include "model/dictionary/tables/dic_admin_log.h"
#include "model/dictionary/tables/dic_doc.h"
#include "model/dictionary/tables/dic_item_order.h"
#include "model/dictionary/tables/dic_lookup_code.h"
#include "model/dictionary/tables/dic_lookup_table.h"
#include "model/om_api/action.h"
#include "model/om_api/admin_log.h"
#include "model/om_api/doc.h"
#include "model/om_api/lookup_code.h"
#include "store/dao_sqlite/sqlite_record_map.h"
#include "store/dao_sqlite/sqlite_schema.h"
#include "model/om_client/item_order.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "store/services/sqlite_service.h"
#include "support/folder_state.h"
#include "support/must.h"
#include "support/temp_dir.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/string_tools.h"

namespace neska {
namespace {

// Gives each test its own fixture object, so the records, dictionaries and sandbox of one test are
// not those of the next. The helpers that return a value report problems with EXPECT or by
// throwing, because the ASSERT macros of googletest can only be used in functions returning void.
class SqliteRecordMapTest : public ::testing::Test {
protected:
    // The sandbox members are built with the fixture object, so they are in place before the
    // database is opened here. A fatal failure in SetUp makes googletest skip the test body, so no
    // test runs without a database.
    void SetUp() override { ASSERT_TRUE(SqliteService::open("acme")) << SqliteService::lastError; }

    // The stored row of a record, as the stores select it.
    static SqlRow row(const std::string& table, int64_t id, bool isLocal = false) {
        // The table name is spliced into the text because an SQL parameter can stand for a value
        // but not for a name; the id is bound. isLocal picks the local database and must match the
        // table.
        auto rows = SqliteService::trySelectSqlSync("SELECT * FROM [" + table + "] WHERE [id] = ?", {id}, isLocal);
        // The result is tested for success before its size is looked at, as a failed select has no
        // rows to count. The exception ends the test at once, which keeps front() from being
        // called on an empty set.
        if (!rows.ok() || rows->size() != 1) throw std::runtime_error("no row " + std::to_string(id) + " in " + table);
        return rows->front();
    }
    // The record of the first row of a statement read in place from the stepped statement, as the
    // stores read it; the error of getObj, or of the statement.
    template <typename R>
    static std::string readInPlace(R& record, const std::string& sql, const SqlValues& values,
                                   const std::shared_ptr<const DicTable>& dic, bool isLocal = false) {
        // Two errors can arise: the one getObj gives for the row, caught here by the callback, and
        // the one of the statement, returned by the read itself. If the statement yields no row
        // the callback does not run and both stay empty, so an empty answer alone does not prove
        // that a record was filled; the tests also check the record's contents.
        std::string error;
        const std::string failed = SqliteService::tryReadSqlSync(
            sql, values, nullptr,
            [&](const SqlCursor& c) {
                // The record has to be filled inside the callback, while the statement stands on
                // the row. Returning false then ends the read after this first row, where the
                // nested read further down returns true to go on to the next.
                error = SqliteService::getObj(record, c, dic);
                return false;
            },
            isLocal);
        // An error of the statement comes before that of getObj, since a failed statement makes
        // whatever the callback saw incomplete.
        return failed.empty() ? error : failed;
    }
    // Reads the record back into a fresh object, so that a column getObj skips shows up as a
    // default instead of the value saved. It needs the id that saveObj has set, and it asks the
    // dictionary whether the table lives in the local database, so callers need not say.
    template <typename R>
    static R reread(const R& saved, const DicTable& dic) {
        R fresh;
        EXPECT_EQ(SqliteService::getObj(fresh, row(dic.name, saved.id, SqliteService::isLocalTable(dic)), dic), "");
        return fresh;
    }
    // A code saved, then that column of its row set to that stored text with raw SQL; its id.
    int64_t plantedCode(const std::string& column, const std::string& stored) {
        // The row is first made by a normal save, so the other columns hold valid values and a
        // failing read can only be due to the planted one. The raw UPDATE then goes round the
        // formatting done by saveObj, which could not produce texts such as '1,5' in a list of
        // numbers.
        LookupCode code;
        code.code = "K";
        code.sysUId = "u";
        EXPECT_EQ(SqliteService::saveObj(code, codes, true), "");
        EXPECT_EQ(SqliteService::tryExecuteSqlSync("UPDATE [LookupCode] SET [" + column + "] = ? WHERE [id] = ?",
                                                   {stored, code.id}),
                  "");
        return code.id;
    }
    // Reads the whole log of the day as one text to search in. If the file does not exist nothing
    // is copied and the answer is an empty text, so a search in it fails the test instead of
    // ending it with an error.
    std::string log() {
        std::ifstream in(LogService::dailyLogFilePath());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Members are built in this order and destroyed in the reverse one, so the sandbox exists
    // before the folder state and outlives it. Moving it below the others would change that.
    test::SandboxHome home;
    test::FolderState state;
    DicLookupCode codes;
    // The same dictionary as codes, held by a shared pointer because the getObj that reads from a
    // cursor takes it in that form, while the one reading a whole row takes a plain reference.
    std::shared_ptr<const DicTable> sharedCodes = std::make_shared<DicLookupCode>();
};

TEST_F(SqliteRecordMapTest, ARecordWithOnlyItsUidStoresDefaultsAndReadsBackEmpty) {
    LookupCode c;
    c.sysUId = "u-1";
    ASSERT_EQ(SqliteService::saveObj(c, codes, true), "");
    ASSERT_GE(c.id, 1);
    const SqlRow stored = row("LookupCode", c.id);
    EXPECT_EQ(stored.text("sysUId"), "u-1");
    // A list without any filled element is stored as an empty text, and reading widens it again to
    // six empty elements. Numbers and dates that were not given are stored as 0, and a 0 in a date
    // column reads as no date.
    EXPECT_EQ(stored.text("valueAlphas"), "");
    EXPECT_EQ(stored.integer("lookupTableId"), 0);
    EXPECT_EQ(stored.integer("sysCreationDateTime"), 0);

    LookupCode back = reread(c, codes);
    EXPECT_EQ(back.id, c.id);
    EXPECT_EQ(back.sysUId, "u-1");
    EXPECT_EQ(back.code, "");
    EXPECT_EQ(back.valueComment, std::nullopt);  // a memo never given reads none, the record's default
    EXPECT_EQ(back.valueAlphas, std::vector<std::string>(6));  // the configured count
    EXPECT_FALSE(back.deleted);
    EXPECT_FALSE(back.sysCreationDateTime);
}

TEST_F(SqliteRecordMapTest, ALocalRecordWithNothingToWriteIsRefused) {
    // This table belongs to the local database, so each raw select on it passes true as its last
    // argument; without it the query would go to the other database.
    DicItemOrder dic;
    ItemOrder order(0, "", "", "");
    EXPECT_EQ(SqliteService::saveObj(order, dic, true), "Cannot add an empty 'ItemOrder'");
    EXPECT_EQ(SqliteService::trySelectSqlSync("SELECT * FROM [ItemOrder]", {}, true)->size(), 0u);

    // With a value it goes to the local database, and its id comes back.
    order.itemId = "I1";
    // Three zeros are all trailing zeros, so the stored list is an empty text and not '0|0|0'. The
    // item id is what gives the record something to write here.
    order.errors = {0, 0, 0};
    ASSERT_EQ(SqliteService::saveObj(order, dic, true), "");
    ASSERT_GE(order.id, 1);
    EXPECT_EQ(row("ItemOrder", order.id, true).text("errors"), "");
    ItemOrder back(0, "", "", "");
    // The target starts with a value that was not saved, so the check below can tell a list that
    // was left alone from one that was emptied or filled with zeros.
    back.errors = {7};
    EXPECT_EQ(SqliteService::getObj(back, row("ItemOrder", order.id, true), dic), "");
    EXPECT_EQ(back.itemId, "I1");
    EXPECT_EQ(back.errors, std::vector<int64_t>{7});  // sized by its data alone: an empty column leaves it
}

TEST_F(SqliteRecordMapTest, TextsAreStoredAsTheyAre) {
    // Each text goes into an ordinary text column and into the memo. The quotes, line breaks, SQL
    // fragment and accented letters have to come back unchanged, which holds only if they reach
    // the database as data and not as part of the statement.
    for (const std::string& text : {std::string(40, 'a'), std::string(41, 'b'), std::string("a,b"),
                                   std::string("it's"), std::string("line\nbreak\r"), std::string("x'); DROP TABLE [Color]; --"),
                                   std::string("été €")}) {
        LookupCode c;
        c.sysUId = "u";
        c.code = text;
        c.valueComment = text;
        ASSERT_EQ(SqliteService::saveObj(c, codes, true), "") << text;
        LookupCode back = reread(c, codes);
        EXPECT_EQ(back.code, text);
        EXPECT_EQ(back.valueComment, text);
    }
    // The list escape reads back as a bar in a single text too.
    LookupCode c;
    c.code = "a&#124;b";
    ASSERT_EQ(SqliteService::saveObj(c, codes, true), "");
    // The stored escape and a real bar cannot be told apart once read, so a single text that
    // contains this sequence does not come back as it was given.
    EXPECT_EQ(reread(c, codes).code, "a|b");
}

TEST_F(SqliteRecordMapTest, ListsAreJoinedWithBarsWithoutTrailingEmpties) {
    LookupCode c;
    // The two empty elements at the end are dropped, while the one in the middle stays, because
    // the position of an element is its meaning. The bar inside 'b|c' is written as an escape;
    // left as it is, 'a||b|c' would split into four parts instead of three.
    c.valueAlphas = {"a", "", "b|c", "", ""};
    // Zero is the empty element of a number list: the one in the middle is written as 0, the last
    // one is dropped. Numbers lose their useless zeros, 2.50 becoming 2.5, and are cut to nine
    // decimals, so one third comes back as 0.333333333 and no longer equals the value saved.
    c.valueNumerics = {2.50, 0.0, 3.0, 1.0 / 3.0, 0.0};
    // Four elements are given and the last false is dropped, leaving '1|0|1'. Reading gives five
    // elements, so the length of a list after a round trip is not the length it was saved with.
    c.valueBooleans = {true, false, true, false};
    ASSERT_EQ(SqliteService::saveObj(c, codes, true), "");
    const SqlRow stored = row("LookupCode", c.id);
    EXPECT_EQ(stored.text("valueAlphas"), "a||b&#124;c");
    EXPECT_EQ(stored.text("valueNumerics"), "2.5|0|3|0.333333333");
    EXPECT_EQ(stored.text("valueBooleans"), "1|0|1");

    LookupCode back = reread(c, codes);
    EXPECT_EQ(back.valueAlphas, (std::vector<std::string>{"a", "", "b|c", "", "", ""}));
    EXPECT_EQ(back.valueNumerics, (std::vector<double>{2.5, 0.0, 3.0, 0.333333333, 0.0}));
    EXPECT_EQ(back.valueBooleans, (std::vector<bool>{true, false, true, false, false}));
}

TEST_F(SqliteRecordMapTest, AStoredListLongerThanItsCountIsReadWhole) {
    // Planted with raw SQL (a folder whose count was lowered after the codes were saved): a list
    // takes the larger of its count and its stored parts, the parts in place, the rest empty.
    struct Case {
        const char* column;
        const char* stored;
        std::vector<std::string> alphas;
        std::vector<double> numerics;
    };
    // The lengths 6 and 5 are the counts of the two lists in this dictionary. A case plants just
    // one of the columns, so the other list is expected at its count with empty elements.
    const std::vector<std::string> noAlphas(6);
    const std::vector<double> noNumerics(5);
    // A trailing bar counts as one more, empty part: 'a||c|d|e|f|' has seven parts, which is more
    // than the count of six, so seven elements are read and not six. '|2' has two parts, the first
    // one empty, and is filled up with zeros to five.
    const Case cases[] = {
        {"valueAlphas", "a|b|c|d|e|f|g|h", {"a", "b", "c", "d", "e", "f", "g", "h"}, noNumerics},
        {"valueAlphas", "a||c|d|e|f|", {"a", "", "c", "d", "e", "f", ""}, noNumerics},
        {"valueAlphas", "x", {"x", "", "", "", "", ""}, noNumerics},
        {"valueNumerics", "1|2|3|4|5|6|7.5", noAlphas, {1, 2, 3, 4, 5, 6, 7.5}},
        {"valueNumerics", "|2", noAlphas, {0, 2, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " = '" + c.stored + "'");
        const int64_t id = plantedCode(c.column, c.stored);
        LookupCode back;
        ASSERT_EQ(SqliteService::getObj(back, row("LookupCode", id), codes), "");
        LookupCode inPlace;
        ASSERT_EQ(readInPlace(inPlace, "SELECT * FROM [LookupCode] WHERE [id] = ?", {id}, sharedCodes), "");
        // The row selected whole and the statement read in place have to give the same lists, so
        // both records go through the same checks.
        for (const LookupCode* r : {&back, &inPlace}) {
            EXPECT_EQ(r->valueAlphas, c.alphas);
            EXPECT_EQ(r->valueNumerics, c.numerics);
        }
    }
}

TEST_F(SqliteRecordMapTest, DecimalsDatesAndBooleansTakeTheirStoredForm) {
    DicAction dic;
    Action a;
    a.actionId = "A1";
    // 0.125 is held exactly in binary, so rounding it to two decimals is a true tie and gives
    // 0.13. The nearest binary value to 2.675 lies slightly under the tie, so the next one rounds
    // down to 2.67; both are needed to tell real rounding from rounding of the printed digits.
    a.unitPrice = 0.125;  // an exact half: away from zero
    a.qty = 2.675;        // just below the half in binary
    a.dueDate = DateTime::local(2024, 3, 5);
    a.closeDate = DateTime::utc(1970, 1, 1);  // the epoch itself is "no date"
    a.deleted = true;
    ASSERT_EQ(SqliteService::saveObj(a, dic, true), "");
    const SqlRow stored = row("Action", a.id);
    EXPECT_EQ(stored.real("unitPrice"), 0.13);
    EXPECT_EQ(stored.real("qty"), NumericTools::toDouble(2.675, 2));
    // A local date is stored as the milliseconds since the epoch of that local midnight, so the
    // number depends on the time zone of the machine. The expected value is computed the same way
    // and not written as a constant.
    EXPECT_EQ(stored.integer("dueDate"), DateTime::local(2024, 3, 5).millisecondsSinceEpoch());
    EXPECT_EQ(stored.integer("closeDate"), 0);
    EXPECT_EQ(stored.integer("deleted"), 1);

    Action back = reread(a, dic);
    EXPECT_EQ(back.dueDate, DateTime::local(2024, 3, 5));
    EXPECT_FALSE(back.closeDate);
    EXPECT_TRUE(back.deleted);
    EXPECT_EQ(back.body, std::nullopt);
}

TEST_F(SqliteRecordMapTest, ColumnsNamedLikeSqlWordsWork) {
    DicDoc dic;
    Doc d;
    d.docId = "D1";
    d.number = 12;
    d.date = DateTime::local(2024, 1, 31);
    d.status = "OK";
    ASSERT_EQ(SqliteService::saveObj(d, dic, true), "");
    // The first save is an insert and this second one, with the id now set, is an update. Column
    // names such as number and date have to be quoted in both kinds of statement.
    d.number = 13;
    ASSERT_EQ(SqliteService::saveObj(d, dic, true), "");
    Doc back = reread(d, dic);
    EXPECT_EQ(back.number, 13);
    EXPECT_EQ(back.date, DateTime::local(2024, 1, 31));
    EXPECT_EQ(back.status, "OK");
}

TEST_F(SqliteRecordMapTest, NewIdsAndUpdates) {
    LookupCode kept;
    kept.code = "A";
    kept.id = 0;
    // With false as the last argument the new id is not handed back, so the record keeps 0. A
    // caller that saves this way cannot find its row again through the record.
    ASSERT_EQ(SqliteService::saveObj(kept, codes, false), "");
    EXPECT_EQ(kept.id, 0);

    // An id without a row is a new row with a new id.
    LookupCode stray;
    stray.code = "B";
    stray.id = 500;
    ASSERT_EQ(SqliteService::saveObj(stray, codes, true), "");
    EXPECT_NE(stray.id, 500);
    EXPECT_EQ(row("LookupCode", stray.id).text("code"), "B");

    int statements = 0;
    // From here on the hook counts the statements attempted. It is set only after the inserts
    // above, so the count starts with the saving of a record that already has its row.
    SqliteService::setBeforeAttemptForTest([&](int) { ++statements; });
    ASSERT_EQ(SqliteService::saveObj(stray, codes, true), "");
    EXPECT_EQ(statements, 1);  // read the stored row, nothing to write

    stray.code = "C";
    stray.externalIntId = 77;
    stray.valueAlphas = {"x"};
    ASSERT_EQ(SqliteService::saveObj(stray, codes, true), "");
    // The count was 1 after the save that changed nothing. This save adds two, one to read the
    // stored row and one to write, so the three changed fields go into a single update.
    EXPECT_EQ(statements, 3);
    LookupCode back = reread(stray, codes);
    EXPECT_EQ(back.code, "C");
    EXPECT_EQ(back.externalIntId, 77);
    EXPECT_EQ(back.valueAlphas[0], "x");
}

// Saves inside a write batch reuse what the first one worked out; the rows they store must be
// those of the same saves one by one: every column of inserts and updates alike, with two
// tables saved in turn in the same batch.
TEST_F(SqliteRecordMapTest, SavesInABatchStoreTheSameRowsAsSavesOneByOne) {
    DicAction actions;
    // The remainders vary which columns are filled from one record to the next. For i = 0 the uid
    // is empty and the memo is an empty text, for i = 1 both are filled, for i = 2 the memo is
    // absent. A batch that reused more than it may from its first save would put a value or a
    // default in the wrong row.
    auto codeOf = [](int i) {
        LookupCode c;
        c.code = "C" + std::to_string(i);
        c.sysUId = i % 2 ? "u-" + std::to_string(i) : "";
        if (i % 3 == 0) c.valueComment = "";  // an empty memo stays empty, not absent
        if (i % 3 == 1) c.valueComment = "note " + std::to_string(i);
        c.valueAlphas = {i % 2 ? "a" : "", "", "b|c", "", ""};
        c.valueNumerics = {0.0, 1.0 / 3.0, 0.0};
        c.valueBooleans = {false, i % 2 == 0};
        c.externalIntId = i;
        c.deleted = i % 4 == 0;
        return c;
    };
    auto actionOf = [](int i) {
        Action a;
        a.actionId = "A" + std::to_string(i);
        a.unitPrice = 0.125 * i;
        a.qty = i % 2 ? 2.675 : 0.0;
        if (i % 2) a.dueDate = DateTime::local(2024, 3, 5);
        a.closeDate = DateTime::utc(1970, 1, 1);
        // Gives the three states of a memo in turn: absent for i = 0, an empty text for i = 1 and
        // a filled one for i = 2, then again from i = 3.
        if (i % 3) a.body = i % 3 == 1 ? std::string() : std::string("text");
        return a;
    };
    // Applied to all six pairs, this takes values away as well as changing them: the lists get
    // shorter, the memo becomes absent and the quantity goes to 0, so the updates have to
    // overwrite stored values with empty ones.
    auto change = [](LookupCode& c, Action& a) {
        c.valueAlphas = {"x"};
        c.valueComment.reset();
        a.qty = 0.0;
        a.body = "changed";
    };
    const int n = 6;
    // Ordering by id gives the rows in the order they were saved, so a row of one run can be
    // compared with the row at the same position in the other run.
    auto all = [](const std::string& table) {
        auto rows = SqliteService::trySelectSqlSync("SELECT * FROM [" + table + "] ORDER BY [id]", {});
        if (!rows.ok()) throw std::runtime_error(rows.error());
        return rows.value();
    };
    // The rows of both tables after the inserts and after the updates.
    auto store = [&](bool batched) {
        // Both tables are emptied so that each run starts from nothing and ends with exactly n
        // rows in each; rows left by the first run would shift every position in the second.
        EXPECT_EQ(SqliteService::tryExecuteSqlSync("DELETE FROM [LookupCode]"), "");
        EXPECT_EQ(SqliteService::tryExecuteSqlSync("DELETE FROM [Action]"), "");
        std::vector<LookupCode> cs;
        std::vector<Action> as;
        std::vector<SqlRows> out;
        {
            // An optional lets the same code run with or without a batch. The batch lives as long
            // as this block, so it has ended before the rows are selected below.
            std::optional<RecordWriteBatch> batch;
            if (batched) batch.emplace();
            for (int i = 0; i < n; ++i) {
                cs.push_back(codeOf(i));
                as.push_back(actionOf(i));
                EXPECT_EQ(SqliteService::saveObj(cs.back(), codes, true), "");
                EXPECT_EQ(SqliteService::saveObj(as.back(), actions, true), "");
            }
        }
        out.push_back(all("LookupCode"));
        out.push_back(all("Action"));
        for (int i = 0; i < n; ++i) EXPECT_EQ(reread(cs[i], codes).valueComment, codeOf(i).valueComment) << i;
        {
            std::optional<RecordWriteBatch> batch;
            if (batched) batch.emplace();
            for (int i = 0; i < n; ++i) {
                // The records still hold the ids set by the inserts, so these saves update the
                // rows from the first half instead of adding new ones.
                change(cs[i], as[i]);
                EXPECT_EQ(SqliteService::saveObj(cs[i], codes, true), "");
                EXPECT_EQ(SqliteService::saveObj(as[i], actions, true), "");
            }
        }
        out.push_back(all("LookupCode"));
        out.push_back(all("Action"));
        return out;
    };
    const std::vector<SqlRows> single = store(false);
    const std::vector<SqlRows> batched = store(true);
    ASSERT_EQ(single.size(), batched.size());
    // Each result holds four sets: codes and actions after the inserts, then codes and actions
    // after the updates. Row 1 belongs to i = 1, whose first element is 'a'. These two checks
    // against known texts matter because the comparison below would also pass if both runs stored
    // the same wrong thing.
    EXPECT_EQ(single[0][1].text("valueAlphas"), "a||b&#124;c");
    EXPECT_EQ(single[2][1].text("valueAlphas"), "x");
    for (size_t t = 0; t < single.size(); ++t) {
        ASSERT_EQ(single[t].size(), static_cast<size_t>(n));
        ASSERT_EQ(batched[t].size(), static_cast<size_t>(n));
        for (size_t r = 0; r < single[t].size(); ++r) {
            const SqlRow& a = single[t][r];
            const SqlRow& b = batched[t][r];
            ASSERT_EQ(a.columnNames(), b.columnNames());
            // Ids are left out of the comparison, as the second run need not get the same ids as
            // the first. Everything else, the type of the value included as far as its comparison
            // tells it, has to match column by column.
            for (size_t c = 0; c < a.size(); ++c)
                if (a.columnNames()[c] != "id")
                    EXPECT_EQ(a.at(c), b.at(c)) << "set " << t << " row " << r << " column " << a.columnNames()[c];
        }
    }
}

// The members of the kinds that no test above writes, stored in their columns' forms on an
// insert and on the update that empties them: lists of whole numbers without their trailing
// zeros, absent optional numbers left to the column's default on an insert and written as zero
// when they replace a value, decimals rounded to the field's decimals.
TEST_F(SqliteRecordMapTest, WholeNumberListsAndOptionalNumbersTakeTheirStoredForm) {
    // Uses SQLite's typeof next to the value, because a number kept as text would otherwise look
    // right. An empty text gives 'text ' with the blank at its end, which also tells it from NULL.
    auto stored = [](const std::string& table, const std::string& column, int64_t id) {
        auto rows = SqliteService::trySelectSqlSync("SELECT typeof([" + column + "]) AS t, CAST([" + column +
                                                        "] AS TEXT) AS v FROM [" + table + "] WHERE [id] = ?",
                                                    {id});
        if (!rows.ok() || rows->size() != 1) throw std::runtime_error("no row " + std::to_string(id) + " in " + table);
        // Its type and its value as a text.
        return rows->front().text("t") + " " + rows->front().text("v");
    };

    DicLookupTable tables;
    struct ListCase {
        std::vector<int64_t> lengths;
        std::string expected;
    };
    // Only zeros at the end are dropped: {3, 0, -12, 0, 0} becomes '3|0|-12' and {0, 7} keeps its
    // leading zero. The two limits of a 64-bit integer have to be written digit for digit, which
    // would fail if the numbers went through a double on the way.
    const ListCase lists[] = {
        {{3, 0, -12, 0, 0}, "text 3|0|-12"},
        {{0, 0}, "text "},
        {{}, "text "},
        {{0, 7}, "text 0|7"},
        {{INT64_MIN, INT64_MAX}, "text -9223372036854775808|9223372036854775807"},
    };
    for (const ListCase& c : lists) {
        LookupTable t;
        t.lookupTableId = 40;
        t.lengthAlphas = c.lengths;
        ASSERT_EQ(SqliteService::saveObj(t, tables, true), "");
        EXPECT_EQ(stored("LookupTable", "lengthAlphas", t.id), c.expected) << c.expected;
        // Read back as saved, the list's length aside.
        auto trimmed = [](std::vector<int64_t> v) {
            while (!v.empty() && v.back() == 0) v.pop_back();
            return v;
        };
        EXPECT_EQ(trimmed(reread(t, tables).lengthAlphas), trimmed(c.lengths)) << c.expected;
    }

    DicDoc docs;
    Doc d;
    d.docId = "D1";
    d.number2 = std::nullopt;
    d.number3 = 5;
    d.earlyPaymentDiscountPc = std::nullopt;
    d.earlyPaymentDiscountAmount = 2.675;  // two decimals, just below the half in binary
    d.reminderLevel = 0;
    ASSERT_EQ(SqliteService::saveObj(d, docs, true), "");
    // An absent number and a real zero, as in reminderLevel below, end up as the same stored
    // value, so the column alone does not tell one from the other.
    EXPECT_EQ(stored("Doc", "number2", d.id), "integer 0");
    EXPECT_EQ(stored("Doc", "number3", d.id), "integer 5");
    EXPECT_EQ(stored("Doc", "earlyPaymentDiscountPc", d.id), "real 0.0");
    EXPECT_EQ(stored("Doc", "earlyPaymentDiscountAmount", d.id), "real 2.67");
    EXPECT_EQ(stored("Doc", "reminderLevel", d.id), "integer 0");

    // The update turns things round: the numbers absent before now have values, and those that had
    // values are now absent and have to overwrite the old ones with zero. Skipping absent fields,
    // as an insert may do, would leave the old 5 in number3.
    d.number2 = 8;
    d.number3 = std::nullopt;
    d.earlyPaymentDiscountPc = 2.25;  // one decimal, an exact half: away from zero
    d.earlyPaymentDiscountAmount = std::nullopt;
    ASSERT_EQ(SqliteService::saveObj(d, docs, true), "");
    EXPECT_EQ(stored("Doc", "number2", d.id), "integer 8");
    EXPECT_EQ(stored("Doc", "number3", d.id), "integer 0");
    EXPECT_EQ(stored("Doc", "earlyPaymentDiscountPc", d.id), "real 2.3");
    EXPECT_EQ(stored("Doc", "earlyPaymentDiscountAmount", d.id), "real 0.0");
}

TEST_F(SqliteRecordMapTest, CommonFieldsRoundTrip) {
    LookupCode c;
    c.externalIntId = 9;
    c.options = "o";
    c.customs = R"({"a":1})";
    c.isToSynchronize = true;
    c.synchronizeError = "no, never";
    // The 123 milliseconds are there on purpose: a date stored in whole seconds would come back
    // different.
    c.sysCreationDateTime = DateTime::local(2024, 5, 6, 7, 8, 9, 123);
    c.sysModificationDateTime = DateTime::local(2024, 5, 7);
    c.sysCreationUserId = "AB it's";
    c.sysModificationUserId = "CD";
    c.sysUId = "uid";
    ASSERT_EQ(SqliteService::saveObj(c, codes, true), "");
    LookupCode back = reread(c, codes);
    EXPECT_EQ(back.externalIntId, 9);
    EXPECT_EQ(back.options, "o");
    EXPECT_EQ(back.customs, c.customs);
    EXPECT_TRUE(back.isToSynchronize);
    EXPECT_EQ(back.synchronizeError, "no, never");
    EXPECT_EQ(back.sysCreationDateTime, c.sysCreationDateTime);
    EXPECT_EQ(back.sysModificationDateTime, c.sysModificationDateTime);
    EXPECT_EQ(back.sysCreationUserId, "AB it's");
    EXPECT_EQ(back.sysModificationUserId, "CD");

    // Saves the record that was read, not the one first saved, so it also shows that a read record
    // carries its id and can be updated. The flag goes from true to false, which has to be written
    // as a change and not passed over as a default.
    back.isToSynchronize = false;
    back.deleted = true;
    ASSERT_EQ(SqliteService::saveObj(back, codes, true), "");
    LookupCode again = reread(back, codes);
    EXPECT_FALSE(again.isToSynchronize);
    EXPECT_TRUE(again.deleted);
}

TEST_F(SqliteRecordMapTest, ARowReadsTheSameInAnyColumnOrderAndARepeatedNameTakesItsFirstColumn) {
    LookupCode first;
    first.sysUId = "u-first";
    first.code = "F";
    first.options = "of";
    first.valueAlphas = {"F", "x", "y"};
    first.valueNumerics = {1.5, 0.0, 2.0};
    first.valueBooleans = {false, true};
    first.externalIntId = 4;
    LookupCode other;
    other.sysUId = "u-other";
    other.code = "O";
    other.valueAlphas = {"O", "z"};
    other.valueNumerics = {9.0};
    other.externalIntId = 8;
    ASSERT_EQ(SqliteService::saveObj(first, codes, true), "");
    ASSERT_EQ(SqliteService::saveObj(other, codes, true), "");
    // The comparison uses the record read back and not the one built above, because its lists have
    // been filled up to their counts and would not equal the shorter ones given.
    const LookupCode expected = reread(first, codes);
    ASSERT_EQ(expected.code, "F");

    std::vector<std::string> reversed;
    // Each name is put in front of the ones before it, which gives the table's columns in reverse
    // order.
    for (const std::string& c : SqliteSchema::columns(codes)) reversed.insert(reversed.begin(), "[" + c + "]");
    const struct {
        const char* what;
        std::string sql;
        SqlValues values;
    } cases[] = {
        {"as stored", "SELECT * FROM [LookupCode] WHERE [id] = ?", {first.id}},
        {"reversed", "SELECT " + StringTools::join(reversed, ", ") + " FROM [LookupCode] WHERE [id] = ?", {first.id}},
        {"the record, then another one under the same names",
         "SELECT f.*, o.* FROM [LookupCode] f, [LookupCode] o WHERE f.[id] = ? AND o.[id] = ?", {first.id, other.id}},
        {"another one's code, then the record",
         "SELECT o.[code], f.* FROM [LookupCode] f, [LookupCode] o WHERE f.[id] = ? AND o.[id] = ?", {first.id, other.id}},
    };
    for (const auto& c : cases) {
        auto rows = SqliteService::trySelectSqlSync(c.sql, c.values);
        ASSERT_TRUE(rows.ok()) << c.what << ": " << rows.error();
        ASSERT_EQ(rows->size(), 1u) << c.what;
        LookupCode back;
        ASSERT_EQ(SqliteService::getObj(back, rows->front(), codes), "") << c.what;
        // True when the statement begins with the code of the other record; rfind from position 0
        // works as a test for a prefix. That column then comes before the record's own code under
        // the same name, so the code read is 'O', while all the other fields still come from the
        // first record.
        const bool otherCodeFirst = c.sql.rfind("SELECT o.[code]", 0) == 0;
        EXPECT_EQ(back.id, first.id) << c.what;
        EXPECT_EQ(back.code, otherCodeFirst ? "O" : "F") << c.what;
        EXPECT_EQ(back.externalIntId, 4) << c.what;
        EXPECT_EQ(back.sysUId, "u-first") << c.what;
        EXPECT_EQ(back.options, "of") << c.what;
        EXPECT_EQ(back.valueAlphas, expected.valueAlphas) << c.what;
        EXPECT_EQ(back.valueNumerics, expected.valueNumerics) << c.what;
        EXPECT_EQ(back.valueBooleans, expected.valueBooleans) << c.what;
        // The mixed record has the code of another one, so its full text cannot equal the expected
        // one and is compared only in the other cases.
        if (!otherCodeFirst) EXPECT_EQ(back.toJsonText(), expected.toJsonText()) << c.what;
        // Read in place from the statement: the same record.
        LookupCode inPlace;
        ASSERT_EQ(readInPlace(inPlace, c.sql, c.values, sharedCodes), "") << c.what;
        EXPECT_EQ(inPlace.id, back.id) << c.what;
        EXPECT_EQ(inPlace.sysUId, back.sysUId) << c.what;
        EXPECT_EQ(inPlace.toJsonText(), back.toJsonText()) << c.what;
    }
}

TEST_F(SqliteRecordMapTest, AdministrationRecordsUseTheirOwnCommonFields) {
    DicAdminLog dic;
    AdminLog entry;
    entry.message = "disk full";
    entry.level = 5;
    entry.count = 2;
    entry.isToSynchronize = true;
    entry.created = DateTime::local(2024, 2, 3, 4, 5, 6);
    entry.modified = entry.created;
    entry.createdBy = "AB USER";
    entry.modifiedBy = "AB USER";
    ASSERT_EQ(SqliteService::saveObj(entry, dic, true), "");
    ASSERT_GE(entry.id, 1);
    AdminLog back;
    EXPECT_EQ(SqliteService::getObj(back, row("AdminLog", entry.id), dic), "");
    EXPECT_EQ(back.id, entry.id);
    EXPECT_EQ(back.message, "disk full");
    EXPECT_EQ(back.count, 2);
    EXPECT_TRUE(back.isToSynchronize);
    EXPECT_EQ(back.created, entry.created);
    EXPECT_EQ(back.createdBy, "AB USER");

    // Changes a record that came from getObj, so the save has to find the existing row by the id
    // that was read. The row is then looked up by the first record's id, which shows that it was
    // updated in place.
    back.count = 3;
    back.isToSynchronize = false;
    ASSERT_EQ(SqliteService::saveObj(back, dic, true), "");
    const SqlRow stored = row("AdminLog", entry.id);
    EXPECT_EQ(stored.integer("count"), 3);
    EXPECT_EQ(stored.integer("isToSynchronize"), 0);
}

TEST_F(SqliteRecordMapTest, AnUnexpectedValueStopsTheReadingAndIsLogged) {
    DicAction dic;
    Action a;
    a.actionId = "A1";
    // Given a value so that finding it empty after the failed read shows that the reading stopped,
    // and not merely that nothing had been stored.
    a.userId = "U1";
    ASSERT_EQ(SqliteService::saveObj(a, dic, true), "");
    // SQLite keeps a text that does not look like a number as text even in an integer column, so
    // the UPDATE succeeds and the wrong kind is only noticed by getObj.
    ASSERT_EQ(SqliteService::tryExecuteSqlSync("UPDATE [Action] SET [priority] = ? WHERE [id] = ?", {"high", a.id}), "");

    Action back;
    const std::string error = SqliteService::getObj(back, row("Action", a.id), dic);
    EXPECT_EQ(error, "The stored record cannot be read (table 'Action', column 'priority', row id " +
                         std::to_string(a.id) + "): a text value in a column of type I");
    EXPECT_EQ(back.actionId, "A1");  // before the bad column
    // The bad column keeps the record's default. As the columns before it are already filled, a
    // record whose reading failed is half read and should not be used.
    EXPECT_EQ(back.priority, 0);
    EXPECT_EQ(back.userId, "");  // after it: not read
    EXPECT_NE(log().find("table: 'Action' field: 'priority' index: null"), std::string::npos);
}

TEST_F(SqliteRecordMapTest, EveryStoredColumnMustBeReadable) {
    // A value of the wrong kind planted with raw SQL in a dictionary column or one of the common
    // columns: each one fails the whole row, naming table, column and row. (A text column keeps
    // any value as text, so only number columns can hold one of the wrong kind.)
    struct Case {
        const char* column;
        DynValue value;
        const char* says;
    };
    // The value 1.5 is a number, but not a whole one, so it is refused in a date column. A real
    // without a fraction is accepted in a whole number column, as a later test shows with 4.0.
    const Case cases[] = {
        {"lookupTableId", DynValue("two"), "column 'lookupTableId', row id "},
        {"externalIntId", DynValue("x1"), "column 'externalIntId', row id "},
        {"deleted", DynValue("yes"), "column 'deleted', row id "},
        {"sysCreationDateTime", DynValue(1.5), "column 'sysCreationDateTime', row id "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        LookupCode code;
        code.code = "K";
        code.sysUId = "u";
        ASSERT_EQ(SqliteService::saveObj(code, codes, true), "");
        ASSERT_EQ(SqliteService::tryExecuteSqlSync(
                      "UPDATE [LookupCode] SET [" + std::string(c.column) + "] = ? WHERE [id] = ?", {c.value, code.id}),
                  "");
        LookupCode back;
        const std::string error = SqliteService::getObj(back, row("LookupCode", code.id), codes);
        EXPECT_NE(error.find("table 'LookupCode', " + std::string(c.says) + std::to_string(code.id)), std::string::npos)
            << error;
        LookupCode inPlace;
        // Compares the complete text of the error, so reading in place also has to name the table,
        // the column and the id of the row.
        EXPECT_EQ(readInPlace(inPlace, "SELECT * FROM [LookupCode] WHERE [id] = ?", {code.id}, sharedCodes), error);
    }
}

TEST_F(SqliteRecordMapTest, EveryStoredListElementMustBeReadable) {
    // Planted with raw SQL: an element that is no value of the list's type fails the row, naming
    // its column and element; empty elements and blanks around a number still read as empty.
    struct Case {
        const char* column;
        const char* stored;
        int element;  // -1: readable
    };
    // Elements are counted from 0, so '4|5|6abc' fails at element 2. An element has to be a number
    // as a whole: digits followed by letters, a comma as decimal sign and 'nan' are refused, and a
    // boolean may be 0 or 1 but not 2.
    const Case cases[] = {
        {"valueNumerics", "2.5|x|3", 1},
        {"valueNumerics", "1,5", 0},
        {"valueNumerics", "4|5|6abc", 2},
        {"valueNumerics", "nan", 0},
        {"valueBooleans", "1|yes", 1},
        {"valueBooleans", "0|2", 1},
        {"valueNumerics", "2.5|| 3 ", -1},
        {"valueBooleans", "1||0", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " = '" + c.stored + "'");
        const int64_t id = plantedCode(c.column, c.stored);
        LookupCode back;
        const std::string error = SqliteService::getObj(back, row("LookupCode", id), codes);
        LookupCode inPlace;
        EXPECT_EQ(readInPlace(inPlace, "SELECT * FROM [LookupCode] WHERE [id] = ?", {id}, sharedCodes), error);
        if (c.element < 0) {
            EXPECT_EQ(error, "");
            continue;
        }
        EXPECT_NE(error.find("column '" + std::string(c.column) + "' element " + std::to_string(c.element) +
                             ", row id " + std::to_string(id)),
                  std::string::npos)
            << error;
    }

    // An integer list of a local table, sized by its data.
    DicItemOrder orders;
    ItemOrder order(0, "I1", "", "");
    order.errors = {3, 4};
    ASSERT_EQ(SqliteService::saveObj(order, orders, true), "");
    // The element 4.5 is a valid number but not a whole one, so an integer list refuses it. The
    // good element before it makes the expected position 1 and not 0.
    ASSERT_EQ(SqliteService::tryExecuteSqlSync("UPDATE [ItemOrder] SET [errors] = '3|4.5' WHERE [id] = ?",
                                               {order.id}, true),
              "");
    ItemOrder back(0, "", "", "");
    EXPECT_NE(SqliteService::getObj(back, row("ItemOrder", order.id, true), orders).find("column 'errors' element 1"),
              std::string::npos);
}

// Stored values of each kind, planted with raw SQL: read in place from the stepped statement, as
// the stores read, they give the same record as the row read whole, and the values they stand for.
TEST_F(SqliteRecordMapTest, EachKindOfStoredValueReadsTheSameInPlaceAsFromItsRow) {
    struct Case {
        const char* what;
        const char* column;
        DynValue stored;
        // Held as a std::function because one of the checks captures withZero, which a plain
        // function pointer could not do.
        std::function<void(const LookupCode&)> expect;
    };
    // The length is given explicitly, as building the string from the literal alone would stop at
    // the zero byte and leave just 'a'.
    const std::string withZero("a\0b", 3);
    const Case cases[] = {
        {"a text of several bytes a character", "code", DynValue("été € x"),
         [](const LookupCode& c) { EXPECT_EQ(c.code, "été € x"); }},
        {"a text holding a zero byte", "code", DynValue(withZero), [&](const LookupCode& c) { EXPECT_EQ(c.code, withZero); }},
        {"an escaped bar in a single text", "code", DynValue("a&#124;b"), [](const LookupCode& c) { EXPECT_EQ(c.code, "a|b"); }},
        {"an empty text", "code", DynValue(""), [](const LookupCode& c) { EXPECT_EQ(c.code, ""); }},
        {"a text column left NULL", "code", DynValue(), [](const LookupCode& c) { EXPECT_EQ(c.code, ""); }},
        {"a memo left NULL", "valueComment", DynValue(), [](const LookupCode& c) { EXPECT_EQ(c.valueComment, std::nullopt); }},
        {"an empty memo", "valueComment", DynValue(""),
         [](const LookupCode& c) { EXPECT_EQ(c.valueComment, std::optional<std::string>("")); }},
        {"a memo of several lines", "valueComment", DynValue("one\r\ntwo"),
         [](const LookupCode& c) { EXPECT_EQ(c.valueComment, std::optional<std::string>("one\r\ntwo")); }},
        {"texts with bars and empty elements", "valueAlphas", DynValue("a&#124;b||c|"),
         [](const LookupCode& c) {
             // The text is split at the real bars first and the escape is turned back afterwards;
             // the other way round 'a|b' would become two elements. The split gives four parts,
             // the last one empty, and two more are added to reach six.
             EXPECT_EQ(c.valueAlphas, (std::vector<std::string>{"a|b", "", "c", "", "", ""}));
         }},
        {"whole and other decimals in a list", "valueNumerics",
         DynValue("5|-0|007| 3 |0.1|1e2|123456789012345|1234567890123456|-12||2.50"),
         [](const LookupCode& c) {
             // Eleven parts are stored, more than the count of five, so all of them are read.
             // Leading zeros, blanks and exponents are accepted, and the empty part reads as 0.
             const std::vector<double> expected{5, -0.0, 7, 3, 0.1, 100, 123456789012345.0, 1234567890123456.0,
                                                -12, 0, 2.5};
             ASSERT_EQ(c.valueNumerics, expected);
             // Minus zero equals zero in a comparison, so the check of the whole list does not see
             // a lost sign; signbit does.
             EXPECT_TRUE(std::signbit(c.valueNumerics[1]));
         }},
        {"short and long decimals in a list, each as the general parser reads it", "valueNumerics",
         DynValue("0.1|-0.0|2.675|1.005|123456789.012345|99999999999999.9|0.00000000000001|1234567890.123456|"
                  "0.30000000000000004|-7.25|1.5e3| 4.50 |00.5"),
         [](const LookupCode& c) {
             const char* texts[] = {"0.1", "-0.0", "2.675", "1.005", "123456789.012345", "99999999999999.9",
                                    "0.00000000000001", "1234567890.123456", "0.30000000000000004", "-7.25",
                                    "1.5e3", "4.50", "00.5"};
             // Stops here if the sizes differ, because the loop below indexes the list by the
             // number of texts.
             ASSERT_EQ(c.valueNumerics.size(), std::size(texts));
             for (size_t i = 0; i < std::size(texts); ++i) {
                 const std::optional<double> expected = NumericTools::parseDouble(texts[i]);
                 ASSERT_TRUE(expected) << texts[i];
                 // Compared for exact equality and not within a tolerance: the list has to give
                 // the very double that parseDouble gives for the same digits, down to the last
                 // bit.
                 EXPECT_EQ(c.valueNumerics[i], *expected) << texts[i];
                 EXPECT_EQ(std::signbit(c.valueNumerics[i]), std::signbit(*expected)) << texts[i];
             }
         }},
        {"a list left NULL", "valueNumerics", DynValue(),
         [](const LookupCode& c) { EXPECT_EQ(c.valueNumerics, std::vector<double>(5)); }},
        {"booleans with empty elements", "valueBooleans", DynValue("1||0| 1"),
         [](const LookupCode& c) {
             // Four parts are stored: 1, empty, 0 and 1 after a blank. The empty one reads as
             // false and a fifth false is added to reach the count.
             EXPECT_EQ(c.valueBooleans, (std::vector<bool>{true, false, false, true, false}));
         }},
        {"a whole number stored as a real", "lookupTableId", DynValue(4.0),
         [](const LookupCode& c) { EXPECT_EQ(c.lookupTableId, 4); }},
        {"a boolean stored as a real", "deleted", DynValue(1.0), [](const LookupCode& c) { EXPECT_TRUE(c.deleted); }},
        {"a summer date", "sysCreationDateTime", DynValue(DateTime::local(2024, 7, 1, 12, 30, 5).millisecondsSinceEpoch()),
         [](const LookupCode& c) { EXPECT_EQ(c.sysCreationDateTime, DateTime::local(2024, 7, 1, 12, 30, 5)); }},
        {"a winter date", "sysModificationDateTime",
         DynValue(DateTime::local(2024, 12, 31, 23, 59, 59).millisecondsSinceEpoch()),
         [](const LookupCode& c) { EXPECT_EQ(c.sysModificationDateTime, DateTime::local(2024, 12, 31, 23, 59, 59)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LookupCode code;
        code.code = "K";
        code.sysUId = "u";
        // The memo starts with a text, so the cases that plant NULL or an empty text in it have a
        // value to remove and cannot pass on a default.
        code.valueComment = "kept";
        ASSERT_EQ(SqliteService::saveObj(code, codes, true), "");
        ASSERT_EQ(SqliteService::tryExecuteSqlSync(
                      "UPDATE [LookupCode] SET [" + std::string(c.column) + "] = ? WHERE [id] = ?", {c.stored, code.id}),
                  "");
        LookupCode whole;
        ASSERT_EQ(SqliteService::getObj(whole, row("LookupCode", code.id), codes), "");
        LookupCode inPlace;
        ASSERT_EQ(readInPlace(inPlace, "SELECT * FROM [LookupCode] WHERE [id] = ?", {code.id}, sharedCodes), "");
        c.expect(inPlace);
        c.expect(whole);
        EXPECT_EQ(inPlace.toJsonText(), whole.toJsonText());
        // Compared as an optional as well, where an absent memo and an empty one are different
        // values.
        EXPECT_EQ(inPlace.valueComment, whole.valueComment);
    }
}

// What a reader keeps with a prepared statement (which column goes where) follows the statement:
// its next runs see every change committed since, on this connection or another; a table made
// again with its columns in another order is read by their new places; a read of the same
// statement inside a read gets a statement of its own and leaves the outer one its place.
TEST_F(SqliteRecordMapTest, AStatementKeptPreparedReadsEveryChangeAndFollowsItsColumns) {
    // The reads below use this very text, so each can meet the statement kept from the one before.
    // Ordering by id fixes the order of the two rows that will share the code 'K'.
    const std::string sql = "SELECT * FROM [LookupCode] WHERE [code] = ? ORDER BY [id]";
    LookupCode a;
    a.code = "K";
    a.sysUId = "u-a";
    a.valueAlphas = {"K", "first"};
    ASSERT_EQ(SqliteService::saveObj(a, codes, true), "");
    LookupCode read;
    ASSERT_EQ(readInPlace(read, sql, {std::string("K")}, sharedCodes), "");
    ASSERT_GE(read.valueAlphas.size(), 2u);
    EXPECT_EQ(read.valueAlphas[1], "first");

    a.valueAlphas = {"K", "second"};
    ASSERT_EQ(SqliteService::saveObj(a, codes, true), "");
    ASSERT_EQ(readInPlace(read, sql, {std::string("K")}, sharedCodes), "");
    EXPECT_EQ(read.valueAlphas[1], "second");

    // Another thread's connection commits a change.
    std::string otherError = "not run";
    // The copy of the record keeps its id, so this thread updates the same row. It opens the
    // database for itself and closes it before it ends. The error text is shared with the main
    // thread without a lock, which works because it is looked at only after join.
    std::thread other([&] {
        if (!SqliteService::open("acme")) {
            otherError = SqliteService::lastError;
            return;
        }
        DicLookupCode dic;
        LookupCode mine = a;
        mine.valueAlphas = {"K", "third"};
        otherError = SqliteService::saveObj(mine, dic, true);
        SqliteService::close();
    });
    other.join();
    ASSERT_EQ(otherError, "");
    ASSERT_EQ(SqliteService::open("acme"), true) << SqliteService::lastError;
    ASSERT_EQ(readInPlace(read, sql, {std::string("K")}, sharedCodes), "");
    EXPECT_EQ(read.valueAlphas[1], "third");

    // The same statement read inside its own read: both readers see their rows.
    LookupCode b;
    b.code = "K";
    b.sysUId = "u-b";
    ASSERT_EQ(SqliteService::saveObj(b, codes, true), "");
    std::vector<std::string> outer;
    std::vector<std::string> inner;
    ASSERT_EQ(SqliteService::tryReadSqlSync(
                  sql, {std::string("K")}, nullptr,
                  [&](const SqlCursor& c) {
                      LookupCode r;
                      EXPECT_EQ(SqliteService::getObj(r, c, sharedCodes), "");
                      outer.push_back(r.sysUId);
                      // Starts the inner read once only, on the first outer row; without this test
                      // the second outer row would run it again and add two more entries. If both
                      // reads shared one statement, the inner one would run it to its end and the
                      // outer one would miss 'u-b'.
                      if (inner.empty()) {
                          EXPECT_EQ(SqliteService::tryReadSqlSync(sql, {std::string("K")}, nullptr,
                                                                  [&](const SqlCursor& c2) {
                                                                      LookupCode r2;
                                                                      EXPECT_EQ(SqliteService::getObj(r2, c2, sharedCodes), "");
                                                                      inner.push_back(r2.sysUId);
                                                                      return true;
                                                                  }),
                                    "");
                      }
                      return true;
                  }),
              "");
    EXPECT_EQ(outer, (std::vector<std::string>{"u-a", "u-b"}));
    EXPECT_EQ(inner, (std::vector<std::string>{"u-a", "u-b"}));

    // The table made again with its columns the other way round: the statement is prepared again
    // and its columns found at their new places.
    const SqlRows stored = test::must(SqliteService::trySelectSqlSync("SELECT * FROM [LookupCode] WHERE [id] = ?", {a.id}));
    ASSERT_EQ(stored.size(), 1u);
    std::vector<std::string> reversed;
    std::vector<std::string> marks;
    SqlValues values;
    for (const std::string& c : stored.front().columnNames()) {
        reversed.insert(reversed.begin(), "[" + c + "]");
        // Names and values are both put in front, so each value stays at the position of its
        // column. The marks are all alike, so only their number matters.
        values.insert(values.begin(), *stored.front().find(c));
        marks.push_back("?");
    }
    ASSERT_EQ(SqliteService::tryExecuteSqlSync("DROP TABLE [LookupCode]"), "");
    // The columns are declared without types, so SQLite stores the copied values without
    // converting them, and the id is an ordinary column that takes its old value from the insert.
    ASSERT_EQ(SqliteService::tryExecuteSqlSync("CREATE TABLE [LookupCode] (" + StringTools::join(reversed, ", ") + ")"), "");
    ASSERT_EQ(SqliteService::tryExecuteSqlSync("INSERT INTO [LookupCode] (" + StringTools::join(reversed, ", ") +
                                                   ") VALUES (" + StringTools::join(marks, ", ") + ")",
                                               values),
              "");
    LookupCode again;
    ASSERT_EQ(readInPlace(again, sql, {std::string("K")}, sharedCodes), "");
    EXPECT_EQ(again.id, a.id);
    EXPECT_EQ(again.sysUId, "u-a");
    ASSERT_GE(again.valueAlphas.size(), 2u);
    EXPECT_EQ(again.valueAlphas[1], "third");
}

TEST_F(SqliteRecordMapTest, SavingWithTheEngineClosedAnswersWhy) {
    SqliteService::close();
    LookupCode c;
    // The record has a value to write, so an answer about an empty record is not to be expected.
    // The failure comes back as a text, in the same way as other errors of saveObj, and not as an
    // exception.
    c.code = "A";
    EXPECT_EQ(SqliteService::saveObj(c, codes, true), "Database is not open");
}

}  // namespace
}  // namespace neska
