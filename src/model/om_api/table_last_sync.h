#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/om_api/base_om.h"

namespace neska {

// The bookmark of one server table, exchanged on "tablelastsync": the client sends what it has,
// the server answers how many records there are to import and the highest server id. Its JSON
// carries none of the base keys. Never stored.
struct TableLastSync : BaseOM {
    std::string tableName;  // server table code, such as "dochead"
    bool isUpdatedOnly = true;
    int64_t changeTrackingVersion = 0;
    std::optional<DateTime> lastUpdate;
    std::string filter;
    int64_t count = 0;     // answered by the server
    int64_t maxSqlId = 0;  // answered by the server

    explicit TableLastSync(std::string tableName_ = "", bool isUpdatedOnly_ = true,
                           std::optional<DateTime> lastUpdate_ = std::nullopt)
        : tableName(std::move(tableName_)), isUpdatedOnly(isUpdatedOnly_), lastUpdate(lastUpdate_) {}

    // Reads the own keys only; "tableName" and "filter" must be strings (not trimmed).
    // Throws TypeError.
    static TableLastSync fromJson(const Json& object);
    static TableLastSync fromJsonText(std::string_view text);

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();
};

// Where an incremental import of one table starts from; moved forward as records arrive.
struct LastModification {
    int64_t changeTrackingVersion = 0;
    std::optional<DateTime> lastUpdate;

    LastModification(int64_t changeTrackingVersion_, std::optional<DateTime> lastUpdate_)
        : changeTrackingVersion(changeTrackingVersion_), lastUpdate(lastUpdate_) {}
};

}  // namespace neska
