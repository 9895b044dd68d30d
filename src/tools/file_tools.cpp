// Placeholder: the full file helpers replace this file.
#include "tools/file_tools.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace neska {

namespace {
// Guards root; each function below that touches root directly takes it, and getDbDir() holds it
// only inside getRootDir().
std::mutex rootMutex;
std::optional<fs::path> root;
}  // namespace

fs::path FileTools::getDocumentsDir() {
    // A variable that is set but empty counts as unset, and the next choice is tried.
    if (const char* d = std::getenv("NESKA_DOCUMENTS_DIR"); d && *d) return d;
    if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / "Documents";
    return fs::current_path();
}
fs::path FileTools::getRootDir() {
    std::lock_guard lock(rootMutex);
    // Only the first call derives the folder; later calls return the remembered one, even if the
    // environment has changed since.
    if (!root) {
        root = getDocumentsDir() / "Neska";
        fs::create_directories(*root);
    }
    return *root;
}
fs::path FileTools::getRootDirSync() {
    std::lock_guard lock(rootMutex);
    if (!root) throw std::runtime_error("You have to call await getRootDir() before to call getRootDirSync()");
    return *root;
}
std::string FileTools::getRootPathSlashSync() {
    std::lock_guard lock(rootMutex);
    // Unlike getRootDirSync(), an unknown root gives an empty text rather than a throw.
    return root ? root->string() + kSep : std::string();
}
void FileTools::setRootDir(const std::optional<fs::path>& r) {
    std::lock_guard lock(rootMutex);
    // Nothing is created here. An empty optional makes the next getRootDir() derive the folder
    // again.
    root = r;
}
std::optional<fs::path> FileTools::rememberedRootDir() {
    std::lock_guard lock(rootMutex);
    return root;
}
fs::path FileTools::getDbDir(const std::string& dbName) {
    fs::path p = getRootDir() / dbName;
    // Creates missing parents as well, so a root given to setRootDir() need not exist yet.
    fs::create_directories(p);
    return p;
}
fs::path FileTools::getDbDirSync(const std::string& dbName) {
    fs::path p = getRootDirSync() / dbName;
    fs::create_directories(p);
    return p;
}
bool FileTools::fileExists(const std::string& path) { return fs::is_regular_file(path); }
std::pair<std::string, std::string> FileTools::fileToString(const std::string& path, bool) {
    if (!fs::exists(path)) return {"", "File '" + path + "' not found"};
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    // An empty file sets the failbit of ss here, but str() still returns the empty text, so the
    // caller gets two empty strings.
    ss << in.rdbuf();
    return {ss.str(), ""};
}
std::string FileTools::stringToFile(const std::string& text, const std::string& path, bool) {
    fs::path p(path);
    // A bare file name has no parent path, so there is no folder to create.
    if (p.has_parent_path()) fs::create_directories(p.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return out ? "" : "cannot write " + path;
}

}  // namespace neska

namespace neska {
std::pair<std::vector<uint8_t>, std::string> FileTools::fileToBytes(const std::string& path) {
    if (!fs::exists(path)) return {{}, "File '" + path + "' not found"};
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return {b, ""};
}
}  // namespace neska

namespace neska {
fs::path FileTools::getDbLogDir(const std::string& dbName) {
    fs::path p = getDbDir(dbName) / "LOG";
    fs::create_directories(p);
    return p;
}
}  // namespace neska
