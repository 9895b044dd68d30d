#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/dictionary/tables/dic_process_bl.h"
#include "store/services/sqlite_service.h"
#include "support/must.h"

namespace neska::test {

// Every save of a run's record as the local database sees it, through a trigger of this
// connection only (a run in place shares it): what the window would have read at each moment.
class ProcessWatch {
public:
    ProcessWatch() {
        const std::string t = DicProcessBL().name;
        EXPECT_EQ(SqliteService::tryExecuteSqlSync("CREATE TEMP TABLE IF NOT EXISTS process_seen "
                                                   "(status INTEGER, subStep INTEGER)",
                                                   {}, true),
                  "");
        EXPECT_EQ(SqliteService::tryExecuteSqlSync("CREATE TEMP TRIGGER IF NOT EXISTS process_watch AFTER UPDATE ON [" +
                                                       t + "] BEGIN INSERT INTO process_seen VALUES "
                                                           "(NEW.[status], NEW.[subStep]); END",
                                                   {}, true),
                  "");
    }
    ~ProcessWatch() {
        EXPECT_EQ(SqliteService::tryExecuteSqlSync("DROP TRIGGER IF EXISTS process_watch", {}, true), "");
        EXPECT_EQ(SqliteService::tryExecuteSqlSync("DROP TRIGGER IF EXISTS process_abort", {}, true), "");
        EXPECT_EQ(SqliteService::tryExecuteSqlSync("DROP TRIGGER IF EXISTS process_fail", {}, true), "");
        EXPECT_EQ(SqliteService::tryExecuteSqlSync("DROP TABLE IF EXISTS process_seen", {}, true), "");
    }
    ProcessWatch(const ProcessWatch&) = delete;
    ProcessWatch& operator=(const ProcessWatch&) = delete;

    // The user asks the run to stop as soon as it has stored that sub-step.
    void abortAfterSaving(int64_t subStep) {
        const std::string t = DicProcessBL().name;
        EXPECT_EQ(SqliteService::tryExecuteSqlSync("CREATE TEMP TRIGGER process_abort AFTER UPDATE OF [subStep] ON [" + t +
                                                       "] WHEN NEW.[subStep] = " + std::to_string(subStep) +
                                                       " AND NEW.[isToAbort] = 0 BEGIN UPDATE [" + t +
                                                       "] SET [isToAbort] = 1 WHERE [id] = NEW.[id]; END",
                                                   {}, true),
                  "");
    }

    // The save of that sub-step while running fails, as a full disk would fail it.
    void failSaving(int64_t subStep) {
        const std::string t = DicProcessBL().name;
        EXPECT_EQ(SqliteService::tryExecuteSqlSync("CREATE TEMP TRIGGER process_fail BEFORE UPDATE OF [subStep] ON [" + t +
                                                       "] WHEN NEW.[subStep] = " + std::to_string(subStep) +
                                                       " AND NEW.[status] = 1 BEGIN SELECT RAISE(ABORT, "
                                                       "'database or disk is full'); END",
                                                   {}, true),
                  "");
    }

    // (status, subStep) of each save, in order.
    std::vector<std::pair<int64_t, int64_t>> saves() const {
        std::vector<std::pair<int64_t, int64_t>> out;
        for (const SqlRow& r : must(SqliteService::trySelectSqlSync("SELECT * FROM process_seen ORDER BY rowid", {}, true)))
            out.emplace_back(r.integer("status"), r.integer("subStep"));
        return out;
    }
    std::vector<int64_t> statuses() const {
        std::vector<int64_t> out;
        for (const auto& [status, subStep] : saves())
            if (out.empty() || out.back() != status) out.push_back(status);
        return out;
    }
    // The sub-steps stored while running, each once.
    std::vector<int64_t> runningSubSteps() const {
        std::vector<int64_t> out;
        for (const auto& [status, subStep] : saves())
            if (status == 1 && (out.empty() || out.back() != subStep)) out.push_back(subStep);
        return out;
    }
};

}  // namespace neska::test
