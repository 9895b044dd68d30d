#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/tools/record_id.h"
#include "model/om_api/base_convert.h"
#include "model/om_api/record_schema.h"

namespace neska {

// One row of the result sheet of a run, every cell as a text.
struct ProcessData : BaseConvert {
    int64_t id = kNewRecordId;
    int64_t processId = 0;  // local id of the ProcessBL run
    int64_t rowOrder = 0;   // from 0
    std::vector<std::string> columns;

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();

    Json toJson() const;
    std::string toJsonText() const;

    std::optional<FieldValue> getField(std::string_view property) const;
    [[nodiscard]] std::string setField(std::string_view property, FieldValue value);
};

}  // namespace neska
