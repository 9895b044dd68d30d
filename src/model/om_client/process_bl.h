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
#include "model/sheet/neska_sheet.h"

namespace neska {

// The status record of one run of a process, report or tool, kept in the local-only database.
// The starting screen polls it, and the user asks the run to stop through it.
struct ProcessBL : BaseConvert {
    int64_t id = kNewRecordId;
    std::string taskCode;
    int64_t type = 0;  // 0 process, 1 report, 2 tool
    std::string parameters;
    std::optional<DateTime> start = DateTime::now();
    std::optional<DateTime> end;
    bool isStartedManually = false;
    int64_t status = 0;  // 0 starting, 1 running, 2 succeeded, 3 failed, 4 aborted, 5 nothing
    std::string stepText;
    std::vector<std::string> steps;
    int64_t step = 0;  // index in steps
    std::string subStepText;
    int64_t subStep = 0;
    int64_t subStepCount = 0;  // 0: unknown
    std::optional<DateTime> lastUpdate = DateTime::now();
    std::string errorMessage;
    bool isToAbort = false;
    std::string resultSummary;
    std::string resultFilePath;
    std::vector<std::string> titles;
    std::vector<std::string> types;  // "String", "int", "double", "bool", "DateTime"
    std::vector<int64_t> columnWidths;
    int64_t keyColumnCount = 0;
    int64_t rowCount = 0;
    std::optional<NeskaSheet> sheet;  // in memory only, never stored or written

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();

    Json toJson() const;
    std::string toJsonText() const;

    // Adds one row to the sheet (NeskaSheet::addData) and sets rowCount to its number of rows (a
    // row merged into one with the same keys adds none). A refused row answers the sheet's text
    // and changes nothing. Without a sheet: "sheet is not initialized", also kept in errorMessage.
    [[nodiscard]] std::string addRow(SheetRow row);
    [[nodiscard]] std::string addRowSync(SheetRow row) { return addRow(std::move(row)); }

    std::optional<FieldValue> getField(std::string_view property) const;
    [[nodiscard]] std::string setField(std::string_view property, FieldValue value);
};

}  // namespace neska
