#include "dao/server_tables.h"

#include "dao/action_dao.h"
#include "dao/action_type_dao.h"
#include "dao/agent_pos_dao.h"
#include "dao/analytics_dao.h"
#include "dao/attachment_dao.h"
#include "dao/barcode_dao.h"
#include "dao/batch_serial_dao.h"
#include "dao/color_dao.h"
#include "dao/color_grid_dao.h"
#include "dao/discount_dao.h"
#include "dao/item_dao.h"
#include "dao/item_price_dao.h"
#include "dao/journal_dao.h"
#include "dao/lookup_code_dao.h"
#include "dao/lookup_table_dao.h"
#include "dao/size_grid_dao.h"
#include "dao/third_party_dao.h"
#include "dao/user_dao.h"
#include "dao/user_group_dao.h"

namespace neska {

const std::vector<const ServerTable*>& serverTables() {
    static const std::vector<const ServerTable*> tables{
        &ActionDAO::serverTable(),
        &ActionTypeDAO::serverTable(),
        &AgentPosDAO::serverTable(),
        &AnalyticsDAO::serverTable(),
        &AttachmentDAO::serverTable(),
        &BarcodeDAO::serverTable(),
        &BatchSerialDAO::serverTable(),
        &ColorDAO::serverTable(),
        &ColorGridDAO::serverTable(),
        &DiscountDAO::serverTable(),
        &ItemDAO::serverTable(),
        &ItemPriceDAO::serverTable(),
        &JournalDAO::serverTable(),
        &LookupCodeDAO::serverTable(),
        &LookupTableDAO::serverTable(),
        &SizeGridDAO::serverTable(),
        &ThirdPartyDAO::serverTable(),
        &UserDAO::serverTable(),
        &UserGroupDAO::serverTable(),
    };
    return tables;
}

}  // namespace neska
