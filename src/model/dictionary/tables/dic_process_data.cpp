#include "model/dictionary/tables/dic_process_data.h"

#include "model/om_client/process_data.h"

namespace neska {

DicProcessData::DicProcessData()
    : DicTable(ProcessData::recordSchema(), "the_process data", "the_process data",
               uiLanguage() == "F" ? "Résultats des processus" : "Process data", TableGroup::local) {
    attachFields(&DicProcessData::buildFields);
}

void DicProcessData::buildFields(DicFieldMap& m) {
    // processId is the local id of the run; rowOrder counts from 0; the cells are texts.
    m.add({.name = "processId", .label = "Process id", .type = "I", .length = 10});
    m.add({.name = "rowOrder", .label = "Row order", .type = "I", .length = 8});
    m.add({.name = "columns", .label = "List of columns", .type = "C", .length = 50, .repeatCountKey = "0"});
}

}  // namespace neska
