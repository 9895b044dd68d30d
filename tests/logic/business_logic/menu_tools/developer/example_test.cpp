/*
 * Runs the numbered developer tests of Example one at a time and checks the text that main
 * returns, the lines it prints and, for some, what reaches the log, the server or the settings.
 * runExample collects the printed lines, testLines cuts off the runner's own header and closing
 * line, and the test cases compare what is left. The registry cases use plain lookups; the others
 * share a fixture that gives them a test server and a log. Where the log or a counter may already
 * hold something, a case notes the state before the run and compares the difference.
 */
#include "logic/business_logic/menu_tools/developer/example.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/dictionary/dic_table_gen_code_list_form.h"
#include "model/dictionary/tables/dic_discount.h"
#include "base/services/session_service.h"
#include "logic/layout/receipt_print.h"
#include "logic/services/sync_service_export.h"
#include "model/dictionary/dic_table.h"
#include "logic/services/settings/settings.h"
#include "logic/services/settings/settings_pos.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/journal.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "support/doc_fixture.h"
#include "support/printer_listener.h"
#include "support/rest_server.h"

namespace neska {
namespace example_test {

using Lines = std::vector<std::string>;

// A run of the example runner with the lines it printed on the debug console.
struct ExampleRun {
    // What Example::main returned: the label with a colon, the test's own text and the "Done in"
    // line, or a text beginning with "Error: " when the test threw.
    std::string result;
    // One entry per printed text, not per screen line: an entry can hold line breaks itself, such
    // as "\nDone in 5 milliseconds".
    Lines printed;
};

// The capture points into the local run, so it is set before main starts and taken away before the
// function returns; left in place, later prints would go to a vector that may be gone.
ExampleRun runExample(int number) {
    ExampleRun run;
    Example::setPrintCapture(&run.printed);
    run.result = Example::main(number);
    Example::setPrintCapture(nullptr);
    return run;
}

// The printed lines between the runner's header and its "Done in" line.
Lines testLines(const ExampleRun& run) {
    // The header takes four entries: an empty one, a rule, the title and a second rule. A shorter
    // run has nothing of the test's own, and begin() + 4 would pass the end.
    if (run.printed.size() < 4) return {};
    Lines out(run.printed.begin() + 4, run.printed.end());
    // The closing line is removed only when it is really there, because a run that ends in an
    // exception prints none. Entries {"", rule, title, rule, "x", "\nDone in 3 milliseconds"} come
    // out as {"x"}.
    if (!out.empty() && out.back().rfind("\nDone in ", 0) == 0) out.pop_back();
    return out;
}

// Meant for regex_search: the text before the closing line differs per test, while the $ still
// requires that nothing follows it.
const std::regex kDone("\nDone in [0-9]+ milliseconds$");

// Adds nothing to its base; the name groups the cases that need the test server and the log.
class ExampleTest : public test::RestFolderTest {};

// --- The registry ---

TEST(ExampleRegistryTest, KeysRunFrom39DownTo1WithoutSixteen) {
    // The registry is a sequence of key and label pairs, highest number first, so its order can be
    // checked as well as its content. The keys 39 to 1 without 16 make 38 entries.
    const auto& map = Example::map();
    ASSERT_EQ(map.size(), 38u);
    EXPECT_EQ(map.front(), (std::pair<std::string, std::string>{"39", "addPeppol"}));
    EXPECT_EQ(map.back(), (std::pair<std::string, std::string>{"1", "exampleDoc"}));
    int expected = 39;
    for (const auto& [key, label] : map) {
        // Steps over the gap: after "17" the counter stands at 16 and moves on to 15 before the
        // comparison.
        if (expected == 16) --expected;
        EXPECT_EQ(key, std::to_string(expected)) << label;
        --expected;
    }
    EXPECT_EQ(Example::label(21), "processReturnedValueFromValidate");
    // A number in the gap and one below the range both give no label, rather than an empty one.
    EXPECT_EQ(Example::label(16), std::nullopt);
    EXPECT_EQ(Example::label(0), std::nullopt);
}

TEST(ExampleRegistryTest, TheTestsThatChangeDataAreTheOnesThatAskFirst) {
    const std::set<int> changing = {1, 3, 8, 17, 18, 19, 20, 22, 29, 32, 36, 39};
    // The range goes one past the highest key and down to -1, so numbers without a test, 16 among
    // them, must also answer that they change nothing.
    for (int n = -1; n <= 40; ++n) EXPECT_EQ(Example::changesData(n), changing.count(n) == 1) << n;
}

// --- The runner ---

TEST_F(ExampleTest, NumbersWithoutATestRunNothingAndShowNull) {
    // 16 is the gap in the keys; 0 and 40 lie just outside them on either side.
    for (int number : {0, 16, 40, -1}) {
        const ExampleRun run = runExample(number);
        // The test's own text is empty here, which leaves two line breaks in a row between the
        // label and the closing line. regex_match compares the whole text, so anything extra
        // fails.
        EXPECT_TRUE(std::regex_match(run.result, std::regex("null:\n\nDone in [0-9]+ milliseconds"))) << run.result;
        ASSERT_EQ(run.printed.size(), 5u) << number;
        EXPECT_EQ(run.printed[0], "");
        EXPECT_EQ(run.printed[1], std::string(80, '-'));
        EXPECT_EQ(run.printed[2], "Test: " + std::to_string(number) + " - null");
        EXPECT_EQ(run.printed[3], std::string(80, '-'));
        EXPECT_TRUE(std::regex_match(run.printed[4], std::regex("\nDone in [0-9]+ milliseconds"))) << number;
    }
}

TEST_F(ExampleTest, TheExceptionTestEndsTheRunWithOneExceptionLineAndNoDoneLine) {
    // Counted before the run, so an equal text already in the log does not spoil the check for
    // exactly one new line.
    const size_t before = countOf(logText(), "Error: test exception");
    const ExampleRun run = runExample(25);
    EXPECT_EQ(run.result, "Error: test exception");
    // Four entries are the header alone: the exception skips the closing line, in print as in the
    // result.
    EXPECT_EQ(run.printed.size(), 4u);
    EXPECT_EQ(run.printed[2], "Test: 25 - exception");
    const std::string log = logText();
    EXPECT_EQ(countOf(log, "Error: test exception"), before + 1) << log;
}

TEST_F(ExampleTest, TheLogErrorTestWritesSixLogLinesAndReturnsOnlyTheRunnersLines) {
    const std::string before = logText();
    const ExampleRun run = runExample(33);
    EXPECT_TRUE(std::regex_match(run.result, std::regex("logError:\n\nDone in [0-9]+ milliseconds"))) << run.result;
    EXPECT_TRUE(testLines(run).empty());
    const std::string log = logText();
    // The two messages do not contain each other ("an error" against "a new error"), so each is
    // counted apart: three and three make the six lines.
    EXPECT_EQ(countOf(log, "This is an error message") - countOf(before, "This is an error message"), 3u);
    EXPECT_EQ(countOf(log, "This is a new error message") - countOf(before, "This is a new error message"), 3u);
    // Searching from the old length of the log looks at this run's text alone, and the plain
    // message has to come first in it.
    EXPECT_LT(log.find("This is an error message", before.size()), log.find("This is a new error message", before.size()));
}

TEST_F(ExampleTest, CommandTextsSplitIntoCommandsAndADisplayText) {
    struct Case {
        std::string text;
        Lines printed;
    };
    // Commands are printed as they are found, and the text left after taking them out comes last.
    // "a{CMD:OK}b{CMD:BROKEN" first gives OK and leaves "ab{CMD:BROKEN"; with no closing brace
    // there, the rest is reported as an error and still displayed unchanged. An empty command name
    // is printed too, while an empty display text prints nothing.
    const std::vector<Case> cases = {
        {"{CMD:UPDATE_CONTROLS}displayed text goes here{CMD:CLOSE_FORM}",
         {"CMD: 'UPDATE_CONTROLS'", "CMD: 'CLOSE_FORM'", "Display: 'displayed text goes here'"}},
        {"{CMD:REFRESH}", {"CMD: 'REFRESH'"}},
        {"plain text", {"Display: 'plain text'"}},
        {"", {}},
        {"a{CMD:OK}b{CMD:BROKEN", {"CMD: 'OK'", "ERROR: missing '}' in 'ab{CMD:BROKEN'", "Display: 'ab{CMD:BROKEN'"}},
        {"{CMD:}x", {"CMD: ''", "Display: 'x'"}},
    };
    for (const Case& c : cases) {
        Lines printed;
        // This calls the parser without the runner, so there is no header to cut off, and the
        // capture has to be set and removed by hand in each round.
        Example::setPrintCapture(&printed);
        Example::_processReturnedValueFromValidate(c.text);
        Example::setPrintCapture(nullptr);
        EXPECT_EQ(printed, c.printed) << c.text;
    }
    const ExampleRun run = runExample(21);
    // Test 21 uses the same text as the first case, so its lines must be equal.
    EXPECT_EQ(testLines(run), cases[0].printed);
    EXPECT_EQ(run.result.rfind("processReturnedValueFromValidate:\n\nDone in ", 0), 0u) << run.result;
}

TEST_F(ExampleTest, TheMaskedAccessListKeepsNoToken) {
    const ExampleRun run = runExample(37);
    // The expected text comes from the same function the test calls, so this case does not depend
    // on how the masking looks, just on the tokens being absent.
    const std::string hidden = Example::hideValue();
    for (const char* token : {"A1b2C3d4E5f6G7h8I9j0K1l2", "Z9y8X7w6V5u4T3s2R1q0P9o8", "M1n2B3v4C5x6Z7l8K9j0H1g2"})
        EXPECT_EQ(run.result.find(token), std::string::npos) << token;
    EXPECT_NE(run.result.find("testHideValue:\n" + hidden + "\nDone in "), std::string::npos) << run.result;
    EXPECT_EQ(testLines(run), Lines{"hidden: " + hidden});
}

// --- Tests through the server ---

TEST_F(ExampleTest, AddPeppolPostsTheCountsAndShowsAnyStatus) {
    struct Case {
        int status;
        std::string body;
    };
    // An error status is shown like a success and does not end the run. The empty body still
    // leaves its line break: "statusCode: 404\n".
    for (const Case& c : {Case{200, "{\"ok\":true}"}, Case{500, "Exception: no peppol"}, Case{404, ""}}) {
        // Each round registers the route again and the new answer has to replace the one before.
        // The handler holds its own copy of the case, so it does not depend on the loop variable.
        rest.addTableRoute("POST", "addpeppol", [c](const httplib::Request&, httplib::Response& res) {
            res.status = c.status;
            res.set_content(c.body, "text/plain");
        });
        const ExampleRun run = runExample(39);
        const std::string shown = "statusCode: " + std::to_string(c.status) + "\n" + c.body;
        EXPECT_EQ(run.result.rfind("addPeppol:\n" + shown + "\nDone in ", 0), 0u) << run.result;
        EXPECT_EQ(testLines(run), Lines{shown});
    }
    // The server may have recorded other requests, so the posts are picked out by path before they
    // are counted.
    std::vector<test::RestServer::Recorded> posts;
    for (const auto& r : rest.recorded())
        if (r.path == "addpeppol") posts.push_back(r);
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_EQ(posts[0].method, "POST");
    // Compared as text, which also fixes the order of the keys and the absence of spaces.
    EXPECT_EQ(posts[0].body, R"({"countOk":3,"countNok":1})");
    EXPECT_EQ(posts[0].headers.find("dbToken")->second, kToken);
}

TEST_F(ExampleTest, GetMyCompanyReturnsTheBodyAndPrintsTheStatus) {
    rest.answerGet("myadmincompany", R"({"name":"Acme SA","vat":"BE0123456789"})");
    const ExampleRun run = runExample(38);
    // The returned text holds the body alone, while the printed line puts the status in front of
    // it.
    EXPECT_EQ(run.result.rfind("getMyCompany:\n{\"name\":\"Acme SA\",\"vat\":\"BE0123456789\"}\nDone in ", 0), 0u)
        << run.result;
    EXPECT_EQ(testLines(run), Lines{"statusCode: 200\n{\"name\":\"Acme SA\",\"vat\":\"BE0123456789\"}"});
    rest.setFault("myadmincompany", test::RestServer::Fault::ServerError);
    const ExampleRun failed = runExample(38);
    // at(0) throws when nothing was printed, so a run that ends early under a server error fails
    // the case.
    EXPECT_EQ(testLines(failed).at(0).rfind("statusCode: 500\n", 0), 0u);
}

TEST_F(ExampleTest, AServerThatCannotBeReachedEndsTheRunWithItsError) {
    // Without a server there is no status to show, unlike a 500 answer: the request itself fails
    // and the run ends as in the exception test.
    rest.stop();
    const ExampleRun run = runExample(39);
    EXPECT_EQ(run.result.rfind("Error: ", 0), 0u) << run.result;
    EXPECT_EQ(run.result.find("Done in"), std::string::npos);
}

TEST_F(ExampleTest, TableLastSyncPrintsOneLinePerAnswer) {
    rest.setTableAnswer("cust", 12, 340);
    const ExampleRun run = runExample(2);
    // The server was given numbers for "cust" alone; "art" was asked too and is answered with
    // zeros, not left out.
    EXPECT_EQ(testLines(run), (Lines{"cust 12 340", "art 0 0"}));
    EXPECT_EQ(rest.lastAskedTables(), (std::vector<std::string>{"cust", "art"}));
}

// --- The receipt printer ---

TEST_F(ExampleTest, TheTestReceiptGoesToThePrinterOfTheSetting) {
    Journal j;
    j.journalId = "1VC";
    j.type = "CI";
    j.warehouseCode = "W1";
    j.name = "Shop";
    j.sysUId = "uid-example-jnl-1VC";
    ASSERT_EQ(JournalLDAO::justSaveSync(j), "");
    test::PrinterListener printer;
    ASSERT_TRUE(printer.ok());
    // The listener's port is known once it is running, so the setting is saved after it is up.
    ASSERT_EQ(Settings::save(ReceiptPrinterTest::kHostSetting, DynValue("127.0.0.1:" + std::to_string(printer.port()))), "");

    // Without the document the test says so.
    const ExampleRun missing = runExample(35);
    EXPECT_NE(missing.result.find("The test document 1VC 132 does not exist"), std::string::npos) << missing.result;

    // The print test looks for number 132 of journal 1VC, so the stored document gets that number
    // and is saved a second time.
    Doc doc = test::storeDoc("1VC", "CI", "", "", "TK");
    doc.number = 132;
    ASSERT_EQ(DocLDAO::justSaveSync(doc), "");
    DocRow r;
    // The row carries the document's id and journal; its own id is built from the document's,
    // which gives it a distinct sysUId as well.
    r.doc_id = doc.id;
    r.journalId = doc.journalId;
    r.rowOrder = 1;
    r.name = "Basket ring";
    r.qty = 2;
    r.docRowId = doc.docId + "-R1";
    r.sysUId = "uid-" + r.docRowId;
    ASSERT_EQ(DocRowLDAO::justSaveSync(r), "");
    const ExampleRun run = runExample(35);
    EXPECT_TRUE(std::regex_match(run.result, std::regex("testReceiptPrinter:\n\nDone in [0-9]+ milliseconds")))
        << run.result;
    // Checking for the row's name shows that the document's rows reached the printer, not just
    // some bytes.
    EXPECT_NE(printer.received().find("Basket ring"), std::string::npos);

    // A port that is not a number is refused before anything is sent.
    ASSERT_EQ(Settings::save(ReceiptPrinterTest::kHostSetting, DynValue("127.0.0.1:printer")), "");
    EXPECT_NE(runExample(35).result.find("has no valid port"), std::string::npos);
}

// --- Tests of the local store ---

TEST_F(ExampleTest, TheLabelTablesOfAFolderWithoutThemCountAsEmpty) {
    const ExampleRun run = runExample(30);
    // A missing table must count as a good, empty one: both checks answer true and the run reaches
    // its closing line.
    EXPECT_EQ(run.result.rfind("checkLayout:\nLabelLayout: true\nLabelSettings: true\nDone in ", 0), 0u) << run.result;
}

TEST_F(ExampleTest, TheBridgeTestWithoutAMatchingDocumentPrintsNothing) {
    const ExampleRun run = runExample(34);
    EXPECT_TRUE(testLines(run).empty());
    EXPECT_TRUE(std::regex_match(run.result, std::regex("testBridgeLDAO:\n\nDone in [0-9]+ milliseconds"))) << run.result;
}

TEST_F(ExampleTest, TheAgentTestShowsNullWithoutAnAgent) {
    EXPECT_EQ(testLines(runExample(4)), Lines{"agent: null"});
}

TEST_F(ExampleTest, TheSearchTimingGoesToTheDevelopmentLogOnly) {
    // The log's old length is the starting point of the last check, so timings already in the log
    // do not count.
    const std::string before = logText();
    const ExampleRun run = runExample(5);
    EXPECT_TRUE(testLines(run).empty());
    // The timing is kept in a list of its own, read here after the run; its last entry belongs to
    // this run's search.
    const Lines dev = Example::developmentLines();
    ASSERT_FALSE(dev.empty());
    EXPECT_TRUE(std::regex_match(dev.back(), std::regex("contains = true [0-9]+ ms"))) << dev.back();
    EXPECT_EQ(logText().find("contains = ", before.size()), std::string::npos);
}

}  // namespace example_test
}  // namespace neska

namespace neska {
namespace example_test {

TEST_F(ExampleTest, TheVatTestListsTheSalesCodesOfFourCountries) {
    const Lines lines = testLines(runExample(7));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], std::string(78, '*'));
    EXPECT_EQ(lines[2], "Local country '" + SessionService::countryCode() + "'");
    std::vector<std::string> heads;
    // One code line: three spaces, a column of six characters, a right-aligned rate with decimals
    // and a percent sign, two spaces and a description padded or long enough for twenty
    // characters.
    const std::regex code("   .{6} [ 0-9.]{3,}\\.[0-9]+%  .{20,}");
    // Starts after the three opening lines, so looking one line back is valid from the first
    // round.
    for (size_t i = 3; i < lines.size(); ++i) {
        if (lines[i].rfind("Vat sales, country code = '", 0) == 0) {
            heads.push_back(lines[i]);
            EXPECT_EQ(lines[i - 1], "");
            // at() throws if a country's heading were the last line, instead of reading past the
            // end.
            EXPECT_EQ(lines.at(i + 1), std::string(30, '-'));
        } else if (lines[i].rfind("   ", 0) == 0) {
            EXPECT_TRUE(std::regex_match(lines[i], code)) << lines[i];
        }
    }
    EXPECT_EQ(heads, (Lines{"Vat sales, country code = ''", "Vat sales, country code = 'BE'",
                            "Vat sales, country code = 'FR'", "Vat sales, country code = 'US'"}));
    EXPECT_EQ(lines.back(), "");
}

TEST_F(ExampleTest, TheInternetTestMeasuresTheConfiguredServerThreeTimes) {
    const size_t before = rest.requests().size();
    const Lines lines = testLines(runExample(14));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "isApiAvailable: true");
    // The pattern accepts a minus sign, so a negative latency also passes; the case checks that
    // three measurements are printed, not how fast they are.
    for (size_t i = 1; i < 4; ++i)
        EXPECT_TRUE(std::regex_match(lines[i], std::regex("apiLatencyMilliseconds: -?[0-9]+"))) << lines[i];
    // The availability check and three requests of their own, all to the session's server.
    EXPECT_GE(rest.requests().size(), before + 4);
}

TEST_F(ExampleTest, TheTestsOfAFolderWithoutTheirRecordsSayWhatIsMissing) {
    struct Case {
        int number;
        Lines lines;
    };
    // Three ways of finding nothing: a message, an empty result after its caption, and no line at
    // all. In each the run still ends normally.
    for (const Case& c : {Case{28, {"Item not found"}}, Case{23, {"result: "}}, Case{13, {}}}) {
        const ExampleRun run = runExample(c.number);
        EXPECT_EQ(testLines(run), c.lines) << c.number << " " << run.result;
        EXPECT_TRUE(std::regex_search(run.result, kDone)) << run.result;
    }
}

TEST_F(ExampleTest, TheDictionaryTestPrintsTheFieldLengths) {
    const Lines lines = testLines(runExample(26));
    ASSERT_EQ(lines.size(), 3u);
    // The pattern refuses 0 and numbers with a leading zero, so a field without a length fails
    // here.
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("size of batchSerialNumber: [1-9][0-9]*"))) << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex("size of names: [1-9][0-9]*"))) << lines[1];
    // The first field is measured twice and has to give the same length both times.
    EXPECT_EQ(lines[2], lines[0]);
}

// Where keepClipboard puts its text. It is null outside the generator test, and the text is then
// dropped.
std::string* clipboardText = nullptr;
void keepClipboard(const std::string& text) {
    if (clipboardText) *clipboardText = text;
}

TEST_F(ExampleTest, TheGeneratorTestLogsTheDiscountScreenTextAndPutsItOnTheClipboard) {
    const ExampleScreenRouter before = Example::screenRouter();
    std::string clipboard;
    clipboardText = &clipboard;
    // A copy of the installed router with one callback replaced, so the other screen calls keep
    // working as before.
    ExampleScreenRouter router = before;
    router.setClipboard = &keepClipboard;
    Example::installScreenRouter(router);
    const ExampleRun run = runExample(24);
    // The router goes back before the pointer is cleared and before the local string ends, so no
    // later call can write into it.
    Example::installScreenRouter(before);
    clipboardText = nullptr;
    EXPECT_TRUE(std::regex_match(run.result, std::regex("genCode:\n\nDone in [0-9]+ milliseconds"))) << run.result;
    EXPECT_EQ(clipboard, DicTableGenCodeListForm::genCode(DicDiscount()));
    EXPECT_NE(clipboard.find("class UiGenDiscount : public GenListForm"), std::string::npos);
}

TEST_F(ExampleTest, TheHistoryTestShowsTheLatestDocumentsWithTheirAmounts) {
    Doc sale = test::storeDoc("VE", "SI");
    // The amount and the agent are set on the returned document, so it has to be saved again for
    // the history test to read them.
    sale.amountToPay = 121.5;
    sale.agentCode = "ANA";
    ASSERT_EQ(DocLDAO::justSaveSync(sale), "");
    const Lines lines = testLines(runExample(10));
    // The whole listing, headings included, is a single printed entry, which is why each check
    // below searches in the same line.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("date"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("amount"), std::string::npos);
    EXPECT_NE(lines[0].find("ANA"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("121.5"), std::string::npos) << lines[0];
}

TEST_F(ExampleTest, TheExportTestStartsAnExportOfTheCloudFolder) {
    const int64_t before = SyncServiceExport::requestCount();
    const ExampleRun run = runExample(12);
    EXPECT_TRUE(std::regex_match(run.result, std::regex("export:\n\nDone in [0-9]+ milliseconds"))) << run.result;
    // The counter outlives a run, so the difference is compared: one run makes one request.
    EXPECT_EQ(SyncServiceExport::requestCount(), before + 1);
}

}  // namespace example_test
}  // namespace neska

namespace neska {
namespace example_test {

TEST_F(ExampleTest, TheSearchTestLeavesTheDropDownsOnSourcesTwoAndThree) {
    const Lines lines = testLines(runExample(3));
    // Finds the first line equal to a step's name; the lines after it are reached by moving the
    // iterator on.
    const auto at = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line); };
    for (const char* step : {"set source 1 and 2", "set source 2 and 3", "change name 2 to ana2", "clean name 2"})
        EXPECT_NE(at(step), lines.end()) << step;
    // Each step is followed by both drop-downs' settings.
    const auto afterSecond = at("set source 2 and 3");
    ASSERT_NE(afterSecond, lines.end());
    // Two lines have to follow the step, one per drop-down, before the iterator may be moved and
    // read.
    ASSERT_LT(afterSecond + 2, lines.end());
    EXPECT_EQ((afterSecond + 1)->rfind("search 1: source 2, name ", 0), 0u) << *(afterSecond + 1);
    EXPECT_EQ((afterSecond + 2)->rfind("search 2: source 3, name ", 0), 0u) << *(afterSecond + 2);
    const auto renamed = at("change name 2 to ana2");
    ASSERT_LT(renamed + 2, lines.end());
    EXPECT_EQ((renamed + 2)->rfind("search 2: source 3, name ana2, ", 0), 0u) << *(renamed + 2);
    // The settings are read after the run: the sources chosen in the second step stay, while the
    // changed name has been cleaned away again.
    EXPECT_EQ(SettingsPos::getSearchSource(1), 2);
    EXPECT_EQ(SettingsPos::getSearchSource(2), 3);
    EXPECT_NE(SettingsPos::getSearchName(2), "ana2");
}

TEST_F(ExampleTest, TheSheetTestWithoutAGoogleSignInSaysWhy) {
    const Lines lines = testLines(runExample(27));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("Result: '", 0), 0u) << lines[0];
    // The reason is not compared word for word; it just must not be empty. The link stays empty
    // because no sheet was made.
    EXPECT_NE(lines[0], "Result: ''");
    EXPECT_EQ(lines[1], "Google Sheet link: ''");
}

}  // namespace example_test
}  // namespace neska
