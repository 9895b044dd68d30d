/*
 * Runs checkData() on sample records and compares the result flags, the exact report text and the
 * record itself, which the call changes in place when its last argument is true. With false the
 * same findings are reported as repairable and the record stays as it was. Blanks, excess
 * characters and non-finite numbers can be repaired, whereas a number with too many digits or a
 * text without a value makes the check fail. The reports are compared literally, so a changed
 * label, indent or line end breaks these tests.
 */
#include "model/dictionary/data_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sample_table.h"

namespace neska::test {
namespace {

// NaN compares unequal even to itself, so the tests look at such values with isfinite() or isnan()
// instead of EXPECT_EQ.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
// Opens each non-empty report once, before the first finding. The S1 is the key set by record(),
// and the blank before the line end belongs to the expected text.
const std::string kHeader = "Sample: sampleId = S1 \n";

class DataCheckTest : public DictionaryTest {
protected:
    // Only the key is filled in, so each test sets just the fields it is about.
    SampleRecord record() {
        SampleRecord r;
        r.sampleId = "S1";
        return r;
    }
    DicSample table;
};

TEST_F(DataCheckTest, ACleanRecordPassesSilently) {
    SampleRecord r = record();
    r.name = "abc";
    r.note = "  memo  ";      // memos are not checked
    r.localNote = " far too long ";  // nor fields the server never receives
    r.tags = {"A", "B"};
    r.amounts = {1.5, 2.5};
    CheckDataResult res = DicTableCheckData::checkData(table, r, false);
    EXPECT_TRUE(res.ok);
    EXPECT_FALSE(res.fixable);
    EXPECT_EQ(res.report, "");
}

TEST_F(DataCheckTest, OuterBlanksAreReportedAndTrimmedOnlyWhenAsked) {
    SampleRecord r = record();
    r.name = " abc";
    CheckDataResult res = DicTableCheckData::checkData(table, r, false);
    EXPECT_FALSE(res.ok);
    EXPECT_TRUE(res.fixable);
    EXPECT_EQ(res.report, kHeader +
                              "- Name has heading or trailing spaces\n"
                              "    name = ' abc'\n"
                              "    -> COULD BE AUTOMATICALLY FIXED BY TRIMMING\n");
    EXPECT_EQ(r.name, " abc");

    // The flags describe the record after the call: once trimmed it is ok and nothing is left to
    // fix. The report still lists the finding with the old value, so a non-empty report does not
    // mean failure.
    res = DicTableCheckData::checkData(table, r, true);
    EXPECT_TRUE(res.ok);
    EXPECT_FALSE(res.fixable);
    EXPECT_EQ(res.report, kHeader +
                              "- Name has heading or trailing spaces\n"
                              "    name = ' abc'\n"
                              "    -> FIXED BY TRIMMING\n");
    EXPECT_EQ(r.name, "abc");
}

TEST_F(DataCheckTest, LongTextsAreCutInCharactersAfterTrimming) {
    struct Case {
        const char* value;
        // nullptr when the text must come back unchanged.
        const char* fixed;
        int issues;
    };
    // The order shows in the second case: its 13 characters lose two blanks, then one letter.
    // Cutting first would keep "  abcdefgh" and leave only eight letters. The accented cases take
    // two bytes a character, so ten of them fill 20 bytes and still fit the limit of 10.
    const Case cases[] = {
        {"abcdefghijkl", "abcdefghij", 1},
        {"  abcdefghijk", "abcdefghij", 2},  // trimmed first, then cut
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",  // 11 x e-acute
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 1},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", nullptr, 0},  // 10 fit
    };
    for (const Case& c : cases) {
        SampleRecord r = record();
        r.name = c.value;
        CheckDataResult res = DicTableCheckData::checkData(table, r, true);
        EXPECT_TRUE(res.ok) << c.value;
        EXPECT_EQ(r.name, c.fixed ? c.fixed : c.value);
        size_t issues = 0;
        // Each finding starts a line with "- ". The line end of the header comes before the first
        // one, so that one is counted too.
        for (size_t p = res.report.find("\n- "); p != std::string::npos; p = res.report.find("\n- ", p + 1)) ++issues;
        EXPECT_EQ(issues, static_cast<size_t>(c.issues)) << res.report;
    }
    SampleRecord r = record();
    r.name = "abcdefghijkl";
    CheckDataResult res = DicTableCheckData::checkData(table, r, true);
    EXPECT_EQ(res.report, kHeader +
                              "- Name is too long (max 10 chars)\n"
                              "    name = 'abcdefghijkl'\n"
                              "    -> FIXED BY TRUNCATING TO 10 CHARS\n");
    // The call above has cut the field in place, so the long text must be set again.
    r.name = "abcdefghijkl";
    res = DicTableCheckData::checkData(table, r, false);
    EXPECT_FALSE(res.ok);
    EXPECT_TRUE(res.fixable);
    EXPECT_NE(res.report.find("    -> COULD BE AUTOMATICALLY FIXED BY TRUNCATING TO 10 CHARS\n"), std::string::npos);
    EXPECT_EQ(r.name, "abcdefghijkl");
}

TEST_F(DataCheckTest, PaymentIdKeepsItsBlanksButNotItsExcess) {
    SampleRecord r = record();
    r.paymentId = "AB  ";
    EXPECT_EQ(DicTableCheckData::checkData(table, r, true).report, "");
    EXPECT_EQ(r.paymentId, "AB  ");
    // The leading blank counts towards the width of 6: of these 8 characters the first 6 stay,
    // blank included.
    r.paymentId = " ABCDEFG";
    CheckDataResult res = DicTableCheckData::checkData(table, r, true);
    EXPECT_EQ(r.paymentId, " ABCDE");
    EXPECT_EQ(res.report.find("spaces"), std::string::npos);
}

TEST_F(DataCheckTest, ListElementsCarryTheirIndex) {
    SampleRecord r = record();
    // Indexes start at 0, so the third tag is reported as tags[2]; its 10 characters are cut to 8
    // and its neighbours stay as they are.
    r.tags = {"A", "B", "ABCDEFGHIJ"};
    CheckDataResult res = DicTableCheckData::checkData(table, r, false);
    EXPECT_FALSE(res.ok);
    EXPECT_NE(res.report.find("- Tags is too long (max 8 chars)\n    tags[2] = 'ABCDEFGHIJ'\n"), std::string::npos)
        << res.report;
    EXPECT_EQ(r.tags[2], "ABCDEFGHIJ");
    res = DicTableCheckData::checkData(table, r, true);
    EXPECT_TRUE(res.ok);
    EXPECT_EQ(r.tags, (std::vector<std::string>{"A", "B", "ABCDEFGH"}));
}

TEST_F(DataCheckTest, NotANumberAndInfinityAreRefusedOrZeroed) {
    struct Case {
        const char* what;
        double SampleRecord::*member;  // scalar, or nullptr for the first amount
        double value;
        const char* expected;
    };
    const Case cases[] = {
        {"N NaN", &SampleRecord::price, kNaN, "- Price is not a number\n    price = NaN\n"},
        {"N infinity", &SampleRecord::price, -kInf, "- Price is infinite (divided by 0?)\n    price = -Infinity\n"},
        // Plain decimals too: the server cannot receive either.
        {"F NaN", &SampleRecord::rate, kNaN, "- Rate is not a number\n    rate = NaN\n"},
        {"list infinity", nullptr, kInf, "- Amounts is infinite (divided by 0?)\n    amounts[0] = Infinity\n"},
    };
    for (const Case& c : cases) {
        // Returns a reference, so the same lambda plants the bad value and reads it back. The list
        // case needs an element to exist, which is why amounts is filled before the first use.
        auto value = [&c](SampleRecord& r) -> double& { return c.member ? r.*c.member : r.amounts[0]; };
        SampleRecord r = record();
        r.amounts = {1.0};
        value(r) = c.value;

        CheckDataResult res = DicTableCheckData::checkData(table, r, false);
        EXPECT_FALSE(res.ok) << c.what;
        EXPECT_TRUE(res.fixable) << c.what;
        EXPECT_EQ(res.report, kHeader + c.expected + "    -> COULD BE AUTOMATICALLY FIXED TO 0\n") << c.what;
        EXPECT_FALSE(std::isfinite(value(r))) << c.what;  // untouched

        res = DicTableCheckData::checkData(table, r, true);
        EXPECT_TRUE(res.ok) << c.what;
        EXPECT_FALSE(res.fixable) << c.what;
        EXPECT_EQ(res.report, kHeader + c.expected + "    -> FIXED TO 0\n") << c.what;
        EXPECT_EQ(value(r), 0.0) << c.what;
    }
}

TEST_F(DataCheckTest, TooManyDigitsFailAndTheAmountIsKept) {
    SampleRecord r = record();
    r.price = 123456.5;  // "123456.5000": 11 characters for a width of 10
    // With its two decimals this is "12345678.50", also 11 characters.
    r.amounts = {12345678.5};
    // Asking for repair changes nothing here, so both passes can share one record and expect the
    // same report.
    for (bool autoFix : {false, true}) {
        CheckDataResult res = DicTableCheckData::checkData(table, r, autoFix);
        EXPECT_FALSE(res.ok);
        EXPECT_FALSE(res.fixable);
        EXPECT_EQ(res.report, kHeader +
                                  "- Price is too long (max 10 digits)\n"
                                  "    price = 123456.5000\n"
                                  "    -> PLEASE FIX THE ISSUE MANUALLY !!!\n"
                                  "- Amounts is too long (max 10 digits)\n"
                                  "    amounts[0] = '12345678.50'\n"
                                  "    -> PLEASE FIX THE ISSUE MANUALLY !!!\n");
        EXPECT_EQ(r.price, 123456.5);
        EXPECT_EQ(r.amounts[0], 12345678.5);
    }
    r.price = -12345.5;  // "-12345.5000": the sign counts too
    // The empty list gives no finding, so price alone decides the next two checks. "12345.5000" is
    // exactly 10 characters and passes.
    r.amounts = {};
    EXPECT_FALSE(DicTableCheckData::checkData(table, r, false).ok);
    r.price = 12345.5;
    EXPECT_TRUE(DicTableCheckData::checkData(table, r, false).ok);
}

TEST_F(DataCheckTest, AFailureEndsTheWalkInTheReport) {
    SampleRecord r = record();
    r.name = " abc";
    r.comment.reset();          // a checked text holding no value
    // Ten characters would be cut to 6 if the walk got this far, so the unchanged value shows that
    // it stopped.
    r.paymentId = "ABCDEFGHIJ";  // after it: not reached
    CheckDataResult res = DicTableCheckData::checkData(table, r, true);
    EXPECT_FALSE(res.ok);
    EXPECT_EQ(res.report, kHeader +
                              "- Name has heading or trailing spaces\n"
                              "    name = ' abc'\n"
                              "    -> FIXED BY TRIMMING\n"
                              "\nException in checkData() on Sample.comment:\n"
                              "text expected, null found\n");
    EXPECT_EQ(r.paymentId, "ABCDEFGHIJ");

    // Without any other finding the header still comes before the exception text.
    r.name = "abc";
    res = DicTableCheckData::checkData(table, r, false);
    EXPECT_EQ(res.report, kHeader + "\nException in checkData() on Sample.comment:\ntext expected, null found\n");
}

TEST_F(DataCheckTest, AdministrationTablesAreNotChecked) {
    DicAdminSample admin;
    AdminSampleRecord r;
    // This record breaks the blank, length, number and missing-value rules at once. It passes with
    // repair switched on and price is still NaN, so the table is skipped, not repaired.
    r.name = "   far too long for the field   ";
    r.price = kNaN;
    r.comment.reset();
    CheckDataResult res = DicTableCheckData::checkData(admin, r, true);
    EXPECT_TRUE(res.ok);
    EXPECT_FALSE(res.fixable);
    EXPECT_EQ(res.report, "");
    EXPECT_TRUE(std::isnan(r.price));
}

}  // namespace
}  // namespace neska::test
