#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace neska {

// The DBF server program: given two arguments it works on the DBF files and reports only
// through files. A query run: a file of queries (UTF-8, one per line) and the name of the result
// files ("X.json": one "X<N>.json" per query, Latin-1 JSON arrays, or "X.err" with the reason).
// A write-back run: a DATA folder, whose "<table>_<key>.csv" files it applies to the tables and
// removes, and the file for its problems.
class DbfServer {
public:
    virtual ~DbfServer() = default;
    // Runs to its end or until the deadline, when it gives up and says so in its error file.
    virtual void run(const std::string& first, const std::string& second,
                     std::chrono::steady_clock::time_point deadline) = 0;

    // The server in use: the stand-in of this installation unless another was installed.
    static std::shared_ptr<DbfServer> current();
    // nullptr: back to the stand-in. For the tests, which also stand in for a failing program.
    static void install(std::shared_ptr<DbfServer> server);
    // Whether a server can be run at all.
    static bool isAvailable();
};

// The stand-in: works in process, over the DBF files through shapelib.
class LocalDbfServer : public DbfServer {
public:
    void run(const std::string& first, const std::string& second,
             std::chrono::steady_clock::time_point deadline) override;

    // The two runs, each answering its error text ("" when all went well) instead of writing it.
    static std::string runQueries(const std::string& queryFile, const std::string& resultName,
                                  std::chrono::steady_clock::time_point deadline);
    static std::string applyWriteFiles(const std::string& dataFolder, std::chrono::steady_clock::time_point deadline);
};

// One database folder's exchange with the DBF server, held against the other threads of this
// process and against other processes (a file lock in the folder). Reentrant on one thread.
class DbfFolderLock {
public:
    // Waits until the deadline; locked() tells whether it got the lock.
    DbfFolderLock(const std::string& folder, std::chrono::steady_clock::time_point deadline);
    ~DbfFolderLock();
    DbfFolderLock(const DbfFolderLock&) = delete;
    DbfFolderLock& operator=(const DbfFolderLock&) = delete;
    bool locked() const { return locked_; }

private:
    std::string key_;
    bool locked_ = false;
    bool owner_ = false;
    int fd_ = -1;
};

}  // namespace neska
