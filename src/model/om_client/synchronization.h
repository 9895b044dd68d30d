#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/tools/date_time.h"
#include "base/tools/record_id.h"
#include "model/om_api/base_convert.h"
#include "model/om_api/record_schema.h"

namespace neska {

// The progress of one table inside a synchronisation run.
struct SyncTable : BaseConvert {
    std::string tableName;  // server table code
    int64_t countToSync = 0;
    int64_t countSynced = 0;
    bool done = false;
    std::optional<DateTime> start;
    std::optional<DateTime> end;
    int64_t elapsedMilliseconds = 0;
    std::string errorMessage;

    explicit SyncTable(std::string tableName_ = "", int64_t countToSync_ = 0)
        : tableName(std::move(tableName_)), countToSync(countToSync_) {}

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();

    Json toJson() const;
};

// One import or export run of a cloud folder, kept in the local-only database. Never sent to
// the server.
struct Synchronization : BaseConvert {
    int64_t id = kNewRecordId;
    int64_t type = 0;  // 0 import, 1 export
    std::optional<DateTime> start = DateTime::now();
    std::optional<DateTime> end;
    int64_t elapsedMilliseconds = 0;
    bool isStartedManually = false;
    int64_t status = 0;  // 0 starting, 1 running, 2 succeeded, 3 failed, 4 aborted, 5 nothing
    int64_t countToSync = 0;
    int64_t countSynced = 0;
    std::optional<DateTime> lastUpdate = DateTime::now();
    std::string errorMessage;
    std::string synchronizingTable;
    std::vector<SyncTable> tables;  // in the order the tables are handled
    std::string tablesJson;         // the stored column meant to hold `tables`

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();

    // "tablesJson" holds the JSON text of `tables`, never the field of that name.
    Json toJson() const;
    std::string toJsonText() const;

    // The JSON text of the array of `tables`, what the stored column holds.
    std::string tablesToJsonText() const;
    // Reads `tables` back from such a text (the empty text gives no tables). Empty on success;
    // on a failure `tables` is left as it was.
    [[nodiscard]] std::string tablesFromJsonText(std::string_view text);

    std::optional<FieldValue> getField(std::string_view property) const;
    [[nodiscard]] std::string setField(std::string_view property, FieldValue value);
};

}  // namespace neska
