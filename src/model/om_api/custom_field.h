#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/om_api/base_om.h"

namespace neska {

// A user-defined field of a server table (server table "field").
struct CustomField : BaseOM {
    std::string tableName;  // local table name
    std::string fieldName;  // local field name
    std::string apiTableId;
    std::string apiFieldName;
    std::string apiFieldType;  // C text, N numeric, D date, T time, L logical, M long text
    int64_t apiFieldLength = 0;
    int64_t apiFieldDecimals = 0;
    std::string count;  // key of the count setting of a repeated field
    std::string size;   // key of the configurable length
    bool isPrimaryKey = false;
    int64_t searchOrder = 0;
    int64_t defaultViewOrder = 0;
    std::string lookupTable;  // lower case: a stored table; upper case: a lookup table
    std::vector<std::string> labels;
    std::optional<std::string> properties;

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();
};

}  // namespace neska
