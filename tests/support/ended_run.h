#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "base/services/background_worker.h"
#include "logic/services/sync_service_import.h"
#include "store/dao_client/synchronization_ldao.h"
#include "support/must.h"

namespace neska::test {

// The run as its worker left it: waits for the workers, then reads the run again. A run that
// did not start is reported with the last sync message and gives an empty run.
inline Synchronization endedRun(const std::optional<Synchronization>& run) {
    BackgroundWorker::waitAll();
    EXPECT_NE(run, std::nullopt) << SyncServiceImport::lastSyncMessage();
    return run ? must(SynchronizationLDAO::refreshSync(*run)) : Synchronization();
}

}  // namespace neska::test
