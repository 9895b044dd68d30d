/*
 * Runs the real program as a child process without a display and judges it by its exit status, its
 * stderr and its log files. Each run gets an environment built from a sandbox home, so it shares
 * nothing with the user's own folders. Where a folder is needed, the test process writes it into
 * the same sandbox first and closes it before the child starts. Status 2 stands for bad arguments
 * and status 1 for a run that failed after they were accepted.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/services/session_service.h"
#include "store/dao_client/cloud_db_access_ldao.h"
#include "store/dao_client/user_ldao.h"
#include "store/dao_client/user_password.h"
#include "store/services/sqlite_service.h"
#include "support/temp_dir.h"

namespace {

// A file that cannot be opened gives an empty string, so a missing file shows up as a failed
// search for the expected text.
std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct ProgramRun {
    // The value before a run; runProgram replaces it with the exit status.
    int status = -1;
    std::string err;  // what the program wrote to stderr
};

// Runs the program with a clean environment of its own: no display, its own folders.
ProgramRun runProgram(const neska::test::SandboxHome& home, const std::vector<std::string>& args,
               const std::string& documentsDir = {}) {
    // The file is in the sandbox and is emptied at the start of each run, so a second run in the
    // same home does not see the messages of the first.
    const std::filesystem::path errFile = home.dir().path() / "stderr.txt";
    pid_t pid = fork();
    if (pid == 0) {
        // Changes the directory of the child alone. The place matters: the package is looked for
        // relative to it, in its parent folder.
        std::filesystem::current_path(home.work());
        int fd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) dup2(fd, STDERR_FILENO);
        std::vector<std::string> env = {
            "HOME=" + home.dir().str(),
            "NESKA_DOCUMENTS_DIR=" + (documentsDir.empty() ? home.documents().string() : documentsDir),
            "XDG_CONFIG_HOME=" + home.config().string(), "TZ=Europe/Brussels", "NESKA_BASE_URL=http://127.0.0.1:9/"};
        // execve wants arrays of plain pointers that end in a null pointer. They point into the
        // strings of env, which must therefore not change or move from here on; the same goes for
        // all and argv below.
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> all = {NESKA_BINARY};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        execve(NESKA_BINARY, argv.data(), envp.data());
        // Reached only if execve failed. _exit leaves without running the cleanup of the copied
        // test process, and 127 sets this apart from the statuses 1 and 2 that the tests expect.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal is reported as 128 plus the signal number, as shells do: signal 6
    // becomes 134. It cannot be confused with the small exit statuses of the program.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), readAll(errFile)};
}

// Joins the text of every ".log" file below the root folder, in no fixed order, so callers search
// for lines and do not rely on their sequence. The folder has to exist, because the iterator
// throws otherwise; callers use this after a run that created it.
std::string rootFolderLog(const neska::test::SandboxHome& home) {
    std::string log;
    // The root folder's own log, and the folder's once the run has logged in to it.
    for (const auto& e : std::filesystem::recursive_directory_iterator(home.documents() / "Neska"))
        if (e.path().extension() == ".log") log += readAll(e.path());
    return log;
}

// A local-only folder in the sandbox's folder list, holding one user (hash 0: no password).
void headlessPrepareFolder(const std::string& dbName, const std::string& userId, int64_t hash = 0) {
    // Works in the test process, but on the sandbox paths that runProgram later hands to the
    // child. An ASSERT that fails in here leaves only this helper; the calling test goes on.
    neska::CloudDbAccessLDAO::init();
    neska::CloudDbAccess access;
    access.dbType = "local-only";
    access.dbName = dbName;
    access.dbToken = "local";
    access.prefixId = "S1";
    ASSERT_EQ(neska::CloudDbAccessLDAO::saveListLocal({access}), "");
    neska::SessionService::setCloudDbAccess(access);
    ASSERT_TRUE(neska::SqliteService::open(dbName)) << neska::SqliteService::lastError;
    neska::Result<neska::User> user = neska::UserLDAO::create();
    ASSERT_TRUE(user.ok()) << user.error();
    user.value().userId = userId;
    user.value().passwordHash = hash;
    ASSERT_EQ(neska::UserLDAO::save(user.value()), "");
    // The database is closed and the session emptied, so that the child finds a finished folder on
    // disk and the test process holds nothing of it.
    neska::SqliteService::close();
    neska::SessionService::setCloudDbAccess(std::nullopt);
}

}  // namespace

// Without a display a window could not even be made: an exit status of our own shows none was.
TEST(HeadlessTest, MissingOrWrongArgumentsAreNamedAndExitWith2) {
    neska::test::SandboxHome home;
    ProgramRun r = runProgram(home, {"--foo=bar"});
    EXPECT_EQ(r.status, 2) << r.err;
    // All of these come from a single run: the check goes on after the first problem and names
    // every missing or unknown argument at once, followed by the usage line.
    for (const char* line : {"--folder is missing: expected the company folder",
                             "--user is missing: expected the user who sends",
                             "--jnl is missing: expected the journal of the documents",
                             "--numberFrom is missing: expected the first document number, a whole number above 0",
                             "--numberTo is missing: expected the last document number, a whole number above 0",
                             "--foo is not an argument of the headless sending",
                             "usage: neska --folder=FOLDER --user=USER --jnl=JOURNAL --numberFrom=N --numberTo=N"})
        EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;

    // Both kinds of bad number: 0 is a whole number but not above 0, and "x" is no number at all.
    r = runProgram(home, {"--folder=Shop1", "--user=ADMIN", "--jnl=VF", "--numberFrom=0", "--numberTo=x"});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("--numberFrom '0' is wrong"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--numberTo 'x' is wrong"), std::string::npos) << r.err;
    // Only the wrong ones are named.
    EXPECT_EQ(r.err.find("--folder is"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("--jnl is"), std::string::npos) << r.err;

    // The run leaves its daily log in the root folder.
    const std::string log = rootFolderLog(home);
    EXPECT_NE(log.find("Headless sending refused, wrong arguments:\n  --folder is missing"), std::string::npos) << log;
    EXPECT_NE(log.find("--numberTo 'x' is wrong"), std::string::npos) << log;
}

// The range comes from the DBF files of the package beside the program: without one nothing is sent.
TEST(HeadlessTest, ARunWithoutItsDbfPackageFailsBeforeSending) {
    neska::test::SandboxHome home;
    headlessPrepareFolder("Shop1", "ADMIN");
    ProgramRun r = runProgram(home, {"--folder=Shop1", "--user=ADMIN", "--jnl=VF", "--numberFrom=1", "--numberTo=3"});
    EXPECT_EQ(r.status, 1) << r.err;
    // The package is expected in the parent of the working directory, which is empty of DBF files
    // here. The same text is looked for twice, after "neska: " on stderr and after "ERR:" in the
    // log.
    const std::string failed = "sendDocsToPeppolWithoutUI: import failed: DBF: there is no DBF package in '" +
                               home.work().parent_path().string() + "'.";
    EXPECT_NE(r.err.find("neska: " + failed), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("wrong arguments"), std::string::npos) << r.err;
    const std::string log = rootFolderLog(home);
    EXPECT_NE(log.find("sendDocsToPeppolWithoutUI: start sending documents from Shop1 for user ADMIN, journal VF, "
                       "numbers from 1 to 3."),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("ERR:" + failed), std::string::npos) << log;
}

TEST(HeadlessTest, AStartUpThatFailsExitsWith1) {
    neska::test::SandboxHome home;
    // The documents folder is a file: the root folder cannot be made under it.
    const std::filesystem::path notAFolder = home.dir().path() / "plain-file";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the program starts.
    std::ofstream(notAFolder) << "x";
    ProgramRun r = runProgram(home, {"--folder=Shop1", "--user=ADMIN", "--jnl=VF", "--numberFrom=1", "--numberTo=3"},
                       notAFolder.string());
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("neska: Cannot create the root folder"), std::string::npos) << r.err;
}

// Three runs over one sandbox, each getting one step further or failing at another check: the
// folder is not in the list, the password does not fit, the user does not exist.
TEST(HeadlessTest, TheRunLogsInToTheNamedFolderFirst) {
    neska::test::SandboxHome home;
    const std::vector<std::string> args = {"--folder=Shop1", "--user=ADMIN", "--jnl=VF", "--numberFrom=1",
                                           "--numberTo=3"};
    ProgramRun r = runProgram(home, args);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("The folder Shop1 is not in the folder list"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("nothing sent"), std::string::npos) << r.err;

    // A user with a password cannot be opened without it: nothing is tried.
    headlessPrepareFolder("Shop1", "ADMIN", neska::UserPassword::encryptUserPassword("ADMIN", "pw"));
    // The arguments are the same as in the first run. Only the folder prepared in between changes
    // the answer, from an unknown folder to a refused login.
    r = runProgram(home, args);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("Cannot log in as ADMIN to Shop1: Invalid password"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("nothing sent"), std::string::npos) << r.err;

    r = runProgram(home, {"--folder=Shop1", "--user=NOBODY", "--jnl=VF", "--numberFrom=1", "--numberTo=3"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("Cannot log in as NOBODY to Shop1: User is not defined"), std::string::npos) << r.err;
}
