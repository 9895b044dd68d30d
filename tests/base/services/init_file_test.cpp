/*
 * Checks how InitFile finds, reads and writes the neska.ini of the selected company folder. The
 * path follows from the session's CloudDbAccess, so a test first selects a folder by name and then
 * loads or saves. The documents folder is that of a SandboxHome, and the tests put files or
 * obstacles there directly to see how InitFile reacts. Failures come back as text from save(),
 * while load() leaves the value as it was.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/services/file_tools.h"
#include "base/services/init_file.h"
#include "base/services/session_service.h"
#include "support/temp_dir.h"

namespace neska {
namespace {

namespace fs = std::filesystem;

class InitFileTest : public ::testing::Test {
protected:
    void SetUp() override { selectFolder("ACME"); }
    // The access is held by SessionService and not by the fixture, so it is cleared for the tests
    // that follow.
    void TearDown() override { SessionService::setCloudDbAccess(std::nullopt); }

    static void selectFolder(const std::string& dbName) {
        CloudDbAccess access;
        access.dbType = "local-only";
        access.dbName = dbName;
        access.prefixId = "AB";
        SessionService::setCloudDbAccess(access);
    }
    fs::path iniPath() const { return home.documents() / "Neska" / "ACME" / "neska.ini"; }
    void writeIni(const std::string& text) const {
        fs::create_directories(iniPath().parent_path());
        // The stream is a temporary that closes at the end of this statement, so the whole text is
        // in the file before a load reads it.
        std::ofstream(iniPath(), std::ios::binary) << text;
    }

    test::SandboxHome home;
};

TEST_F(InitFileTest, PathIsTheFolderUnderTheRoot) {
    EXPECT_EQ(InitFile().getFilePath(), iniPath().string());
}

TEST_F(InitFileTest, LoadReadsDbfPathOrKeepsTheFormerValue) {
    struct Case {
        const char* label;
        std::optional<std::string> content;  // nothing: no file
        std::string expected;
    };
    // Two outcomes are told apart: a JSON object without a path, or with null, empties the value,
    // while a missing file, broken JSON or a wrong type leaves the former one.
    const std::vector<Case> cases = {
        {"no file keeps the former value", std::nullopt, "former"},
        {"no dbfPath", R"({"other": 1})", ""},
        {"null dbfPath", R"({"dbfPath": null})", ""},
        {"a folder", R"({"dbfPath": "/srv/dbf/Société"})", "/srv/dbf/Société"},
        {"not JSON", "dbfPath=/x", "former"},
        {"not an object", R"(["/x"])", "former"},
        {"not a text", R"({"dbfPath": 5})", "former"},
    };
    for (const auto& c : cases) {
        std::error_code ec;
        // The error code overload keeps a missing file from throwing. Without the removal, a case
        // with no file would read that of the case before.
        fs::remove(iniPath(), ec);
        if (c.content) writeIni(*c.content);
        InitFile ini;
        ini.dbfPath = "former";
        ini.load();
        EXPECT_EQ(ini.dbfPath, c.expected) << c.label;
    }
}

TEST_F(InitFileTest, SaveWritesOnlyDbfPathAndReadsBack) {
    writeIni(R"({"dbfPath": "/old", "other": 1})");
    InitFile ini;
    ini.dbfPath = "/data/dbf \"quoted\"";
    EXPECT_EQ(ini.save(), "");
    // The whole file is compared, so the key other of the old file must be gone.
    EXPECT_EQ(FileTools::fileToString(iniPath().string()).first, R"({"dbfPath":"/data/dbf \"quoted\""})");
    InitFile again;
    again.load();
    EXPECT_EQ(again.dbfPath, ini.dbfPath);

    // The company folder is made when it is not there yet.
    selectFolder("NEW");
    EXPECT_EQ(ini.save(), "");
    EXPECT_TRUE(fs::is_regular_file(home.documents() / "Neska" / "NEW" / "neska.ini"));
}

TEST_F(InitFileTest, FolderNameThatIsNotAPlainNameIsRefused) {
    for (const std::string name : {"", "..", "../outside", "a/b", "C:evil"}) {
        selectFolder(name);
        InitFile ini;
        EXPECT_EQ(ini.getFilePath(), "") << name;
        ini.dbfPath = "/x";
        EXPECT_NE(ini.save(), "") << name;
        ini.load();
        EXPECT_EQ(ini.dbfPath, "/x");
    }
    // These are the places that ../outside and a/b would have led to from the Neska folder.
    EXPECT_FALSE(fs::exists(home.documents() / "outside"));
    EXPECT_FALSE(fs::exists(home.documents() / "Neska" / "a"));
}

TEST_F(InitFileTest, AFileThatCannotBeWrittenSaysWhichAndWhy) {
    // Permission bits do not stop root: the company folder's name is taken by a file, or the ini
    // file's by a folder.
    struct Case {
        const char* name;
        std::string folder;
        // Puts the obstacle in the way, given the full path of the ini file.
        std::function<void(const fs::path&)> block;
    };
    const std::vector<Case> cases = {
        {"the folder is a file", "FILE",
         [](const fs::path& ini) { std::ofstream(ini.parent_path(), std::ios::binary) << "x"; }},
        {"the ini file is a folder", "DIR", [](const fs::path& ini) { fs::create_directories(ini / "inside"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path ini = home.documents() / "Neska" / c.folder / "neska.ini";
        // Only the Neska folder is made here; the company folder's name stays free for the
        // obstacle.
        fs::create_directories(ini.parent_path().parent_path());
        c.block(ini);
        selectFolder(c.folder);
        InitFile file;
        file.dbfPath = "/x";
        const std::string e = file.save();
        // The reason after the colon comes from the system and is not compared.
        EXPECT_NE(e.find("cannot write " + ini.string() + ": "), std::string::npos) << e;
        EXPECT_FALSE(fs::is_regular_file(ini));
    }
}

}  // namespace
}  // namespace neska
