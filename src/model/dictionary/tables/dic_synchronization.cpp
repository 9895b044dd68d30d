#include "model/dictionary/tables/dic_synchronization.h"

#include "model/om_client/synchronization.h"

namespace neska {

DicSynchronization::DicSynchronization()
    : DicTable(Synchronization::recordSchema(), "the_synchronization", "the_synchronizations",
               pick("Synchronization", "Synchronisations", "Synchronization"), TableGroup::local) {
    attachFields(&DicSynchronization::buildFields);
}

void DicSynchronization::buildFields(DicFieldMap& m) {
    // The codes of type and status are labelled by their maps, never here. The three moments
    // are full date-times under type "D": they show as dates unless a format gives a pattern.
    m.add({.name = "type", .label = "Type", .type = "I", .length = 2});
    m.add({.name = "start", .label = "Start date/time", .type = "D", .length = 8});
    m.add({.name = "end", .label = "End date/time", .type = "D", .length = 8});
    m.add({.name = "elapsedMilliseconds", .label = "Elapsed ms", .type = "I", .length = 8});
    m.add({.name = "isStartedManually", .label = "Started manually", .type = "L", .length = 1});
    m.add({.name = "status", .label = "Status",
           .description = "0=starting, 1=running, 2=succeeded, 3=failed, 4=aborted, 5=nothing", .type = "I",
           .length = 2});
    m.add({.name = "countToSync", .label = "Count records to sync", .type = "I", .length = 8});
    m.add({.name = "countSynced", .label = "Count record synced", .type = "I", .length = 8});
    m.add({.name = "lastUpdate", .label = "Last update date/time", .type = "D", .length = 8});
    m.add({.name = "errorMessage", .label = "Error message", .type = "C", .length = 100});
    m.add({.name = "synchronizingTable", .label = "Synchhronizing table", .type = "C", .length = 20});
    // The per-table progress as the JSON text of the record's table list.
    m.add({.name = "tablesJson", .label = "Tables (JSON)", .type = "C", .length = 254});
}

}  // namespace neska
