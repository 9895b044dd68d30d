#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/dyn_value.h"
#include "base/tools/result.h"
#include "model/om_client/process_bl.h"
#include "model/sheet/neska_sheet.h"

namespace neska {

// The records through which a background run reports its status, steps, counters, error and
// result to the screen that started it (local-only database, never sent to the server).
class ProcessLDAO {
public:
    // A run counts as running while its heartbeat (lastUpdate) is younger than this.
    static constexpr int64_t kRunningWindowSeconds = 60;
    // A run that saves every N records also saves when its last save is this old.
    static constexpr int64_t kSubStepSaveSeconds = 10;
    // getLastProcess looks this far back.
    static constexpr int64_t kLastProcessDays = 30;

    // A new run of that job, stored with status 0 (starting) so that it has its local id.
    static ProcessBL create(int64_t type, const std::vector<std::string>& steps, const std::string& taskCode);
    // The run begins: start now, status 1 (running); a stop already stored is kept (isToAbort).
    static void startSync(ProcessBL& process);
    // The next step (the last one stays current), its record count (0: unknown); saved.
    [[nodiscard]] static std::string nextStepSync(ProcessBL& process, int64_t subStepCount = 0);
    // One more record handled; saved when the count is a multiple of countStepSave (1 or -1:
    // every call) or when the last save is kSubStepSaveSeconds old. countStepSave 0 is refused
    // with a text and changes nothing.
    [[nodiscard]] static std::string updateSubStepSync(ProcessBL& process, int64_t countStepSave = 100);
    // The step text becomes that text; saved.
    [[nodiscard]] static std::string updateTextSync(ProcessBL& process, const std::string& text);
    // The run ends with that status (2 succeeded, 3 failed, 4 aborted, 5 nothing).
    static void endSync(ProcessBL& process, int64_t status);
    // Stamps lastUpdate and stores the record; "" or the store's error (also logged by the store).
    [[nodiscard]] static std::string saveSync(ProcessBL& process);
    // The heartbeat of a running job: lastUpdate = now for that run while its status is 0 or 1,
    // leaving the rest of the stored record as the job wrote it. "" or the store's error.
    [[nodiscard]] static std::string touchSync(int64_t id);
    // The user's stop request: isToAbort = true in the stored run, leaving everything the job
    // wrote as it is (a whole save from the window could put back a status the job has left).
    // "" or the store's error.
    [[nodiscard]] static std::string askToAbortSync(int64_t id);
    // The stored run of that local id; none when there is none.
    static Result<std::optional<ProcessBL>> getSync(int64_t id);

    // The newest succeeded run of those task codes (any when the list is empty) started within
    // kLastProcessDays; none when there is none.
    static Result<std::optional<ProcessBL>> getLastProcess(const std::vector<std::string>& taskCodes);
    // Whether a run of those task codes (any when empty) has status 0 or 1 and a heartbeat
    // younger than kRunningWindowSeconds: a long run that keeps beating is never started twice.
    static Result<bool> isProcessRunning(const std::vector<std::string>& taskCodes = {});

    // Stores the run's sheet: its shape goes into the record (saved by the run's next save), its
    // rows replace the stored ones in one transaction. "" or the failure; nothing is touched
    // without a stored record or a sheet.
    [[nodiscard]] static std::string sheetSave(ProcessBL& process);
    // Rebuilds the run's sheet from the stored rows, every cell a text; a short row is completed
    // by column type, and titles missing at the end are empty. "" or the failure (the sheet is
    // then left as it was).
    [[nodiscard]] static std::string sheetLoad(ProcessBL& process);
    // The stored text of one cell (a control's is its label).
    static std::string cellText(const SheetCell& value);

    // The status text of a run, line by line, and as one text (each line and one more ended by
    // a line feed).
    static std::vector<std::string> getListText(const ProcessBL& process);
    static std::string getText(const ProcessBL& process);
    // "1 hour 2 minutes ", "1 second 500 ms"; "" for a negative duration.
    static std::string _elapsedTime(int64_t ms);
    // The greatest length in characters among the texts, 0 for none.
    static size_t _maxLength(const std::vector<std::string>& texts);

    // Column types by name (an unknown name is a text) and back (a control column as "String").
    static std::vector<SheetColumnType> getTypes(const std::vector<std::string>& names);
    static std::vector<std::string> getStringTypes(const std::vector<SheetColumnType>& types);
};

}  // namespace neska
