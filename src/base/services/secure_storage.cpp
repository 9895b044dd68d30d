/*
 * Keeps secrets as one JSON object in a private file and reports failures as text, where "" means
 * success. Both read and write check the folder, then the file, then load the whole object; write
 * sets one key and replaces the file. The static front runs each call under one mutex, creates the
 * store on first use, and turns a store's error into a translated, logged text that it remembers.
 */
#include "base/services/secure_storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <nlohmann/json.hpp>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/json_depth.h"
#include "base/tools/string_tools.h"
#include "base/tools/user_files.h"

namespace neska {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

std::string sysError(const std::string& what, const fs::path& p, int err) {
    return what + " " + p.string() + ": " + std::strerror(err);
}

// Checks that the entry is ours and of the expected kind, and takes away any access of others.
// Sets exists to false (and returns "") when the entry is absent.
std::string checkPrivate(const fs::path& p, bool isFolder, bool& exists) {
    struct stat st {};
    exists = false;
    // lstat looks at the entry itself, so a link fails the kind test below instead of being
    // followed.
    if (lstat(p.c_str(), &st) != 0) {
        if (errno == ENOENT) return "";
        return sysError("cannot examine", p, errno);
    }
    exists = true;
    if (isFolder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))
        return p.string() + (isFolder ? " is not a folder" : " is not a plain file");
    if (st.st_uid != geteuid()) return p.string() + " belongs to another user";
    const mode_t wanted = isFolder ? 0700 : 0600;
    // The mask also covers the setuid, setgid and sticky bits. A file of mode 0644 is changed to
    // 0600; one already at 0600 is left untouched.
    if ((st.st_mode & 07777) != wanted && chmod(p.c_str(), wanted) != 0) return sysError("cannot protect", p, errno);
    return "";
}

std::string readAll(const fs::path& p, std::string& text) {
    // O_NOFOLLOW makes the open fail if the file has become a link since checkPrivate looked at
    // it.
    int fd = open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return sysError("cannot open", p, errno);
    text.clear();
    char buf[4096];
    while (true) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            // close may change errno, so the read's error is saved first.
            int err = errno;
            close(fd);
            return sysError("cannot read", p, err);
        }
        if (n == 0) break;
        text.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return "";
}

// Loads the store's object; an absent or empty file is an empty object.
// Parse errors are told without the parser's excerpt of the text, which may hold a secret.
std::string loadObject(const fs::path& file, bool exists, Json& out) {
    out = Json::object();
    if (!exists) return "";
    std::string text;
    if (auto err = readAll(file, text); !err.empty()) return err;
    if (text.empty()) return "";
    if (std::string refused = jsonDepthError(text, file.string()); !refused.empty()) return refused;
    try {
        out = Json::parse(text);
    } catch (const Json::parse_error& e) {
        return file.string() + " is not valid JSON (at byte " + std::to_string(e.byte) + ")";
    }
    if (!out.is_object()) return file.string() + " does not hold a JSON object";
    return "";
}

// The mutex guards both the store and the last error.
struct Front {
    std::mutex mutex;
    std::unique_ptr<ISecureStore> store;
    std::string lastError;
};

Front& front() {
    static Front f;
    return f;
}

// The caller must hold the mutex. The file store is made on first use, and again after
// setStore(nullptr).
ISecureStore& storeLocked(Front& f) {
    if (!f.store) f.store = std::make_unique<FileSecureStore>();
    return *f.store;
}

}  // namespace

FileSecureStore::FileSecureStore(std::optional<fs::path> folder) : folder_(std::move(folder)) {}

fs::path FileSecureStore::folder() const { return folder_ ? *folder_ : UserFiles::configDir() / "secure"; }

std::string FileSecureStore::read(const std::string& key, std::optional<std::string>& value) {
    value.reset();
    fs::path dir = folder();
    bool exists = false;
    // An absent folder returns "" with no value, just like an absent key.
    if (auto err = checkPrivate(dir, true, exists); !err.empty() || !exists) return err;
    fs::path file = dir / kFileName;
    if (auto err = checkPrivate(file, false, exists); !err.empty()) return err;
    Json obj;
    if (auto err = loadObject(file, exists, obj); !err.empty()) return err;
    auto it = obj.find(key);
    if (it == obj.end()) return "";
    // A number or object under the key is an error, not an absent key.
    if (!it->is_string()) return "the value of '" + key + "' is not a text";
    value = it->get<std::string>();
    return "";
}

std::string FileSecureStore::write(const std::string& key, const std::string& value) {
    fs::path dir = folder();
    std::error_code ec;
    // The error code is ignored here: if the parent is still missing, mkdir fails and reports it.
    if (dir.has_parent_path()) fs::create_directories(dir.parent_path(), ec);
    // The folder is private from its creation. One that already exists is accepted here and
    // examined by checkPrivate next.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return sysError("cannot create", dir, errno);
    bool exists = false;
    if (auto err = checkPrivate(dir, true, exists); !err.empty()) return err;
    fs::path file = dir / kFileName;
    if (auto err = checkPrivate(file, false, exists); !err.empty()) return err;
    // A file we cannot read is left alone: replacing it would lose the keys in it.
    Json obj;
    if (auto err = loadObject(file, exists, obj); !err.empty()) return err;
    obj[key] = value;
    // The whole object is written back, so the other keys survive.
    return UserFiles::writeAtomic(file, obj.dump(), 0600);
}

std::string SecureStorage::get(const std::string& key) {
    Front& f = front();
    std::lock_guard lock(f.mutex);
    // Cleared at the start of get and save, so the text describes the latest of these calls.
    f.lastError.clear();
    std::optional<std::string> value;
    std::string err = storeLocked(f).read(key, value);
    if (!err.empty()) {
        f.lastError = TS::lArgs("3621^Error reading from secure storage: {0}", {err});
        LogService::error(f.lastError);
        return "";
    }
    // An absent key and a stored empty text look the same to the caller.
    return value.value_or("");
}

std::string SecureStorage::save(const std::string& key, const std::string& value) {
    Front& f = front();
    std::lock_guard lock(f.mutex);
    f.lastError.clear();
    std::string err = storeLocked(f).write(key, value);
    if (!err.empty()) {
        f.lastError = TS::lArgs("3622^Error saving to secure storage: {0}", {err});
        LogService::error(f.lastError);
    }
    // Still empty after a successful write, since it was cleared above.
    return f.lastError;
}

std::string SecureStorage::lastError() {
    Front& f = front();
    std::lock_guard lock(f.mutex);
    return f.lastError;
}

void SecureStorage::setStore(std::unique_ptr<ISecureStore> store) {
    Front& f = front();
    std::lock_guard lock(f.mutex);
    f.store = std::move(store);
}

// Matches anywhere in the name, so it errs towards secrecy: "apiKey" becomes "APIKEY" and contains
// "KEY", but "keyboard" matches too.
bool SecureStorage::isSecretKey(std::string_view key) {
    const std::string upper = StringTools::toUpper(std::string(key));
    for (const char* word : {"PASSWORD", "PWD", "TOKEN", "SECRET", "KEY"})
        if (StringTools::contains(upper, word)) return true;
    return false;
}

}  // namespace neska
