#pragma once

#include <cstdint>
#include <string>

#include "logic/services/settings_service.h"
#include "support/folder_test.h"
#include "support/local_http_server.h"

namespace neska::test {

// A cloud folder whose server is a local test server on 127.0.0.1 speaking the server's protocol.
class CloudFolderTest : public FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        server.start();
        SessionService::setBaseUrl(server.baseUrl());
        setFolderKind("logistics");
        // A save would start an export worker whose requests race the test's own: the tests here
        // are about one request at a time, so no export starts by itself.
        noAutomaticExport();
    }
    void TearDown() override {
        SyncServiceExport::cancelRunning();  // before its server goes
        server.stop();
        FolderTest::TearDown();
    }
    // The requests the server received with that method (and path, when given).
    int64_t requestsTo(const std::string& method, const std::string& path = "") const {
        int64_t n = 0;
        for (const auto& r : server.requests()) n += r.method == method && (path.empty() || r.path == path);
        return n;
    }

    LocalHttpServer server;
};

}  // namespace neska::test
