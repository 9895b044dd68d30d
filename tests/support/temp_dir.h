#pragma once

#include <filesystem>
#include <string>

namespace neska::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// Points the program's documents folder, configuration folder and working folder into a
// fresh temporary folder for the life of the object, and forgets the remembered root folder,
// so that a test never touches the user's own files. Restores the working folder after.
class SandboxHome {
public:
    SandboxHome();
    ~SandboxHome();

    const TempDir& dir() const { return dir_; }
    std::filesystem::path documents() const { return dir_.path() / "documents"; }
    std::filesystem::path config() const { return dir_.path() / "config"; }
    std::filesystem::path work() const { return dir_.path() / "work"; }

private:
    TempDir dir_;
    std::filesystem::path oldCwd_;
};

}  // namespace neska::test
