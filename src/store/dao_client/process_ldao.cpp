/*
 * Keeps the record of a long-running task in the store while it works, and the result sheet that
 * belongs to it. A run goes through create, startSync, then step and sub-step updates, and
 * endSync; these change the caller's ProcessBL and store it through saveSync, which stamps
 * lastUpdate. Other callers reach the stored record by id, to touch it or ask it to stop. A sheet
 * is stored as text rows beside the record, with its column description in the record itself, and
 * sheetLoad needs both to rebuild it. The remaining functions turn a process into lines of text
 * for display.
 */
#include "store/dao_client/process_ldao.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>

#include "base/services/date_tools.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/ignore_error.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/record_id.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_client/unit_of_work.h"
#include "store/dao_sqlite/process_data_sdao.h"
#include "store/dao_sqlite/process_sdao.h"
#include "store/objectdb_dao/process_data_idao.h"
#include "store/objectdb_dao/process_idao.h"

namespace neska {

namespace {

// The process records themselves; the sheet rows have their own table helper below, and both
// report under the same class name.
struct ProcessOps : TableLDAO<ProcessOps, ProcessBL, ProcessSDAO, ProcessIDAO> {
    static constexpr const char* kClassName = "ProcessLDAO";
};
// One record for a sheet row, tied to its process by processId and put in sequence by rowOrder.
struct ProcessDataOps : TableLDAO<ProcessDataOps, ProcessData, ProcessDataSDAO, ProcessDataIDAO> {
    static constexpr const char* kClassName = "ProcessLDAO";
};

// A write of the engine in use; its exception is its text.
template <typename F>
std::string processWrite(const char* operation, F&& f) {
    try {
        // The callback is generic because the two stores are different types; the fixed
        // std::string return gives both the same result type.
        return ProcessOps::onEngine([&](const auto& store) -> std::string { return f(store); });
    } catch (const std::exception& e) {
        LogService::error(std::string("ProcessLDAO.") + operation + ": " + e.what());
        return e.what();
    }
}

// Characters, not bytes: translated labels may hold accented letters.
size_t processTextLength(const std::string& text) {
    size_t n = 0;
    // In UTF-8 a continuation byte has the top bits 10, so it is skipped: "é" is C3 A9, where C3
    // counts and A9 does not, which gives 1.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// The comparison comes before the subtraction because size_t cannot go below zero. A label of 4
// characters at width 7 gets 3 spaces, then ": ", 9 characters in all.
std::string processPadded(const std::string& label, size_t width) {
    size_t length = processTextLength(label);
    return label + std::string(width > length ? width - length : 0, ' ') + ": ";
}

// Doubles from 1e21 on are written in exponent form, as their shortest text.
std::string processDoubleText(double value) {
    // NaN and the infinities fail isfinite and go on to formatFixed. 2.5e21 takes this branch and
    // gives "2.5e+21"; the shortest form of a double fits the buffer with room to spare.
    if (std::isfinite(value) && std::fabs(value) >= 1e21) {
        char buf[64];
        auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
        return std::string(buf, res.ptr);
    }
    return NumericTools::formatFixed(value, 2);
}

// The text for a cell that a stored row lacks, chosen by column type so that a number or yes/no
// column still gets a readable value; other types get an empty text.
std::string processEmptyCell(SheetColumnType type) {
    switch (type) {
        case SheetColumnType::Int: return "0";
        case SheetColumnType::Double: return "0.00";
        case SheetColumnType::Bool: return "false";
        default: return "";
    }
}

}  // namespace

// Status 0 marks a run that is created but not started; startSync sets 1. The record is returned
// even when the save fails, so a caller that needs it stored must check its id.
ProcessBL ProcessLDAO::create(int64_t type, const std::vector<std::string>& steps, const std::string& taskCode) {
    ProcessBL process;
    process.type = type;
    process.taskCode = taskCode;
    process.steps = steps;
    process.step = 0;
    process.start = DateTime::now();
    process.lastUpdate = process.start;
    process.isStartedManually = true;
    process.status = 0;
    // Logged by the store; the run goes on with its record as it is in memory.
    ignoreError(saveSync(process));
    return process;
}

// The start set by create is replaced, so time spent waiting for the worker does not count in the
// duration.
void ProcessLDAO::startSync(ProcessBL& process) {
    process.start = DateTime::now();
    process.status = 1;
    // A stop asked while the worker was starting is only in the store: read and save in one
    // transaction, so that this save does not write it away.
    // Logged by the store; the run goes on with its record as it is in memory.
    ignoreError(UnitOfWork::run([&process]() -> std::string {
        // Just the stop mark is taken from the stored record, and it is raised here, never
        // lowered. If the read fails or finds nothing, the mark in memory stays and the save still
        // goes ahead.
        Result<std::optional<ProcessBL>> stored = getSync(process.id);
        if (stored.ok() && stored.value() && stored.value()->isToAbort) process.isToAbort = true;
        return saveSync(process);
    }));
}

// Moves to the next step and stops at the last one: with three steps, 0 becomes 1, then 2, and
// further calls stay on 2. As create leaves the run on step 0, the first call after it enters the
// second step.
std::string ProcessLDAO::nextStepSync(ProcessBL& process, int64_t subStepCount) {
    const auto count = static_cast<int64_t>(process.steps.size());
    // A run without steps has no step to enter: it stays on 0 and keeps its text.
    process.step = count == 0 ? 0 : std::min(process.step + 1, count - 1);
    process.subStep = 0;
    process.subStepCount = subStepCount;
    // The lower bound of 0 matters when the caller has set a negative step: cast to size_t it
    // would index far outside the list.
    if (count > 0) process.stepText = process.steps[static_cast<size_t>(std::max<int64_t>(process.step, 0))];
    return saveSync(process);
}

// Counts one sub-step in memory on each accepted call but writes just some of them, so the stored
// count may lag behind. With countStepSave 50, the saves by count fall on 50, 100, 150. A zero is
// refused before anything changes, since the remainder by zero is undefined.
std::string ProcessLDAO::updateSubStepSync(ProcessBL& process, int64_t countStepSave) {
    if (countStepSave == 0) return "countStepSave must not be 0";
    process.subStep += 1;
    bool due = process.subStep % countStepSave == 0;
    // A slow run still shows its progress (and its heartbeat) every few seconds.
    if (!due)
        due = !process.lastUpdate ||
              DateTime::now().microsSince(*process.lastUpdate) >= kSubStepSaveSeconds * 1000000;
    // An empty text means either saved or not yet due. Since saveSync stamps lastUpdate, the time
    // limit runs from the last save of any kind, not just from one made here.
    return due ? saveSync(process) : "";
}

// Unlike updateSubStepSync this writes on every call, so it suits occasional messages rather than
// a tight loop.
std::string ProcessLDAO::updateTextSync(ProcessBL& process, const std::string& text) {
    process.stepText = text;
    return saveSync(process);
}

// The caller chooses the final status; getLastProcess looks for 2. Setting the end also switches
// getListText from the time since the last update to the total duration, which it measures up to
// the lastUpdate stamped by this save.
void ProcessLDAO::endSync(ProcessBL& process, int64_t status) {
    process.end = DateTime::now();
    process.status = status;
    // Logged by the store; the run goes on with its record as it is in memory.
    ignoreError(saveSync(process));
}

// The stamp is set before the write, so it changes in memory even when the store refuses the
// record.
std::string ProcessLDAO::saveSync(ProcessBL& process) {
    process.lastUpdate = DateTime::now();
    LogService::verbose("save process " + std::to_string(process.id) + " - " +
                        (process.isStartedManually ? "manually" : "") + " - " + std::to_string(process.type) + " - " +
                        std::to_string(process.status));
    return ProcessOps::justSaveSync(process);
}

// Works from the id alone, without loading or saving a whole ProcessBL.
std::string ProcessLDAO::touchSync(int64_t id) {
    return processWrite("touchSync", [&](const auto& s) { return s.touchSync(id); });
}

// Marks the stored record; a ProcessBL already held in memory by a worker does not change through
// this call. startSync picks the mark up before its first save.
std::string ProcessLDAO::askToAbortSync(int64_t id) {
    return processWrite("askToAbortSync", [&](const auto& s) { return s.askToAbortSync(id); });
}

Result<std::optional<ProcessBL>> ProcessLDAO::getSync(int64_t id) { return ProcessOps::getSync(id); }

// The most recently started process with status 2 within the last kLastProcessDays days. An empty
// list of codes sets no filter on the task, so any task matches.
Result<std::optional<ProcessBL>> ProcessLDAO::getLastProcess(const std::vector<std::string>& taskCodes) {
    SqlFilterMap filters;
    if (!taskCodes.empty()) filters.set("taskCode", SqlFilterValue(taskCodes));
    filters.set("status", int64_t{2});
    filters.set("start>", DateTime::now().addDays(-kLastProcessDays));
    auto list = ProcessOps::list("getLastProcess", [&](const auto& s) {
        return s.getListFilter(1, std::move(filters), 0, {SqlSortProperty::desc("start")});
    });
    // Three answers stay distinct: a failed read is an error, no match is a success holding an
    // empty optional, and a match is a success holding the process.
    if (!list.ok()) return failure(list.error());
    if (list->empty()) return std::optional<ProcessBL>();
    return std::optional<ProcessBL>(std::move(list->front()));
}

// The store counts against a moment kRunningWindowSeconds ago, so the answer depends on the clock
// as well as on the records. A failed count is returned as an error and must not be read as "not
// running".
Result<bool> ProcessLDAO::isProcessRunning(const std::vector<std::string>& taskCodes) {
    const DateTime since = DateTime::now().addSeconds(-kRunningWindowSeconds);
    auto count = ProcessOps::number("isProcessRunning",
                                    [&](const auto& s) { return s.countRunningSync(taskCodes, since); });
    if (!count.ok()) return failure(count.error());
    return count.value() > 0;
}

// The stored form of a cell: null becomes the word "null", 12 becomes "12", 3.5 becomes "3.50". A
// double therefore keeps two decimals, and the rest is lost on storing. Kinds not tested here are
// left to the sheet's own text.
std::string ProcessLDAO::cellText(const SheetCell& value) {
    if (value.isNull()) return "null";
    if (value.isString()) return value.asString();
    if (value.isInt()) return std::to_string(value.asInt());
    if (value.isDouble()) return processDoubleText(value.asDouble());
    if (value.isBool()) return value.asBool() ? "true" : "false";
    if (value.isDateTime()) return value.asDateTime().toIso8601();
    return NeskaSheet::cellText(value);
}

// Replaces the stored rows of the process by those of its sheet. The process needs a stored id
// first, because the rows are tied to it.
std::string ProcessLDAO::sheetSave(ProcessBL& process) {
    if (isNewRecordId(process.id)) return "process is not yet saved, save the process first";
    if (!process.sheet) return "sheet is not initialized";
    const NeskaSheet& sheet = *process.sheet;

    // The old rows go and the new ones come in one transaction: a failure keeps the old sheet,
    // and no reader sees half of it.
    auto row = sheet.data().begin();
    std::string error = UnitOfWork::run([&]() -> std::string {
        return ProcessDataOps::onEngine([&](const auto& store) -> std::string {
            try {
                store.deleteAllProcessDataSync(process.id);
            } catch (const std::exception& e) {
                // Turning the exception into a text makes the transaction end with an error before
                // any new row is inserted.
                return e.what();
            }
            // A lock runs the whole transaction again: the rows from the first again.
            row = sheet.data().begin();
            // The row index is ignored: the iterator advances by one per call, so the store must
            // ask for the rows in order and once each, rowCount() times.
            return store.insertRowsSync(process.id, sheet.rowCount(), [&](size_t, std::vector<std::string>& cells) {
                for (const SheetCell& cell : *row) cells.push_back(cellText(cell));
                ++row;
            });
        });
    });
    if (!error.empty()) return error;

    // Set after the transaction succeeds, so a failure leaves the old description beside the old
    // rows. These fields change in memory only; the caller has to save the process to store them,
    // and sheetLoad depends on the titles and types.
    process.titles = sheet.titles();
    process.types = getStringTypes(sheet.types());
    process.columnWidths.assign(sheet.columnsWidths().begin(), sheet.columnsWidths().end());
    process.keyColumnCount = sheet.keyColumnCount();
    process.rowCount = static_cast<int64_t>(sheet.rowCount());
    return "";
}

// Rebuilds the sheet from the titles and types in the record and the stored rows, in rowOrder.
std::string ProcessLDAO::sheetLoad(ProcessBL& process) {
    // The store leaves trailing empty texts out of a list; every column has a type name.
    if (process.titles.size() < process.types.size()) process.titles.resize(process.types.size());
    // Missing titles were filled in above, so this refuses the opposite case: with three types,
    // one title grows to three, but four titles are an error.
    if (process.titles.size() != process.types.size()) return "titles and types must have the same length";
    Result<NeskaSheet> sheet = NeskaSheet::create({.titles = process.titles, .types = getTypes(process.types)});
    if (!sheet.ok()) return sheet.error();
    const std::vector<SheetColumnType>& types = sheet->types();
    auto rows = ProcessDataOps::list("sheetLoad", [&](const auto& s) {
        return s.getListFilter(0, {{"processId", process.id}}, 0, {SqlSortProperty::asc("rowOrder")});
    });
    if (!rows.ok()) return rows.error();
    std::vector<SheetRow> cells;
    cells.reserve(rows->size());
    for (const ProcessData& data : rows.value()) {
        SheetRow row;
        row.reserve(std::max(data.columns.size(), types.size()));
        for (const std::string& cell : data.columns) row.emplace_back(cell);
        // Fills a short row up to the column count: with four types and two stored cells, columns
        // 2 and 3 get their empty text. A row longer than the types is passed on uncut.
        for (size_t c = data.columns.size(); c < types.size(); ++c) row.emplace_back(processEmptyCell(types[c]));
        cells.push_back(std::move(row));
    }
    // Without key columns no row is refused; the stored order is kept.
    if (std::string error = sheet->setData(std::move(cells)); !error.empty()) return error;
    // Reached after every check has passed, so a failed load leaves the sheet the process had
    // before.
    process.sheet = std::move(sheet.value());
    return "";
}

// Builds the display lines in a fixed order: type, step, step text, record count, start, then last
// update or duration. Parts with nothing to show are left out.
std::vector<std::string> ProcessLDAO::getListText(const ProcessBL& process) {
    std::vector<std::string> lines;
    lines.push_back(std::to_string(process.type) + "  " +
                    (process.isStartedManually ? TS::l("1164^(started manually)") : std::string()));

    const std::string stepLabel = TS::l("1389^Step");
    const std::string recordLabel = TS::l("1390^Record");
    const std::string startedLabel = TS::l("1167^Started");
    const std::string lastLabel = process.end ? TS::l("1169^Duration") : TS::l("1168^Updated");
    // All four labels count towards the width, even those whose line is left out, so the values
    // line up in the same column.
    const size_t w = _maxLength({stepLabel, recordLabel, startedLabel, lastLabel});

    // A step outside the list gives an empty name instead of a bad index.
    const bool hasStep = process.step >= 0 && static_cast<size_t>(process.step) < process.steps.size();
    const std::string currentStep = hasStep ? process.steps[static_cast<size_t>(process.step)] : std::string();
    if (!process.steps.empty())
        lines.push_back(processPadded(stepLabel, w) + std::to_string(process.step + 1) + "/" +
                        std::to_string(process.steps.size()) + " (" + currentStep + ")");
    if (!process.stepText.empty() && (process.steps.empty() || process.stepText != currentStep))
        lines.push_back(std::string(w + 2, ' ') + process.stepText);
    if (process.subStep > 0 || process.subStepCount > 0 || !process.subStepText.empty()) {
        // With a total the count reads "7/20", without one just "7".
        std::string count = std::to_string(process.subStep);
        if (process.subStepCount >= 1) count += "/" + std::to_string(process.subStepCount);
        lines.push_back(processPadded(recordLabel, w) + count + " " + process.subStepText);
    }
    lines.push_back(processPadded(startedLabel, w) + DateTools::elapsedTime(process.start));
    if (!process.end) {
        lines.push_back(processPadded(lastLabel, w) + DateTools::elapsedTime(process.lastUpdate));
    } else {
        // Stays -1 when either time is missing, which _elapsedTime turns into an empty text.
        int64_t ms = -1;
        if (process.lastUpdate && process.start)
            ms = DateTime::floorDiv(process.lastUpdate->microsSince(*process.start), 1000);
        lines.push_back(processPadded(lastLabel, w) + _elapsedTime(ms));
    }
    return lines;
}

// Ends each line with a newline and adds one more, so the text closes with an empty line.
std::string ProcessLDAO::getText(const ProcessBL& process) {
    std::string text;
    for (const std::string& line : getListText(process)) text += line + "\n";
    return text + "\n";
}

// Shows the larger units and drops the finer ones. 3725000 ms is 1 hour, 2 minutes and 5 seconds,
// but the seconds are left out once there is an hour. 65250 ms gives 1 minute 5 seconds, and 5250
// ms gives 5 seconds 250 ms. Zero gives "0 ms", a negative value an empty text.
std::string ProcessLDAO::_elapsedTime(int64_t ms) {
    if (ms < 0) return "";
    const int64_t hours = ms / 3600000;
    const int64_t minutes = (ms / 60000) % 60;
    const int64_t seconds = (ms / 1000) % 60;
    std::string text;
    if (hours >= 1) text += std::to_string(hours) + " " + (hours < 2 ? TS::l("13^hour") : TS::l("12^hours")) + " ";
    if (minutes > 0)
        text += std::to_string(minutes) + " " + (minutes < 2 ? TS::l("15^minute") : TS::l("14^minutes")) + " ";
    if (hours == 0 && seconds > 0)
        text += std::to_string(seconds) + " " + (seconds < 2 ? TS::l("17^second") : TS::l("1170^secondes")) + " ";
    if (hours != 0 || minutes != 0) return text;
    return text + std::to_string(ms % 1000) + " ms";
}

// Measured in characters, as processPadded does, so that both agree on accented labels; an empty
// list gives 0.
size_t ProcessLDAO::_maxLength(const std::vector<std::string>& texts) {
    size_t longest = 0;
    for (const std::string& text : texts) longest = std::max(longest, processTextLength(text));
    return longest;
}

// A name that is not recognised becomes a text column instead of an error, and positions are kept,
// so type i still belongs to title i.
std::vector<SheetColumnType> ProcessLDAO::getTypes(const std::vector<std::string>& names) {
    std::vector<SheetColumnType> types;
    types.reserve(names.size());
    for (const std::string& name : names) types.push_back(sheetColumnTypeFromName(name).value_or(SheetColumnType::String));
    return types;
}

// The counterpart of getTypes, in the same column order. A control column therefore comes back
// from sheetLoad as a text column.
std::vector<std::string> ProcessLDAO::getStringTypes(const std::vector<SheetColumnType>& types) {
    std::vector<std::string> names;
    names.reserve(types.size());
    // Control cells are stored as their labels: their column is stored as a text column.
    for (SheetColumnType type : types)
        names.emplace_back(sheetColumnTypeName(type == SheetColumnType::Control ? SheetColumnType::String : type));
    return names;
}

}  // namespace neska
