/*
 * Checks how DbfTools recognises a package folder, reads its ini file, joins the path of the
 * database folder and refuses unsuitable database names. Most tests walk a table of cases, write
 * real files into a temporary folder and compare the exact text returned, where an empty text from
 * a check means that it passed. DbfPackageFolder supplies a complete folder, which a case then
 * spoils in one place. The login fixture at the end works on the session's package name and the
 * kind of the open folder instead, and clears that name after each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "dbf_package_folder.h"
#include "store/dao_client/bridge/dbf_tools.h"
#include "support/folder_test.h"
#include "support/temp_dir.h"

namespace neska {
namespace dbf_folder_checks_test {

namespace fs = std::filesystem;
using test::DbfPackageFolder;

// isDbfIniPath answers with an error text and getDbfIniFilePath with the ini file found, so in
// each case exactly one of the two is empty. An ini file without the program of the same package
// does not count: logistics.ini beside tarn.ini and tarn.exe yields tarn.ini. With both packages
// complete, logistics.ini wins whatever the order of creation.
TEST(DbfFolderChecksTest, EitherPackagesFilesMakeAPackageFolderWhateverTheirCase) {
    struct Case {
        const char* name;
        std::vector<std::string> files;
        std::string error;  // "{}" stands for the folder
        std::string ini;
    };
    const std::vector<Case> cases = {
        {"nothing", {}, "'logistics.ini' file not found in: '{}'", ""},
        {"no program", {"logistics.ini"}, "'logistics.exe' file not found in: '{}'", ""},
        {"the other package", {"logistics.ini", "tarn.ini", "tarn.exe"}, "", "tarn.ini"},
        {"both packages", {"tarn.ini", "tarn.exe", "logistics.ini", "logistics.exe"}, "", "logistics.ini"},
        {"other case", {"LOGISTICS.INI", "Logistics.Exe"}, "", "LOGISTICS.INI"},
        {"a folder of that name", {"logistics.ini", "logistics.exe/x"}, "'logistics.exe' file not found in: '{}'", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        for (const std::string& f : c.files) {
            // For "logistics.exe/x" this makes logistics.exe a directory, which must not pass for
            // the program file.
            fs::create_directories((dir.path() / f).parent_path());
            std::ofstream(dir.path() / f);
        }
        std::string error = c.error;
        // The folder's path is known only now, so it is put in here. A passing case has no
        // placeholder and keeps its empty text.
        if (auto at = error.find("{}"); at != std::string::npos) error.replace(at, 2, dir.str());
        EXPECT_EQ(DbfTools::isDbfIniPath(dir.str()), error);
        // The empty case is kept apart because joining an empty name to the folder would give the
        // folder with a trailing separator, not an empty text.
        EXPECT_EQ(DbfTools::getDbfIniFilePath(dir.str()), c.ini.empty() ? "" : (dir.path() / c.ini).string());
    }
    EXPECT_EQ(DbfTools::isDbfIniPath(""), "Empty DBF INI file path");
    EXPECT_EQ(DbfTools::getDbfIniFilePath(""), "");
}

TEST(DbfFolderChecksTest, TheIniFileIsReadUpToItsFirstSection) {
    struct Case {
        const char* name;
        std::string text;
        // nullopt means that the file was read but the key does not stand before its first
        // section.
        std::optional<std::string> value;
    };
    // An indented line continues the entry above it, trimmed and without a separator: "/srv" and "
    // /data" give "/srv/data". After a comment the indented "  DataPath = ..." is an entry of its
    // own. The two literals with raw bytes are split because a hex escape takes in every hex digit
    // that follows, so the "D" of DataPath or the "e" of "es" would become part of it.
    const std::vector<Case> cases = {
        {"comments and blanks", "; package\r\n\r\n# data\r\n  DataPath = /srv/data \r\n", "/srv/data"},
        {"a continued line", "DataPath=/srv\n  /data\nOther=1\n", "/srv/data"},
        {"the last one counts", "DataPath=/a\nDataPath=/b\n", "/b"},
        {"the key's case counts", "datapath=/a\n", std::nullopt},
        {"only before the first section", "Other=1\n[default]\nDataPath=/a\nnot an entry\n", std::nullopt},
        {"a byte-order mark", "\xEF\xBB\xBF" "DataPath=/a\n", "/a"},
        {"bytes of a code page", "DataPath=/donn\xE9" "es\n", "/donn\xE9" "es"},
    };
    test::TempDir dir;
    const std::string ini = (dir.path() / "logistics.ini").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one file, so the text before is truncated. Binary mode keeps line ends
        // and raw bytes as given, and the temporary stream is closed before the file is read.
        std::ofstream(ini, std::ios::binary | std::ios::trunc) << c.text;
        const Result<std::optional<std::string>> value = DbfTools::readIniValue(ini, "DataPath");
        ASSERT_TRUE(value.ok()) << value.error();
        EXPECT_EQ(value.value(), c.value);
    }

    std::ofstream(ini, std::ios::binary | std::ios::trunc) << "DataPath=/a\nnot an entry\n";
    const Result<std::optional<std::string>> broken = DbfTools::readIniValue(ini, "DataPath");
    ASSERT_FALSE(broken.ok());
    EXPECT_EQ(broken.error(), "'" + ini + "' line 2: 'not an entry' is neither a section, a comment nor an entry");

    // A file that is not there is a success holding an empty text, unlike the nullopt of a file
    // that lacks the key.
    const Result<std::optional<std::string>> missing = DbfTools::readIniValue((dir.path() / "none.ini").string(), "DataPath");
    ASSERT_TRUE(missing.ok());
    EXPECT_EQ(missing.value(), std::optional<std::string>(""));
}

TEST(DbfFolderChecksTest, TheDatabaseFolderJoinsTheDataRootAndTheTrimmedName) {
    DbfPackageFolder package;
    const std::string expected = (package.path() / "data" / "acme").string();
    // The three spellings must lead to one folder: absolute, with a trailing slash, and relative.
    // The relative "data" is resolved against the package folder, not the working directory.
    for (const std::string& root : {(package.path() / "data").string(), (package.path() / "data").string() + "/",
                                    std::string("data")}) {
        SCOPED_TRACE(root);
        package.put("logistics.ini", "DataPath=" + root + "\n");
        EXPECT_EQ(DbfTools::getDbfDataPath(package.str(), "  acme "), expected);
        EXPECT_EQ(DbfTools::isDbfDataPath(package.str(), "  acme "), "");
    }
    package.put("logistics.ini", "Other=1\n");
    // Without a DataPath entry the answer is an empty path, not the bare name "acme".
    EXPECT_EQ(DbfTools::getDbfDataPath(package.str(), "acme"), "");
}

// Each case spoils one thing of a complete package folder; the first failing step answers.
TEST(DbfFolderChecksTest, TheDataCheckNamesTheFirstMissingPiece) {
    struct Case {
        const char* name;
        std::function<void(const DbfPackageFolder&)> spoil;
        std::string dbName;
        // A function, because the expected text holds the path of a temporary folder that is made
        // only when the case runs.
        std::function<std::string(const fs::path&)> error;
    };
    // Some cases capture this lambda by reference, so it has to be declared before the table and
    // live as long.
    auto dataOf = [](const fs::path& p) { return p / "data" / "acme" / "DATA"; };
    const std::vector<Case> cases = {
        {"complete", [](const DbfPackageFolder&) {}, "acme", [](const fs::path&) { return std::string(); }},
        {"no data root", [](const DbfPackageFolder& f) { f.put("logistics.ini", "Other=1\n"); }, "acme",
         [](const fs::path& p) { return "<DataPath> not found in " + p.string(); }},
        {"an empty data root", [](const DbfPackageFolder& f) { f.put("logistics.ini", "DataPath=\n"); }, "acme",
         [](const fs::path& p) { return "<DataPath> not found in " + p.string(); }},
        {"a data root that is not there",
         [](const DbfPackageFolder& f) { f.put("logistics.ini", "DataPath=" + (f.path() / "gone").string() + "\n"); },
         "acme", [](const fs::path& p) { return "'" + (p / "gone").string() + "' directory does not exist."; }},
        {"another database", [](const DbfPackageFolder&) {}, "shop",
         [](const fs::path& p) { return "'" + (p / "data" / "shop").string() + "' directory does not exist."; }},
        {"no DATA folder", [&](const DbfPackageFolder& f) { fs::remove_all(dataOf(f.path())); }, "acme",
         [&](const fs::path& p) { return "'" + dataOf(p).string() + "' directory does not exist."; }},
        {"two tables missing",
         [&](const DbfPackageFolder& f) {
             // jnl.dbf goes first, yet the error names codes.dbf: the answer follows the order in
             // which the check walks the tables, and one missing table is enough.
             fs::remove(dataOf(f.path()) / "jnl.dbf");
             fs::remove(dataOf(f.path()) / "codes.dbf");
         },
         "acme", [&](const fs::path& p) { return "The file '" + (dataOf(p) / "codes.dbf").string() + "' does not exist."; }},
        {"an unreadable ini file", [](const DbfPackageFolder& f) { f.put("logistics.ini", "DataPath\n"); }, "acme",
         [](const fs::path& p) {
             return "'" + (p / "logistics.ini").string() + "' line 1: 'DataPath' is neither a section, a comment nor an entry";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh package for each case keeps the damage of one from reaching the next.
        DbfPackageFolder package;
        c.spoil(package);
        EXPECT_EQ(DbfTools::isDbfDataPath(package.str(), c.dbName), c.error(package.path()));
        // The folder of the initialise screen answers the same, and no program is written there.
        EXPECT_EQ(DbfTools::isDbfServerPath(package.str(), c.dbName), c.error(package.path()));
        EXPECT_FALSE(fs::exists(package.path() / "dbf-server.exe"));
    }
}

TEST(DbfFolderChecksTest, TheDatabaseNameMustBeAPlainNameAndItsFolderInsideTheChosenFolder) {
    DbfPackageFolder package;
    // What the names would reach, were they taken as paths.
    DbfPackageFolder::addDatabase(package.path(), "escape");
    // Seen from the data root, "../escape" is <package>/escape and "a/b" is <package>/data/a/b.
    // Both hold every required table, so only the check of the name itself can refuse them.
    DbfPackageFolder::addDatabase(package.path() / "data" / "a", "b");
    for (const std::string& name : {std::string(".."), std::string("../escape"), std::string("a/b"),
                                    std::string("a\\b"), std::string("ac\x01me"), std::string("c:acme"),
                                    std::string("  ")}) {
        SCOPED_TRACE(name);
        // The message shows the trimmed name, so the blank one appears as ''.
        EXPECT_EQ(DbfTools::isDbfServerPath(package.str(), name),
                  "The DBF database name '" + StringTools::trim(name) + "' is not a plain folder name.");
    }

    // A data root elsewhere, and a database folder that is a link to elsewhere.
    test::TempDir elsewhere;
    DbfPackageFolder::addDatabase(elsewhere.path(), "acme");
    package.put("logistics.ini", "DataPath=" + elsewhere.str() + "\n");
    // isDbfDataPath accepts a data root outside the package. Only isDbfServerPath demands that the
    // database folder lies inside the chosen one.
    EXPECT_EQ(DbfTools::isDbfDataPath(package.str(), "acme"), "");
    EXPECT_EQ(DbfTools::isDbfServerPath(package.str(), "acme"),
              "The DBF database folder '" + (elsewhere.path() / "acme").string() + "' is not inside '" +
                  package.str() + "'.");

    package.put("logistics.ini", "DataPath=" + (package.path() / "data").string() + "\n");
    // The link needs the name to be free, so the folder made by the constructor goes first.
    fs::remove_all(package.path() / "data" / "acme");
    // As written, the path lies inside the package, and only following the link shows that it
    // leads out. The message still names the path as written.
    fs::create_directory_symlink(elsewhere.path() / "acme", package.path() / "data" / "acme");
    EXPECT_EQ(DbfTools::isDbfServerPath(package.str(), "acme"),
              "The DBF database folder '" + (package.path() / "data" / "acme").string() + "' is not inside '" +
                  package.str() + "'.");
}

class DbfPackageLoginTest : public test::FolderTest {
protected:
    void TearDown() override {
        SessionService::setDbfPackage("");
        test::FolderTest::TearDown();
    }
};

// The kind of the open folder and the package name decide together. A folder that is not bridged
// passes when no package is set and is refused by the package's name otherwise. A "peppol" folder
// goes on to the check of the package folder, with or without a name.
TEST_F(DbfPackageLoginTest, AFolderThatIsNotBridgedIsRefusedOnlyBesideAPackage) {
    struct Case {
        std::string package;
        std::string dbType;
        std::string answer;
    };
    const std::vector<Case> cases = {
        {"", "local-only", ""},
        {"", "logistics", ""},
        {"Zuzuridur", "local-only", TS::lArgs("2892^It is not a {0} database.", {std::string("Zuzuridur")})},
        {"Tarn", "logistics", TS::lArgs("2892^It is not a {0} database.", {std::string("Tarn")})},
        // A bridged folder is checked against the package beside the program: none here.
        {"Zuzuridur", "peppol", "'logistics.ini' file not found in: '" + DbfTools::getDbfPackagePath() + "'"},
        {"", "peppol", "'logistics.ini' file not found in: '" + DbfTools::getDbfPackagePath() + "'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.package + " " + c.dbType);
        SessionService::setDbfPackage(c.package);
        setFolderKind(c.dbType);
        EXPECT_EQ(DbfTools::checkDbfPackage("acme"), c.answer);
    }
    // The expected answers above come from the same lArgs call and would agree with it even on a
    // wrong text, so the wording is pinned once here. The number and the caret are not part of
    // what is shown.
    EXPECT_EQ(TS::lArgs("2892^It is not a {0} database.", {std::string("Tarn")}), "It is not a Tarn database.");
}

}  // namespace dbf_folder_checks_test
}  // namespace neska
