#include "support/rest_file_share.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "base/services/file_tools.h"
#include "store/dao_client/attachment_ldao.h"

namespace neska::test {

void RestFileShareTest::SetUp() {
    RestFolderTest::SetUp();
    share.start();
    AttachmentLDAO::clearCache();
    AttachmentLDAO::resetTransferCounts();
}

void RestFileShareTest::TearDown() {
    share.stop();
    AttachmentLDAO::clearCache();
    AttachmentLDAO::resetTransferCounts();
    RestFolderTest::TearDown();
}

std::string RestFileShareTest::sharePath(const std::string& path) { return "/share/NESKA_01/ACME/" + path; }

void RestFileShareTest::writeAttached(const std::string& path, const std::string& bytes) {
    const std::string file = AttachmentLDAO::_getDirAttachSlash() + path;
    ASSERT_EQ(FileTools::bytesToFile(std::vector<uint8_t>(bytes.begin(), bytes.end()), file), "") << file;
}

std::optional<std::string> RestFileShareTest::attached(const std::string& path) {
    const std::string file = AttachmentLDAO::_getDirAttachSlash() + path;
    if (!FileTools::fileExists(file)) return std::nullopt;
    return FileTools::fileToString(file).first;
}

}  // namespace neska::test
