#include "dao/server_tables.h"

#include "dao/analytics_dao.h"
#include "dao/discount_dao.h"
#include "dao/item_price_dao.h"
#include "dao/lookup_code_dao.h"
#include "dao/lookup_table_dao.h"
#include "dao/user_dao.h"
#include "dao/user_group_dao.h"

namespace neska {

const std::vector<const ServerTable*>& serverTables() {
    static const std::vector<const ServerTable*> tables{&AnalyticsDAO::serverTable(), &DiscountDAO::serverTable(),
                                                        &ItemPriceDAO::serverTable(), &LookupCodeDAO::serverTable(),
                                                        &LookupTableDAO::serverTable(), &UserDAO::serverTable(),
                                                        &UserGroupDAO::serverTable()};
    return tables;
}

}  // namespace neska
