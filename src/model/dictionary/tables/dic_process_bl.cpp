/*
 * Describes the background runs to the data dictionary. The constructor sets up the base class
 * with the schema of the run records and the local table group, then attaches the static
 * buildFields. The fields cover what was started, how far it has come, how it ended and the layout
 * of the result sheet. The rows of that sheet are described by DicProcessData, whose processId
 * leads back to the run.
 */
#include "model/dictionary/tables/dic_process_bl.h"

#include "model/om_client/process_bl.h"

namespace neska {

// Just French has a title of its own; Dutch falls into the other branch and shows the English
// word.
DicProcessBL::DicProcessBL()
    : DicTable(ProcessBL::recordSchema(), "the_process", "the_processes", uiLanguage() == "F" ? "Processus" : "Process",
               TableGroup::local) {
    attachFields(&DicProcessBL::buildFields);
}

void DicProcessBL::buildFields(DicFieldMap& m) {
    // Lists of repeat key "0" keep the length the run gives them. The moments are full
    // date-times under type "D", and type and status carry no value map: their codes are told
    // by the descriptions alone.
    m.add({.name = "taskCode", .label = "task code", .type = "C", .length = 20});
    // Read together with status: type 1 with status 2 is a report that succeeded.
    m.add({.name = "type", .label = "type", .description = "0=process, 1=report, 2=tools", .type = "I", .length = 2});
    m.add({.name = "parameters", .label = "parameters", .type = "C", .length = 254});
    m.add({.name = "start", .label = "start date/time", .type = "D", .length = 8});
    m.add({.name = "end", .label = "end date/time", .type = "D", .length = 8});
    m.add({.name = "isStartedManually", .label = "started manually", .type = "L", .length = 1});
    // DicSynchronization describes its status with the same six codes, so a change of the list
    // concerns both tables.
    m.add({.name = "status", .label = "status",
           .description = "0=starting, 1=running, 2=succeeded, 3=failed, 4=aborted, 5=nothing", .type = "I",
           .length = 2});
    m.add({.name = "stepText", .label = "current step text", .type = "C", .length = 50});
    m.add({.name = "steps", .label = "list of step text", .type = "C", .length = 50, .repeatCountKey = "0"});
    m.add({.name = "step", .label = "current step number", .type = "I", .length = 10});
    m.add({.name = "subStepText", .label = "sub step text", .type = "C", .length = 50});
    m.add({.name = "subStep", .label = "sub step number", .type = "I", .length = 10});
    m.add({.name = "subStepCount", .label = "sub step count", .type = "I", .length = 10});
    m.add({.name = "lastUpdate", .label = "last update date/time", .type = "D", .length = 8});
    m.add({.name = "errorMessage", .label = "error message", .type = "C", .length = 100});
    // The wish to stop is kept apart from the outcome in status: a run can carry this flag while
    // its status is still 1, and 4 tells that it was aborted.
    m.add({.name = "isToAbort", .label = "to abort", .description = "by the user", .type = "L", .length = 1});
    m.add({.name = "resultSummary", .label = "result summary", .type = "C", .length = 254});
    m.add({.name = "resultFilePath", .label = "result file", .type = "C", .length = 100});
    // Titles, types and columnWidths describe the sheet column by column. Their repeat key "0"
    // sets no common count, so whoever fills them has to keep the three lists equally long.
    m.add({.name = "titles", .label = "sheet column titles", .type = "C", .length = 30, .repeatCountKey = "0"});
    m.add({.name = "types", .label = "sheet column types", .type = "C", .length = 10, .repeatCountKey = "0"});
    m.add({.name = "columnWidths", .label = "sheet column width", .type = "I", .length = 10, .repeatCountKey = "0"});
    m.add({.name = "keyColumnCount", .label = "count key column", .type = "I", .length = 10});
    m.add({.name = "rowCount", .label = "count of rows", .type = "I", .length = 10});
}

}  // namespace neska
