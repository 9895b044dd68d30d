#include "base/services/file_tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "store/dao_client/bridge/dbf_tools.h"
#include "support/temp_dir.h"

using namespace neska;
using neska::test::SandboxHome;

namespace {

class FileToolsTest : public ::testing::Test {
protected:
    void TearDown() override {
        SessionService::setDbfPackage("");
        TS::setLanguage("E");
    }

    SandboxHome home;
    fs::path root() const { return home.documents() / "Neska"; }
    std::string at(const std::string& name) const { return (home.dir().path() / name).string(); }
};

}  // namespace

TEST_F(FileToolsTest, RootIsFoundOnceAndRemembered) {
    EXPECT_EQ(FileTools::getRootPathSlashSync(), "");
    try {
        FileTools::getRootDirSync();
        FAIL() << "no root yet";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "You have to call await getRootDir() before to call getRootDirSync()");
    }

    EXPECT_EQ(FileTools::getRootDir(), root());
    EXPECT_TRUE(fs::is_directory(root()));
    EXPECT_EQ(FileTools::getRootDirSync(), root());
    EXPECT_EQ(FileTools::getRootPathSlashSync(), root().string() + "/");

    // Remembered: a later change of the documents folder does not move it.
    setenv("NESKA_DOCUMENTS_DIR", at("elsewhere").c_str(), 1);
    EXPECT_EQ(FileTools::getRootDir(), root());
}

TEST_F(FileToolsTest, RootInsideDbfPackageFollowsItsDataPath) {
    fs::path package = home.dir().path() / "pkg";
    fs::create_directories(package / "bin");
    fs::current_path(package / "bin");
    EXPECT_EQ(FileTools::stringToFile("", (package / "logistics.exe").string()), "");
    std::string data = at("data") + "/";
    EXPECT_EQ(FileTools::stringToFile("; the entries before the first section\r\nDataPath = " + data +
                                          "\r\n[other]\r\nDataPath=/wrong/\r\n",
                            (package / "logistics.ini").string()), "");
    SessionService::setDbfPackage(DbfTools::getDbfPackageName());
    ASSERT_EQ(SessionService::dbfPackage(), "Zuzuridur");
    EXPECT_EQ(FileTools::getRootDir(), fs::path(data + "NESKA"));

    // Without a data path the root is "NESKA" in the current folder.
    FileTools::setRootDir(std::nullopt);
    EXPECT_EQ(FileTools::stringToFile("[default]\nOther=1\n", (package / "logistics.ini").string()), "");
    EXPECT_EQ(FileTools::getRootDir(), package / "bin" / "NESKA");
    EXPECT_TRUE(fs::is_directory(package / "bin" / "NESKA"));
}

TEST_F(FileToolsTest, CompanyFoldersAreCreatedUnderTheRoot) {
    FileTools::getRootDir();
    using Op = std::function<fs::path(const std::string&)>;
    const std::vector<std::pair<Op, std::string>> cases = {
        {FileTools::getDbDir, "Shop"},
        {FileTools::getDbDirSync, "Shop"},
        {FileTools::getDbDataDirSync, "Shop/DATA"},
        {FileTools::getDbDataAttachDir, "Shop/DATA/ATTACH"},
        {FileTools::getDbDataPicturesItemDir, "Shop/DATA/PICTURES/ART"},
        {FileTools::getDbPdfDirSync, "Shop/PDF"},
        {FileTools::getDbUblDir, "Shop/UBL"},
        {FileTools::getDbLogDir, "Shop/LOG"},
        {FileTools::getDbPluginDir, "Shop/PLUGINS"},
        {FileTools::getDbBackupDirSync, "Shop/backup"},
    };
    for (const auto& [op, rel] : cases) {
        fs::path p = op("Shop");
        EXPECT_EQ(p, root() / rel);
        EXPECT_TRUE(fs::is_directory(p)) << rel;
    }
    EXPECT_EQ(FileTools::getTempDir(), root() / "tmp");
    EXPECT_EQ(FileTools::getDbLogPath("Shop"), (root() / "Shop" / "LOG").string() + "/");
    EXPECT_EQ(FileTools::getDbBackupDir("Shop"), (root() / "Shop" / "backup").string() + "/");
}

TEST_F(FileToolsTest, FolderNamesFromOutsideMustBePlain) {
    FileTools::getRootDir();
    const std::vector<std::string> bad = {"..", ".", "a/b", "..\\up", "C:", "c:data", "tab\there",
                                          std::string("nul\0x", 5)};
    for (const std::string& name : bad) {
        EXPECT_FALSE(FileTools::isPlainName(name)) << name;
        EXPECT_THROW(FileTools::getDbDir(name), std::invalid_argument) << name;
        EXPECT_THROW(FileTools::getDbDataAttachDirSync(name), std::invalid_argument) << name;
        EXPECT_THROW(FileTools::getDbBackupDir(name), std::invalid_argument) << name;
    }
    EXPECT_FALSE(fs::exists(home.documents() / "DATA"));
    EXPECT_FALSE(fs::exists(root() / "a"));
    for (std::string good : {"Shop", "my shop.2024", "Caf\xC3\xA9", "a..b", ".hidden"})
        EXPECT_TRUE(FileTools::isPlainName(good)) << good;
    EXPECT_FALSE(FileTools::isPlainName(""));
}

TEST_F(FileToolsTest, NoFolderOpenMeansTheRootItself) {
    FileTools::getRootDir();
    EXPECT_EQ(FileTools::getDbDirSync(""), root());
    EXPECT_EQ(Dir::attach(), (root() / "DATA" / "ATTACH").string() + "/");
    EXPECT_EQ(Dir::pdf(), (root() / "PDF").string() + "/");

    CloudDbAccess access;
    access.dbName = "Shop";
    SessionService::setCloudDbAccess(access);
    EXPECT_EQ(Dir::ubl(), (root() / "Shop" / "UBL").string() + "/");
    EXPECT_TRUE(fs::is_directory(root() / "Shop" / "UBL"));
    access.dbName = "../../escape";
    SessionService::setCloudDbAccess(access);
    EXPECT_THROW(Dir::attach(), std::invalid_argument);
    SessionService::setCloudDbAccess(std::nullopt);
}

TEST_F(FileToolsTest, BackupListIsNotRecursive) {
    FileTools::getRootDir();
    fs::path backup = FileTools::getDbBackupDirSync("Shop");
    EXPECT_EQ(FileTools::stringToFile("x", (backup / "a.zip").string()), "");
    EXPECT_EQ(FileTools::stringToFile("y", (backup / "sub" / "b.zip").string()), "");
    auto names = FileTools::getListBackupFileNamesSync("Shop");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{(backup / "a.zip").string(), (backup / "sub").string()}));
}

TEST_F(FileToolsTest, TextFilesRoundTripAndReportFailures) {
    const std::string path = at("deep/er/note.txt");
    const std::string text = "Caf\xC3\xA9 \xE2\x82\xAC\nline 2";
    EXPECT_EQ(FileTools::stringToFile("old content that is longer", path), "");
    EXPECT_EQ(FileTools::stringToFile(text, path), "");
    EXPECT_EQ(FileTools::fileToString(path), std::make_pair(text, std::string()));

    EXPECT_EQ(FileTools::stringToFileAppend("+more", path), "");
    EXPECT_EQ(FileTools::fileToString(path).first, text + "+more");

    const std::string missing = at("missing.txt");
    EXPECT_EQ(FileTools::fileToString(missing), std::make_pair(std::string(), "File '" + missing + "' not found"));
    // Appending creates the file but no folder.
    EXPECT_NE(FileTools::stringToFileAppend("x", at("nofolder/x.log")), "");
    EXPECT_EQ(FileTools::stringToFileAppend("x", at("new.log")), "");

    // A folder is not readable as a file: a failure, not an empty success.
    auto [content, err] = FileTools::fileToString(home.dir().str(), true);
    EXPECT_EQ(content, "");
    EXPECT_NE(err, "");
    EXPECT_NE(err.find('\n'), std::string::npos);  // the trace follows the failure
    EXPECT_NE(FileTools::stringToFile("x", home.dir().str()), "");
}

TEST_F(FileToolsTest, BytesCopyCompareAndDelete) {
    const std::vector<uint8_t> bytes = {0, 1, 2, 255, 0, 10, 13};
    const std::string a = at("sub/a.bin");
    EXPECT_EQ(FileTools::bytesToFile(bytes, a), "");
    EXPECT_EQ(FileTools::fileToBytes(a), std::make_pair(bytes, std::string()));
    EXPECT_EQ(FileTools::getFileSize(a), 7);
    EXPECT_EQ(FileTools::getFileSize(at("none")), 0);

    const std::string b = at("b.bin");
    EXPECT_EQ(FileTools::copyFile(a, b), "");
    EXPECT_TRUE(FileTools::filesEqual(a, b));
    EXPECT_EQ(FileTools::copyFile(at("none"), b), "File '" + at("none") + "' not found");
    EXPECT_NE(FileTools::copyFile(a, at("no/such/folder/c.bin")), "");

    EXPECT_EQ(FileTools::bytesToFile({0, 1, 2, 255, 0, 10, 14}, b), "");  // same size, one byte differs
    EXPECT_FALSE(FileTools::filesEqual(a, b));
    EXPECT_FALSE(FileTools::filesEqual(a, at("none")));

    EXPECT_EQ(FileTools::deleteFile(b), "");
    EXPECT_FALSE(FileTools::fileExists(b));
    EXPECT_EQ(FileTools::deleteFile(b), "File '" + b + "' not found");
}

TEST_F(FileToolsTest, DeleteOfMissingFileIsTranslatedWhileReadIsNot) {
    FileTools::getRootDir();
    EXPECT_EQ(FileTools::stringToFile("2890,Fichier '{0}' introuvable<separator>File '{0}' not found\n",
                            (root() / "F.txt").string()), "");
    TS::setLanguage("F", true);
    ASSERT_EQ(TS::loadedLanguage(), "F");
    const std::string missing = at("gone.txt");
    EXPECT_EQ(FileTools::deleteFile(missing), "Fichier '" + missing + "' introuvable");
    EXPECT_EQ(FileTools::fileToString(missing).second, "File '" + missing + "' not found");
}

TEST_F(FileToolsTest, ListsAndPictures) {
    EXPECT_TRUE(FileTools::getListFilePathSync(at("none")).empty());
    EXPECT_EQ(FileTools::stringToFile("1", at("tree/x.txt")), "");
    EXPECT_EQ(FileTools::stringToFile("2", at("tree/in/y.txt")), "");
    auto all = FileTools::getListFilePathSync(at("tree"));
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<std::string>{at("tree/in"), at("tree/in/y.txt"), at("tree/x.txt")}));

    const std::string pic = at("pics/item1");
    EXPECT_EQ(FileTools::getPictureFilePath(pic), "");
    EXPECT_EQ(FileTools::stringToFile("p", pic + ".png"), "");
    EXPECT_EQ(FileTools::getPictureFilePath(pic), pic + ".png");
    EXPECT_EQ(FileTools::stringToFile("j", pic + ".jpg"), "");
    EXPECT_EQ(FileTools::getPictureFilePath(pic), pic + ".jpg");
}

TEST_F(FileToolsTest, Base64ToPdf) {
    const std::string path = at("out/doc.pdf");
    EXPECT_EQ(FileTools::base64ToPdf("JVBERi0xLjQK", path), "");
    EXPECT_EQ(FileTools::fileToString(path).first, "%PDF-1.4\n");

    std::string err = FileTools::base64ToPdf("not base64 !!", at("bad.pdf"));
    EXPECT_EQ(err.rfind("Error converting base64 to PDF file " + at("bad.pdf") + ":\n", 0), 0u) << err;
    EXPECT_FALSE(FileTools::fileExists(at("bad.pdf")));
}

TEST_F(FileToolsTest, SaveWithoutPromptWritesLabelsInDocuments) {
    std::string path = FileTools::saveToFileNoPrompt({'%', 'P'});
    EXPECT_EQ(path, (home.documents() / "labels.pdf").string());
    EXPECT_EQ(FileTools::fileToString(path).first, "%P");
}

TEST(FileToolsPathTexts, Cases) {
    struct Case {
        std::string path, slash, dir, file, ext;
    };
    const std::vector<Case> cases = {
        {"", "", "", "", ""},
        {"name", "name/", "", "name", ""},
        {"a/b/c.txt", "a/b/c.txt/", "a/b", "c.txt", ".txt"},
        {"C:\\data\\x.tar.gz", "C:\\data\\x.tar.gz/", "C:\\data", "x.tar.gz", ".gz"},
        {"a\\b/", "a\\b/", "a\\b", "", ""},
        {"a\\", "a\\", "a", "", ""},
        {"dir.v2/file", "dir.v2/file/", "dir.v2", "file", ""},
        {"my.pics\\photo", "my.pics\\photo/", "my.pics", "photo", ""},
        {"my.pics/photo.PNG", "my.pics/photo.PNG/", "my.pics", "photo.PNG", ".PNG"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileTools::addSlash(c.path), c.slash) << c.path;
        EXPECT_EQ(FileTools::getJustDirPath(c.path), c.dir) << c.path;
        EXPECT_EQ(FileTools::getJustFileName(c.path), c.file) << c.path;
        EXPECT_EQ(FileTools::getFileExtension(c.path), c.ext) << c.path;
    }
}

TEST(FileToolsPathTexts, FormatSize) {
    const std::vector<std::pair<int64_t, std::string>> cases = {
        {0, "0 bytes"},           {1000, "1000 bytes"},        {1001, "1.00 KB"},
        {1006, "1.01 KB"},        {1000000, "1000.00 KB"},     {1000001, "1.00 MB"},
        {2500000, "2.50 MB"},     {1000000000, "1000.00 MB"},  {1500000000, "1.50 GB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(FileTools::formatSize(bytes), text) << bytes;
}
