#include "logic/services/db_tools.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/services/cache_service.h"
#include "base/services/file_tools.h"
#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "base/tools/ignore_error.h"
#include "base/tools/result.h"
#include "logic/services/settings_service.h"
#include "store/dao_client/admin_log_ldao.h"
#include "store/dao_client/process_ldao.h"
#include "store/dao_client/synchronization_ldao.h"
#include "store/objectdb_dao/collection_descriptor.h"
#include "store/objectdb_dao/object_db.h"
#include "store/services/store/sync_and_store_service.h"

namespace neska {

namespace fs = std::filesystem;

// A namespace of its own: the unity build merges this file with others.
namespace dbtools {
namespace {

std::mutex seamMutex;
std::function<DateTime()>& clockSeam() {
    static std::function<DateTime()> f;
    return f;
}
std::function<void(std::string_view)>& stepSeam() {
    static std::function<void(std::string_view)> f;
    return f;
}

DateTime nowLocal() {
    std::function<DateTime()> clock;
    {
        std::lock_guard<std::mutex> guard(seamMutex);
        clock = clockSeam();
    }
    return clock ? clock().toLocal() : DateTime::now();
}

void step(std::string_view name) {
    std::function<void(std::string_view)> f;
    {
        std::lock_guard<std::mutex> guard(seamMutex);
        f = stepSeam();
    }
    if (f) f(name);
}

std::string errorText(const std::string& what) { return "Error " + what; }

// The open database of this thread, or the not-open failure.
ObjectDb& openDb() {
    if (!SyncAndStoreService::isOpen()) throw ObjectDbError(SyncAndStoreService::notOpenedText());
    return SyncAndStoreService::get();
}

[[noreturn]] void failErrno(const std::string& what, int e) {
    throw std::system_error(e, std::generic_category(), what);
}

// What was written into the folder is on the disk before the next step relies on it.
void syncPath(const fs::path& p, bool directory) {
    const int fd = ::open(p.c_str(), (directory ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC);
    if (fd < 0) failErrno("open " + p.string(), errno);
    const int rc = ::fsync(fd);
    const int e = errno;
    ::close(fd);
    if (rc != 0) failErrno("fsync " + p.string(), e);
}

void removeIfThere(const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
}

std::string runningRefusal() {
    Result<bool> importing = SynchronizationLDAO::isSynchronizationRunning(0);
    if (!importing.ok()) return errorText(importing.error());
    if (importing.value()) return TS::l("22^Synchronization (import) is running, try again later");
    Result<bool> exporting = SynchronizationLDAO::isSynchronizationRunning(1);
    if (!exporting.ok()) return errorText(exporting.error());
    if (exporting.value()) return TS::l("2467^Export is running, try again later");
    Result<bool> process = ProcessLDAO::isProcessRunning();
    if (!process.ok()) return errorText(process.error());
    if (process.value()) return TS::l("23^A process is running, try again later");
    return "";
}

// The backup file that `path` names when it is a plain file listed in the backup folder of
// the database `name`; else none.
std::optional<fs::path> listedBackup(const std::string& path, const std::string& name) {
    const size_t cut = path.find_last_of("/\\");
    const std::string file = cut == std::string::npos ? path : path.substr(cut + 1);
    if (!FileTools::isPlainName(file)) return std::nullopt;
    const fs::path folder = FileTools::getDbBackupDirSync(name);
    if (cut != std::string::npos) {
        std::string dir = path.substr(0, cut);
        for (char& c : dir)
            if (c == '\\' || c == '/') c = FileTools::kSep;
        std::error_code a, b;
        if (fs::weakly_canonical(fs::path(dir), a) != fs::weakly_canonical(folder, b) || a || b) return std::nullopt;
    }
    for (const std::string& listed : FileTools::getListBackupFileNamesSync(name)) {
        if (fs::path(listed).filename().string() != file) continue;
        const fs::path p = folder / file;
        std::error_code ec;
        if (!fs::is_regular_file(fs::symlink_status(p, ec)) || ec) return std::nullopt;
        return p;
    }
    return std::nullopt;
}

std::string restoreOpen(ObjectDb& db, const std::string& path) {
    const std::string name = db.name();
    const fs::path dbFile = db.file();
    const std::optional<fs::path> source = listedBackup(path, name);
    if (!source) return TS::lArgs("3272^{0} is not a backup file of this folder", {DynValue(path)});
    if (std::string refused = runningRefusal(); !refused.empty()) return refused;
    const std::string cannotClose = TS::l("24^The local database cannot be closed, try again after restarting neska");
    // Another handle of this process, or another process that reads the file (a worker program):
    // its database would be swapped under it.
    if (ObjectDb::handlesOpen(dbFile) > 1 || db.otherProcessesOpen() > 0) return cannotClose;

    // The copy beside the database, read back before anything is closed.
    const fs::path restoring = DbTools::restoringFile(dbFile);
    const fs::path previous = DbTools::previousFile(dbFile);
    removeIfThere(restoring);
    fs::copy_file(*source, restoring);
    syncPath(restoring, false);
    if (std::string wrong = ObjectDb::checkFile(restoring, companyCollections()); !wrong.empty()) {
        removeIfThere(restoring);
        return wrong;
    }
    step("copied");

    std::shared_ptr<ObjectDb> current = SyncAndStoreService::current();
    if (!current || !current->close()) {
        removeIfThere(restoring);
        return cannotClose;
    }
    SyncAndStoreService::close();
    if (ObjectDb::handlesOpen(dbFile) > 0) {
        // Another thread opened it meanwhile: this one takes its handle back, nothing replaced.
        removeIfThere(restoring);
        SyncAndStoreService::open(name);
        return cannotClose;
    }
    step("closed");

    // The old file stays under a second name until the restored one is open; the swap itself
    // is one rename, so the database's name always holds a whole database.
    removeIfThere(previous);
    if (::link(dbFile.c_str(), previous.c_str()) != 0) {
        const int e = errno;
        removeIfThere(restoring);
        SyncAndStoreService::open(name);
        failErrno("link " + previous.string(), e);
    }
    if (::rename(restoring.c_str(), dbFile.c_str()) != 0) {
        const int e = errno;
        removeIfThere(restoring);
        removeIfThere(previous);
        SyncAndStoreService::open(name);
        failErrno("rename " + restoring.string(), e);
    }
    syncPath(dbFile.parent_path(), true);
    step("replaced");

    try {
        SyncAndStoreService::open(name);
    } catch (const std::exception& e) {
        // The old database comes back under its name.
        const std::string why = e.what();
        if (::rename(previous.c_str(), dbFile.c_str()) == 0) syncPath(dbFile.parent_path(), true);
        SyncAndStoreService::open(name);
        return errorText(why);
    }
    removeIfThere(previous);
    syncPath(dbFile.parent_path(), true);
    CacheService::clear();
    LogService::info("Restored the database from " + source->filename().string());
    // Into the restored database: automatic export and import stay off until the user says.
    for (const char* key : {"synchronize_export_automatic", "synchronize_import_automatic"})
        if (std::string e = SettingsService::saveSettingIsolateSync(key, DynValue(int64_t{1})); !e.empty())
            return errorText(e);
    return "";
}

}  // namespace
}  // namespace dbtools

std::string DbTools::getDbExtension() { return std::string(".") + ObjectDb::kExtension; }

std::string DbTools::backupName(const DateTime& local) {
    return std::to_string(local.year()) + "-" + std::to_string(local.month()) + "-" + std::to_string(local.day()) +
           " at " + std::to_string(local.hour()) + " " + std::to_string(local.minute()) + " " +
           std::to_string(local.second()) + ".bak";
}

fs::path DbTools::restoringFile(const fs::path& dbFile) { return fs::path(dbFile.string() + ".restoring"); }
fs::path DbTools::previousFile(const fs::path& dbFile) { return fs::path(dbFile.string() + ".previous"); }

std::string DbTools::backup() {
    // The log's repeats counted in memory go into the database first.
    ignoreError(AdminLogLDAO::flushCountsSync());
    try {
        ObjectDb& db = dbtools::openDb();
        const fs::path folder = FileTools::getDbBackupDirSync(db.name());
        const std::string name = backupName(dbtools::nowLocal());
        // Written beside the database (the same disk, outside the listed folder), then linked
        // under a free name: a name that is taken fails the link and the next is tried.
        static std::atomic<int64_t> backups{0};
        const fs::path temp = fs::path(db.file().string() + ".backup-" + std::to_string(::getpid()) + "-" +
                                       std::to_string(++backups));
        dbtools::removeIfThere(temp);
        db.writeCompactedCopy(temp);
        const std::string stem = name.substr(0, name.size() - 4);
        for (int n = 1;; ++n) {
            const fs::path target = folder / (n == 1 ? name : stem + " (" + std::to_string(n) + ").bak");
            if (::link(temp.c_str(), target.c_str()) == 0) break;
            const int e = errno;
            if (e != EEXIST || n > 1000) {
                dbtools::removeIfThere(temp);
                dbtools::failErrno("link " + target.string(), e);
            }
        }
        dbtools::removeIfThere(temp);
        dbtools::syncPath(folder, true);
        return "";
    } catch (const std::exception& e) {
        return dbtools::errorText(e.what());
    }
}

std::string DbTools::restore(const std::string& path) {
    ignoreError(AdminLogLDAO::flushCountsSync());
    try {
        return dbtools::restoreOpen(dbtools::openDb(), path);
    } catch (const std::exception& e) {
        return dbtools::errorText(e.what());
    }
}

std::string DbTools::resetDb() {
    ignoreError(AdminLogLDAO::flushCountsSync());
    try {
        ObjectDb& db = dbtools::openDb();
        LogService::info("Reset the database");
        db.clearAll();
        CacheService::clear();
        return "";
    } catch (const std::exception& e) {
        return dbtools::errorText(e.what());
    }
}

void DbTools::setClockForTest(std::function<DateTime()> now) {
    std::lock_guard<std::mutex> guard(dbtools::seamMutex);
    dbtools::clockSeam() = std::move(now);
}

void DbTools::setRestoreStepForTest(std::function<void(std::string_view step)> f) {
    std::lock_guard<std::mutex> guard(dbtools::seamMutex);
    dbtools::stepSeam() = std::move(f);
}

}  // namespace neska
