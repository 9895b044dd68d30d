#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "base/tools/date_time.h"

namespace neska {

// Backup, restore and reset of the object database open on the calling thread (the current
// company folder's), whatever the engine flag says. Each answers "" on success, else the text
// to show: "Error " and the failure's text, or a refusal. With no object database open each
// answers "Error " and the not-open text at once and changes nothing, settings included.
class DbTools {
public:
    // The object database's own file extension, starting with ".".
    static std::string getDbExtension();

    // A compacted copy of the open database into the folder's backup folder, named from the
    // local time (2024-3-7 at 9 5 2.bak): written to a temporary file beside the database,
    // synced, then given its name; a name already taken gets " (2)", " (3)" ... before ".bak",
    // never replacing a backup. The database stays open and in use.
    static std::string backup();
    // The name of a backup started at that local time (without the suffix of a taken name).
    static std::string backupName(const DateTime& local);

    // Replaces the database with the backup file `path`, which must name a plain file listed in
    // the folder's backup folder. Refused, the database untouched, while an import, an export
    // or a background process counts as running (status 0 or 1 and a fresh heartbeat), while
    // another handle of this process or another process has the database open (a process
    // counts once it has read it), or when the file is no whole
    // object database (read-only, from a copy beside the database, before anything is closed).
    // The old file is kept until the restored one has reopened, and comes back when it cannot;
    // a restore killed at any point leaves a database that opens. Once the restored database
    // is open, automatic export and import are switched off in it (the two settings at 1); a
    // refused or failed restore leaves them as they were.
    static std::string restore(const std::string& path);

    // Empties every collection of the database in one write transaction, settings included,
    // after logging "Reset the database".
    static std::string resetDb();

    // Test seams: the clock of the backup's name (null: the machine's), and a call at each step
    // of a restore: "copied" (the checked copy beside the database), "closed" (the database
    // closed), "replaced" (the copy under the database's name, not yet opened).
    static void setClockForTest(std::function<DateTime()> now);
    static void setRestoreStepForTest(std::function<void(std::string_view step)> step);

    // The temporary files of a restore, beside the database file.
    static std::filesystem::path restoringFile(const std::filesystem::path& dbFile);
    static std::filesystem::path previousFile(const std::filesystem::path& dbFile);
};

}  // namespace neska
