#pragma once

#include <string>

namespace neska {

// The least client of the cloud file share. A file lies under the share's address, the company
// code, the database name (both trimmed, upper case) and its path, joined by "/". The access
// token is a query text appended to every request; no text or log line ever shows it.
class AzureSync {
public:
    static constexpr const char* kVersion = "2020-10-02";

    // The share's address ("https://host/share") and access token, for this process.
    static void setShare(const std::string& address, const std::string& accessToken);

    // Creates the share file `path` and writes the local file's bytes into it; "" or the failure.
    // Network: may call the server; run it as a background job.
    [[nodiscard]] static std::string uploadFile(const std::string& companyCode, const std::string& path,
                                  const std::string& localFile, const std::string& dbName);
    // Brings the share file `path` into the local file; "" or the failure. A file the share does
    // not have answers a text holding the share's "ResourceNotFound".
    // Network: may call the server; run it as a background job.
    [[nodiscard]] static std::string downloadFile(const std::string& companyCode, const std::string& path,
                                    const std::string& localFile, const std::string& dbName);

    // Removes the share file `path`; "" once the share confirms. A file the share does not have
    // answers a text holding the share's "ResourceNotFound". Without a share address nothing is
    // asked and the answer says the share is not available.
    // Network: may call the server; run it as a background job.
    [[nodiscard]] static std::string deleteFileCloud(const std::string& companyCode, const std::string& path,
                                                     const std::string& dbName);

    // The share's URL of that file without the token; empty when the path is absolute or
    // steps out of its folder ("..").
    static std::string fileUrl(const std::string& companyCode, const std::string& path, const std::string& dbName);
    // Each "/"- or "\"-separated segment percent-encoded; empty for an absolute path or a ".."
    // segment.
    static std::string encodePath(const std::string& path);
};

}  // namespace neska
