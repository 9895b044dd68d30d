/*
 * Checks the SQL text and bound values that SqlFilter makes of filters, searches, sorts and pages,
 * first by comparing them and then by running them on a SQLite file. The sample table is called
 * Order and has columns such as key and type, so a name left without brackets could break the SQL.
 * Values reach the statement as parameters; names cannot be bound, so they must match a column of
 * the table or the statement is refused. The fixtures build on each other: the dictionary comes
 * first, then the filter over it, then a database whose table is created from the same dictionary.
 */
#include "store/dao_sqlite/sql_filter.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "model/dictionary/sample_table.h"
#include "model/dictionary/tables/dic_admin_log.h"
#include "model/dictionary/tables/dic_process_data.h"
#include "model/om_api/base_om.h"
#include "store/dao_sqlite/sqlite_schema.h"

namespace neska::test {
namespace {

// A table whose name and columns are SQL words, with one computed field.
struct OrderRecord : BaseOM {
    std::string code;
    std::string name;
    std::string type;
    int64_t number = 0;
    std::optional<DateTime> date;
    int64_t order = 0;
    std::string key;
    bool active = false;
    double price = 0;
    // The one list of the record; in the table it is a single text column, which the rows further
    // down fill with "x|y" or "y".
    std::vector<std::string> tags;

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema() {
        // A static local is built once, at the first call, so the reference handed out stays valid
        // and DicOrder can use the schema without having a record.
        static const RecordSchema s("Order", "ord",
                                    {
                                        field<&OrderRecord::code>("code", "code"),
                                        field<&OrderRecord::name>("name", "name"),
                                        field<&OrderRecord::type>("type", "type"),
                                        field<&OrderRecord::number>("number", "number"),
                                        field<&OrderRecord::date>("date", "date"),
                                        field<&OrderRecord::order>("order", "order"),
                                        field<&OrderRecord::key>("key", "key"),
                                        field<&OrderRecord::active>("active", "active"),
                                        field<&OrderRecord::price>("price", "price"),
                                        field<&OrderRecord::tags>("tags", "tags"),
                                    });
        return s;
    }
};

// The names here are those of the record's schema and become the columns of the table; the
// expected SQL below spells them in the same way.
void buildOrderFields(DicFieldMap& m) {
    m.add({.name = "code", .apiName = "code", .type = "C", .length = 8, .isKey = true});
    m.add({.name = "name", .apiName = "name", .type = "C", .length = 20});
    m.add({.name = "type", .apiName = "type", .type = "C", .length = 2});
    m.add({.name = "number", .apiName = "number", .type = "I", .length = 8});
    m.add({.name = "date", .apiName = "date", .type = "T", .length = 19});
    m.add({.name = "order", .apiName = "order", .type = "I", .length = 4});
    m.add({.name = "key", .apiName = "key", .type = "C", .length = 8});
    m.add({.name = "active", .apiName = "active", .type = "L", .length = 1});
    m.add({.name = "price", .apiName = "price", .type = "F", .length = 10, .decimals = 2});
    // Only this field has a repeatCountKey, as only this member of OrderRecord is a vector.
    m.add({.name = "tags", .apiName = "tags", .type = "C", .length = 8, .repeatCountKey = "0"});
}

class DicOrder : public DicTable {
public:
    DicOrder() : DicTable(OrderRecord::recordSchema(), "the_order", "the_orders", "Order", TableGroup::document) {
        attachFields(&buildOrderFields);
    }

protected:
    void appendComputedFields(DicFieldMap& m) const override {
        // Has a getter and a text function but no setter. The dictionary knows the field while the
        // table has no such column, which is what the tests on "total" rely on.
        m.add({.name = "total", .apiName = "", .type = "F", .length = 12, .decimals = 2, .family = "=",
               .toText = [](const BaseConvert&, std::optional<int64_t>, std::string_view) { return std::string(); },
               .get = [](const BaseConvert&, std::optional<int64_t>) -> FieldValue { return 0.0; }});
    }
};

// The dictionary is built while the database counts as ready, so that the computed field joins
// it as it does in an open folder.
struct ReadyDatabase {
    ReadyDatabase() {
        // The caches go first, since a field list cached before the database counted as ready
        // could lack the computed field.
        DicTable::clearFieldCaches();
        SqliteService::setDbReady(true);
    }
};

class SqlFilterTest : public DictionaryTest {
protected:
    // Members are initialized in the order they are declared: the ready flag has to be set before
    // dic_ is built, and dic_ must exist before filter_ takes it. Moving one of these lines
    // changes what the tests see.
    ReadyDatabase ready_;
    const DicOrder dic_;
    const SqlFilter filter_{dic_};
};

// Dates are bound as milliseconds since the epoch. The value is worked out from local time, as the
// filter's own is, so the expectation holds in whatever time zone the test runs.
const int64_t kFeb = DateTime::local(2024, 2, 1).millisecondsSinceEpoch();

// A key is a field name with an optional operator at its end, and the two functions must split it
// at the same place. "  code [ " gives "[" and "code", with the spaces dropped; a bare "name"
// means "=". In "name=>" only the ">" is taken, which leaves "name=", and that is no column.
TEST(SqlFilterKeys, OperatorAndFieldOfAKey) {
    struct Case {
        const char* key;
        const char* op;
        const char* field;
    };
    const Case cases[] = {
        {"date>=", ">=", "date"},
        {"qty!=", "!=", "qty"},
        {"code==", "==", "code"},
        {"name", "=", "name"},
        {"  code [ ", "[", "code"},
        {"name ?", "?", "name"},
        {"code>", ">", "code"},
        {"amount<=", "<=", "amount"},
        {"x]", "]", "x"},
        {"name=>", ">", "name="},  // no "=>" operator
        {"name<>", ">", "name<"},  // no "<>" operator
        {"", "=", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(SqlFilter::_getOperator(c.key), c.op);
        EXPECT_EQ(SqlFilter::_removeOperator(c.key), c.field);
    }
}

// The expected parameters are in stored form: false becomes 0, a missing value becomes 0 as well,
// and a date becomes its milliseconds. For the LIKE operators the value is turned into text before
// the wildcards are put around it, so "price?" with 2.0 binds "%2.0%" and "number[" with 12 binds
// "12%".
TEST_F(SqlFilterTest, OneConditionPerKeyWithItsBoundValues) {
    struct Case {
        const char* key;
        SqlFilterValue value;
        const char* sql;
        // In the order of the question marks, since they are bound by position: "price" with 2.5
        // gives the lower bound 2.49999 first, then the upper 2.50001.
        std::vector<DynValue> params;
    };
    const Case cases[] = {
        {"deleted", false, "[deleted] = ?", {int64_t{0}}},
        {"active", true, "[active] = ?", {int64_t{1}}},
        {"key", std::nullopt, "[key] = ?", {int64_t{0}}},
        {"date>=", DateTime::local(2024, 2, 1), "[date] >= ?", {kFeb}},
        // A decimal compares within the tolerance of 0.00001: less is at most the value less it,
        // equal within it on both sides.
        {"price<", 2.5, "[price] <= ?", {2.5 - 0.00001}},
        {"price", 2.5, "([price] > ? AND [price] < ?)", {2.5 - 0.00001, 2.5 + 0.00001}},
        {"price!=", 2.5, "NOT ([price] > ? AND [price] < ?)", {2.5 - 0.00001, 2.5 + 0.00001}},
        {"number!=", 3, "[number] != ?", {int64_t{3}}},
        {"code==", "A1", "[code] = ?", {"A1"}},
        {"code>", "", "[code] > ?", {""}},
        {"name?", "an", "[name] LIKE ? ESCAPE '\\'", {"%an%"}},
        {"code[", "A", "[code] LIKE ? ESCAPE '\\'", {"A%"}},
        {"code]", "1", "[code] LIKE ? ESCAPE '\\'", {"%1"}},
        {"price?", 2.0, "[price] LIKE ? ESCAPE '\\'", {"%2.0%"}},
        {"number[", 12, "[number] LIKE ? ESCAPE '\\'", {"12%"}},
        {"active?", true, "[active] LIKE ? ESCAPE '\\'", {"%1%"}},
        {"tags?", "x_%", "[tags] LIKE ? ESCAPE '\\'", {"%x\\_\\%%"}},  // the value's "%" and "_" are its own
        {"name]", "a\\b", "[name] LIKE ? ESCAPE '\\'", {"%a\\\\b"}},    // and so is the escape character
        {"type", {"CI", "SI"}, "[type] IN (?, ?)", {"CI", "SI"}},
        {"type!=", {"CI", "SI"}, "[type] IN (?, ?)", {"CI", "SI"}},  // a list is always "one of"
        {"type", std::vector<DynValue>{}, "[type] IN ()", {}},
        {"sysUId", "u-1", "[sysUId] = ?", {"u-1"}},
        {"id>", 0, "[id] > ?", {int64_t{0}}},
        {"name", "' OR 1=1 --", "[name] = ?", {"' OR 1=1 --"}},
        {"name?", "%' OR '1'='1", "[name] LIKE ? ESCAPE '\\'", {"%\\%' OR '1'='1%"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        SqlStatement condition;
        ASSERT_EQ(filter_._getFilterCondition(c.key, c.value, condition), "");
        EXPECT_EQ(condition.sql, c.sql);
        EXPECT_EQ(condition.params, c.params);
    }
}

// The bad keys cover SQL after a name, a closing bracket inside it, the computed "total", "Name"
// in the wrong case, an unknown field with an operator, and names that are empty or blank.
TEST_F(SqlFilterTest, NamesThatAreNoColumnNeverReachTheSql) {
    const char* badKeys[] = {"name; DROP TABLE Item --", "name] = 1 OR [name", "total", "Name", "nosuch>=", "", "  "};
    for (const char* key : badKeys) {
        SCOPED_TRACE(key);
        // Starts with old content, to show that a refusal empties both the text and the parameters
        // and leaves no earlier statement to be run by mistake.
        SqlStatement condition{"stale", {1}};
        const std::string error = filter_._getFilterCondition(key, "x", condition);
        // The message names the field without its operator: "nosuch>=" is reported as "nosuch".
        EXPECT_EQ(error, "Field " + SqlFilter::_removeOperator(key) + " not found in Order");
        EXPECT_TRUE(condition.sql.empty());
        EXPECT_TRUE(condition.params.empty());
    }

    SqlStatement statement{"stale", {}};
    // Sort keys, search columns and selected columns are checked like filter keys, because each of
    // them is written into the text as a name.
    EXPECT_EQ(filter_.listStatement({.sortProperties = {SqlSortProperty::desc("id desc, (select 1)")}}, statement),
              "Field id desc, (select 1) not found in Order");
    EXPECT_TRUE(statement.sql.empty());
    EXPECT_EQ(filter_.listStatement({.listSearchProperties = {"name", "name) OR 1=1 --"}, .search = "x"}, statement),
              "Field name) OR 1=1 -- not found in Order");
    // The first filter is valid, yet one bad key is enough to refuse the whole statement.
    EXPECT_NE(filter_.listStatement({.filters = {{"deleted", false}, {"1=1 --", 0}}}, statement), "");
    EXPECT_EQ(filter_.listStatement({.columns = {"name", "name FROM [Order] --"}}, statement),
              "Field name FROM [Order] -- not found in Order");
    EXPECT_NE(filter_.countStatement({{"name;", "x"}}, 0, statement), "");
    EXPECT_TRUE(statement.sql.empty());
}

TEST_F(SqlFilterTest, StatementsPutTheirPartsInOrder) {
    struct Case {
        // The designated initializers of the cases must follow the order in which SqlListQuery
        // declares its members, or they do not compile.
        SqlListQuery query;
        const char* sql;
        // Follows the text from left to right. In the case with all parts that is 0 for the flag,
        // "%an%" once for each of the two search columns, then 20 for the limit and 40 for the
        // offset.
        std::vector<DynValue> params;
    };
    const Case cases[] = {
        {{}, "SELECT * FROM [Order]", {}},
        {{.filters = {{"deleted", false}, {"name", "X"}}},
         "SELECT * FROM [Order] WHERE [deleted] = ? AND [name] = ?",
         {int64_t{0}, "X"}},
        // a search needs both its text and its columns
        {{.search = "an"}, "SELECT * FROM [Order]", {}},
        {{.listSearchProperties = {"name"}}, "SELECT * FROM [Order]", {}},
        {{.count = 20,
          .filters = {{"deleted", false}},
          .listSearchProperties = {"name", "key"},
          .offset = 40,
          .search = "an",
          .sortProperties = {SqlSortProperty::desc("date"), SqlSortProperty::asc("order")}},
         "SELECT * FROM [Order] WHERE [deleted] = ? AND ([name] LIKE ? ESCAPE '\\' OR [key] LIKE ? ESCAPE '\\') "
         "ORDER BY [date] DESC, [order] ASC, [id] ASC LIMIT ? OFFSET ?",  // ties by local id, as the last key
         {int64_t{0}, "%an%", "%an%", int64_t{20}, int64_t{40}}},
        // ties by local id downwards after a last key downwards; a key on the id leaves them to it
        {{.sortProperties = {SqlSortProperty::asc("name"), SqlSortProperty::desc("date")}},
         "SELECT * FROM [Order] ORDER BY [name] ASC, [date] DESC, [id] DESC", {}},
        {{.sortProperties = {SqlSortProperty::desc("id"), SqlSortProperty::asc("name")}},
         "SELECT * FROM [Order] ORDER BY [id] DESC, [name] ASC", {}},
        // an offset without a count is ignored
        {{.count = 0, .offset = 40}, "SELECT * FROM [Order]", {}},
        {{.count = 5}, "SELECT * FROM [Order] LIMIT ?", {int64_t{5}}},
        // the columns named, in their order
        {{.filters = {{"deleted", false}}, .columns = {"id", "name", "date"}},
         "SELECT [id], [name], [date] FROM [Order] WHERE [deleted] = ?",
         {int64_t{0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        SqlStatement statement;
        ASSERT_EQ(filter_.listStatement(c.query, statement), "");
        EXPECT_EQ(statement.sql, c.sql);
        EXPECT_EQ(statement.params, c.params);
    }

    SqlStatement count;
    // The aggregate yields a single row and LIMIT applies to that row, so a limit of 3 does not
    // cap the number counted. A limit of 0 leaves the clause out, as the second call shows.
    ASSERT_EQ(filter_.countStatement({{"number>=", 1}}, 3, count), "");
    EXPECT_EQ(count.sql, "SELECT COUNT(id) as count FROM [Order] WHERE [number] >= ? LIMIT ?");
    EXPECT_EQ(count.params, (std::vector<DynValue>{int64_t{1}, int64_t{3}}));
    ASSERT_EQ(filter_.countStatement({}, 0, count), "");
    EXPECT_EQ(count.sql, "SELECT COUNT(id) as count FROM [Order]");
}

// The order of the map decides the order of the conditions and of their parameters, so a repeated
// key must not move. The second "name" replaces "a" by "b" but stays first, and setting "deleted"
// again keeps it second.
TEST_F(SqlFilterTest, MapKeepsInsertionOrderAndReplacesInPlace) {
    SqlFilterMap map{{"name", "a"}, {"deleted", false}, {"name", "b"}};
    map.set("code[", "X");
    map.set("deleted", true);
    std::vector<std::string> keys;
    for (const auto& [key, value] : map) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "deleted", "code["}));
    EXPECT_EQ(map.find("name")->value(), DynValue("b"));
    EXPECT_EQ(map.find("deleted")->value(), DynValue(true));
    map.erase("name");
    EXPECT_FALSE(map.contains("name"));
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(toString(SqlSort::desc), "SqlSort.desc");
}

TEST_F(SqlFilterTest, ColumnsFollowTheKindOfTable) {
    // Makes sure the dictionary does hold the field; otherwise the next check would pass merely
    // because the name is unknown.
    ASSERT_NE(dic_.field("total"), nullptr);
    EXPECT_FALSE(filter_.isColumn("total"));  // computed: no column
    // Besides the fields of buildOrderFields, the table has columns that its kind brings along,
    // such as id, deleted, sysUId and externalIntId. The log table below has created and
    // modifiedBy but no sysUId, and the process data has an id but no deleted flag.
    for (const char* c : {"id", "code", "order", "tags", "externalIntId", "deleted", "sysUId"}) {
        EXPECT_TRUE(filter_.isColumn(c)) << c;
    }
    EXPECT_FALSE(filter_.isColumn("created"));

    const SqlFilter admin{DicAdminLog()};
    EXPECT_TRUE(admin.isColumn("created"));
    EXPECT_TRUE(admin.isColumn("modifiedBy"));
    EXPECT_FALSE(admin.isColumn("sysUId"));

    const SqlFilter local{DicProcessData()};
    EXPECT_TRUE(local.isColumn("id"));
    EXPECT_TRUE(local.isColumn("columns"));
    EXPECT_FALSE(local.isColumn("deleted"));
}

// --- On a real database file ---

void bindAll(SQLite::Statement& statement, const std::vector<DynValue>& params) {
    // SQLite numbers its parameters from 1, not from 0.
    int i = 1;
    for (const DynValue& p : params) {
        // Booleans, dates and nulls must already have been turned into stored values by the
        // filter; one that arrives here unconverted fails the test instead of being bound in some
        // other form.
        if (p.isInt()) statement.bind(i, p.asInt());
        else if (p.isDouble()) statement.bind(i, p.asDouble());
        else if (p.isString()) statement.bind(i, p.asString());
        else ADD_FAILURE() << "parameter " << i << " is not in its stored form";
        ++i;
    }
}

class SqlFilterDbTest : public SqlFilterTest {
protected:
    // Declared before db_, which opens a file inside it. Members are destroyed in reverse, so the
    // connection is closed before the folder object goes.
    TempDir dir_;
    SQLite::Database db_{(dir_.path() / "folder.db").string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE};

    void SetUp() override {
        SqlFilterTest::SetUp();
        // Both the table and the filter come from dic_, so a name the filter accepts as a column
        // has to exist in the file too.
        db_.exec(SqliteSchema::createTableSql(dic_));
        // A bystander for the DROP TABLE texts in the tests; its one row is looked up again at the
        // end.
        db_.exec("CREATE TABLE Item ([id] INTEGER PRIMARY KEY, [name] TEXT)");
        db_.exec("INSERT INTO Item (name) VALUES ('kept')");
        struct Row {
            const char* code;
            const char* name;
            const char* type;
            int64_t number;
            DateTime date;
            int64_t order;
            const char* key;
            int active;
            double price;
            const char* tags;
            int deleted;
        };
        // The rows are chosen to tell the cases apart. C3 alone is deleted, has an empty key and
        // holds "_" and "%" in its name; "k'1" and "bob's" carry a quote. Sorting by number gives
        // A1, B2, C3, while order downwards gives A1, C3, B2.
        const Row rows[] = {
            {"A1", "Anna", "CI", 1, DateTime::local(2024, 1, 10), 3, "k'1", 1, 1.5, "x|y", 0},
            {"B2", "bob's", "CI", 2, DateTime::local(2024, 2, 1), 1, "k2", 0, 2.0, "y", 0},
            {"C3", "Carl_50%", "SI", 3, DateTime::local(2024, 3, 10), 2, "", 1, 3.25, "", 1},
        };
        SQLite::Statement insert(db_,
                                 "INSERT INTO [Order] ([code], [name], [type], [number], [date], [order], [key], "
                                 "[active], [price], [tags], [deleted]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (const Row& r : rows) {
            // Dates go in as milliseconds and flags as 0 or 1, the same forms the filter binds, so
            // the comparisons meet like with like.
            bindAll(insert, {r.code, r.name, r.type, r.number, r.date.millisecondsSinceEpoch(), r.order, r.key,
                          int64_t{r.active}, r.price, r.tags, int64_t{r.deleted}});
            insert.exec();
            // A statement that has run must be reset before SQLite accepts new bindings for the
            // next row.
            insert.reset();
        }
    }

    // Returns the codes in the order the rows come, so a query expected to give several rows needs
    // a sort.
    std::vector<std::string> codes(const SqlListQuery& query) {
        SqlStatement s;
        const std::string error = filter_.listStatement(query, s);
        EXPECT_EQ(error, "");
        // On an error there is no SQL to prepare, so the helper stops here after recording the
        // failure.
        if (!error.empty()) return {};
        SQLite::Statement select(db_, s.sql);
        bindAll(select, s.params);
        std::vector<std::string> out;
        while (select.executeStep()) out.push_back(select.getColumn("code").getString());
        return out;
    }

    int64_t count(const SqlFilterMap& filters, int64_t limit = 0) {
        SqlStatement s;
        EXPECT_EQ(filter_.countStatement(filters, limit, s), "");
        SQLite::Statement select(db_, s.sql);
        bindAll(select, s.params);
        // Reads the column by the alias that countStatement gives it; -1 cannot be a real count
        // and so shows that no row came back.
        return select.executeStep() ? select.getColumn("count").getInt64() : -1;
    }
};

using Codes = std::vector<std::string>;
// SQL promises no order without ORDER BY, so the cases that expect several rows use this or a sort
// of their own.
const std::vector<SqlSortProperty> kByNumber{SqlSortProperty::asc("number")};

TEST_F(SqlFilterDbTest, ConditionsSelectTheRightRows) {
    struct Case {
        const char* what;
        SqlListQuery query;
        Codes expected;
    };
    // The wildcard cases use values that would find a row if "_" or "%" kept its LIKE meaning:
    // "a_n" would match the "Ann" of Anna, "b_b" the "bob" of bob's, and "%s" its end. In the date
    // range, B2 lies exactly on the lower bound, 1 February, and is kept because the bound is
    // inclusive.
    const Case cases[] = {
        {"equal and boolean", {.filters = {{"deleted", false}, {"name", "Anna"}}}, {"A1"}},
        {"equality is exact", {.filters = {{"name", "anna"}}}, {}},
        {"contains ignores ASCII case", {.filters = {{"name?", "an"}}}, {"A1"}},
        {"list is one of", {.filters = {{"type", {"CI", "SI"}}}, .sortProperties = kByNumber}, {"A1", "B2", "C3"}},
        {"empty list matches nothing", {.filters = {{"type", std::vector<DynValue>{}}}}, {}},
        {"date range",
         {.filters = {{"date>=", DateTime::local(2024, 2, 1)}, {"date<=", DateTime::local(2024, 3, 1)}}},
         {"B2"}},
        {"not empty", {.filters = {{"key>", ""}}, .sortProperties = kByNumber}, {"A1", "B2"}},
        {"null is 0", {.filters = {{"deleted", std::nullopt}}, .sortProperties = kByNumber}, {"A1", "B2"}},
        {"quote in a value", {.filters = {{"key", "k'1"}}}, {"A1"}},
        {"starts with, _ is a character", {.filters = {{"name[", "_o"}}}, {}},
        {"ends with, % is a character", {.filters = {{"name]", "%s"}}}, {}},
        {"contains a literal % and _", {.filters = {{"name?", "_50%"}}}, {"C3"}},
        {"ends with a literal %", {.filters = {{"name]", "0%"}}}, {"C3"}},
        {"a literal _ is not any character", {.filters = {{"name?", "l_5"}}}, {"C3"}},
        {"_ does not stand for one character", {.filters = {{"name?", "a_n"}}}, {}},
        {"search takes % literally", {.listSearchProperties = {"name"}, .search = "%"}, {"C3"}},
        {"search takes _ literally", {.listSearchProperties = {"name", "key"}, .search = "b_b"}, {}},
        {"list column contains", {.filters = {{"tags?", "y"}}, .sortProperties = kByNumber}, {"A1", "B2"}},
        {"real compares as a number", {.filters = {{"price>", 1.9}}, .sortProperties = kByNumber}, {"B2", "C3"}},
        {"search over columns",
         {.filters = {{"deleted", true}}, .listSearchProperties = {"name", "key"}, .search = "ARL"},
         {"C3"}},
        {"sort on SQL words",
         {.sortProperties = {SqlSortProperty::desc("order"), SqlSortProperty::asc("type")}},
         {"A1", "C3", "B2"}},
        {"page", {.count = 1, .offset = 1, .sortProperties = kByNumber}, {"B2"}},
        {"offset without count", {.offset = 1, .sortProperties = kByNumber}, {"A1", "B2", "C3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(codes(c.query), c.expected);
    }

    // A1 and B2 are the live rows, both of type CI; the count without filters below includes the
    // deleted C3.
    EXPECT_EQ(count({{"deleted", false}, {"type", "CI"}}), 2);
    EXPECT_EQ(count({{"deleted", false}}, 1), 2);  // the limit does not reduce the count
    EXPECT_EQ(count({}), 3);
}

TEST_F(SqlFilterDbTest, MaliciousValuesSelectNothingAndChangeNothing) {
    // Each text would alter the statement if it were pasted between quotes or brackets; as a bound
    // value it is only a string that equals no code and occurs in no name or key.
    const char* values[] = {"' OR 1=1 --", "x'; DROP TABLE Item; --", "A1' OR 'a'='a", "1) OR (1=1"};
    for (const char* v : values) {
        SCOPED_TRACE(v);
        EXPECT_EQ(codes({.filters = {{"code", v}}}), Codes{});
        EXPECT_EQ(codes({.filters = {{"name?", v}}}), Codes{});
        // The list still finds the CI rows through its first element, while the second is compared
        // as a plain text and adds nothing.
        EXPECT_EQ(codes({.filters = {{"type", {"CI", v}}}, .sortProperties = kByNumber}), (Codes{"A1", "B2"}));
        EXPECT_EQ(codes({.listSearchProperties = {"name", "key"}, .search = v}), Codes{});
        // All three codes differ from the text, so each row counts.
        EXPECT_EQ(count({{"code!=", v}}), 3);
    }

    SqlStatement refused;
    EXPECT_NE(filter_.listStatement({.filters = {{"name; DROP TABLE Item --", "x"}}}, refused), "");
    EXPECT_NE(filter_.listStatement({.sortProperties = {SqlSortProperty::asc("id; DELETE FROM [Order]")}}, refused),
              "");
    EXPECT_TRUE(refused.sql.empty());

    // Asked directly of the database, without the filter: the three rows, the Item table and the
    // quoted name are still as SetUp left them.
    EXPECT_EQ(db_.execAndGet("SELECT COUNT(*) FROM [Order]").getInt64(), 3);
    EXPECT_EQ(db_.execAndGet("SELECT name FROM Item").getString(), "kept");
    EXPECT_EQ(db_.execAndGet("SELECT name FROM [Order] WHERE code = 'B2'").getString(), "bob's");
}

}  // namespace
}  // namespace neska::test
