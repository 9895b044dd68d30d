/*
 * Runs a test folder against a local file share whose address and token its REST server hands out.
 * The base fixture is set up first and torn down last, around the share. The static state of
 * AzureSync and AttachmentLDAO is cleared on both sides, so nothing carries over between tests.
 */
#include "support/rest_file_share.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "base/services/file_tools.h"
#include "logic/file_sync/azure_sync.h"
#include "store/dao_client/attachment_ldao.h"

namespace neska::test {

void RestFileShareTest::SetUp() {
    RestFolderTest::SetUp();
    share.start();
    AzureSync::clear();
    // Read after start(); the route keeps this copy of the address.
    serveShareCredentials(share.address(), FileShareServer::kToken);
    AttachmentLDAO::clearCache();
    AttachmentLDAO::resetTransferCounts();
}

void RestFileShareTest::TearDown() {
    share.stop();
    AzureSync::clear();
    AttachmentLDAO::clearCache();
    AttachmentLDAO::resetTransferCounts();
    RestFolderTest::TearDown();
}

void RestFileShareTest::serveShareCredentials(const std::string& shareUrl, const std::string& token) {
    // Joined without escaping: neither value may hold a quote or backslash.
    std::string body = "{\"token\":\"" + token + "\",\"shareUrl\":\"" + shareUrl + "\"}";
    rest.addTableRoute("GET", AzureSync::kCredentialsPath, [body](const httplib::Request&, httplib::Response& res) {
        res.status = 200;
        res.set_content(body, "application/json");
    });
}

int64_t RestFileShareTest::credentialRequests() const {
    return rest.requestsTo("GET", AzureSync::kCredentialsPath);
}

// For example, "a/b.pdf" gives "/share/NESKA_01/ACME/a/b.pdf".
std::string RestFileShareTest::sharePath(const std::string& path) { return "/share/NESKA_01/ACME/" + path; }

void RestFileShareTest::writeAttached(const std::string& path, const std::string& bytes) {
    const std::string file = AttachmentLDAO::_getDirAttachSlash() + path;
    // A failed assert leaves only this helper; the calling test runs on.
    ASSERT_EQ(FileTools::bytesToFile(std::vector<uint8_t>(bytes.begin(), bytes.end()), file), "") << file;
}

std::optional<std::string> RestFileShareTest::attached(const std::string& path) {
    const std::string file = AttachmentLDAO::_getDirAttachSlash() + path;
    if (!FileTools::fileExists(file)) return std::nullopt;
    return FileTools::fileToString(file).first;
}

}  // namespace neska::test
