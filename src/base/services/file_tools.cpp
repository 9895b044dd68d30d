/*
 * Finds and remembers the root folder, builds the company folders below it, and reads, writes,
 * copies and compares files. The folder methods create what they return, so asking for a folder
 * leaves it on disk. The Sync forms need a root already remembered by getRootDir or setRootDir,
 * while the others look for it themselves. Many file methods catch exceptions and hand back an
 * error text, where "" means success. The remembered root is the state shared between threads, and
 * its mutex guards each access.
 */
#include "base/services/file_tools.h"

#include <QByteArray>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include "base/services/dbf_package.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/numeric_tools.h"

namespace neska {

namespace {

// The root is shared by every thread: workers set the same value the main window found.
std::mutex rootMutex;
// Empty until getRootDir has found the root or setRootDir has given one; setting it to nothing
// makes the next getRootDir search again.
std::optional<fs::path> rootDir;

bool isSeparator(char c) { return c == '/' || c == '\\'; }

size_t lastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

// A company folder name becomes one path element under the root; the empty name stands for
// "no folder open" and means the root itself.
void checkFolderName(const std::string& dbName) {
    if (dbName.empty() || FileTools::isPlainName(dbName)) return;
    throw std::invalid_argument("Invalid company folder name '" + dbName +
                                "': a folder name may not hold a path separator, a drive, a control "
                                "character, or be \".\" or \"..\"");
}

fs::path companyDir(const fs::path& root, const std::string& dbName) {
    // Must come before the join: an absolute name would replace the root in the "/" operation, and
    // ".." would lead out of it.
    checkFolderName(dbName);
    fs::path p = dbName.empty() ? root : root / dbName;
    fs::create_directories(p);
    return p;
}

fs::path subDir(const fs::path& parent, const char* name) {
    fs::path p = parent / name;
    fs::create_directories(p);
    return p;
}

// For callers that append a file name directly. A path that already ends in the separator does not
// get a second one.
std::string withSeparator(const fs::path& p) {
    std::string s = p.string();
    if (s.empty() || s.back() != FileTools::kSep) s += FileTools::kSep;
    return s;
}

// There is no portable stack trace in C++20: the trace names the operation that failed.
std::string failureText(const std::exception& e, bool withStackTrace, const char* where) {
    std::string s = e.what();
    if (withStackTrace) s += std::string("\n#0 ") + where;
    return s;
}

// Call it straight after the failed operation, since a later library call may overwrite errno. The
// thrown type derives from std::exception, so the methods that return error texts catch it too.
[[noreturn]] void throwErrno(const char* what, const std::string& path) {
    throw std::system_error(errno, std::generic_category(), std::string(what) + " '" + path + "'");
}

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

template <typename Buffer>
Buffer readAll(const std::string& path) {
    FilePtr f(std::fopen(path.c_str(), "rb"));
    if (!f) throwErrno("Cannot open", path);
    Buffer out;
    char chunk[65536];
    while (true) {
        size_t n = std::fread(chunk, 1, sizeof chunk, f.get());
        out.insert(out.end(), chunk, chunk + n);
        // A short read means either the end or an error, and ferror after the loop tells which. A
        // file of exactly 65536 bytes needs a second read, which returns 0.
        if (n < sizeof chunk) break;
    }
    if (std::ferror(f.get())) throwErrno("Cannot read", path);
    return out;
}

// Writes (or appends) and flushes; closing is checked too, since a full disk may only show there.
void writeAll(const std::string& path, const void* data, size_t size, bool append) {
    std::FILE* raw = std::fopen(path.c_str(), append ? "ab" : "wb");
    if (!raw) throwErrno("Cannot open", path);
    FilePtr f(raw);
    // An empty buffer may have a null data pointer, so nothing is passed to fwrite; opening alone
    // has already made or emptied the file.
    if (size > 0 && std::fwrite(data, 1, size, raw) != size) throwErrno("Cannot write", path);
    if (std::fflush(raw) != 0) throwErrno("Cannot write", path);
    // Ownership is given up before the explicit close, as FilePtr would otherwise close the same
    // file a second time.
    f.release();
    if (std::fclose(raw) != 0) throwErrno("Cannot close", path);
}

void createParentOf(const std::string& path) {
    // A bare file name has an empty parent, so there is no folder to create.
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty() && !fs::exists(parent)) fs::create_directories(parent);
}

std::string notFound(const std::string& path) { return "File '" + path + "' not found"; }

}  // namespace

// --- Root folder ---

fs::path FileTools::getDocumentsDir() {
    // The first variable that is set and not empty wins; an empty one counts as unset. The folder
    // is only named here, not created.
    if (const char* d = std::getenv("NESKA_DOCUMENTS_DIR"); d && *d) return d;
    if (const char* d = std::getenv("XDG_DOCUMENTS_DIR"); d && *d) return d;
    if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / "Documents";
    return fs::current_path();
}

fs::path FileTools::getRootDir() {
    {
        // The lock ends with this block. The mutex is not recursive, so a call below that asks for
        // the root while it was held would block for good.
        std::lock_guard lock(rootMutex);
        if (rootDir) return *rootDir;
    }
    // Found outside the lock, so that whatever it logs may read the root without deadlock;
    // two threads racing here find the same folder.
    fs::path root;
    if (DbfPackage::isPackage()) {
        // The data path is a prefix: "NESKA" follows it without a separator.
        root = fs::absolute(fs::path(DbfPackage::dataPath() + "NESKA"));
    } else {
        // Only the case without a package uses the documents folder; the package case takes its
        // data path as read: "/srv/data/" gives "/srv/data/NESKA".
        fs::path docs = getDocumentsDir();
        LogService::debugPrint("Application document directory: " + docs.string());
        root = docs / "Neska";
    }
    fs::create_directories(root);
    LogService::debugPrint("Root directory: " + root.string());
    std::lock_guard lock(rootMutex);
    // A root stored in the meantime by another thread or by setRootDir is kept, and this call
    // returns that one instead of its own result.
    if (!rootDir) rootDir = root;
    return *rootDir;
}

fs::path FileTools::getRootDirSync() {
    std::lock_guard lock(rootMutex);
    if (!rootDir) throw std::runtime_error("You have to call await getRootDir() before to call getRootDirSync()");
    return *rootDir;
}

std::string FileTools::getRootPathSlashSync() {
    std::lock_guard lock(rootMutex);
    // Gives "" while no root is known, where getRootDirSync throws.
    return rootDir ? rootDir->string() + kSep : std::string();
}

void FileTools::setRootDir(const std::optional<fs::path>& r) {
    std::lock_guard lock(rootMutex);
    rootDir = r;
}

std::optional<fs::path> FileTools::rememberedRootDir() {
    std::lock_guard lock(rootMutex);
    return rootDir;
}

// --- Folders ---

fs::path FileTools::getTempDir() { return subDir(getRootDir(), "tmp"); }

fs::path FileTools::getDbDir(const std::string& dbName) { return companyDir(getRootDir(), dbName); }
// Throws when no root is remembered yet, as do the other Sync folders, which all come through
// here.
fs::path FileTools::getDbDirSync(const std::string& dbName) { return companyDir(getRootDirSync(), dbName); }

fs::path FileTools::getDbDataDir(const std::string& dbName) { return subDir(getDbDir(dbName), "DATA"); }
fs::path FileTools::getDbDataDirSync(const std::string& dbName) { return subDir(getDbDirSync(dbName), "DATA"); }

// Each level is created on the way, so a company named "acme" ends up with acme/DATA/ATTACH below
// the root.
fs::path FileTools::getDbDataAttachDir(const std::string& dbName) { return subDir(getDbDataDir(dbName), "ATTACH"); }
fs::path FileTools::getDbDataAttachDirSync(const std::string& dbName) {
    return subDir(getDbDataDirSync(dbName), "ATTACH");
}

fs::path FileTools::getDbDataPicturesDir(const std::string& dbName) { return subDir(getDbDataDir(dbName), "PICTURES"); }
fs::path FileTools::getDbDataPicturesItemDir(const std::string& dbName) {
    return subDir(getDbDataPicturesDir(dbName), "ART");
}

fs::path FileTools::getDbPdfDir(const std::string& dbName) { return subDir(getDbDir(dbName), "PDF"); }
fs::path FileTools::getDbPdfDirSync(const std::string& dbName) { return subDir(getDbDirSync(dbName), "PDF"); }

fs::path FileTools::getDbUblDir(const std::string& dbName) { return subDir(getDbDir(dbName), "UBL"); }
fs::path FileTools::getDbUblDirSync(const std::string& dbName) { return subDir(getDbDirSync(dbName), "UBL"); }

fs::path FileTools::getDbLogDir(const std::string& dbName) { return subDir(getDbDir(dbName), "LOG"); }
std::string FileTools::getDbLogPath(const std::string& dbName) { return withSeparator(getDbLogDir(dbName)); }

fs::path FileTools::getDbPluginDir(const std::string& dbName) { return subDir(getDbDir(dbName), "PLUGINS"); }

std::string FileTools::getDbBackupDir(const std::string& dbName) {
    return withSeparator(subDir(getDbDir(dbName), "backup"));
}
fs::path FileTools::getDbBackupDirSync(const std::string& dbName) { return subDir(getDbDirSync(dbName), "backup"); }

std::vector<std::string> FileTools::getListBackupFileNamesSync(const std::string& dbName) {
    std::vector<std::string> out;
    // The entries are full paths in the order the system lists them, which is not sorted. The
    // folder getter has just created the folder, so a company without backups gives an empty list.
    for (const auto& entry : fs::directory_iterator(getDbBackupDirSync(dbName))) out.push_back(entry.path().string());
    return out;
}

// Tells whether a name can serve as a single path element: "acme" passes, while "a/b", "..", "C:x"
// and the empty name do not.
bool FileTools::isPlainName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The bytes are taken as unsigned, because with a signed char the bytes of UTF-8 letters would
    // be negative and fail the control character test.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F || isSeparator(static_cast<char>(c))) return false;
    }
    unsigned char first = static_cast<unsigned char>(name[0]);
    bool letter = (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
    if (name.size() >= 2 && letter && name[1] == ':') return false;
    return true;
}

// --- Files ---

bool FileTools::fileExists(const std::string& path) { return fs::is_regular_file(path); }

// The second text decides: an empty file gives two empty texts, so an empty first one alone is no
// sign of failure.
std::pair<std::string, std::string> FileTools::fileToString(const std::string& path, bool withStackTrace) {
    try {
        if (!fs::exists(path)) return {"", notFound(path)};
        return {readAll<std::string>(path), ""};
    } catch (const std::exception& e) {
        return {"", failureText(e, withStackTrace, "FileTools::fileToString")};
    }
}

std::string FileTools::stringToFile(const std::string& text, const std::string& path, bool withStackTrace) {
    try {
        createParentOf(path);
        writeAll(path, text.data(), text.size(), false);
        return "";
    } catch (const std::exception& e) {
        return failureText(e, withStackTrace, "FileTools::stringToFile");
    }
}

std::string FileTools::stringToFileAppend(const std::string& text, const std::string& path) {
    try {
        // Unlike stringToFile this does not create the folder; a missing one comes back as the
        // error of opening. A missing file is created.
        writeAll(path, text.data(), text.size(), true);
        return "";
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::pair<std::vector<uint8_t>, std::string> FileTools::fileToBytes(const std::string& path) {
    try {
        if (!fs::exists(path)) return {{}, notFound(path)};
        return {readAll<std::vector<uint8_t>>(path), ""};
    } catch (const std::exception& e) {
        return {{}, e.what()};
    }
}

std::string FileTools::bytesToFile(const std::vector<uint8_t>& bytes, const std::string& path) {
    try {
        createParentOf(path);
        writeAll(path, bytes.data(), bytes.size(), false);
        return "";
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::string FileTools::base64ToPdf(const std::string& base64, const std::string& path) {
    std::string failure;
    try {
        // With this option Qt reports foreign characters; by default it skips them and would give
        // damaged bytes without an error. The decoded content is not checked to be a PDF.
        auto decoded = QByteArray::fromBase64Encoding(QByteArray(base64.data(), static_cast<qsizetype>(base64.size())),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) throw std::runtime_error("Invalid Base64 text");
        createParentOf(path);
        writeAll(path, decoded.decoded.constData(), static_cast<size_t>(decoded.decoded.size()), false);
        return "";
    } catch (const std::exception& e) {
        failure = e.what();
    }
    return TS::lArgs("3620^Error converting base64 to PDF file {0}:\n{1}", {path, failure});
}

std::string FileTools::copyFile(const std::string& source, const std::string& target) {
    try {
        if (!fs::exists(source)) return notFound(source);
        // An existing target is replaced, but the target's folder must already exist.
        fs::copy_file(source, target, fs::copy_options::overwrite_existing);
        if (!fs::exists(target)) return "File '" + target + "' not copied";
        return "";
    } catch (const std::exception& e) {
        return e.what();
    }
}

bool FileTools::filesEqual(const std::string& path1, const std::string& path2) {
    // A missing file equals nothing, not even another missing file. Files that exist but cannot be
    // opened throw here instead of giving an error text.
    if (!fileExists(path1) || !fileExists(path2)) return false;
    if (fs::file_size(path1) != fs::file_size(path2)) return false;
    FilePtr a(std::fopen(path1.c_str(), "rb"));
    FilePtr b(std::fopen(path2.c_str(), "rb"));
    if (!a) throwErrno("Cannot open", path1);
    if (!b) throwErrno("Cannot open", path2);
    char ca[65536];
    char cb[65536];
    while (true) {
        size_t na = std::fread(ca, 1, sizeof ca, a.get());
        size_t nb = std::fread(cb, 1, sizeof cb, b.get());
        if (na != nb || std::char_traits<char>::compare(ca, cb, na) != 0) return false;
        // The sizes were equal, so a short chunk on both sides is the last: 100000 bytes compare
        // as 65536 and then 34464.
        if (na < sizeof ca) return true;
    }
}

std::string FileTools::deleteFile(const std::string& path) {
    try {
        // A folder is answered like a missing file, so this method never removes one, not even an
        // empty one.
        if (!fs::exists(path) || fs::is_directory(path)) return TS::lArgs("2890^File '{0}' not found", {path});
        fs::remove(path);
        return "";
    } catch (const std::exception& e) {
        return e.what();
    }
}

int64_t FileTools::getFileSize(const std::string& path) {
    // 0 stands for a missing file or a folder as well as for an empty file.
    if (!fs::is_regular_file(path)) return 0;
    return static_cast<int64_t>(fs::file_size(path));
}

std::vector<std::string> FileTools::getListFilePathSync(const std::string& folderPath) {
    std::vector<std::string> out;
    if (!fs::is_directory(folderPath)) return out;
    // Goes through all levels and lists the subfolders themselves along with the files.
    for (const auto& entry : fs::recursive_directory_iterator(folderPath)) out.push_back(entry.path().string());
    return out;
}

std::string FileTools::getPictureFilePath(const std::string& pathWithoutExtension) {
    // The order of the extensions is the order of preference: with both 12.jpg and 12.png present,
    // the first is returned.
    for (const char* ext : {".jpg", ".jpeg", ".png", ".bmp"}) {
        std::string p = pathWithoutExtension + ext;
        if (fileExists(p)) return p;
    }
    // A copy keeps the picked file's extension as it was written (".PNG"): same order, any case.
    try {
        const fs::path prefix(pathWithoutExtension);
        const std::string stem = prefix.filename().string();
        const fs::path dir = prefix.has_parent_path() ? prefix.parent_path() : fs::path(".");
        if (stem.empty() || !fs::is_directory(dir)) return "";
        // The folder is read once for each extension, so that ".JPG" still goes before ".png"
        // whatever the order of the entries.
        for (const char* ext : {".jpg", ".jpeg", ".png", ".bmp"}) {
            for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
                const std::string name = entry.path().filename().string();
                // The length test leaves a tail as long as the extension: "photo.PNG" has 9
                // characters, 5 for the stem and 4 for ".png". The stem must match in case; only
                // the tail is lowered.
                if (name.size() != stem.size() + std::strlen(ext) || name.compare(0, stem.size(), stem) != 0) continue;
                std::string tail = name.substr(stem.size());
                for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                if (tail == ext && entry.is_regular_file()) return (dir / name).string();
            }
        }
    } catch (const std::exception&) {
        return "";
    }
    return "";
}

// --- Path texts ---

std::string FileTools::addSlash(const std::string& path) {
    // An empty path stays empty, since a separator alone would mean the root of the file system.
    if (path.empty()) return "";
    if (isSeparator(path.back())) return path;
    return path + kSep;
}

std::string FileTools::getJustDirPath(const std::string& path) {
    size_t i = lastSeparator(path);
    // The separator is dropped: "a/b.txt" gives "a", and a path without any separator gives "".
    return i == std::string::npos ? std::string() : path.substr(0, i);
}

std::string FileTools::getJustFileName(const std::string& path) {
    size_t i = lastSeparator(path);
    return i == std::string::npos ? path : path.substr(i + 1);
}

std::string FileTools::getFileExtension(const std::string& path) {
    // The file name's own extension: a dot in a folder name is no extension of the file.
    const size_t nameStart = lastSeparator(path);
    const size_t i = path.rfind('.');
    // The result keeps its dot and starts at the last one: "x.tar.gz" gives ".gz". In
    // "dir.v1/readme" the last dot lies before the separator, so there is no extension.
    if (i == std::string::npos || (nameStart != std::string::npos && i < nameStart)) return std::string();
    return path.substr(i);
}

std::string FileTools::formatSize(int64_t bytes) {
    double b = static_cast<double>(bytes);
    // Units are powers of 1000 and the limits belong to the smaller unit: exactly 1000 is shown in
    // bytes and exactly 1000000 in KB.
    if (bytes > 1000000000) return NumericTools::formatFixed(b / 1e9, 2) + " GB";
    if (bytes > 1000000) return NumericTools::formatFixed(b / 1e6, 2) + " MB";
    if (bytes <= 1000) return std::to_string(bytes) + " bytes";
    return NumericTools::formatFixed(b / 1e3, 2) + " KB";
}

std::string FileTools::saveToFileNoPrompt(const std::vector<uint8_t>& bytes) {
    try {
        fs::path docs = getDocumentsDir();
        fs::create_directories(docs);
        // The name is fixed, so each call replaces the file of the call before.
        std::string path = (docs / "labels.pdf").string();
        std::string err = bytesToFile(bytes, path);
        if (err.empty()) return path;
        LogService::error("saveToFileNoPrompt: " + err);
    } catch (const std::exception& e) {
        LogService::error(std::string("saveToFileNoPrompt: ") + e.what());
    }
    return "";
}

// --- Folders of the current company folder ---

std::string Dir::attach() { return withSeparator(FileTools::getDbDataAttachDirSync(SessionService::dbName())); }
std::string Dir::ubl() { return withSeparator(FileTools::getDbUblDirSync(SessionService::dbName())); }
std::string Dir::pdf() { return withSeparator(FileTools::getDbPdfDirSync(SessionService::dbName())); }

}  // namespace neska
