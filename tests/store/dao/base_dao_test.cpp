#include <gtest/gtest.h>

#include "base/services/session_service.h"
#include "store/dao/base_dao.h"

using namespace neska;

TEST(BaseDAOTest, CleanExceptionMessage) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"Item not found", "Item not found"},
        {"Exception: Item not found", "Item not found"},
        {"Exception: Exception: Exception: twice more", "twice more"},
        // Only leading prefixes go.
        {"Bad Exception: here", "Bad Exception: here"},
        {"Exception: Code unknown at neska_api.Items.Save() line 12", "Code unknown "},
        {"First line/nSecond line", "First line\nSecond line"},
        {"\"quoted\"", "quoted"},
        // One quote at each end, no more.
        {"\"\"twice\"\"", "\"twice\""},
        {"\"open only", "open only"},
        {"\"", ""},
        {"", ""},
        {"Exception: \"Stock too low/nfor item A\" at neska_api.Stock", "Stock too low\nfor item A\" "},
        {"\"Exception: kept inside quotes\"", "Exception: kept inside quotes"},
        {"Exception:", ""},
        {"Exception: Exception:", ""},
        {"Prix: 12 \xE2\x82\xAC/nTotal", "Prix: 12 \xE2\x82\xAC\nTotal"},
    };
    for (const auto& c : cases) EXPECT_EQ(BaseDAO::cleanExceptionMessage(c.in), c.out) << "input: " << c.in;
}

TEST(BaseDAOTest, HeadersInOrderWithAndWithoutAccess) {
    ApiParam p;
    p.logLevel = 3;
    EXPECT_EQ(BaseDAO::headers(p), (HttpHeaders{{"Accept", "application/json"},
                                                {"content-type", "application/json"},
                                                {"dbToken", ""},
                                                {"dbName", ""},
                                                {"logLevel", "3"}}));
    CloudDbAccess access;
    access.dbName = "Shop1";
    access.dbToken = "tok";
    p.cloudDbAccess = access;
    p.logLevel = 12;
    HttpHeaders h = BaseDAO::headers(p);
    ASSERT_EQ(h.size(), 5u);
    EXPECT_EQ(h[2], (std::pair<std::string, std::string>{"dbToken", "tok"}));
    EXPECT_EQ(h[3], (std::pair<std::string, std::string>{"dbName", "Shop1"}));
    EXPECT_EQ(h[4].second, "12");
}

TEST(BaseDAOTest, GetQuery) {
    struct Case {
        std::optional<int64_t> version;
        std::optional<std::string> order;
        std::optional<std::string> where;
        std::string query;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, ""},
        {std::nullopt, std::nullopt, "", ""},
        {std::nullopt, std::nullopt, " tableid <> 9 ", "?where= tableid <> 9 "},
        {std::nullopt, "name", std::nullopt, "?order=name"},
        {std::nullopt, "name", "[SQLID] > 3", "?where=[SQLID] > 3&order=name"},
        {5, std::nullopt, std::nullopt, "?ctversion=5"},
        {5, "name", "", "?ctversion=5"},
        {0, "name", "a = 'b'", "?ctversion=0&where=a = 'b'"},
    };
    for (const auto& c : cases) EXPECT_EQ(BaseDAO::getQuery(c.version, c.order, c.where), c.query) << c.query;
}

TEST(BaseDAOTest, TableUrlAddsOneSlash) {
    EXPECT_EQ(BaseDAO::tableUrl("http://h/api/", "codes"), "http://h/api/codes");
    EXPECT_EQ(BaseDAO::tableUrl("http://h/api", "codes"), "http://h/api/codes");
}
