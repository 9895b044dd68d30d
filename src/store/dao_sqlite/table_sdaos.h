/*
 * Stamps out one store class per record type from a single macro, each deriving from
 * BaseSDAO<Record> and adding nothing but a default constructor. Only declarations result: the
 * constructors and the BaseSDAO instantiations have to be defined once in a source file. The
 * stores that have headers of their own are included as well, so code that includes this header
 * reaches both kinds.
 */
#pragma once

// The stores of the tables that need no query beyond those of BaseSDAO: one line each. A table
// whose store grows queries of its own moves to its own <table>_sdao.h.

#include "store/dao_sqlite/base_sdao.h"
// Moved to its own file; kept reachable from here for the code that includes this one.
#include "model/om_api/access_right.h"
#include "model/om_api/action.h"
#include "model/om_api/action_folder.h"
#include "model/om_api/action_type.h"
#include "model/om_api/agent_pos.h"
#include "model/om_api/analytics.h"
#include "model/om_api/analytics_structure.h"
#include "model/om_api/attachment.h"
#include "model/om_api/barcode.h"
#include "model/om_api/batch_serial.h"
#include "model/om_api/booking_category.h"
#include "model/om_api/color.h"
#include "model/om_api/color_grid.h"
#include "model/om_api/contact.h"
#include "model/om_api/custom_field.h"
#include "model/om_api/custom_table.h"
#include "model/om_api/discount.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_payment.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/item.h"
#include "model/om_api/item_component.h"
#include "model/om_api/item_min_stock.h"
#include "model/om_api/item_price.h"
#include "model/om_api/journal.h"
#include "model/om_api/loyalty.h"
#include "model/om_api/payment.h"
#include "model/om_api/purchase_voucher.h"
#include "model/om_api/size_grid.h"
#include "model/om_api/status.h"
#include "model/om_api/third_party.h"
#include "model/om_api/user_group.h"
#include "model/om_client/item_order.h"
#include "store/dao_sqlite/process_sdao.h"
#include "store/dao_sqlite/synchronization_sdao.h"
#include "model/om_client/process_bl.h"
#include "model/om_client/synchronization.h"
#include "store/dao_sqlite/doc_payment_sdao.h"
#include "store/dao_sqlite/doc_row_sdao.h"
#include "store/dao_sqlite/doc_sdao.h"
#include "store/dao_sqlite/item_sdao.h"
#include "store/dao_sqlite/journal_sdao.h"
#include "store/dao_sqlite/third_party_sdao.h"

namespace neska {

// The extern template line keeps each including source file from instantiating BaseSDAO<Record>
// implicitly; one explicit "template class BaseSDAO<Record>;" must exist in the program, or its
// non-inline members fail to link. For example, (ColorSDAO, Color) declares BaseSDAO<Color> extern
// and then class ColorSDAO with its constructor. The body ends in its own semicolon, so the uses
// carry none.
#define NESKA_TABLE_SDAO(Store, Record)       \
    extern template class BaseSDAO<Record>;   \
    class Store : public BaseSDAO<Record> {   \
    public:                                   \
        Store();                              \
    };

// TableStores in table_store_list.h names these classes by hand, so a line added here must be
// added there too: the compiler does not notice a store left out, and code working through that
// list would skip its table. When a store moves to its own header, its line here has to go, since
// two definitions of one class in a source file do not compile.
NESKA_TABLE_SDAO(AccessRightSDAO, AccessRight)
NESKA_TABLE_SDAO(ActionSDAO, Action)
NESKA_TABLE_SDAO(ActionFolderSDAO, ActionFolder)
NESKA_TABLE_SDAO(ActionTypeSDAO, ActionType)
NESKA_TABLE_SDAO(AnalyticsSDAO, Analytics)
NESKA_TABLE_SDAO(AnalyticsStructureSDAO, AnalyticsStructure)
NESKA_TABLE_SDAO(AttachmentSDAO, Attachment)
NESKA_TABLE_SDAO(BarcodeSDAO, Barcode)
NESKA_TABLE_SDAO(BatchSerialSDAO, BatchSerial)
NESKA_TABLE_SDAO(BookingCategorySDAO, BookingCategory)
NESKA_TABLE_SDAO(ColorSDAO, Color)
NESKA_TABLE_SDAO(ColorGridSDAO, ColorGrid)
NESKA_TABLE_SDAO(ContactSDAO, Contact)
NESKA_TABLE_SDAO(CustomFieldSDAO, CustomField)
NESKA_TABLE_SDAO(CustomTableSDAO, CustomTable)
NESKA_TABLE_SDAO(DiscountSDAO, Discount)
NESKA_TABLE_SDAO(ItemComponentSDAO, ItemComponent)
NESKA_TABLE_SDAO(ItemMinStockSDAO, ItemMinStock)
NESKA_TABLE_SDAO(ItemOrderSDAO, ItemOrder)
NESKA_TABLE_SDAO(ItemPriceSDAO, ItemPrice)
NESKA_TABLE_SDAO(LoyaltySDAO, Loyalty)
NESKA_TABLE_SDAO(PaymentSDAO, Payment)
NESKA_TABLE_SDAO(PurchaseVoucherSDAO, PurchaseVoucher)
NESKA_TABLE_SDAO(SizeGridSDAO, SizeGrid)
NESKA_TABLE_SDAO(StatusSDAO, Status)
NESKA_TABLE_SDAO(UserGroupSDAO, UserGroup)

#undef NESKA_TABLE_SDAO

}  // namespace neska
