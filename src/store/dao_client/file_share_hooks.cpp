/*
 * Keeps one process-wide pair of transfer functions and forwards each upload or download to it. A
 * call whose function is not set returns kNotInstalled, because invoking an empty std::function
 * would throw.
 */
#include "store/dao_client/file_share_hooks.h"

#include <utility>

namespace neska {

namespace {

FileShareHooks::Functions& shareFunctions() {
    // Constructed on first use, so even a call made during static initialisation finds it ready.
    static FileShareHooks::Functions f;
    return f;
}

}  // namespace

// Replaces both functions together.
void FileShareHooks::install(Functions f) { shareFunctions() = std::move(f); }

bool FileShareHooks::installed() { return static_cast<bool>(shareFunctions().uploadFile); }

std::string FileShareHooks::uploadFile(const std::string& companyCode, const std::string& path,
                                       const std::string& localFile, const std::string& dbName) {
    if (!shareFunctions().uploadFile) return kNotInstalled;
    return shareFunctions().uploadFile(companyCode, path, localFile, dbName);
}

std::string FileShareHooks::downloadFile(const std::string& companyCode, const std::string& path,
                                         const std::string& localFile, const std::string& dbName) {
    if (!shareFunctions().downloadFile) return kNotInstalled;
    return shareFunctions().downloadFile(companyCode, path, localFile, dbName);
}

}  // namespace neska
