/*
 * Checks how DbfTools finds the package lying beside the program, reads its data path and
 * validates the arguments of the headless sending. The fixture makes work/bin the working
 * directory and its helper writes files one level up, so a test builds a package by adding files
 * between calls. Detection from the files and the package set in the session are separate: the
 * data path follows the session's name, which a test therefore sets first. The argument tests look
 * at the answers, the log and the usage text.
 */
#include "store/dao_client/bridge/dbf_tools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/services/file_tools.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "support/temp_dir.h"

using namespace neska;
namespace fs = std::filesystem;
using neska::test::SandboxHome;

namespace {

// The program runs in <sandbox>/work/bin; the package files lie in <sandbox>/work.
class DbfToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(home.work() / "bin");
        // current_path throws when the folder does not exist, so work/bin has to be made first.
        fs::current_path(home.work() / "bin");
    }
    // The name lives in the session service, not in the fixture: left set, it would make
    // isDbfPackage() true at the start of a later test in the same process.
    void TearDown() override { SessionService::setDbfPackage(""); }

    // Tests write tarn.ini several times and rely on the new content replacing the old. A failed
    // ASSERT leaves this helper, not the test that called it.
    void put(const std::string& name, const std::string& content = "") {
        ASSERT_EQ(FileTools::stringToFile(content, (home.work() / name).string()), "");
    }

    SandboxHome home;
};

}  // namespace

TEST_F(DbfToolsTest, PackageNameNeedsBothFiles) {
    EXPECT_EQ(DbfTools::getDbfPackageName(), "");
    put("logistics.ini");
    put("tarn.exe");
    // One file of each package is there, which completes neither pair.
    EXPECT_EQ(DbfTools::getDbfPackageName(), "");
    put("tarn.ini");
    EXPECT_EQ(DbfTools::getDbfPackageName(), "Tarn");
    put("logistics.exe");
    // Both pairs are complete now, and the logistics one wins.
    EXPECT_EQ(DbfTools::getDbfPackageName(), "Zuzuridur");

    // Two complete packages lie on disk and the answer is still false: it comes from the session,
    // not from the files.
    EXPECT_FALSE(DbfTools::isDbfPackage());
    SessionService::setDbfPackage("Tarn");
    EXPECT_TRUE(DbfTools::isDbfPackage());
}

TEST_F(DbfToolsTest, DataPathFromTheIniFile) {
    put("tarn.exe");
    SessionService::setDbfPackage("Tarn");
    EXPECT_EQ(DbfTools::getDbfPackageDataPath(), "");  // no ini file

    put("tarn.ini", "[default]\nOther=1\n");
    EXPECT_EQ(DbfTools::getDbfPackageDataPath(), "");

    // Only the entries before the first section count, and the key's case counts.
    put("tarn.ini", "; settings\r\nDATAPATH=/upper/\r\n  \r\nDataPath = /tarn/data/ \r\n[default]\r\nDataPath=/late/\r\n");
    // DATAPATH is passed over for its case, the blank and comment lines are skipped, and the value
    // loses the spaces and the carriage return around it. /late/ comes after a section header and
    // does not replace it.
    EXPECT_EQ(DbfTools::getDbfPackageDataPath(), "/tarn/data/");
    put("tarn.ini", "[default]\nDataPath=/srv/tarn/\n");
    EXPECT_EQ(DbfTools::getDbfPackageDataPath(), "");
    // A relative root lies in the package folder.
    put("tarn.ini", "DataPath=data/\n");
    EXPECT_EQ(DbfTools::getDbfPackageDataPath(), (home.work() / "data/").string());

    // The other package has its own ini file, found first.
    SessionService::setDbfPackage("Zuzuridur");
    put("logistics.ini", "DataPath=/srv/logistics/\n");
    put("logistics.exe");
    EXPECT_EQ(DbfTools::getDbfPackageDataPath(), "/srv/logistics/");
}

TEST_F(DbfToolsTest, HeadlessPeppolSendingChecksItsArguments) {
    FileTools::getRootDir();
    LogService::resetStateForTest();
    const std::map<std::string, std::string> good = {
        {"folder", "Shop"}, {"user", "JOHN"}, {"jnl", "VF"}, {"numberFrom", " 1 "}, {"numberTo", "12"}};
    auto without = [&](const std::string& key) {
        auto m = good;
        m.erase(key);
        return m;
    };
    auto with = [&](const std::string& key, const std::string& value) {
        auto m = good;
        m[key] = value;
        return m;
    };
    // Apart from the empty map, these differ from the good arguments in one entry, so the refusal
    // can be put down to that entry.
    const std::vector<std::map<std::string, std::string>> bad = {
        {},
        without("folder"),
        without("numberTo"),
        with("user", "  "),
        with("jnl", ""),
        with("numberFrom", "0"),
        with("numberTo", "-4"),
        with("numberFrom", "abc"),
        with("numberTo", "3x"),
        with("jnl", "V\"F"),
    };
    for (const auto& args : bad)
        EXPECT_EQ(DbfTools::sendDocsToPeppolWithoutUI(args), "sendDocsToPeppolWithoutUI: missing parameters.");
    const std::string log = FileTools::fileToString(LogService::dailyLogFilePath()).first;
    const std::string line = "\nERR:sendDocsToPeppolWithoutUI: missing parameters.\n";
    std::string expected;
    // The whole log is compared: ten refused calls must give this line ten times, and one extra
    // line from elsewhere would fail the test.
    for (size_t i = 0; i < bad.size(); ++i) expected += line;
    EXPECT_EQ(log, expected);
}

TEST_F(DbfToolsTest, HeadlessArgumentErrorsNameTheArgumentAndWhatIsExpected) {
    // A leading plus sign and spaces around a number are accepted.
    const std::map<std::string, std::string> good = {
        {"folder", "Shop"}, {"user", "JOHN"}, {"jnl", "VF"}, {"numberFrom", "+1"}, {"numberTo", " 12 "}};
    EXPECT_TRUE(DbfTools::headlessArgumentErrors(good).empty());

    using Lines = std::vector<std::string>;
    // The lines follow the order folder, user, jnl, numberFrom, numberTo, whatever the order in
    // the map; unknown names come last.
    EXPECT_EQ(DbfTools::headlessArgumentErrors({{"foo", "bar"}}),
              (Lines{"--folder is missing: expected the company folder, as named in the folder list",
                     "--user is missing: expected the user who sends",
                     "--jnl is missing: expected the journal of the documents, at most 8 characters, without quotes, brackets or "
                     "control characters",
                     "--numberFrom is missing: expected the first document number, a whole number above 0",
                     "--numberTo is missing: expected the last document number, a whole number above 0",
                     "--foo is not an argument of the headless sending"}));
    auto args = good;
    // A blank value is reported as empty, while a wrong one is quoted in its line. The folder
    // stays good and gets no line.
    args["user"] = " ";
    args["jnl"] = "A\"B";
    args["numberFrom"] = "0";
    args["numberTo"] = "1.5";
    EXPECT_EQ(DbfTools::headlessArgumentErrors(args),
              (Lines{"--user is empty: expected the user who sends",
                     "--jnl 'A\"B' is wrong: expected the journal of the documents, at most 8 characters, without quotes, "
                     "brackets or control characters",
                     "--numberFrom '0' is wrong: expected the first document number, a whole number above 0",
                     "--numberTo '1.5' is wrong: expected the last document number, a whole number above 0"}));

    const std::string usage = DbfTools::headlessUsage();
    EXPECT_EQ(usage.substr(0, usage.find('\n')),
              "neska --folder=FOLDER --user=USER --jnl=JOURNAL --numberFrom=N --numberTo=N");
    for (const char* name : {"--folder ", "--user ", "--jnl ", "--numberFrom ", "--numberTo "})
        EXPECT_NE(usage.find(std::string("\n  ") + name), std::string::npos) << name << usage;
}
