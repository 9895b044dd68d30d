#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace neska {

namespace fs = std::filesystem;

// Where the program keeps its files, and small file operations.
// Paths use the platform's separator; a folder name that comes from outside
// (a company folder name) must be a plain name (see isPlainName). The folder operations throw
// std::invalid_argument for any other name, except the empty one, which stands for "no folder
// open" and gives the root folder itself.
class FileTools {
public:
    static constexpr char kSep = static_cast<char>(fs::path::preferred_separator);

    // Root folder: found once per process, created when absent.
    static fs::path getRootDir();
    static fs::path getRootDirSync();  // throws before getRootDir()
    static std::string getRootPathSlashSync();
    // Sets the remembered root (background workers restore it from their environment).
    static void setRootDir(const std::optional<fs::path>& root);
    static std::optional<fs::path> rememberedRootDir();
    // The user's documents folder: $NESKA_DOCUMENTS_DIR, else $XDG_DOCUMENTS_DIR, else ~/Documents.
    static fs::path getDocumentsDir();

    static fs::path getTempDir();
    static fs::path getDbDir(const std::string& dbName);
    static fs::path getDbDirSync(const std::string& dbName);
    static fs::path getDbDataDir(const std::string& dbName);
    static fs::path getDbDataDirSync(const std::string& dbName);
    static fs::path getDbDataAttachDir(const std::string& dbName);
    static fs::path getDbDataAttachDirSync(const std::string& dbName);
    static fs::path getDbDataPicturesDir(const std::string& dbName);
    static fs::path getDbDataPicturesItemDir(const std::string& dbName);
    static fs::path getDbPdfDir(const std::string& dbName);
    static fs::path getDbPdfDirSync(const std::string& dbName);
    static fs::path getDbUblDir(const std::string& dbName);
    static fs::path getDbUblDirSync(const std::string& dbName);
    static fs::path getDbLogDir(const std::string& dbName);
    static std::string getDbLogPath(const std::string& dbName);
    static fs::path getDbPluginDir(const std::string& dbName);
    static std::string getDbBackupDir(const std::string& dbName);  // with trailing separator
    static fs::path getDbBackupDirSync(const std::string& dbName);
    static std::vector<std::string> getListBackupFileNamesSync(const std::string& dbName);

    // A name that can safely become one path element: not empty, no separator, not "." or "..",
    // no drive letter, no control character.
    static bool isPlainName(const std::string& name);

    // Files (UTF-8 texts).
    static bool fileExists(const std::string& path);
    static std::pair<std::string, std::string> fileToString(const std::string& path, bool withStackTrace = false);
    [[nodiscard]] static std::string stringToFile(const std::string& text, const std::string& path,
                                                  bool withStackTrace = false);
    [[nodiscard]] static std::string stringToFileAppend(const std::string& text, const std::string& path);
    static std::pair<std::vector<uint8_t>, std::string> fileToBytes(const std::string& path);
    [[nodiscard]] static std::string bytesToFile(const std::vector<uint8_t>& bytes, const std::string& path);
    static std::string base64ToPdf(const std::string& base64, const std::string& path);
    [[nodiscard]] static std::string copyFile(const std::string& source, const std::string& target);
    static bool filesEqual(const std::string& path1, const std::string& path2);
    [[nodiscard]] static std::string deleteFile(const std::string& path);
    static int64_t getFileSize(const std::string& path);
    static std::vector<std::string> getListFilePathSync(const std::string& folderPath);
    // The path followed by the first of ".jpg", ".jpeg", ".png", ".bmp" that exists, in any case;
    // "" when none does.
    static std::string getPictureFilePath(const std::string& pathWithoutExtension);

    // Path texts: both "/" and "\" count as separators when reading a path.
    static std::string addSlash(const std::string& path);
    static std::string getJustDirPath(const std::string& path);
    static std::string getJustFileName(const std::string& path);
    static std::string getFileExtension(const std::string& path);
    static std::string formatSize(int64_t bytes);

    // Writes the bytes to "labels.pdf" in the documents folder and returns that path;
    // "" when the file could not be written (the failure is logged).
    static std::string saveToFileNoPrompt(const std::vector<uint8_t>& bytes);
};

// Folders of the session's current company folder, each with a trailing separator.
class Dir {
public:
    static std::string attach();
    static std::string ubl();
    static std::string pdf();
};

}  // namespace neska
