#include <gtest/gtest.h>

#include <string>

#include "logic/file_sync/azure_sync.h"
#include "support/rest_file_share.h"

namespace neska {
namespace {

using AzureDeleteTest = test::RestFileShareTest;

TEST_F(AzureDeleteTest, AFileIsRemovedOnceAndItsAbsenceSaysResourceNotFound) {
    share.putFile("/share/ACME_01/SHOP/logo/a.png", "bytes");

    // Blanks are trimmed and letters raised, so " acme_01" and "shop " reach ACME_01/SHOP.
    EXPECT_EQ(AzureSync::deleteFileCloud(" acme_01", "logo/a.png", "shop "), "");
    EXPECT_FALSE(share.has("/share/ACME_01/SHOP/logo/a.png"));
    const std::string again = AzureSync::deleteFileCloud("ACME_01", "logo/a.png", "SHOP");
    EXPECT_NE(again.find("Failed to delete file 'logo/a.png'"), std::string::npos) << again;
    EXPECT_NE(again.find("ResourceNotFound"), std::string::npos) << again;

    // A refusal keeps the file and never shows the token.
    share.putFile("/share/ACME_01/SHOP/b.png", "bytes");
    // The forced answer holds until failWith(0, "") lifts it.
    share.failWith(403, "<Error><Code>AuthenticationFailed</Code></Error>");
    const std::string refused = AzureSync::deleteFileCloud("ACME_01", "b.png", "SHOP");
    share.failWith(0, "");
    EXPECT_NE(refused.find("Status code = 403"), std::string::npos) << refused;
    EXPECT_EQ(refused.find("SECRET"), std::string::npos) << refused;
    EXPECT_TRUE(share.has("/share/ACME_01/SHOP/b.png"));

    // A path leaving its folder is never sent.
    const int before = share.requestCount();
    // Comparing request counts shows that the refusal happens locally.
    EXPECT_FALSE(AzureSync::deleteFileCloud("ACME_01", "../other/b.png", "SHOP").empty());
    EXPECT_EQ(share.requestCount(), before);
    EXPECT_EQ(share.requestsWithoutToken(), 0);
}

}  // namespace
}  // namespace neska
