#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "base/services/log_service.h"
#include "base/tools/date_time.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs the crash child over the root folder; its wait status.
int runChild(const fs::path& root, const std::string& how) {
    const pid_t pid = fork();
    if (pid == 0) {
        execl(NESKA_CRASH_CHILD, "crash_child", root.c_str(), how.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return status;
}

struct CrashCase {
    const char* how;
    int signal;
    const char* report;
};

void PrintTo(const CrashCase& c, std::ostream* out) { *out << c.how; }

class CrashReportTest : public testing::TestWithParam<CrashCase> {};

// A crash on the window thread or on a worker, a stack overflow included, leaves its report in
// the root folder's "crash" folder and its line in the root folder's daily log, and the process
// still ends by the signal.
TEST_P(CrashReportTest, LeavesTheCrashFileAndTheLogLineAndDiesOfTheSignal) {
    const CrashCase& c = GetParam();
    neska::test::TempDir root;
    const std::string dayBefore = neska::LogService::dailyLogFileName(neska::DateTime::now());
    const int status = runChild(root.path(), c.how);
    const std::string dayAfter = neska::LogService::dailyLogFileName(neska::DateTime::now());

    ASSERT_TRUE(WIFSIGNALED(status)) << c.how << ": exit status " << status;
    EXPECT_EQ(WTERMSIG(status), c.signal) << c.how;

    const fs::path crashFile = root.path() / "crash" / "crash.log";
    const std::string report = readAll(crashFile);
    EXPECT_EQ(report.rfind(std::string(c.report) + "\n", 0), 0u) << c.how << ":\n" << report;
    // The frames of the crashed stack follow.
    EXPECT_GT(std::count(report.begin(), report.end(), '\n'), 3) << c.how << ":\n" << report;

    // The day may have turned while the child ran.
    std::string log = readAll(root.path() / dayAfter);
    if (log.empty()) log = readAll(root.path() / dayBefore);
    EXPECT_NE(log.find(std::string("\nEXC:") + c.report + ", the crash report is in " + crashFile.string() + "\n"),
              std::string::npos)
        << c.how << ":\n" << log;
}

INSTANTIATE_TEST_SUITE_P(Crashes, CrashReportTest,
                         testing::Values(CrashCase{"main-overflow", SIGSEGV, "fatal signal SIGSEGV"},
                                         CrashCase{"worker-overflow", SIGSEGV, "fatal signal SIGSEGV"},
                                         CrashCase{"abort", SIGABRT, "fatal signal SIGABRT"}),
                         [](const testing::TestParamInfo<CrashCase>& info) {
                             std::string name = info.param.how;
                             std::erase(name, '-');
                             return name;
                         });

}  // namespace
