#include "dao/server_tables.h"

#include "dao/analytics_dao.h"
#include "dao/lookup_code_dao.h"
#include "dao/lookup_table_dao.h"

namespace neska {

const std::vector<const ServerTable*>& serverTables() {
    static const std::vector<const ServerTable*> tables{&AnalyticsDAO::serverTable(), &LookupCodeDAO::serverTable(),
                                                          &LookupTableDAO::serverTable()};
    return tables;
}

}  // namespace neska
