#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "model/om_api/list_kinds.h"
#include "store/dao/base_dao.h"

using namespace neska;

namespace {

using OptText = std::optional<std::string>;

TEST(ConventionsTextTest, QueryTable) {
    struct Case {
        std::optional<int64_t> version;
        OptText order;
        OptText where;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, std::nullopt, ""},
        {std::nullopt, std::string(), std::string(), ""},
        {std::nullopt, std::nullopt, std::string("[SQLID] > 3"), "?where=[SQLID] > 3"},
        {std::nullopt, std::string("code"), std::nullopt, "?order=code"},
        {std::nullopt, std::string("code"), std::string("A"), "?where=A&order=code"},
        {int64_t{77}, std::nullopt, std::nullopt, "?ctversion=77"},
        {int64_t{77}, std::string("code"), std::string(), "?ctversion=77"},
        {int64_t{77}, std::string("code"), std::string("A"), "?ctversion=77&where=A"},
        {int64_t{0}, std::nullopt, std::string("A"), "?ctversion=0&where=A"},
        // Texts go in unchanged here: encoding belongs to the request's address.
        {std::nullopt, std::nullopt, std::string("a&b=c"), "?where=a&b=c"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BaseDAO::getQuery(c.version, c.order, c.where), c.expected) << c.expected;
}

TEST(ConventionsTextTest, FiltersJoinWithoutEmptyParts) {
    EXPECT_EQ(BaseDAO::filterAnd("", ""), "");
    EXPECT_EQ(BaseDAO::filterAnd("a", ""), "a");
    EXPECT_EQ(BaseDAO::filterAnd("", "b"), "b");
    EXPECT_EQ(BaseDAO::filterAnd("a", "b"), "a AND b");
    EXPECT_EQ(BaseDAO::filterParenthesis(""), "");
    EXPECT_EQ(BaseDAO::filterParenthesis("x OR y"), "(x OR y)");
    // An empty table filter adds nothing to a window filter.
    const std::string window = "[SQLID] BETWEEN 1 AND 100";
    EXPECT_EQ(BaseDAO::filterAnd(window, BaseDAO::filterParenthesis("")), window);
    EXPECT_EQ(BaseDAO::filterAnd(window, BaseDAO::filterParenthesis("[A] = 1 OR [B] = 2")),
              "[SQLID] BETWEEN 1 AND 100 AND ([A] = 1 OR [B] = 2)");

    struct Case {
        std::optional<DateTime> date;
        std::string expected;
    };
    const std::vector<Case> dates = {
        {std::nullopt, " [S_MODDATE] IS NOT NULL "},
        {DateTime::local(2024, 3, 5, 14, 30, 0), " [S_MODDATE] > '2024-03-05T14:30:00.000' "},
        {DateTime::local(2024, 3, 5, 14, 30, 7, 45), " [S_MODDATE] > '2024-03-05T14:30:07.045' "},
        {DateTime::local(2024, 3, 5, 14, 30, 7, 45, 6), " [S_MODDATE] > '2024-03-05T14:30:07.045006' "},
        {DateTime::utc(2024, 12, 31, 23, 59, 59, 999), " [S_MODDATE] > '2024-12-31T23:59:59.999Z' "},
    };
    for (const auto& c : dates) EXPECT_EQ(BaseDAO::filterModDateGT(c.date), c.expected);
}

TEST(ConventionsTextTest, ImportSettingKeys) {
    EXPECT_EQ(BaseDAO::keyLastModDate("jnl"), "last_mod_date_jnl");
    EXPECT_EQ(BaseDAO::keyLastChangeTrackingVersion("dochead"), "last_ct_version_dochead");
    EXPECT_EQ(BaseDAO::keyIsInitialImport("art"), "is_initial_import_art");
}

TEST(ConventionsTextTest, CleanExceptionMessageCases) {
    struct Case {
        std::string in;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"", ""},
        {"Exception:", ""},
        {"Exception: Exception: Exception: deep", "deep"},
        {"plain text", "plain text"},
        {"\"quoted\"", "quoted"},
        {"\"\"twice\"\"", "\"twice\""},
        {"\"", ""},
        {"Bad /nrequest", "Bad \nrequest"},
        {"Exception: \"No table\" at neska_api.Tables.read() line 4", "No table\" "},
        {"Exception: \"No table\"at neska_api.x", "No table"},
        {"not at start Exception: x", "not at start Exception: x"},
    };
    for (const auto& c : cases) EXPECT_EQ(BaseDAO::cleanExceptionMessage(c.in), c.expected) << c.in;
}

TEST(ConventionsTextTest, AccessPrefixIsTwoLettersOrDigits) {
    for (const char* good : {"AC", "a9", "00", "zZ"}) EXPECT_EQ(BaseDAO::accessPrefixError(good), "") << good;
    for (const char* bad : {"", "A", "ABC", "A'", "A ", "A%", "A\n", "'", "é"}) {
        std::string error = BaseDAO::accessPrefixError(bad);
        EXPECT_NE(error.find("two letters or digits"), std::string::npos) << bad;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one log line: " << bad;
    }
}

TEST(ConventionsTextTest, ControlCharactersInValuesAreRefused) {
    for (const char* good : {"", "[A] = 'x y'", "R&D=1 #2 %3 +4 \"5\" ''6''", "Ünïcode ok"})
        EXPECT_EQ(BaseDAO::queryValueError(good), "") << good;
    const std::vector<std::string> bad = {"a\nb", "a\rb", std::string("a\0b", 3), "\t", "x\x7F", "\x1B[31m"};
    for (const auto& text : bad) {
        std::string error = BaseDAO::queryValueError(text);
        EXPECT_NE(error.find("control character"), std::string::npos) << error;
    }
    EXPECT_NE(BaseDAO::queryValueError("ab\ncd").find("position 2"), std::string::npos);
}

TEST(ConventionsTextTest, OnlySafeBaseAddresses) {
    for (const char* good : {"https://api.neska.invalid/", "HTTPS://api.neska.invalid", "http://127.0.0.1:8080/",
                             "http://127.0.0.1/", "http://127.0.0.1"})
        EXPECT_EQ(BaseDAO::baseUrlError(good), "") << good;
    for (const char* bad : {"", "https://", "http://api.neska.invalid/", "http://localhost:8080/", "ftp://host/",
                            "http://127.0.0.1.evil.invalid/", "http://127.0.0.10/", "file:///etc/passwd",
                            "api.neska.invalid/", "http://user:secret@10.0.0.1/"}) {
        std::string error = BaseDAO::baseUrlError(bad);
        EXPECT_NE(error.find("is refused"), std::string::npos) << bad;
        EXPECT_EQ(error.find("secret"), std::string::npos) << "no credential in the text: " << bad;
    }
}

// Every value is one query component: nothing in a where text can end it or add a parameter.
TEST(ConventionsTextTest, ReadUrlEncodesEachValueWhole) {
    const std::string base = "https://api.neska.invalid/";
    EXPECT_EQ(BaseDAO::readUrl(base, "jnl", std::nullopt, std::nullopt), base + "jnl");
    EXPECT_EQ(BaseDAO::readUrl(base, "jnl", int64_t{5}, std::string()), base + "jnl?ctversion=5");
    struct Case {
        std::string where;
        std::string encoded;
    };
    const std::vector<Case> cases = {
        {"[SQLID] > 3", "%5BSQLID%5D%20%3E%203"},
        {"a&ctversion=9", "a%26ctversion%3D9"},
        {"x#frag", "x%23frag"},
        {"100% + 1", "100%25%20%2B%201"},
        {"'q' \"d\"", "%27q%27%20%22d%22"},
        {"é", "%C3%A9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BaseDAO::readUrl(base, "jnl", std::nullopt, c.where), base + "jnl?where=" + c.encoded) << c.where;
        EXPECT_EQ(BaseDAO::readUrl(base, "jnl", int64_t{3}, c.where), base + "jnl?ctversion=3&where=" + c.encoded);
    }
}

TEST(ConventionsTextTest, ThirdPartyKindsInTheirOrder) {
    struct Case {
        ThirdPartyType type;
        int index;
        std::string text;
        std::string form;
        bool customer;
    };
    const std::vector<Case> cases = {
        {ThirdPartyType::customerPos, 0, "ThirdPartyType.customerPos", "CustomerPos", true},
        {ThirdPartyType::customer, 1, "ThirdPartyType.customer", "Customer", true},
        {ThirdPartyType::supplier, 2, "ThirdPartyType.supplier", "Supplier", false},
        {ThirdPartyType::warehouse, 3, "ThirdPartyType.warehouse", "Warehouse", false},
        {ThirdPartyType::all, 4, "ThirdPartyType.all", "ThirdParty", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(indexOf(c.type), c.index) << c.text;
        EXPECT_EQ(toString(c.type), c.text);
        EXPECT_EQ(formNameOf(c.type), c.form);
        EXPECT_EQ(isCustomerKind(c.type), c.customer) << c.text;
    }
    static_assert(indexOf(ThirdPartyType::customerPos) < indexOf(ThirdPartyType::customer));

    EXPECT_EQ(indexOf(InventorySortOrder::warehouseColorBatch), 0);
    EXPECT_EQ(toString(InventorySortOrder::warehouseColorBatch), "InventorySortOrder.warehouseColorBatch");
}

}  // namespace
