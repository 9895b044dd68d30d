#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "store/dao/server_table_engine.h"
#include "store/dao_client/unit_of_work.h"
#include "store/dao_client/synchronization_ldao.h"
#include "support/rest_server.h"

namespace neska::test {

// A cloud folder on a RestServer, ready for the imports of its tables: the session's server
// access, one import run and a cancel flag that stays off unless a test sets it. Imports log in
// detail (level 1); saves start no export.
class RestImportTest : public RestFolderTest {
protected:
    void SetUp() override {
        RestFolderTest::SetUp();
        // A table imported on its own is outside any sync run: a record it makes (a unit, say)
        // must not start a whole sync beside the test, which would race it for the table.
        UnitOfWork::setExportStarter({});
        LogService::logLevel = 1;
        run = SynchronizationLDAO::newImportSync(true);
        apiParam = SessionService::apiParam();
    }

    // One import in the fixture's run: the whole table up to the server's highest id, or the
    // records changed after last when it is given; filter is the table's server filter.
    ImportArgs importArgs(int64_t maxSqlId = 0, LastModification* last = nullptr, std::string filter = "") {
        return importArgs(run, maxSqlId, last, std::move(filter));
    }
    // The same in a run of the test's own.
    ImportArgs importArgs(Synchronization& ownRun, int64_t maxSqlId = 0, LastModification* last = nullptr,
                          std::string filter = "") {
        ImportArgs a;
        a.apiParam = &apiParam;
        a.sync = &ownRun;
        a.maxSqlId = maxSqlId;
        a.lastModification = last;
        a.filter = std::move(filter);
        a.cancelled = &cancelled;
        return a;
    }

    Synchronization run;
    ApiParam apiParam;
    std::atomic<bool> cancelled{false};
};

}  // namespace neska::test
