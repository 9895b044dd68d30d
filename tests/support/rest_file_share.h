#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "support/file_share_server.h"
#include "support/rest_server.h"

namespace neska::test {

// A cloud folder whose REST server and cloud file share both run on 127.0.0.1: the REST server
// hands out the share's address and token, attachment files go up and down by path through the
// program's own share client, and a file the share does not hold answers "ResourceNotFound". The share fails on demand with share.failWith(...).
class RestFileShareTest : public RestFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The REST server's "cloudstorageprovider" answers that share and token (what SetUp serves:
    // this share and its token).
    void serveShareCredentials(const std::string& shareUrl, const std::string& token);
    int64_t credentialRequests() const;
    // The share's request path of an attachment path of this folder ("/share/<company>/<db>/<path>").
    static std::string sharePath(const std::string& path);
    // A file in the folder's attachment folder: written, read (none when absent).
    static void writeAttached(const std::string& path, const std::string& bytes);
    static std::optional<std::string> attached(const std::string& path);

    FileShareServer share;
};

}  // namespace neska::test
