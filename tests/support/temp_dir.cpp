#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "base/services/file_tools.h"

namespace neska::test {

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "neska-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

SandboxHome::SandboxHome() {
    oldCwd_ = std::filesystem::current_path();
    std::filesystem::create_directories(documents());
    std::filesystem::create_directories(config());
    std::filesystem::create_directories(work());
    setenv("NESKA_DOCUMENTS_DIR", documents().c_str(), 1);
    setenv("XDG_CONFIG_HOME", config().c_str(), 1);
    // The desktop's documents folder (where a save dialog opens, made when missing) is read from
    // the configuration just set: the sandbox's, never the home of whoever runs the tests.
    std::ofstream(config() / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"" << documents().string() << "\"\n";
    std::filesystem::current_path(work());
    FileTools::setRootDir(std::nullopt);
}

SandboxHome::~SandboxHome() {
    std::error_code ec;
    std::filesystem::current_path(oldCwd_, ec);
    FileTools::setRootDir(std::nullopt);
}

}  // namespace neska::test
