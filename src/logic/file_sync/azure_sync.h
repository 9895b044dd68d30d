#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace neska {

// The client of the cloud file share. A file lies under the share's address, the company
// code, the database name (both trimmed, upper case) and its path, joined by "/". The share's
// address and its access token (a query text appended to every request) come from the REST
// server once per open folder and are dropped at login and logout; no text or log line ever
// shows the token.
class AzureSync {
public:
    static constexpr const char* kVersion = "2020-10-02";
    static constexpr const char* kCredentialsPath = "cloudstorageprovider";
    // The share writes at most this many bytes in one range request.
    static constexpr std::size_t kMaxRange = 4 * 1024 * 1024;
    // The longest directory path recorded as an "AZCD_" setting (the key stays within 40).
    static constexpr std::size_t kMaxMarkedPath = 35;
    static constexpr const char* kMarkerPrefix = "AZCD_";
    static constexpr const char* kNotAvailable = "The cloud file share is not available.";

    // True when the open folder is a cloud folder and its share address and token are known,
    // asked of the REST server the first time. A failure leaves its text in errorMessage().
    // Network: may call the server; run it as a background job.
    static bool loadCredentials();
    static std::string errorMessage();
    // The loaded address and token of the open folder (empty when not loaded). The token is for
    // requests only, never for a text.
    static std::string shareUrl();
    static std::string token();
    // Test seam: the credentials of the open folder, as if the REST server had given them.
    static void setCredentialsForTest(const std::string& shareUrl, const std::string& token);
    // Forgets the credentials, the created directories and the failure text (every folder's).
    static void clear();

    static std::string cleanDirName(const std::string& name);
    // The text with the token shown as "...".
    static std::string cleanErrorMessage(const std::string& text);

    // Makes company/database on the share once per run; a path of at most kMaxMarkedPath
    // characters is also recorded in the folder's settings and not asked again. "" or the failure.
    // Network: may call the server; run it as a background job.
    [[nodiscard]] static std::string createDirectoryTreeOnCloud(const std::string& companyDir, const std::string& dbDir);
    // The paths made (or found) in this run of the open folder.
    static std::vector<std::string> createdDirectories();

    // Creates the share file `path` and writes the local file into it range by range; "" or the
    // failure. A directory the share lost is made again and the file tried once more.
    // Network: may call the server; run it as a background job.
    [[nodiscard]] static std::string uploadFile(const std::string& companyCode, const std::string& path,
                                                const std::string& localFile, const std::string& dbName);
    // Brings the share file `path` into the local file (written whole or not at all); "" or the
    // failure. A file the share does not have answers the 1443 text holding "ResourceNotFound".
    // Network: may call the server; run it as a background job.
    [[nodiscard]] static std::string downloadFile(const std::string& companyCode, const std::string& path,
                                                  const std::string& localFile, const std::string& dbName);
    // Removes the share file `path`; "" once the share confirms.
    // Network: may call the server; run it as a background job.
    [[nodiscard]] static std::string deleteFileCloud(const std::string& companyCode, const std::string& path,
                                                     const std::string& dbName);

    // The share's URL of that file without the token; empty when the path is absolute or
    // steps out of its folder ("..").
    static std::string fileUrl(const std::string& companyCode, const std::string& path, const std::string& dbName);
    // Each "/"- or "\"-separated segment percent-encoded; empty for an absolute path, a drive or
    // a ".." segment.
    static std::string encodePath(const std::string& path);
    static std::string percentEncode(const std::string& segment);

    // Makes each directory of the "/"-separated path below the share in turn (201 or 409 are
    // fine); "" or the failure. Nothing is recorded.
    // Network: may call the server; run it as a background job.
    [[nodiscard]] static std::string createDirectories(const std::string& encodedPath);
};

}  // namespace neska
