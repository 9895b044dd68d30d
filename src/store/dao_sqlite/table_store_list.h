#pragma once

// The SQLite store of every table of the registry (dictionary/tables.h), as one type list for
// code that treats every store alike. Heavy: it includes every store; include it only there.

#include "store/dao_sqlite/admin_log_sdao.h"
#include "store/dao_sqlite/agent_pos_sdao.h"
#include "store/dao_sqlite/doc_row_sdao.h"
#include "store/dao_sqlite/doc_sdao.h"
#include "store/dao_sqlite/inventory_sdao.h"
#include "store/dao_sqlite/item_sdao.h"
#include "store/dao_sqlite/journal_sdao.h"
#include "store/dao_sqlite/lookup_code_sdao.h"
#include "store/dao_sqlite/lookup_table_sdao.h"
#include "store/dao_sqlite/process_data_sdao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/dao_sqlite/third_party_sdao.h"
#include "store/dao_sqlite/user_sdao.h"

namespace neska {

template <typename... Stores>
struct StoreList {};

using TableStores =
    StoreList<AccessRightSDAO, ActionSDAO, ActionFolderSDAO, ActionTypeSDAO, AdminLogSDAO, AgentPosSDAO, AnalyticsSDAO,
              AnalyticsStructureSDAO, AttachmentSDAO, BarcodeSDAO, BatchSerialSDAO, BookingCategorySDAO, ColorSDAO,
              ColorGridSDAO, ContactSDAO, CustomFieldSDAO, CustomTableSDAO, DiscountSDAO, DocSDAO, DocPaymentSDAO,
              DocRowSDAO, InventorySDAO, ItemSDAO, ItemComponentSDAO, ItemMinStockSDAO, ItemOrderSDAO, ItemPriceSDAO,
              JournalSDAO, LookupCodeSDAO, LookupTableSDAO, LoyaltySDAO, PaymentSDAO, ProcessSDAO, ProcessDataSDAO,
              PurchaseVoucherSDAO, SizeGridSDAO, StatusSDAO, SynchronizationSDAO, ThirdPartySDAO, UserSDAO,
              UserGroupSDAO>;

}  // namespace neska
