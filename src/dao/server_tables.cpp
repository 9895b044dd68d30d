/*
 * Gathers the table descriptions of the DAO classes into one list, so that code can loop over them
 * without knowing the record types. Each entry is the address of the object that the DAO's own
 * serverTable() returns, not a copy, so the list and the DAO share one description. A new DAO
 * joins the list only when its include and its entry are both added here.
 */
#include "dao/server_tables.h"

#include "dao/access_right_dao.h"
#include "dao/action_dao.h"
#include "dao/action_folder_dao.h"
#include "dao/action_type_dao.h"
#include "dao/agent_pos_dao.h"
#include "dao/analytics_dao.h"
#include "dao/analytics_structure_dao.h"
#include "dao/attachment_dao.h"
#include "dao/barcode_dao.h"
#include "dao/batch_serial_dao.h"
#include "dao/color_dao.h"
#include "dao/color_grid_dao.h"
#include "dao/contact_dao.h"
#include "dao/custom_field_dao.h"
#include "dao/custom_table_dao.h"
#include "dao/discount_dao.h"
#include "dao/doc_dao.h"
#include "dao/doc_payment_dao.h"
#include "dao/doc_row_dao.h"
#include "dao/inventory_dao.h"
#include "dao/item_component_dao.h"
#include "dao/item_dao.h"
#include "dao/item_min_stock_dao.h"
#include "dao/item_price_dao.h"
#include "dao/journal_dao.h"
#include "dao/lookup_code_dao.h"
#include "dao/lookup_table_dao.h"
#include "dao/loyalty_dao.h"
#include "dao/payment_dao.h"
#include "dao/size_grid_dao.h"
#include "dao/status_dao.h"
#include "dao/third_party_dao.h"
#include "dao/user_dao.h"
#include "dao/user_group_dao.h"

namespace neska {

// The first call runs serverTable() of each listed DAO, which builds the descriptions not yet in
// use; later calls return the finished list. DocRowsPaymentsDAO describes the same Doc schema as
// DocDAO, and the document heads stand here once, through DocDAO.
const std::vector<const ServerTable*>& serverTables() {
    // The entries are addresses of references, so none is null and loops need no check.
    static const std::vector<const ServerTable*> tables{
        &AccessRightDAO::serverTable(),
        &ActionDAO::serverTable(),
        &ActionFolderDAO::serverTable(),
        &ActionTypeDAO::serverTable(),
        &AgentPosDAO::serverTable(),
        &AnalyticsDAO::serverTable(),
        &AnalyticsStructureDAO::serverTable(),
        &AttachmentDAO::serverTable(),
        &BarcodeDAO::serverTable(),
        &BatchSerialDAO::serverTable(),
        &ColorDAO::serverTable(),
        &ColorGridDAO::serverTable(),
        &ContactDAO::serverTable(),
        &CustomFieldDAO::serverTable(),
        &CustomTableDAO::serverTable(),
        &DiscountDAO::serverTable(),
        &DocDAO::serverTable(),
        &DocPaymentDAO::serverTable(),
        &DocRowDAO::serverTable(),
        &InventoryDAO::serverTable(),
        &ItemComponentDAO::serverTable(),
        &ItemDAO::serverTable(),
        &ItemMinStockDAO::serverTable(),
        &ItemPriceDAO::serverTable(),
        &JournalDAO::serverTable(),
        &LookupCodeDAO::serverTable(),
        &LookupTableDAO::serverTable(),
        &LoyaltyDAO::serverTable(),
        &PaymentDAO::serverTable(),
        &SizeGridDAO::serverTable(),
        &StatusDAO::serverTable(),
        &ThirdPartyDAO::serverTable(),
        &UserDAO::serverTable(),
        &UserGroupDAO::serverTable(),
    };
    return tables;
}

}  // namespace neska
