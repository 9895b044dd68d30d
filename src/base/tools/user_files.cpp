#include "base/tools/user_files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace neska {

namespace fs = std::filesystem;

fs::path UserFiles::configDir() {
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/') return fs::path(x) / "neska";
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        if (const passwd* pw = getpwuid(geteuid())) home = pw->pw_dir;
    }
    return fs::path(home && *home ? home : ".") / ".config" / "neska";
}

std::string UserFiles::writeAtomic(const fs::path& path, std::string_view text, unsigned mode) {
    auto fail = [&](const std::string& what, int err) {
        return "cannot write " + path.string() + ": " + what + ": " + std::strerror(err);
    };
    fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::string tmpl = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');

    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return fail("cannot create a temporary file", errno);
    auto abandon = [&](const std::string& what) {
        int err = errno;
        if (fd >= 0) close(fd);
        unlink(name.data());
        return fail(what, err);
    };
    if (fchmod(fd, static_cast<mode_t>(mode)) != 0) return abandon("cannot set the file mode");
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon("write failed");
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (fsync(fd) != 0) return abandon("flush failed");
    int closed = close(fd);
    fd = -1;
    if (closed != 0) return abandon("close failed");
    if (rename(name.data(), path.c_str()) != 0) return abandon("rename failed");

    // Make the rename itself durable; a failure here does not undo the write.
    int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    return "";
}

}  // namespace neska
