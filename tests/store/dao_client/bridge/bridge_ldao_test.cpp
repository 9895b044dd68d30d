/*
 * Tests the listing that takes a class name, filters and sort texts as plain data and gives the
 * matching records back as JSON. Sort texts are first split into a field and a direction; then the
 * class, filter fields and sort fields are checked against what is known of the table, and a
 * statement runs after these checks pass. getListFilter reports failure as a Result, while
 * getListFilterJson wraps the same work for a host that exchanges text, so its errors become a
 * JSON object and a log line. The fixture must clear the statement hook after each test, because
 * the hook is shared state of SqliteService.
 */
#include "store/dao_client/bridge/bridge_ldao.h"

#include "model/om_api/record_json.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/services/sqlite_service.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

class BridgeLDAOTest : public test::FolderTest {
protected:
    void TearDown() override {
        // One test installs a hook that refers to its own local counter. If a failed ASSERT leaves
        // that test early, the hook would outlive the counter, so it is removed before the base
        // class closes the folder.
        SqliteService::setBeforeAttemptForTest(nullptr);
        test::FolderTest::TearDown();
    }
    // The uid is derived from the code ("uid-A" for "A"), and a later check relies on it. A failed
    // ASSERT leaves this helper but not the calling test, which then goes on with fewer items.
    static void storeItems(const std::vector<std::string>& codes) {
        for (const std::string& code : codes) {
            Item i;
            i.itemId = code;
            i.names = {"Item " + code};
            i.sysUId = "uid-" + code;
            ASSERT_EQ(ItemLDAO::justSaveSync(i), "");
        }
    }
    // "artid" is the JSON name of itemId, so the filters and sorts speak of itemId while the
    // answers are read by artid.
    static std::vector<std::string> itemCodes(const std::vector<Json>& list) {
        std::vector<std::string> out;
        for (const Json& j : list) out.push_back(j.at("artid").get<std::string>());
        return out;
    }
};

TEST_F(BridgeLDAOTest, SortTextsEndInADirectionOrAreAllFieldName) {
    struct Case {
        const char* text;
        SqlSortProperty key;
    };
    // A direction counts when the text ends in exactly ",asc" or ",desc". "a,b,desc" is therefore
    // field "a,b" descending, while "name,ASC", "name, desc" and "name,up" stay whole as field
    // names, sorted ascending. Such names are turned down later by the column check, not here.
    const Case cases[] = {
        {"name,desc", SqlSortProperty::desc("name")},   {"code", SqlSortProperty::asc("code")},
        {"code,asc", SqlSortProperty::asc("code")},     {",asc", SqlSortProperty::asc("")},
        {",desc", SqlSortProperty::desc("")},           {"", SqlSortProperty::asc("")},
        {"name,ASC", SqlSortProperty::asc("name,ASC")}, {"name, desc", SqlSortProperty::asc("name, desc")},
        {"a,b,desc", SqlSortProperty::desc("a,b")},     {"name,up", SqlSortProperty::asc("name,up")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(BridgeLDAO::getSortProperties({c.text}), std::vector<SqlSortProperty>{c.key});
    }
    // Several texts give their keys in the same order, which decides what is sorted first.
    EXPECT_EQ(BridgeLDAO::getSortProperties({"name,desc", "code"}),
              (std::vector<SqlSortProperty>{SqlSortProperty::desc("name"), SqlSortProperty::asc("code")}));
    EXPECT_TRUE(BridgeLDAO::getSortProperties({}).empty());
}

TEST_F(BridgeLDAOTest, EachClassIsListedWithItsFiltersOrderAndPage) {
    storeItems({"B", "A", "C"});
    // No sort texts: storage order, not the table's own order by code.
    EXPECT_EQ(itemCodes(must(BridgeLDAO::getListFilter(std::nullopt, "Item", {}))), (std::vector<std::string>{"B", "A", "C"}));
    EXPECT_EQ(itemCodes(must(BridgeLDAO::getListFilter(std::nullopt, "Item", {"itemId"}))),
              (std::vector<std::string>{"A", "B", "C"}));
    // The operator is the tail of the filter key: "itemId!=" means field itemId, not equal. That
    // leaves B and C, and the descending sort gives C first.
    EXPECT_EQ(itemCodes(must(BridgeLDAO::getListFilter(SqlFilterMap{{"itemId!=", "A"}}, "Item", {"itemId,desc"}))),
              (std::vector<std::string>{"C", "B"}));
    // The two numbers are the offset and then the count: of A, B, C, one is skipped and one taken,
    // which gives B.
    EXPECT_EQ(itemCodes(must(BridgeLDAO::getListFilter(std::nullopt, "Item", {"itemId"}, 1, 1))),
              (std::vector<std::string>{"B"}));
    // A value is bound, never read as SQL.
    EXPECT_TRUE(must(BridgeLDAO::getListFilter(SqlFilterMap{{"itemId", "A' OR '1'='1"}}, "Item", {})).empty());

    const auto item = must(BridgeLDAO::getListFilter(SqlFilterMap{{"itemId", "A"}}, "Item", {}));
    ASSERT_EQ(item.size(), 1u);
    // sqlid comes first although artid sorts before it, so the object keeps the order in which its
    // fields were written.
    EXPECT_EQ(item[0].begin().key(), "sqlid");
    EXPECT_EQ(item[0].at("uuid"), "uid-A");
    EXPECT_EQ(item[0].at("names").at(0), "Item A");

    // Number 7 is named "Other", so 11 of the 12 names begin with "Customer": one more than the
    // page of 10 asked for below, which shows that the count cuts the list.
    for (int n = 1; n <= 12; ++n) {
        ThirdParty t;
        t.thirdPartyId = "C" + std::to_string(100 + n);
        t.name = n == 7 ? "Other" : "Customer " + std::to_string(n);
        t.sysUId = "tp-" + std::to_string(n);
        ASSERT_EQ(ThirdPartyLDAO::justSaveSync(t), "");
    }
    // The "[" at the end of the key selects values that begin with the given text.
    const auto matching = must(BridgeLDAO::getListFilter(SqlFilterMap{{"name[", "Customer"}}, "ThirdParty", {"name"}, 0, 10));
    ASSERT_EQ(matching.size(), 10u);
    for (const Json& j : matching) {
        EXPECT_TRUE(j.contains("sqlid"));
        EXPECT_EQ(j.at("name").get<std::string>().rfind("Customer", 0), 0u);
    }
    EXPECT_EQ(must(BridgeLDAO::getListFilter(SqlFilterMap{{"name[", "Customer"}}, "ThirdParty", {})).size(), 11u);

    // Documents 1 and 3 are in journal PUR and 2 is in SAL, while rows 1 and 2 hold item A and 3
    // holds B. The two filters below thus pick different pairs.
    for (int n = 1; n <= 3; ++n) {
        Doc d;
        d.docId = "D" + std::to_string(n);
        d.journalId = n == 2 ? "SAL" : "PUR";
        d.number = n;
        d.date = DateTime::local(2024, 1, n);
        d.sysUId = "doc-" + std::to_string(n);
        ASSERT_EQ(DocLDAO::justSaveSync(d), "");
        DocRow r;
        r.journalId = d.journalId;
        r.number = n;
        r.itemId = n == 3 ? "B" : "A";
        r.sysUId = "row-" + std::to_string(n);
        ASSERT_EQ(DocRowLDAO::justSaveSync(r), "");
    }
    const auto purchases = must(BridgeLDAO::getListFilter(SqlFilterMap{{"journalId", "PUR"}}, "Doc", {"date,desc"}));
    ASSERT_EQ(purchases.size(), 2u);
    EXPECT_EQ(purchases[0].at("docheadid"), "D3");
    EXPECT_EQ(purchases[1].at("docheadid"), "D1");
    const auto rowsOfA = must(BridgeLDAO::getListFilter(SqlFilterMap{{"itemId", "A"}}, "DocRow", {"number,desc"}));
    ASSERT_EQ(rowsOfA.size(), 2u);
    EXPECT_EQ(rowsOfA[0].at("number"), 2);
    EXPECT_EQ(rowsOfA[1].at("number"), 1);
}

TEST_F(BridgeLDAOTest, UnknownClassesAndColumnsAreRefusedBeforeAnyStatementRuns) {
    storeItems({"A"});
    ASSERT_EQ(must(BridgeLDAO::getListFilter(SqlFilterMap{{"itemId", "A"}}, "Item", {"itemId"})).size(), 1u);
    // The first use of a table's dictionary reads the folder's field sizes: done here, so that
    // what is counted below is the listing alone.
    for (const char* className : {"ThirdParty", "Doc", "DocRow"})
        ASSERT_TRUE(BridgeLDAO::getListFilter(std::nullopt, className, {}).ok());

    struct Case {
        const char* className;
        SqlFilterMap filters;
        std::vector<std::string> sorts;
        std::string error;
    };
    // Class names must match in case and spelling. Operators are cut from the end of a key:
    // "itemId<>" loses its ">" and leaves "itemId<", which is no column. A column is looked up in
    // the class asked for, so itemId is refused for Doc and docId for DocRow, and an empty sort
    // field is refused like any other unknown one.
    const Case cases[] = {
        {"item", {}, {}, "getListFilter: unsupported class name item"},
        {"Items", {}, {}, "getListFilter: unsupported class name Items"},
        {"Item", {{"nope", 1}}, {}, "getListFilter: Field nope not found in Item"},
        {"Item", {{"itemId) OR (1=1", "x"}}, {}, "getListFilter: Field itemId) OR (1=1 not found in Item"},
        {"Item", {{"itemId<>", "A"}}, {}, "getListFilter: Field itemId< not found in Item"},
        {"Item", {}, {"itemId; DROP TABLE Item"}, "getListFilter: sort Field itemId; DROP TABLE Item not found in Item"},
        {"Item", {}, {"itemId,up"}, "getListFilter: sort Field itemId,up not found in Item"},
        {"ThirdParty", {}, {",asc"}, "getListFilter: sort Field  not found in ThirdParty"},
        {"Doc", {{"itemId", "A"}}, {}, "getListFilter: Field itemId not found in Doc"},
        {"DocRow", {{"docId", "A"}}, {}, "getListFilter: Field docId not found in DocRow"},
    };
    int statements = 0;
    // The hook runs before an attempt at a statement, so an unchanged counter proves that the
    // refusal came from the checks and not from SQLite.
    SqliteService::setBeforeAttemptForTest([&](int) { ++statements; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // Taken anew for each case, so statements run by one case do not make the next one fail.
        const int before = statements;
        Result<std::vector<Json>> list = BridgeLDAO::getListFilter(c.filters, c.className, c.sorts);
        ASSERT_FALSE(list.ok());
        EXPECT_EQ(list.error(), c.error);
        EXPECT_EQ(statements, before);
    }
    SqliteService::setBeforeAttemptForTest(nullptr);
    // The item is still there after the sort text that contained DROP TABLE.
    EXPECT_EQ(must(BridgeLDAO::getListFilter(std::nullopt, "Item", {})).size(), 1u);
}

TEST_F(BridgeLDAOTest, TheHostFunctionAnswersJsonTextAndErrorsAsAnObject) {
    std::vector<std::string> codes;
    // Codes I1000 to I1100: 101 items, one more than the default page, so that the limit shows.
    for (int n = 0; n < 101; ++n) codes.push_back("I" + std::to_string(1000 + n));
    storeItems(codes);

    // A list as the filter value means any of its entries; the descending sort puts I1003 before
    // I1001.
    const Json some = Json::parse(BridgeLDAO::getListFilterJson(R"({"itemId": ["I1003", "I1001"]})", "Item", {"itemId,desc"}));
    ASSERT_TRUE(some.is_array());
    ASSERT_EQ(some.size(), 2u);
    EXPECT_EQ(some[0].at("artid"), "I1003");
    EXPECT_EQ(some[1].at("artid"), "I1001");
    // No filter ("" or null) and no count: the first 100.
    EXPECT_EQ(Json::parse(BridgeLDAO::getListFilterJson("", "Item", {})).size(), 100u);
    // Skipping 100 of the 101 items leaves one, although five are asked for.
    EXPECT_EQ(Json::parse(BridgeLDAO::getListFilterJson("null", "Item", {}, 100, 5)).size(), 1u);
    // I1000 to I1009 begin with "I100", which makes 10. A count of 0 does not mean an empty page:
    // the ten matching items come back.
    EXPECT_EQ(Json::parse(BridgeLDAO::getListFilterJson(R"({"itemId[": "I100", "deleted": false})", "Item", {}, 0, 0)).size(),
              10u);

    struct Case {
        std::string filter;
        const char* className;
        std::string message;
    };
    // A filter value may be a plain value or a list of plain values; an object, or a list inside
    // the list, is refused. 18446744073709551615 is the largest unsigned 64-bit number and does
    // not fit a signed one, so it is reported rather than wrapped to -1.
    const Case cases[] = {
        {"", "Article", "getListFilter: unsupported class name Article"},
        {"{", "Item", "getListFilter: the filter is not JSON"},
        {"[1]", "Item", "getListFilter: the filter is not a JSON object"},
        {R"({"itemId": {"$ne": 1}})", "Item", "getListFilter: the value of filter key 'itemId' is not a plain value"},
        {R"({"itemId": [[1]]})", "Item", "getListFilter: the value of filter key 'itemId' is not a plain value"},
        {R"({"itemId": 18446744073709551615})", "Item", "getListFilter: the value of filter key 'itemId' is too large"},
        {R"({"price > 0 --": 1})", "Item", "getListFilter: Field price > 0 -- not found in Item"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const Json answer = Json::parse(BridgeLDAO::getListFilterJson(c.filter, c.className, {}));
        // A listing is an array and an error an object, so the host can tell them apart by shape.
        // Comparing the whole object also proves that it has no further fields.
        EXPECT_EQ(answer, (Json{{"error", true}, {"message", c.message}}));
        EXPECT_NE(logText().find("BridgeLDAO." + c.message), std::string::npos);
    }

    // A name that is not valid UTF-8 still gives JSON text (the object database stores it with
    // each bad byte as U+FFFD).
    Item odd;
    odd.itemId = "ODD";
    // A lone E9 byte is "é" in Latin-1 but not valid UTF-8, which the JSON library by default
    // refuses to write with an exception.
    odd.names = {"caf\xE9"};
    odd.sysUId = "uid-odd";
    ASSERT_EQ(ItemLDAO::justSaveSync(odd), "");
    const Json oddList = Json::parse(BridgeLDAO::getListFilterJson(R"({"itemId": "ODD"})", "Item", {}));
    ASSERT_EQ(oddList.size(), 1u);
    EXPECT_EQ(oddList[0].at("artid"), "ODD");
}

}  // namespace
}  // namespace neska
