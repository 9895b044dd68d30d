/*
 * Switches the process to a locale with a decimal comma for the life of a CommaDecimalLocale, then
 * puts the previous one back. The constructor takes the installed locale if there is one;
 * otherwise localedef builds it in a temporary folder and LOCPATH is pointed there. Locale and
 * environment belong to the whole process, so nested objects must end in reverse order of
 * construction.
 */
#include "support/comma_locale.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "support/temp_dir.h"

namespace neska::test {

namespace {

std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs localedef for the locale into `folder`; "" when it ran, else why not (with its output).
std::string runLocaledef(const std::filesystem::path& folder) {
    const std::filesystem::path output = folder / "localedef.out";
    // The folder bears the locale's name because setlocale looks for that name under LOCPATH. The
    // slash in the path makes localedef write a folder instead of adding to the system's archive.
    const std::string target = (folder / CommaDecimalLocale::kName).string();
    pid_t pid = fork();
    if (pid < 0) return "fork failed";
    if (pid == 0) {
        int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            dup2(fd, STDOUT_FILENO);
            dup2(fd, STDERR_FILENO);
        }
        execlp("localedef", "localedef", "-i", "fr_BE", "-f", "UTF-8", target.c_str(), static_cast<char*>(nullptr));
        // Reached when execlp fails; 127 is what the parent reports as "not found". _exit skips
        // the exit handlers and stdio buffers copied from the parent.
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return "waitpid failed";
    // localedef ends with 1 after mere warnings; what counts is that the locale loads.
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1 || !std::filesystem::exists(target + "/LC_NUMERIC")) {
        const std::string how = !WIFEXITED(status)          ? "killed by signal " + std::to_string(WTERMSIG(status))
                                : WEXITSTATUS(status) == 127 ? std::string("not found")
                                                             : "exit status " + std::to_string(WEXITSTATUS(status));
        return "`localedef -i fr_BE -f UTF-8 " + target + "` failed (" + how +
               "; it comes with libc-bin, the Debian package `locales` provides its sources, see "
               "scripts/install-deps): " +
               readAll(output);
    }
    return "";
}

// The folder holding the generated locale, made on first use and kept until the process ends.
struct Generated {
    std::unique_ptr<TempDir> dir;
    std::string error;
};
// Runs localedef at most once per process. A failure is kept as well, so later objects get the
// same error without another try.
const Generated& generated() {
    static const Generated g = [] {
        Generated out;
        try {
            out.dir = std::make_unique<TempDir>();
            out.error = runLocaledef(out.dir->path());
        } catch (const std::exception& e) {
            out.error = e.what();
        }
        return out;
    }();
    return g;
}

}  // namespace

CommaDecimalLocale::CommaDecimalLocale() : oldGlobal_() {
    // Copied into a string, since a later setlocale may overwrite the text behind the pointer.
    if (const char* c = std::setlocale(LC_ALL, nullptr)) oldCLocale_ = c;
    if (const char* p = std::getenv("LOCPATH")) oldLocPath_ = p;

    if (!std::setlocale(LC_ALL, kName)) {
        const Generated& g = generated();
        if (!g.error.empty()) {
            error_ = g.error;
            return;
        }
        setenv("LOCPATH", g.dir->str().c_str(), 1);  // glibc reads it at each setlocale
        // Set before the second try, so the destructor restores LOCPATH even if that try fails.
        locPathChanged_ = true;
        if (!std::setlocale(LC_ALL, kName)) {
            error_ = std::string("setlocale(LC_ALL, \"") + kName + "\") failed, also with LOCPATH=" + g.dir->str();
            return;
        }
    }
    try {
        std::locale::global(std::locale(kName));
    } catch (const std::exception& e) {
        error_ = std::string("std::locale(\"") + kName + "\"): " + e.what();
        return;
    }
    const char* mark = std::localeconv()->decimal_point;
    if (std::string(mark ? mark : "") != ",")
        error_ = std::string(kName) + " is active but its decimal mark is \"" + (mark ? mark : "") + "\", not \",\"";
}

CommaDecimalLocale::~CommaDecimalLocale() {
    std::locale::global(oldGlobal_);
    if (locPathChanged_) {
        if (oldLocPath_) setenv("LOCPATH", oldLocPath_->c_str(), 1);
        else unsetenv("LOCPATH");
    }
    // Comes last: std::locale::global may itself set the C locale, and the old name has to be
    // looked up under the restored LOCPATH.
    std::setlocale(LC_ALL, oldCLocale_.empty() ? "C" : oldCLocale_.c_str());
}

}  // namespace neska::test
