#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

// Runs the program with a clean environment of its own: no display, its own folders.
int runProgram(const neska::test::SandboxHome& home, const std::vector<std::string>& args) {
    pid_t pid = fork();
    if (pid == 0) {
        std::filesystem::current_path(home.work());
        std::vector<std::string> env = {"HOME=" + home.dir().str(), "NESKA_DOCUMENTS_DIR=" + home.documents().string(),
                                        "XDG_CONFIG_HOME=" + home.config().string(), "TZ=Europe/Brussels",
                                        "NESKA_BASE_URL=http://127.0.0.1:9/"};
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> all = {NESKA_BINARY};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        execve(NESKA_BINARY, argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

TEST(HeadlessTest, AnyNamedArgumentSendsAndExitsWithoutAWindow) {
    neska::test::SandboxHome home;
    // Without a display a window could not even be made: exit status 0 shows none was.
    EXPECT_EQ(runProgram(home, {"--foo=bar"}), 0);
    EXPECT_EQ(runProgram(home, {"--folder=Shop1", "--user=ADMIN", "--jnl=VF", "--numberFrom=1", "--numberTo=3"}), 0);

    // The run leaves its daily log in the root folder.
    std::string log;
    for (const auto& e : std::filesystem::directory_iterator(home.documents() / "Neska"))
        if (e.path().extension() == ".log") log += readAll(e.path());
    EXPECT_NE(log.find("sendDocsToPeppolWithoutUI: missing parameters."), std::string::npos) << log;
}
