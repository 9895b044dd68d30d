#pragma once

#include <optional>
#include <string>

#include "model/om_api/base_om.h"

namespace neska {

// A user-defined table known to the server (server table "table").
struct CustomTable : BaseOM {
    std::string tableName;  // local table name, filled by the custom-table rules
    std::string apiTableId;
    std::string name;
    std::optional<std::string> comment;

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();
};

}  // namespace neska
