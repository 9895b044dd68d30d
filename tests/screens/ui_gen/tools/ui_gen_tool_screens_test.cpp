/*
 * Drives the administration log, log file and synchronisation screens and checks two things: what
 * a call answers and what it leaves in the store or on disk. Results come back through answerOf,
 * often as command texts such as {CMD:REFRESH}. A question to the user is answered by the page
 * host, so its answer has to be queued before the call that asks. Header controls carry state
 * between calls, which is why several tests pass one list from step to step. The log file tests
 * add a fixture that starts from an empty log folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "model/om_client/synchronization.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/tools/ui_gen_admin_log.h"
#include "screens/ui_gen/tools/ui_gen_log_file.h"
#include "screens/ui_gen/tools/ui_gen_sync.h"
#include "store/dao_client/admin_log_ldao.h"
#include "store/dao_client/synchronization_ldao.h"
#include "support/answer_of.h"
#include "support/folder_test.h"
#include "support/must.h"
#include "support/recording_page_host.h"

namespace neska {
namespace ui_gen_tool_screens_test {

namespace fs = std::filesystem;
using test::answerOf;
using test::must;

class ToolScreensTest : public test::FolderTest {
protected:
    // Saves one line dated now. The save is checked with EXPECT because gtest's ASSERT macros need
    // a function returning void. The id is read after the save has run.
    static std::int64_t addLog(int level, const std::string& message) {
        AdminLog log;
        log.level = level;
        log.source = "C";
        log.message = message;
        log.created = DateTime::now();
        EXPECT_EQ(AdminLogLDAO::justSaveSync(log), "");
        return log.id;
    }
    // Collects the message texts in card order: a card's second column holds the message as its
    // second control. at() throws if that layout changes, where [] would read past the end.
    static std::vector<std::string> messages(const GenCards& cards) {
        std::vector<std::string> out;
        for (const GenCardPtr& c : cards) out.push_back(c->columns.at(1).controls.at(1)->label);
        return out;
    }
    test::RecordingPageHost page;
};

// --- Administration log ---

TEST_F(ToolScreensTest, DeleteAllAsksFirstAndACancelledOrDismissedQuestionKeepsEveryLine) {
    addLog(5, "first");
    addLog(4, "second");
    struct Case {
        const char* button;  // "" : dismissed
        size_t left;
        const char* answer;
    };
    // The cases share the same two lines, so the order matters: the two that keep everything run
    // before OK empties the log.
    for (const Case& c : {Case{"", 2, ""}, Case{"4^Cancel", 2, ""}, Case{"377^OK", 0, "{CMD:UPDATE_CONTROLS}{CMD:REFRESH}"}}) {
        // The button is named by its translated label, taken from the same key the expectation
        // shows; an empty text means the popup was closed without a button.
        page.answerPopup(std::string(c.button).empty() ? std::string() : TS::l(c.button));
        EXPECT_EQ(answerOf(UiGenAdminLog::deleteAll({}, page.ref())), c.answer) << c.button;
        EXPECT_EQ(must(AdminLogLDAO::getList(std::nullopt, 0, "", false, 0, 0, false)).size(), c.left) << c.button;
    }
    // One question per case, so three in total, including the two that deleted nothing.
    EXPECT_EQ(page.popups.size(), 3u);
}

TEST_F(ToolScreensTest, WithoutHeaderControlsEveryLevelFromTodayIsListedAndSeenHidesOnlyWhatTheHeaderKnew) {
    auto screen = std::make_shared<UiGenAdminLog>();
    addLog(2, "info line");
    addLog(5, "error line");
    GenRequest bare;
    bare.count = 20;
    EXPECT_EQ(answerOf(screen->genListGetCards(bare)).size(), 2u);  // level 0: the info line too

    GenRequest r;
    r.count = 20;
    // The header list is kept in the request: marking as seen changes these controls, and the
    // later list calls read the mark from them.
    r.controls = answerOf(screen->genListFirstControls({}));
    ASSERT_EQ(answerOf(Field::getControl(r.controls, "markAllAsSeen")->validate(r.controls, page.ref())),
              "{CMD:UPDATE_CONTROLS}{CMD:REFRESH}");
    addLog(4, "later line");
    // The lines saved before the mark, levels 2 and 5, are hidden; the one saved after it remains.
    EXPECT_EQ(messages(answerOf(screen->genListGetCards(r))), std::vector<std::string>{"later line"});
    // viewAll lifts the mark without removing it from the store: two seen lines plus the later one
    // make 3.
    Field::setControlValue(r.controls, GenValue(true), "viewAll");
    EXPECT_EQ(answerOf(screen->genListGetCards(r)).size(), 3u);
}

TEST_F(ToolScreensTest, TheLogFormShowsTheMessageAndTheStackTrace) {
    AdminLog log;
    log.level = 6;
    log.message = "boom";
    log.stackTrace = "#0 main\n#1 start";
    log.created = DateTime::now();
    ASSERT_EQ(AdminLogLDAO::justSaveSync(log), "");
    auto screen = std::make_shared<UiGenAdminLog>();
    GenRequest r;
    r.objectId = log.id;
    GenControls form = answerOf(screen->genFormGetControls(r));
    EXPECT_EQ(Field::stringGet(form, "message"), "boom");
    ASSERT_TRUE(Field::getControl(form, "stackTrace"));
    EXPECT_EQ(Field::getControl(form, "stackTrace")->label, "#0 main\n#1 start");
    r.objectId = 999999;
    GenControls missing = answerOf(screen->genFormGetControls(r));
    // front() on an empty list is undefined, so the test stops here if no control came back.
    ASSERT_FALSE(missing.empty());
    EXPECT_EQ(missing.front()->label, "Log id 999999 not found");
}

// The cut also drops the newline after the tenth line: "l1\n...\nl10\nl11" must give exactly the
// text that ends in "l10", the same as when nothing is cut.
TEST(AdminLogApiCard, AMessageOfElevenLinesShowsItsFirstTen) {
    std::string ten;
    for (int i = 1; i <= 10; ++i) ten += "l" + std::to_string(i) + (i < 10 ? "\n" : "");
    EXPECT_EQ(UiGenAdminLogApi::_getFirstLine(ten), ten);
    EXPECT_EQ(UiGenAdminLogApi::_getFirstLine(ten + "\nl11"), ten);
}

// --- Log files ---

class LogFileTest : public ToolScreensTest {
protected:
    // The base set-up runs first, so the log folder is asked for once the test folder is ready.
    // Emptying it keeps the entry counts and indexes below exact.
    void SetUp() override {
        ToolScreensTest::SetUp();
        dir = UiGenLogFile::logDir();
        fs::create_directories(dir);
        for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    }
    // The temporary stream closes at the end of the statement, so the file has its full size
    // before a screen reads it.
    void write(const std::string& name, size_t bytes) {
        std::ofstream(fs::path(dir) / name, std::ios::binary) << std::string(bytes, 'a');
    }
    std::string dir;
};

// Sizes are rounded down: 1023 / 1024 gives 0 KB and 2048 / 1024 gives 2 KB. Of four names in the
// folder two are listed.
TEST_F(LogFileTest, ListsTheLogFilesNewestFirstWithTheirSizeInWholeKilobytes) {
    write("2024-03-01.log", 1023);
    write("2024-03-02.log", 2048);
    write("notes.txt", 10);
    // A folder whose name ends in .log must not be taken for a log file.
    fs::create_directories(fs::path(dir) / "old.log");
    UiGenLogFile screen;
    screen.loadFiles();
    ASSERT_EQ(screen.entries().size(), 2u);
    EXPECT_EQ(screen.entries()[0].text(), "2024-03-02.log  (2 KB)");
    EXPECT_EQ(screen.entries()[1].text(), "2024-03-01.log  (0 KB)");
}

TEST_F(LogFileTest, ADeleteAfterAnotherFileWentDeletesTheFileItsCardNamed) {
    write("2024-03-01.log", 10);
    write("2024-03-02.log", 10);
    write("2024-03-03.log", 10);
    auto screen = std::make_shared<UiGenLogFile>();
    (void)answerOf(screen->genListGetTitle({}));
    // Asking for the title has filled the entries. Newest first puts 03 at index 0, 02 at 1 and 01
    // at 2. After 03 goes, 01 moves to index 1, yet the id taken here must still lead to it.
    const std::int64_t card01 = screen->entries()[2].id;  // 2024-03-01, last in the list
    // Another file goes and the list is read again: positions move, the card's file stays.
    fs::remove(fs::path(dir) / "2024-03-03.log");
    (void)answerOf(screen->genListGetTitle({}));
    GenRequest r;
    r.objectId = card01;
    // 1 means the file was deleted; the second call with the same id answers 0 and explains itself
    // in lastError.
    EXPECT_EQ(answerOf(screen->genFormDelete(r)), 1);
    EXPECT_FALSE(fs::exists(fs::path(dir) / "2024-03-01.log"));
    EXPECT_TRUE(fs::exists(fs::path(dir) / "2024-03-02.log"));
    // The card's file gone meanwhile: the page says so, nothing else is touched.
    EXPECT_EQ(answerOf(screen->genFormDelete(r)), 0);
    EXPECT_NE(screen->lastError.find("2024-03-01.log"), std::string::npos) << screen->lastError;
    EXPECT_TRUE(fs::exists(fs::path(dir) / "2024-03-02.log"));
}

TEST_F(LogFileTest, APreviewShowsTheLastMegabyteAndAMailBodyIsMaskedAndCapped) {
    const std::string head = "HEAD-LINE\n";
    {
        std::ofstream out(fs::path(dir) / "2024-03-01.log", std::ios::binary);
        // The file is 15 bytes longer than the preview: 10 of head and 5 of "\nTAIL". The last
        // kPreviewBytes therefore start 5 bytes into the b's, and the head falls out completely.
        out << head << std::string(UiGenLogFile::kPreviewBytes, 'b') << "\nTAIL";
    }
    const std::string tail = UiGenLogFile::readTail((fs::path(dir) / "2024-03-01.log").string());
    EXPECT_EQ(tail.find("HEAD-LINE"), std::string::npos);
    EXPECT_NE(tail.find("TAIL"), std::string::npos);
    EXPECT_LE(tail.size(), static_cast<size_t>(UiGenLogFile::kPreviewBytes) + 200);

    // Two rules in one text: the token's value must not appear, and the 40000 x's push the body
    // over its cap, which the word "cut" has to tell the reader. The size check leaves 200 bytes
    // beyond the cap.
    const std::string body = UiGenLogFile::mailBody("{\"dbToken\":\"abcdefghijklmnop\"}" + std::string(40000, 'x'));
    EXPECT_EQ(body.find("abcdefghijklmnop"), std::string::npos);
    EXPECT_LT(body.size(), UiGenLogFile::kMailBodyBytes + 200);
    EXPECT_NE(body.find("cut"), std::string::npos);
    EXPECT_EQ(UiGenLogFile::mailBody("short"), "short");
}

TEST_F(LogFileTest, WithThePreviewOffThePreviewSaysSoAndAnUnknownCardIsAnError) {
    write("2024-03-01.log", 10);
    auto screen = std::make_shared<UiGenLogFile>();
    (void)answerOf(screen->genListGetTitle({}));
    GenRequest r;
    r.objectId = screen->entries()[0].id;
    GenControls preview = answerOf(screen->genPreviewGetControls(r));
    EXPECT_EQ(Field::getControl(preview, "message")->label, TS::l("119^Preview is not activated"));
    // With one file listed the range in the message is 0-0, so 7 names no card. The error arrives
    // as a card, not as an exception.
    r.objectId = 7;
    EXPECT_EQ(answerOf(screen->genListGetCard(r))->columns.at(0).controls.at(0)->label, "objectId 7 out of range (0-0)");
}

// --- Synchronisation ---

TEST_F(ToolScreensTest, AFrequencyOtherThanZeroOrThirtyToThreeThousandSixHundredIsRefusedWithAText) {
    struct Case {
        const char* text;
        bool accepted;
    };
    // An empty answer means accepted. 0 is valid by itself, 30 and 3600 show that both ends belong
    // to the range, 20 and 7200 lie outside it, and the last two are not numbers.
    for (const Case& c : {Case{"0", true}, Case{"30", true}, Case{"3600", true}, Case{"20", false},
                          Case{"7200", false}, Case{"abc", false}, Case{"", false}})
        EXPECT_EQ(UiGenSync::checkFrequency(c.text).empty(), c.accepted) << c.text;
}

TEST_F(ToolScreensTest, ALocalOnlyFolderHeaderIsTheSingleUnsupportedText) {
    auto screen = std::make_shared<UiGenSync>();
    GenControls header = answerOf(screen->genListFirstControls({}));
    ASSERT_EQ(header.size(), 1u);
    EXPECT_EQ(header[0]->label,
              TS::l("2923^Your version of Neska does not support a synchronization with a cloud database"));
}

TEST_F(ToolScreensTest, DeleteAllAsksAndKeepsTheRunThatCountsAsRunning) {
    Synchronization done = SynchronizationLDAO::newExportSync(true);
    ASSERT_EQ(SynchronizationLDAO::startSync(done), "");
    ASSERT_EQ(SynchronizationLDAO::endSync(done, 2), "");
    // Started but never ended, which is what makes this run count as running, unlike the one
    // above.
    Synchronization running = SynchronizationLDAO::newExportSync(true);
    ASSERT_EQ(SynchronizationLDAO::startSync(running), "");
    // Confirms the precondition; otherwise the single run left at the end would prove nothing.
    ASSERT_TRUE(UiGenSync::countsAsRunning(must(SynchronizationLDAO::getSync(running.id)).value()));

    page.answerPopup(TS::l("4^Cancel"));
    EXPECT_EQ(answerOf(UiGenSync::deleteAll({}, page.ref())), "");
    EXPECT_EQ(must(SynchronizationLDAO::getList(0, 0)).size(), 2u);
    page.answerPopup(TS::l("377^OK"));
    EXPECT_EQ(answerOf(UiGenSync::deleteAll({}, page.ref())), "{CMD:REFRESH_LIST}");
    const auto left = must(SynchronizationLDAO::getList(0, 0));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].id, running.id);
}

TEST_F(ToolScreensTest, TheTimerRefreshesOnFourIdleTicksAndThenPauses) {
    // One state object serves the four ticks. The third and fourth both start with the timer at
    // 900 but leave 900 and 0, so the timer's value alone cannot tell them apart.
    auto state = std::make_shared<UiGenSync::State>();
    GenControls controls{GenControl::timer("timer", 1000, "TICK_0", {})};
    std::vector<std::int64_t> values;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(answerOf(UiGenSync::tick(state, controls)), "{CMD:UPDATE_CONTROLS}{CMD:REFRESH}");
        values.push_back(controls[0]->value.get<std::int64_t>());
    }
    EXPECT_EQ(values, (std::vector<std::int64_t>{900, 900, 900, 0}));
}

}  // namespace ui_gen_tool_screens_test
}  // namespace neska
