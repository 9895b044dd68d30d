/*
 * Runs a piece of test work in a separate process and reports its wait status and output to the
 * parent. One way starts this same program again with a test filter and a case index in the
 * environment; the other forks a copy that calls a function and sends its answer through a pipe.
 * In both, the parent reads the pipe to its end before it waits, since a child blocked on a full
 * pipe would never exit. The limits are set by the child on itself, after its set-up, and the
 * growth is measured from that point.
 */
#include "support/limited_child.h"

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/process_memory.h"

extern char** environ;

namespace neska::test {

namespace {

constexpr const char* kCaseVariable = "NESKA_CHILD_CASE";

// Belongs to the process that called limitThisChild; childGrowthMb subtracts it, so its result
// means growth only after that call.
long rssAtLimitKb = 0;

// A limit that cannot be set ends the process with status 3, so that a case does not run
// unbounded. _Exit skips the exit handlers and static destructors.
void setLimit(int resource, rlim_t soft, rlim_t hard) {
    const rlimit r{soft, hard};
    if (setrlimit(resource, &r) != 0) {
        std::fprintf(stderr, "setrlimit(%d) failed: %s\n", resource, std::strerror(errno));
        std::_Exit(3);
    }
}

// readlink adds no terminator and returns the length, which bounds the copy. A failure gives -1
// and thus an empty string, which runChildCase checks for.
std::string selfPath() {
    std::array<char, 4096> buf{};
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    return n > 0 ? std::string(buf.data(), static_cast<size_t>(n)) : std::string();
}

}  // namespace

bool memoryLimitsHold() { return !kSanitized; }

int childCase() {
    const char* value = std::getenv(kCaseVariable);
    return value ? std::atoi(value) : -1;
}

void limitThisChild(const ChildLimits& limits) {
    std::fflush(nullptr);
    setLimit(RLIMIT_CORE, 0, 0);
    const rlim_t cpu = static_cast<rlim_t>(limits.cpuSeconds);
    // At the soft limit the system sends SIGXCPU, at the hard one SIGKILL. With 60 seconds the
    // hard limit is 65, which ends a child that survives the first signal.
    setLimit(RLIMIT_CPU, cpu, cpu + 5);
    if (!kSanitized) {
        // Threads share the arenas already made: each new one would take 64 MB of address space
        // at a thread's first allocation, a limit of a few hundred MB then failing requests that
        // need little.
        mallopt(M_ARENA_MAX, 1);
        // The sum is in kB and becomes bytes at the end. With 100000 kB mapped and 256 MB allowed
        // it is (100000 + 262144) * 1024 = 370835456 bytes.
        const rlim_t most = static_cast<rlim_t>(statusKb("VmSize:") + limits.memoryMb * 1024) * 1024;
        setLimit(RLIMIT_AS, most, most);
    }
    // The high-water mark starts again from what the child holds now.
    std::ofstream("/proc/self/clear_refs") << "5";
    rssAtLimitKb = statusKb("VmRSS:");
}

long childGrowthMb() { return (statusKb("VmHWM:") - rssAtLimitKb) / 1024; }

void childSay(const std::string& key, const std::string& value) {
    std::string line = value;
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    std::printf("CHILD-%s %s\n", key.c_str(), line.c_str());
    // Flushed at once, so that the line reaches the parent even if the case crashes right after
    // it.
    std::fflush(stdout);
}

bool ChildOutcome::endedNormally() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

std::string ChildOutcome::how() const {
    std::string text;
    if (WIFEXITED(status)) {
        text = "exit status " + std::to_string(WEXITSTATUS(status));
    } else if (WIFSIGNALED(status)) {
        text = "killed by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
    } else {
        text = "wait status " + std::to_string(status);
    }
    if (endedNormally()) return text;
    constexpr size_t kTail = 3000;
    // Keeps the end of a long output, where the failure usually shows: of 10000 characters, those
    // from 7000 on.
    return text + ":\n" + output.substr(output.size() > kTail ? output.size() - kTail : 0);
}

std::string ChildOutcome::said(const std::string& key) const {
    // The blank closes the key, so "GREW" does not match a "GREW-MB" line. For "CHILD-ANSWER 42"
    // the mark is 13 characters long and the value starts at 13.
    const std::string mark = "CHILD-" + key + " ";
    // Searches from the end, so the last line of a repeated key wins. The leading line break keeps
    // the mark from matching inside a line; the very first line has none and is tested apart.
    size_t at = output.rfind("\n" + mark);
    if (at != std::string::npos) {
        ++at;
    } else if (output.rfind(mark, 0) == 0) {
        at = 0;
    } else {
        return "";
    }
    const size_t from = at + mark.size();
    const size_t end = output.find('\n', from);
    return output.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

ChildOutcome runChildCase(const std::string& test, int index) {
    ChildOutcome out;
    const std::string self = selfPath();
    if (self.empty()) {
        out.output = "the test program's path is unknown";
        return out;
    }
    // Everything the child needs is made before the fork: after it, this process's other threads
    // are gone in the child, and only the exec follows.
    const std::string filter = "--gtest_filter=" + test;
    const std::string caseEntry = std::string(kCaseVariable) + "=" + std::to_string(index);
    std::vector<std::string> envTexts;
    // Drops an inherited case entry, so that the child's environment holds just the one added
    // below.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, kCaseVariable, std::strlen(kCaseVariable)) != 0 || (*e)[std::strlen(kCaseVariable)] != '=')
            envTexts.emplace_back(*e);
    envTexts.push_back(caseEntry);
    std::vector<char*> env;
    // The pointers are taken once envTexts is complete, since a growing vector may move its
    // strings.
    for (std::string& e : envTexts) env.push_back(e.data());
    env.push_back(nullptr);
    std::vector<char*> argv{const_cast<char*>(self.c_str()), const_cast<char*>(filter.c_str()), nullptr};

    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        out.output = std::string("pipe failed: ") + std::strerror(errno);
        return out;
    }
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        out.output = std::string("fork failed: ") + std::strerror(errno);
        return out;
    }
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execve(self.c_str(), argv.data(), env.data());
        // Reached when execve fails: the copy leaves without running the parent's exit handlers,
        // and the outcome reads "exit status 127".
        _exit(127);
    }
    // While the parent held a write end open, its read would never report the end of the output.
    close(pipeFds[1]);
    std::array<char, 4096> buf{};
    for (;;) {
        const ssize_t n = read(pipeFds[0], buf.data(), buf.size());
        if (n > 0) {
            out.output.append(buf.data(), static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    close(pipeFds[0]);
    while (waitpid(pid, &out.status, 0) < 0 && errno == EINTR) {
    }
    return out;
}

ChildOutcome runForked(const std::function<std::string()>& work) {
    ChildOutcome out;
    int fds[2];
    if (pipe(fds) != 0) {
        out.output = std::string("pipe failed: ") + std::strerror(errno);
        return out;
    }
    // Text left in the buffers would be copied into the child and printed twice if the work
    // flushes, as childSay does.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        out.output = std::string("fork failed: ") + std::strerror(errno);
        return out;
    }
    if (pid == 0) {
        close(fds[0]);
        std::string said;
        try {
            said = work();
        } catch (const std::exception& e) {
            said = std::string("exception: ") + e.what();
        }
        // A write may take just part of the text, so the loop continues from what is done; a
        // failed write ends the child with status 4.
        for (size_t done = 0; done < said.size();) {
            const ssize_t n = write(fds[1], said.data() + done, said.size() - done);
            if (n <= 0) _exit(4);
            done += static_cast<size_t>(n);
        }
        _exit(0);
    }
    close(fds[1]);
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.output.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    while (waitpid(pid, &out.status, 0) < 0 && errno == EINTR) {
    }
    return out;
}

bool limitAddressSpaceBeyondUse(long long extraBytes) {
    const long long limit = statusKb("VmSize:") * 1024LL + extraBytes;
    const rlimit r{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    return setrlimit(RLIMIT_AS, &r) == 0;
}

bool limitCpuSeconds(unsigned seconds) {
    const rlimit r{seconds, seconds + 1};
    if (setrlimit(RLIMIT_CPU, &r) != 0) return false;
    // Processor time stands still in a child that sleeps or blocks, so the alarm bounds that case.
    // For 10 seconds: SIGXCPU at 10, SIGKILL at 11, SIGALRM after 40 seconds on the clock.
    alarm(seconds * 4);
    return true;
}

}  // namespace neska::test
