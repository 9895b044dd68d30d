/*
 * Runs BaseDAO::cleanExceptionMessage over a table of raw error texts and the texts expected from
 * them.
 */
#include <gtest/gtest.h>

#include "dao/base_dao.h"

using namespace neska;

TEST(BaseDAOTest, CleanExceptionMessage) {
    struct Case {
        std::string in;
        std::string out;
    };
    // Leading prefixes go before the outer quotes do, so a prefix inside quotes stays. The cut at
    // " at neska_api." leaves the blank before "at", and a closing quote followed by that blank is
    // no longer last and stays too.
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
        {"Prix: 12 \xE2\x82\xAC/nTotal", "Prix: 12 \xE2\x82\xAC\nTotal"},
    };
    for (const auto& c : cases) EXPECT_EQ(BaseDAO::cleanExceptionMessage(c.in), c.out) << "input: " << c.in;
}
