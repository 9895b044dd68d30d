/*
 * Runs exportAll under several database types of the session and reads its effect in three places:
 * the request counter, the last start name and the day's log file. The session's access is shared
 * state, so the test keeps the ApiParam it found and puts it back at the end.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "services/base/file_tools.h"
#include "services/base/log_service.h"
#include "services/base/session_service.h"
#include "services/sync_service_export.h"
#include "support/temp_dir.h"

using namespace neska;

namespace {

std::string logText() {
    // Binary mode keeps the line ends as written, which the expected log lines include. A file
    // that cannot be opened gives an empty text, so the "not found" check also holds without a
    // log.
    std::ifstream in(LogService::dailyLogFilePath(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void setDbType(const std::optional<std::string>& type) {
    if (!type) {
        SessionService::setCloudDbAccess(std::nullopt);
        return;
    }
    CloudDbAccess access;
    access.dbType = *type;
    SessionService::setCloudDbAccess(access);
}

TEST(SyncServiceExportTest, AskedOnlyInACloudFolderAndCountedPerThread) {
    test::SandboxHome home;
    FileTools::getRootDir();
    const ApiParam saved = SessionService::apiParam();

    // Local folders: nothing happens.
    for (const std::optional<std::string>& type :
         {std::optional<std::string>(), std::optional<std::string>("local-only"),
          std::optional<std::string>("peppol")}) {
        setDbType(type);
        // Read anew in each round, because earlier calls on this thread may already have raised
        // the count.
        const int64_t before = SyncServiceExport::requestCount();
        EXPECT_EQ(SyncServiceExport::exportAll("codes"), std::nullopt);
        EXPECT_EQ(SyncServiceExport::requestCount(), before) << type.value_or("none");
    }
    // Must stay before the switch to "logistics", whose calls do write such lines.
    EXPECT_EQ(logText().find("exportAll("), std::string::npos);

    setDbType("logistics");
    const int64_t before = SyncServiceExport::requestCount();
    EXPECT_EQ(SyncServiceExport::exportAll("codes"), std::nullopt);
    EXPECT_EQ(SyncServiceExport::lastStartApiName(), "codes");
    ExportAllOptions options;
    options.isForce = true;
    options.only = {"attach", "art"};
    options.startApiName = "attach";
    SyncServiceExport::exportAll(options);
    EXPECT_EQ(SyncServiceExport::requestCount(), before + 2);
    EXPECT_EQ(SyncServiceExport::lastStartApiName(), "attach");

    std::string log = logText();
    EXPECT_NE(log.find("exportAll(isForce: false, startApiName: codes, only: [], fromIsolate: false)\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("exportAll(isForce: true, startApiName: attach, only: [attach, art], fromIsolate: false)\n"),
              std::string::npos)
        << log;

    // Another thread keeps its own count.
    std::thread([] {
        // The main thread has counted two requests by now, yet a new thread starts from zero and
        // an empty name.
        EXPECT_EQ(SyncServiceExport::requestCount(), 0);
        EXPECT_EQ(SyncServiceExport::lastStartApiName(), "");
    }).join();

    SessionService::setApiParam(saved);
}

}  // namespace
