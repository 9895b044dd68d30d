#include "model/dictionary/tables/tables.h"

#include <stdexcept>


// The table dictionaries, one include each.
#include "model/dictionary/tables/dic_access_right.h"
#include "model/dictionary/tables/dic_action.h"
#include "model/dictionary/tables/dic_action_folder.h"
#include "model/dictionary/tables/dic_action_type.h"
#include "model/dictionary/tables/dic_admin_log.h"
#include "model/dictionary/tables/dic_agent_pos.h"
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
#include "model/dictionary/tables/dic_doc.h"
#include "model/dictionary/tables/dic_doc_payment.h"
#include "model/dictionary/tables/dic_doc_row.h"
#include "model/dictionary/tables/dic_inventory.h"
#include "model/dictionary/tables/dic_item.h"
#include "model/dictionary/tables/dic_item_component.h"
#include "model/dictionary/tables/dic_item_min_stock.h"
#include "model/dictionary/tables/dic_item_order.h"
#include "model/dictionary/tables/dic_item_price.h"
#include "model/dictionary/tables/dic_journal.h"
#include "model/dictionary/tables/dic_lookup_code.h"
#include "model/dictionary/tables/dic_lookup_table.h"
#include "model/dictionary/tables/dic_loyalty.h"
#include "model/dictionary/tables/dic_payment.h"
#include "model/dictionary/tables/dic_process_bl.h"
#include "model/dictionary/tables/dic_process_data.h"
#include "model/dictionary/tables/dic_purchase_voucher.h"
#include "model/dictionary/tables/dic_size_grid.h"
#include "model/dictionary/tables/dic_status.h"
#include "model/dictionary/tables/dic_synchronization.h"
#include "model/dictionary/tables/dic_third_party.h"
#include "model/dictionary/tables/dic_user.h"
#include "model/dictionary/tables/dic_user_group.h"

// The record classes of the tables.
#include "model/om_api/access_right.h"
#include "model/om_api/action.h"
#include "model/om_api/action_folder.h"
#include "model/om_api/action_type.h"
#include "model/om_api/admin_log.h"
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
#include "model/om_api/inventory.h"
#include "model/om_api/item.h"
#include "model/om_api/item_component.h"
#include "model/om_api/item_min_stock.h"
#include "model/om_api/item_price.h"
#include "model/om_api/journal.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/loyalty.h"
#include "model/om_api/payment.h"
#include "model/om_api/purchase_voucher.h"
#include "model/om_api/size_grid.h"
#include "model/om_api/status.h"
#include "model/om_api/third_party.h"
#include "model/om_api/user.h"
#include "model/om_api/user_group.h"
#include "model/om_client/item_order.h"
#include "model/om_client/process_bl.h"
#include "model/om_client/process_data.h"
#include "model/om_client/synchronization.h"

namespace neska {

namespace {

using Make = std::unique_ptr<DicTable> (*)();

template <typename D>
std::unique_ptr<DicTable> make() {
    return std::make_unique<D>();
}

struct Entry {
    const RecordSchema& (*schema)();
    Make make;
};

template <typename D, typename R>
constexpr Entry entry() {
    return {&R::recordSchema, &make<D>};
}

// Every stored table of a folder, in alphabetical order of the names: its dictionary over its
// record class, whose field table gives the table's name and server code.
const Entry kRegistry[] = {
    entry<DicAccessRight, AccessRight>(),
    entry<DicAction, Action>(),
    entry<DicActionFolder, ActionFolder>(),
    entry<DicActionType, ActionType>(),
    entry<DicAdminLog, AdminLog>(),
    entry<DicAgentPos, AgentPos>(),
    entry<DicAnalytics, Analytics>(),
    entry<DicAnalyticsStructure, AnalyticsStructure>(),
    entry<DicAttachment, Attachment>(),
    entry<DicBarcode, Barcode>(),
    entry<DicBatchSerial, BatchSerial>(),
    entry<DicBookingCategory, BookingCategory>(),
    entry<DicColor, Color>(),
    entry<DicColorGrid, ColorGrid>(),
    entry<DicContact, Contact>(),
    entry<DicCustomField, CustomField>(),
    entry<DicCustomTable, CustomTable>(),
    entry<DicDiscount, Discount>(),
    entry<DicDoc, Doc>(),
    entry<DicDocPayment, DocPayment>(),
    entry<DicDocRow, DocRow>(),
    entry<DicInventory, Inventory>(),
    entry<DicItem, Item>(),
    entry<DicItemComponent, ItemComponent>(),
    entry<DicItemMinStock, ItemMinStock>(),
    entry<DicItemOrder, ItemOrder>(),
    entry<DicItemPrice, ItemPrice>(),
    entry<DicJournal, Journal>(),
    entry<DicLookupCode, LookupCode>(),
    entry<DicLookupTable, LookupTable>(),
    entry<DicLoyalty, Loyalty>(),
    entry<DicPayment, Payment>(),
    entry<DicProcessBL, ProcessBL>(),
    entry<DicProcessData, ProcessData>(),
    entry<DicPurchaseVoucher, PurchaseVoucher>(),
    entry<DicSizeGrid, SizeGrid>(),
    entry<DicStatus, Status>(),
    entry<DicSynchronization, Synchronization>(),
    entry<DicThirdParty, ThirdParty>(),
    entry<DicUser, User>(),
    entry<DicUserGroup, UserGroup>(),
};

}  // namespace

Tables::Tables() {
    for (const Entry& e : kRegistry) {
        const RecordSchema& schema = e.schema();
        std::unique_ptr<DicTable> t = e.make();
        if (&t->recordSchema() != &schema)
            throw std::logic_error("Tables: the dictionary registered for " + schema.className + " describes " +
                                   t->recordSchema().className);
        tables_.push_back(std::move(t));
    }
}

const DicTable* Tables::find(std::string_view name) const {
    for (const auto& t : tables_)
        if (t->name == name) return t.get();
    return nullptr;
}

const std::vector<std::string>& Tables::tableNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const Entry& e : kRegistry) n.push_back(e.schema().className);
        return n;
    }();
    return names;
}

void Tables::clearCaches() {
    DicTable::clearFieldCaches();
}

}  // namespace neska
