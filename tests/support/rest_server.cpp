#include "support/rest_server.h"

#include "base/services/session_service.h"
#include "logic/services/settings_service.h"
#include "logic/services/sync_service_export.h"
#include "logic/services/sync_service_import.h"

namespace neska::test {

void RestFolderTest::SetUp() {
    FolderTest::SetUp();
    rest.setExpectedAccess(kToken, "acme");
    rest.start();
    SessionService::setBaseUrl(rest.baseUrl());
    CloudDbAccess access;
    access.dbType = "logistics";
    access.dbName = "acme";
    access.prefixId = "AC";
    access.dbToken = kToken;
    SessionService::setCloudDbAccess(access);
    // The tests of the export say which setting they run under.
    noAutomaticExport();
}

void RestFolderTest::TearDown() {
    // Before its server goes.
    SyncServiceExport::cancelRunning();
    SyncServiceImport::cancelRunning();
    rest.stop();
    FolderTest::TearDown();
}

}  // namespace neska::test
