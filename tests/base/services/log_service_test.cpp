/*
 * Checks LogService, which writes tagged entries to a daily file, passes some of them to an
 * administration log and shows some on the terminal, and Perf, which times steps and prints
 * through it. LogService keeps its settings in static members, so a test sets the path, levels and
 * counters it depends on. Time is driven by nowMs: moving it on decides when a header is written,
 * when the open file is checked again and what Perf reports. The dates in file names and headers
 * come from the real clock, so tests compute or mask them.
 */
#include "base/services/log_service.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "base/services/file_tools.h"
#include "base/services/session_service.h"
#include "model/om_api/admin_log.h"
#include "support/folder_state.h"
#include "support/temp_dir.h"

using namespace neska;
using neska::test::SandboxHome;

namespace {

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        LogService::logPath.clear();  // the log of the root folder, as in the program
        // The clock counts in microseconds, while nowMs holds milliseconds.
        LogService::setSteadyClockForTest([this] { return nowMs * 1000; });
    }

    // Fills the session only; logPath is left alone, so entries still go to the log of the root
    // folder.
    void openFolder(const std::string& dbName, const std::string& dbType = "local-only") {
        CloudDbAccess access;
        access.dbName = dbName;
        access.dbType = dbType;
        access.prefixId = "AB";
        SessionService::setCloudDbAccess(access);
        SessionService::setUserId("JOHN");
    }
    // The administration log as the engine will see it: database ready and open.
    void openStore() {
        SessionService::setDbReady(true);
        LogService::setStoreOpenCheckForTest([] { return true; });
    }
    // The path is worked out at each call, so this follows a change of logPath or of the day.
    static std::string daily() { return FileTools::fileToString(LogService::dailyLogFilePath()).first; }
    // The text with each "dd/MM/yy HH:mm:ss" time replaced by "T".
    static std::string timesMasked(const std::string& text) {
        return std::regex_replace(text, std::regex(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d)"), "T");
    }

    SandboxHome home;
    neska::test::FolderState state;
    int64_t nowMs = 1000000;
};

}  // namespace

TEST_F(LogTest, FileEntriesAndTags) {
    FileTools::getRootDir();
    LogService::verbose("v");
    LogService::info("x");
    LogService::synchro("s");
    LogService::peppol("p");
    LogService::warning("w");
    LogService::error("e");
    LogService::exception("boom", "at frame 1");
    LogService::exception("no trace");
    EXPECT_EQ(LogService::dailyLogFilePath(),
              FileTools::getRootPathSlashSync() + DateTime::now().format("yyyy-MM-dd") + ".log");
    // An entry is a line break, the text and another line break, so two entries are parted by an
    // empty line. Info has no tag and verbose does not reach the file. The stack trace block
    // appears only when a trace was given.
    EXPECT_EQ(daily(), "\nx\n\nSYN:s\n\nPPL:p\n\nWRN:w\n\nERR:e\n\nEXC:boom\nStackTrace:\nat frame 1\n\nEXC:no trace\n");
}

// The file stays open between entries: an entry 10 ms after the file was removed, replaced, or
// its folder taken away and made again still reaches the file its name leads to.
TEST_F(LogTest, AnEntryReachesTheFileOfItsNameAfterTheFileWasRemovedOrReplaced) {
    FileTools::getRootDir();
    const std::string path = LogService::dailyLogFilePath();
    LogService::error("one");
    ASSERT_EQ(daily(), "\nERR:one\n");
    std::filesystem::remove(path);
    // 10 ms is the shortest wait after which a removed file is sure to be noticed.
    nowMs += 10;
    LogService::error("two");
    EXPECT_EQ(daily(), "\nERR:two\n");
    ASSERT_EQ(FileTools::stringToFile("kept\n", path + ".new"), "");
    // The rename puts a different file under the same name. The next entry must be appended to it,
    // so its text kept has to survive.
    std::filesystem::rename(path + ".new", path);
    nowMs += 10;
    LogService::error("three");
    EXPECT_EQ(daily(), "kept\n\nERR:three\n");
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::filesystem::remove_all(folder);
    nowMs += 10;
    LogService::error("lost");  // nowhere to go, and no failure
    std::filesystem::create_directories(folder);
    nowMs += 10;
    LogService::error("four");
    // The entry lost was dropped and not held back for later: the new file holds only the last
    // one.
    EXPECT_EQ(daily(), "\nERR:four\n");
}

// Whether the open file lost its name is asked at most every 10 ms: an entry sooner after a
// removal goes to the removed file, the first one 10 ms after the last question to a new file of
// the name, and every entry after it there too.
TEST_F(LogTest, AFileRemovedIsNoticedAtTheLatest10msAfterTheLastQuestion) {
    FileTools::getRootDir();
    const std::string path = LogService::dailyLogFilePath();
    LogService::error("one");
    std::filesystem::remove(path);
    // At 9 ms the question is not yet due, so the entry goes to the file that no longer has a
    // name, and no new file appears.
    nowMs += 9;
    LogService::error("unseen");
    EXPECT_FALSE(std::filesystem::exists(path));
    // Makes it 10 ms since the entry one. The entry unseen asked nothing and so did not start the
    // wait again.
    nowMs += 1;
    LogService::error("two");
    LogService::error("three");
    EXPECT_EQ(daily(), "\nERR:two\n\nERR:three\n");
}

// A file renamed away while open: the name is looked up again at the latest a second later, and
// the entries after that go to a new file of that name; the renamed file keeps what it had.
TEST_F(LogTest, AnEntryReachesANewFileOfItsNameASecondAfterTheFileWasRenamedAway) {
    FileTools::getRootDir();
    const std::string path = LogService::dailyLogFilePath();
    LogService::error("one");
    std::filesystem::rename(path, path + ".away");
    // The renamed file still has a name, so asking whether it lost its name does not help; only
    // looking up the path shows the change. The wait stays below the two seconds that would add a
    // header.
    nowMs += 1001;
    LogService::error("two");
    EXPECT_EQ(daily(), "\nERR:two\n");
    EXPECT_EQ(FileTools::fileToString(path + ".away").first, "\nERR:one\n");
}

// A new local day starts a new file, also while the file of the day before is open: the local
// days of two zones 26 hours apart always differ.
TEST_F(LogTest, ANewDayStartsANewFile) {
    FileTools::getRootDir();
    const char* saved = std::getenv("TZ");
    // The value is copied because the pointer from getenv may no longer be valid after setenv.
    const std::optional<std::string> savedTz = saved ? std::optional<std::string>(saved) : std::nullopt;
    // The sign in these zone names is reversed: Etc/GMT+12 is 12 hours behind UTC and Etc/GMT-14
    // is 14 hours ahead.
    setenv("TZ", "Etc/GMT+12", 1);
    tzset();
    const std::string first = LogService::dailyLogFilePath();
    LogService::error("late");
    setenv("TZ", "Etc/GMT-14", 1);
    // Makes the C library take over the changed TZ before the next local date is formed.
    tzset();
    const std::string second = LogService::dailyLogFilePath();
    LogService::error("early");
    if (savedTz) setenv("TZ", savedTz->c_str(), 1);
    else unsetenv("TZ");
    tzset();
    EXPECT_NE(first, second);
    EXPECT_EQ(FileTools::fileToString(first).first, "\nERR:late\n");
    EXPECT_EQ(FileTools::fileToString(second).first, "\nERR:early\n");
    // The former zone is back by now, so the expected day is found by adding 14 hours to the UTC
    // time. The factor is int64_t because 14 hours are 50,400,000,000 microseconds, more than 32
    // bits hold.
    EXPECT_EQ(std::filesystem::path(second).filename().string(),
              DateTime::fromEpochMicros(DateTime::nowUtc().epochMicros() + int64_t{14} * 3600 * 1'000'000, true)
                      .format("yyyy-MM-dd") +
                  ".log");
}

TEST_F(LogTest, DailyFileFolder) {
    // Before the root is known the file lies in the working folder.
    LogService::error("early");
    std::string name = DateTime::now().format("yyyy-MM-dd") + ".log";
    // The first entry was written to the working folder and stays there; it is not moved once the
    // root is known.
    EXPECT_EQ(FileTools::fileToString((home.work() / name).string()).first, "\nERR:early\n");

    FileTools::getRootDir();
    LogService::error("rooted");
    EXPECT_EQ(FileTools::fileToString(FileTools::getRootPathSlashSync() + name).first, "\nERR:rooted\n");

    // A path set here takes precedence over the root folder. It ends with a separator, as the file
    // name is simply appended to it.
    LogService::logPath = FileTools::getDbLogPath("Shop");
    LogService::info("in folder");
    EXPECT_EQ(FileTools::fileToString(LogService::logPath + name).first, "\nin folder\n");
}

TEST_F(LogTest, HeaderAfterMoreThanTwoSecondsOfSilence) {
    FileTools::getRootDir();
    openFolder("Shop");
    LogService::info("first");  // the first entry of a thread has no header
    nowMs += 500;
    LogService::info("second");
    // The silence counts from the entry before, not from the last header. 3000 and 2001 ms give a
    // header, while 500 and exactly 2000 ms do not.
    nowMs += 3000;
    LogService::info("third");
    nowMs += 2001;
    LogService::info("fourth");
    nowMs += 2000;
    LogService::info("fifth");
    EXPECT_EQ(timesMasked(daily()), "\nfirst\n\nsecond\n\n\nShop T\n\nthird\n\n\nShop T\n\nfourth\n\nfifth\n");
}

TEST_F(LogTest, TitleBlocks) {
    FileTools::getRootDir();
    openFolder("Shop");
    SessionService::setVersion("1.2.3", "45");
    LogService::infoTitle("Login");
    LogService::infoSuperTitle("Start");
    const std::string dash(79, '-');
    const std::string star(79, '*');
    // The title block has one rule above and below. The super title has two, and adds the version
    // and build to the folder name and time.
    EXPECT_EQ(timesMasked(daily()), "\n\n" + dash + "\nShop T\nLogin\n" + dash + "\n\n" +  //
                                        "\n\n" + star + "\n" + star + "\n**\n** Shop T (version 1.2.3 build 45)\n**\n" +
                                        "** Start\n**\n" + star + "\n" + star + "\n\n");
}

TEST_F(LogTest, WhatReachesTheAdministrationLog) {
    FileTools::getRootDir();
    openStore();
    struct Case {
        const char* what;
        // The lowest levels that are let through: the first for ordinary entries, the second for
        // synchro and peppol entries.
        int logLevel, logLevelApi;
        std::function<void()> log;
        bool reaches;
    };
    // An entry passes when its level is at least the limit: info passes at 2 but not at 5, and an
    // error passes at 5 but not at 7. The synchro cases set the two limits against each other to
    // show that only the API one counts for them. Peppol entries stay out even at 0, but the error
    // line sent through logAll gets in.
    const std::vector<Case> cases = {
        {"verbose at 5", 5, 3, [] { LogService::verbose("v"); }, false},
        {"verbose at 1", 1, 3, [] { LogService::verbose("v"); }, true},
        {"verbose at 0", 0, 3, [] { LogService::verbose("v"); }, true},
        {"info at 5", 5, 3, [] { LogService::info("i"); }, false},
        {"info at 2", 2, 3, [] { LogService::info("i"); }, true},
        {"error at 5", 5, 3, [] { LogService::error("e"); }, true},
        {"exception at 7", 7, 3, [] { LogService::exception("x"); }, false},
        {"error at 7", 7, 0, [] { LogService::error("e"); }, false},
        {"synchro at api 3", 7, 3, [] { LogService::synchro("s"); }, true},
        {"synchro at api 4", 0, 4, [] { LogService::synchro("s"); }, false},
        {"peppol at api 0", 0, 0, [] { LogService::peppol("p"); }, false},
        {"peppol error line", 5, 0, [] { LogService::logAll(5, 0, "PPL:err", true); }, true},
    };
    for (const auto& c : cases) {
        LogService::logLevel = c.logLevel;
        LogService::logLevelApi = c.logLevelApi;
        // Set to zero for each case, so the count afterwards is 0 or 1 for this entry alone.
        LogService::adminLogCount = 0;
        c.log();
        EXPECT_EQ(LogService::adminLogCount, c.reaches ? 1 : 0) << c.what;
    }

    // Without a ready and open database nothing is written, and nothing is counted.
    LogService::logLevel = 5;
    LogService::adminLogCount = 0;
    // The two conditions are taken away one at a time: first the open store, then the ready
    // database. The level of 5 would let the errors through.
    LogService::setStoreOpenCheckForTest([] { return false; });
    LogService::error("e");
    SessionService::setDbReady(false);
    LogService::setStoreOpenCheckForTest([] { return true; });
    LogService::error("e");
    EXPECT_EQ(LogService::adminLogCount, 0);
    // The real engine check: no folder database is open.
    SessionService::setDbReady(true);
    // Passing nullptr puts the real check back in place of the test's.
    LogService::setStoreOpenCheckForTest(nullptr);
    LogService::error("e");
    EXPECT_EQ(LogService::adminLogCount, 0);
}

TEST_F(LogTest, LevelsFallBackAfterMoreThanAHundredRecords) {
    FileTools::getRootDir();
    openStore();
    LogService::logLevelConsole = 7;
    LogService::logLevel = 0;
    SessionService::setApiLogLevel(0);
    // The count is compared before an entry adds to it: 101 records can be written, as the last of
    // them still finds 100. The next entry finds 101, puts the levels back to 5 and 3, and the
    // count returns to 0.
    for (int i = 0; i < 101; ++i) LogService::verbose("line " + std::to_string(i));
    EXPECT_EQ(LogService::adminLogCount, 101);
    EXPECT_EQ(LogService::logLevel, 0);
    LogService::verbose("the 102nd");
    EXPECT_EQ(LogService::logLevel, 5);
    EXPECT_EQ(SessionService::apiParam().logLevel, 3);
    EXPECT_EQ(LogService::adminLogCount, 0);
}

TEST_F(LogTest, AdministrationRecord) {
    openFolder("Shop", "logistics");
    // Taken before the record is made, so the creation time cannot lie earlier.
    DateTime before = DateTime::now();
    AdminLog a = LogService::makeAdminLog({DateTime::now(), 5, "ERR:x", std::nullopt, ""});
    EXPECT_EQ(a.level, 5);
    EXPECT_EQ(a.message, "ERR:x");
    EXPECT_EQ(a.stackTrace, "");
    EXPECT_EQ(a.source, "C");
    EXPECT_EQ(a.count, 1);
    // The user is written as the folder's prefix, a space and the user id.
    EXPECT_EQ(a.createdBy, "AB JOHN");
    EXPECT_EQ(a.modifiedBy, "AB JOHN");
    // The folder type decides this: a logistics folder marks its records for synchronisation, a
    // local-only one does not.
    EXPECT_TRUE(a.isToSynchronize);
    // An assertion that ends the test, because the next line dereferences the optional.
    ASSERT_TRUE(a.created && a.modified);
    EXPECT_GE(*a.created, before);

    openFolder("Shop", "local-only");
    AdminLog b = LogService::makeAdminLog({DateTime::now(), 6, "EXC:y", "trace", ""});
    EXPECT_EQ(b.stackTrace, "trace");
    EXPECT_FALSE(b.isToSynchronize);
}

TEST_F(LogTest, PluginConsole) {
    FileTools::getRootDir();
    LogService::pluginPrint("no folder yet");
    // Without a folder path the plugin text is dropped, and no file of any name appears in the
    // root folder.
    EXPECT_TRUE(FileTools::getListFilePathSync(FileTools::getRootDirSync().string()).empty());

    LogService::logPath = FileTools::getDbLogPath("Shop");
    LogService::pluginPrint("hello", "trace");
    nowMs += 100;
    LogService::info("daily");  // shares the stopwatch: no header
    // The 2500 ms count from the daily entry and exceed the limit of two seconds, so the plugin
    // file gets a header. No folder is open in the session, so the name before the time is empty.
    nowMs += 2500;
    LogService::pluginPrint("again");
    std::string plugin = FileTools::fileToString(LogService::logPath + "pluginConsole.log").first;
    EXPECT_EQ(timesMasked(plugin), "\nhello\nStackTrace:\ntrace\n\n\n T\n\nagain\n");
    EXPECT_EQ(daily(), "\ndaily\n");
}

TEST_F(LogTest, DeleteOldLogsKeepsThirtyDays) {
    const DateTime march31 = DateTime::local(2026, 3, 31, 12, 0);
    // March 31 less 30 days is March 1. A log named for the cutoff day itself stays, so only
    // earlier ones go.
    EXPECT_EQ(LogService::logCutoff(march31), "2026-03-01");

    FileTools::getRootDir();
    openFolder("Shop");
    fs::path dir = FileTools::getDbLogDir("Shop");
    for (const char* name : {"2025-12-31.log", "2026-02-27.log", "2026-02-28.log", "2026-03-01.log", "2026-03-31.log",
                             "pluginConsole.log", "2026-01-01.txt"})
        EXPECT_EQ(FileTools::stringToFile("x", (dir / name).string()), "");
    fs::create_directories(dir / "2026-01-02.log");  // a folder, not a log file
    // The three are 2025-12-31, 2026-02-27 and 2026-02-28. The date is taken from the name: all
    // the files were written a moment ago. Names of another form, other extensions and folders are
    // left alone.
    EXPECT_EQ(LogService::deleteOldLogs(dir.string(), march31), 3);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
    // Directory iteration has no fixed order.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"2026-01-01.txt", "2026-01-02.log", "2026-03-01.log", "2026-03-31.log",
                                              "pluginConsole.log"}));

    EXPECT_EQ(LogService::deleteOldLogs((dir / "missing").string(), march31), 0);

    // The open folder's LOG folder, cut at today minus 30 days.
    const std::string old = (dir / (DateTime::now().addDays(-31).format("yyyy-MM-dd") + ".log")).string();
    const std::string recent = (dir / (DateTime::now().addDays(-29).format("yyyy-MM-dd") + ".log")).string();
    EXPECT_EQ(FileTools::stringToFile("x", old), "");
    EXPECT_EQ(FileTools::stringToFile("x", recent), "");
    // In spite of its name this deletes only the logs older than the cutoff.
    LogService::deleteAllLogs();
    EXPECT_FALSE(FileTools::fileExists(old));
    EXPECT_TRUE(FileTools::fileExists(recent));
    EXPECT_TRUE(FileTools::fileExists((dir / "pluginConsole.log").string()));
}

TEST_F(LogTest, PerfTimesAndPrintsWhileMonitoring) {
    FileTools::getRootDir();
    // The text given here is written as an entry of its own when monitoring is on; off, as now, it
    // is left out.
    Perf quiet("not shown");
    nowMs += 1500;
    quiet.print("quiet");  // monitoring off: nothing, and the stopwatch keeps running
    nowMs += 500;
    // 1500 and 500 ms add up, since the silent print did not restart the stopwatch. Reading ms()
    // does restart it, so the second reading gives 0.
    EXPECT_EQ(quiet.ms(), 2000);
    EXPECT_EQ(quiet.ms(), 0);

    SessionService::setMonitorPerformance(true);
    Perf p("starting");
    nowMs += 1234;
    p.print("step");
    EXPECT_EQ(p.ms(), 0);  // print restarted it
    SessionService::setMonitorPerformance(false);
    nowMs += 10;
    // The flag lets the line through although monitoring is off. At API level 2, set below, the
    // same call prints nothing.
    p.print("sync", true);  // synchronisation timing while the API level is above 2
    LogService::logLevelApi = 2;
    p.print("sync hidden", true);
    EXPECT_EQ(daily(), "\nstarting\n\nstep in 1234 ms\n\nsync in 10 ms\n");
}

TEST_F(LogTest, ThreadsAppendWholeEntriesToOneFile) {
    FileTools::getRootDir();
    LogService::logLevelConsole = 7;
    // The path is fixed before the threads start, so both are checked against the same file.
    const std::string path = LogService::dailyLogFilePath();
    auto work = [](char tag) {
        LogService::logLevelConsole = 7;
        // Entries of 200 equal letters show any mixing: a piece of another entry inside one would
        // break the match below.
        for (int i = 0; i < 300; ++i) LogService::error(std::string(200, tag));
    };
    std::thread a(work, 'a');
    std::thread b(work, 'b');
    a.join();
    b.join();
    std::string text = FileTools::fileToString(path).first;
    size_t entries = 0;
    for (const auto& line : std::vector<std::string>{"\nERR:" + std::string(200, 'a') + "\n",
                                                     "\nERR:" + std::string(200, 'b') + "\n"}) {
        for (size_t pos = text.find(line); pos != std::string::npos; pos = text.find(line, pos + 1)) ++entries;
    }
    // Two threads with 300 entries each; a lost or torn entry would lower the count.
    EXPECT_EQ(entries, 600u);
}

// The terminal shows warnings and errors unless NESKA_LOG_CONSOLE says otherwise; the daily log
// keeps every line either way.
TEST_F(LogTest, TerminalShowsWarningsAndErrorsUnlessRaised) {
    FileTools::getRootDir();
    const int before = LogService::terminalLevel();
    struct Case {
        const char* env;
        std::optional<int> level;
    };
    // Names are accepted in any case and with spaces around them, and so is a digit such as 3.
    // Empty text, 7 and unknown words give no level, which leaves the choice to the caller.
    for (const Case& c : std::vector<Case>{{"all", 0}, {" Info ", 2}, {"WARNING", 4}, {"error", 5},
                                           {"3", 3}, {"", std::nullopt}, {"7", std::nullopt},
                                           {"verbose please", std::nullopt}}) {
        EXPECT_EQ(LogService::terminalLevelFrom(c.env), c.level) << c.env;
    }
    auto terminalOf = [](int level) {
        // The level is set before the capture starts, so the text returned holds the output of
        // these five calls.
        LogService::setTerminalLevel(level);
        ::testing::internal::CaptureStderr();
        LogService::info("an info");
        LogService::synchro("a sync");
        LogService::warning("a warning");
        LogService::error("an error");
        LogService::debugPrint("a debug line");
        return ::testing::internal::GetCapturedStderr();
    };
    // At 4 the warning is the lowest entry shown. At 0 the terminal marks info with INF:, a tag
    // the file does not have, and the debug line appears without one.
    EXPECT_EQ(terminalOf(4), "WRN:a warning\nERR:an error\n");
    EXPECT_EQ(terminalOf(0), "INF:an info\nSYN:a sync\nWRN:a warning\nERR:an error\na debug line\n");
    // The terminal level is static and would otherwise carry over to later tests.
    LogService::setTerminalLevel(before);
    const std::string text = daily();
    for (const char* line : {"\nan info\n", "\nSYN:a sync\n", "\nWRN:a warning\n", "\nERR:an error\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in " << text;
}
