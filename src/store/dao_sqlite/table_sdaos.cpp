/*
 * Gives each listed table store its constructor and the compiled code of its BaseSDAO base,
 * through one macro so that the stores are all set up alike. A constructor hands the base two
 * things: a newly made dictionary object, held by shared pointer, and a function that returns a
 * new empty record by value at each call. The explicit instantiation puts the members of BaseSDAO
 * for that record type into this translation unit, so the record type must be complete here.
 */
#include "store/dao_sqlite/table_sdaos.h"

#include "model/dictionary/tables/dic_access_right.h"
#include "model/dictionary/tables/dic_action.h"
#include "model/dictionary/tables/dic_action_folder.h"
#include "model/dictionary/tables/dic_action_type.h"
#include "model/dictionary/tables/dic_analytics.h"
#include "model/dictionary/tables/dic_analytics_structure.h"
#include "model/dictionary/tables/dic_attachment.h"
#include "model/dictionary/tables/dic_barcode.h"
#include "model/dictionary/tables/dic_batch_serial.h"
#include "model/dictionary/tables/dic_booking_category.h"
#include "model/dictionary/tables/dic_color.h"
#include "model/dictionary/tables/dic_color_grid.h"
#include "model/dictionary/tables/dic_contact.h"
#include "model/dictionary/tables/dic_custom_field.h"
#include "model/dictionary/tables/dic_custom_table.h"
#include "model/dictionary/tables/dic_discount.h"
#include "model/dictionary/tables/dic_item_component.h"
#include "model/dictionary/tables/dic_item_min_stock.h"
#include "model/dictionary/tables/dic_item_order.h"
#include "model/dictionary/tables/dic_item_price.h"
#include "model/dictionary/tables/dic_loyalty.h"
#include "model/dictionary/tables/dic_payment.h"
#include "model/dictionary/tables/dic_purchase_voucher.h"
#include "model/dictionary/tables/dic_size_grid.h"
#include "model/dictionary/tables/dic_status.h"
#include "model/dictionary/tables/dic_user_group.h"

namespace neska {

// The empty record of each table; a class without default constructor is made empty here.
#define NESKA_TABLE_SDAO(Store, Record, Dic, ...)                                           \
    template class BaseSDAO<Record>;                                                         \
    Store::Store() : BaseSDAO(std::make_shared<Dic>(), [] { return Record(__VA_ARGS__); }) {}

// Each line names the store, its record type and its dictionary class; the record must be the one
// the store's own BaseSDAO is built on, or the constructor does not fit. Whatever follows goes to
// the record's constructor: with nothing more the function returns AccessRight(), while the
// ItemOrder line yields ItemOrder(0, "", "", ""), so those values must keep the order of that
// constructor. A record type may be listed only once, since a program may hold just one explicit
// instantiation definition of the same template class.
NESKA_TABLE_SDAO(AccessRightSDAO, AccessRight, DicAccessRight)
NESKA_TABLE_SDAO(ActionSDAO, Action, DicAction)
NESKA_TABLE_SDAO(ActionFolderSDAO, ActionFolder, DicActionFolder)
NESKA_TABLE_SDAO(ActionTypeSDAO, ActionType, DicActionType)
NESKA_TABLE_SDAO(AnalyticsSDAO, Analytics, DicAnalytics)
NESKA_TABLE_SDAO(AnalyticsStructureSDAO, AnalyticsStructure, DicAnalyticsStructure)
NESKA_TABLE_SDAO(AttachmentSDAO, Attachment, DicAttachment)
NESKA_TABLE_SDAO(BarcodeSDAO, Barcode, DicBarcode)
NESKA_TABLE_SDAO(BatchSerialSDAO, BatchSerial, DicBatchSerial)
NESKA_TABLE_SDAO(BookingCategorySDAO, BookingCategory, DicBookingCategory)
NESKA_TABLE_SDAO(ColorSDAO, Color, DicColor)
NESKA_TABLE_SDAO(ColorGridSDAO, ColorGrid, DicColorGrid)
NESKA_TABLE_SDAO(ContactSDAO, Contact, DicContact)
NESKA_TABLE_SDAO(CustomFieldSDAO, CustomField, DicCustomField)
NESKA_TABLE_SDAO(CustomTableSDAO, CustomTable, DicCustomTable)
NESKA_TABLE_SDAO(DiscountSDAO, Discount, DicDiscount)
NESKA_TABLE_SDAO(ItemComponentSDAO, ItemComponent, DicItemComponent)
NESKA_TABLE_SDAO(ItemMinStockSDAO, ItemMinStock, DicItemMinStock)
NESKA_TABLE_SDAO(ItemOrderSDAO, ItemOrder, DicItemOrder, 0, "", "", "")
NESKA_TABLE_SDAO(ItemPriceSDAO, ItemPrice, DicItemPrice)
NESKA_TABLE_SDAO(LoyaltySDAO, Loyalty, DicLoyalty)
NESKA_TABLE_SDAO(PaymentSDAO, Payment, DicPayment)
NESKA_TABLE_SDAO(PurchaseVoucherSDAO, PurchaseVoucher, DicPurchaseVoucher)
NESKA_TABLE_SDAO(SizeGridSDAO, SizeGrid, DicSizeGrid)
NESKA_TABLE_SDAO(StatusSDAO, Status, DicStatus)
NESKA_TABLE_SDAO(UserGroupSDAO, UserGroup, DicUserGroup)

#undef NESKA_TABLE_SDAO

}  // namespace neska
