#include "model/dictionary/tables/dic_admin_log.h"

#include "model/om_api/admin_log.h"

namespace neska {

DicAdminLog::DicAdminLog()
    : DicTable(AdminLog::recordSchema(), "the_log", "the_logs",
               pick("Log for neska", "Table des logs", "Log for neska"), TableGroup::admin) {
    attachFields(&DicAdminLog::buildFields);
}

void DicAdminLog::buildFields(DicFieldMap& m) {
    // The server names keep the mixed case of the log's JSON. The two lookups name tables of
    // the administration server that this program does not describe.
    m.add({.name = "source", .label = "Source", .description = "'A'=API, 'S'=Server", .type = "C", .length = 1});
    m.add({.name = "resellerId", .label = "Reseller", .type = "I", .length = 10, .lookup = "AdminReseller"});
    m.add({.name = "databaseTokenId", .label = "Database token", .type = "I", .length = 10,
           .lookup = "AdminDatabaseToken"});
    m.add({.name = "databaseId", .label = "Database", .type = "I", .length = 10});
    m.add({.name = "level", .label = "Level",
           .description = "0=unknown, 1=verbose, 2=info, 3=warning, 4=error, 5=exception, 6=none", .type = "I",
           .length = 4});
    m.add({.name = "message", .label = "Message", .type = "C", .length = 9999});
    m.add({.name = "stackTrace", .label = "Stack trace", .type = "C", .length = 9999});
    m.add({.name = "count", .label = "Count of this error in 1 day", .type = "I", .length = 10});
}

}  // namespace neska
