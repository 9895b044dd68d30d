#include "support/server_where.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace neska::test {
namespace {

using WJson = nlohmann::ordered_json;

WJson whereRecord() {
    return WJson{{"sqlid", 120},
                 {"journalId", "VEN"},
                 {"name", "O'Brien & Sons"},
                 {"s_moduid", "AC:jdoe"},
                 {"s_moddate", "2026-03-05T10:15:30.250"},
                 {"tableid", 9},
                 {"amount", "12.50"},
                 {"note", nullptr},
                 {"deleted", false}};
}

struct WhereCase {
    const char* where;
    bool expected;
};

TEST(ServerWhere, EvaluatesEveryOperatorAgainstARecord) {
    const WhereCase cases[] = {
        {"", true},
        {"   ", true},
        // comparisons, numbers against numbers and against numeric texts
        {"[SQLID] = 120", true},
        {"[SQLID] <> 120", false},
        {"sqlid != 121", true},
        {"[SQLID] > 119", true},
        {"[SQLID] > 120", false},
        {"[SQLID] >= 120", true},
        {"[SQLID] < 120", false},
        {"[SQLID] <= 120", true},
        {"[AMOUNT] > 9", true},  // "12.50" read as a number, not as text ("12.50" < "9" as text)
        {"tableid <> 9", false},
        {"tableid = -9", false},
        // texts: without regard to case, doubled quotes
        {"[JOURNALID] = 'VEN'", true},
        {"[JOURNALID] = 'ven'", true},
        {"[NAME] = 'O''Brien & Sons'", true},
        {"[NAME] = 'O''Brien'", false},
        // column names without regard to case, bracketed or bare, with the "T." prefix
        {"T.[S_MODUID] = 'AC:jdoe'", true},
        {"T.s_moduid = 'AC:jdoe'", true},
        {"JournalID = 'VEN'", true},
        // LIKE and NOT LIKE with % and _
        {"T.[S_MODUID] NOT LIKE 'AC%'", false},
        {"T.[S_MODUID] NOT LIKE 'BE%'", true},
        {"[S_MODUID] LIKE 'ac%'", true},
        {"[S_MODUID] LIKE 'A_:j%'", true},
        {"[S_MODUID] LIKE 'A_:'", false},
        {"[S_MODUID] LIKE '%doe'", true},
        {"[NAME] LIKE '%''%'", true},
        // BETWEEN, bounds included, with numbers and ISO dates
        {"[SQLID] BETWEEN 120 AND 169999", true},
        {"[SQLID] BETWEEN 1 AND 120", true},
        {"[SQLID] BETWEEN 121 AND 50120", false},
        {"[SQLID] NOT BETWEEN 121 AND 50120", true},
        {"[S_MODDATE] BETWEEN '2026-03-05T00:00:00.000' AND '2026-03-05T23:59:59.999'", true},
        {"[S_MODDATE] BETWEEN '2026-03-06T00:00:00.000' AND '2026-03-07T00:00:00.000'", false},
        {" [S_MODDATE] > '2026-03-05T10:15:30.249' ", true},
        {" [S_MODDATE] > '2026-03-05T10:15:30.250' ", false},
        // NULL tests: null and missing columns; comparisons with null are false both ways
        {"[NOTE] IS NULL", true},
        {"[MISSING] IS NULL", true},
        {" [S_MODDATE] IS NOT NULL ", true},
        {"[NOTE] IS NOT NULL", false},
        {"[NOTE] = 'x'", false},
        {"[NOTE] <> 'x'", false},
        {"[NOTE] NOT LIKE 'x%'", false},
        // AND binds before OR, parentheses change it, NOT
        {"[SQLID] = 1 AND [SQLID] = 2 OR [JOURNALID] = 'VEN'", true},
        {"[SQLID] = 1 AND ([SQLID] = 2 OR [JOURNALID] = 'VEN')", false},
        {"[JOURNALID] = 'VEN' OR [SQLID] = 1 AND [SQLID] = 2", true},
        {"([JOURNALID] = 'VEN' OR [SQLID] = 1) AND [SQLID] = 2", false},
        {"NOT [SQLID] = 1", true},
        {"NOT ([SQLID] = 120 OR [SQLID] = 1)", false},
        // what the client puts together: a window and a wrapped table filter
        {"[SQLID] BETWEEN 1 AND 50000 AND (T.[S_MODUID] NOT LIKE 'BE%')", true},
        {"[SQLID] BETWEEN 1 AND 50000 AND (T.[S_MODUID] NOT LIKE 'BE%' AND tableid <> 9)", false},
        {"((([SQLID] = 120)))", true},
        {"[sqlid] = 120 and [journalid] = 'VEN' or [sqlid] = 0", true},
    };
    const WJson record = whereRecord();
    for (const auto& c : cases) {
        ServerWhere w = ServerWhere::parse(c.where);
        EXPECT_EQ(w.error(), "") << c.where;
        EXPECT_EQ(w.matches(record), c.expected) << c.where;
    }
}

TEST(ServerWhere, RefusesTextsItCannotRead) {
    const char* bad[] = {
        "[SQLID] =",
        "[SQLID] = 1 AND",
        "([SQLID] = 1",
        "[SQLID] = 1)",
        "[SQLID] BETWEEN 1 50",
        "[SQLID 1",
        "[NAME] = 'open",
        "[NOTE] IS NOT",
        "[SQLID] ~ 1",
        "[SQLID] 1",
        "AND [SQLID] = 1",
        "[SQLID] = [TABLEID]",
        // not in the server's grammar: a set of values is asked for with OR
        "[JOURNALID] IN ('ACH', 'VEN')",
        "[JOURNALID] NOT IN ('ACH', 'VEN')",
    };
    for (const char* text : bad) {
        ServerWhere w = ServerWhere::parse(text);
        EXPECT_NE(w.error(), "") << text;
        EXPECT_FALSE(w.matches(whereRecord())) << text;
    }
}

// Filters come from requests: parentheses and NOT nest only as deep as a JSON text may, while a
// chain of terms and a pattern of wildcards may be as long as the text is, and neither costs
// the parser or the match a level of its own.
TEST(ServerWhere, NestingIsBoundedWhileChainsAndPatternsMayBeLong) {
    auto repeat = [](const std::string& part, int n) {
        std::string out;
        for (int k = 0; k < n; ++k) out += part;
        return out;
    };
    struct Case {
        const char* name;
        std::string where;
        bool read;
        bool expected;
    };
    const std::string term = "[SQLID] = 120";
    const std::vector<Case> cases = {
        {"512 parentheses", repeat("(", 512) + term + repeat(")", 512), true, true},
        {"513 parentheses", repeat("(", 513) + term + repeat(")", 513), false, false},
        {"200,000 parentheses", repeat("(", 200'000) + term + repeat(")", 200'000), false, false},
        {"512 NOT", repeat("NOT ", 512) + term, true, true},
        {"200,000 NOT", repeat("NOT ", 200'000) + term, false, false},
        {"NOT and parentheses 600 in all", repeat("NOT (", 300) + term + repeat(")", 300), false, false},
        {"a chain of 100,000 AND", term + repeat(" AND " + term, 100'000), true, true},
        {"a chain of 100,000 OR, the last one true", repeat("[SQLID] = 1 OR ", 100'000) + term, true, true},
        {"100,000 wildcards", "[NAME] LIKE '" + repeat("%", 100'000) + "sons'", true, true},
        {"100,000 wildcards, no match", "[NAME] LIKE '" + repeat("%_", 100'000) + "'", true, false},
        {"wildcards between the words", "[NAME] LIKE '%o%brien%&%s'", true, true},
        {"wildcards, the end missing", "[NAME] LIKE '%o%brien%&%x'", true, false},
    };
    const WJson record = whereRecord();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServerWhere w = ServerWhere::parse(c.where);
        EXPECT_EQ(w.error().empty(), c.read) << w.error();
        if (!c.read) EXPECT_EQ(w.error(), "the filter is nested more than 512 levels deep");
        EXPECT_EQ(w.matches(record), c.expected);
    }
}

}  // namespace
}  // namespace neska::test
