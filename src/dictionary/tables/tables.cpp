#include "dictionary/tables/tables.h"

#include <stdexcept>


// The table dictionaries, one include each.
#include "dictionary/tables/dic_access_right.h"
#include "dictionary/tables/dic_action.h"
#include "dictionary/tables/dic_action_folder.h"
#include "dictionary/tables/dic_action_type.h"
#include "dictionary/tables/dic_admin_log.h"
#include "dictionary/tables/dic_agent_pos.h"
#include "dictionary/tables/dic_analytics.h"
#include "dictionary/tables/dic_analytics_structure.h"
#include "dictionary/tables/dic_attachment.h"
#include "dictionary/tables/dic_barcode.h"
#include "dictionary/tables/dic_batch_serial.h"
#include "dictionary/tables/dic_booking_category.h"
#include "dictionary/tables/dic_color.h"
#include "dictionary/tables/dic_color_grid.h"
#include "dictionary/tables/dic_contact.h"
#include "dictionary/tables/dic_custom_field.h"
#include "dictionary/tables/dic_custom_table.h"
#include "dictionary/tables/dic_discount.h"
#include "dictionary/tables/dic_doc.h"
#include "dictionary/tables/dic_doc_payment.h"
#include "dictionary/tables/dic_doc_row.h"
#include "dictionary/tables/dic_inventory.h"
#include "dictionary/tables/dic_item.h"
#include "dictionary/tables/dic_item_component.h"
#include "dictionary/tables/dic_item_min_stock.h"
#include "dictionary/tables/dic_item_order.h"
#include "dictionary/tables/dic_item_price.h"
#include "dictionary/tables/dic_journal.h"
#include "dictionary/tables/dic_lookup_code.h"
#include "dictionary/tables/dic_lookup_table.h"
#include "dictionary/tables/dic_loyalty.h"
#include "dictionary/tables/dic_payment.h"
#include "dictionary/tables/dic_process_bl.h"
#include "dictionary/tables/dic_process_data.h"
#include "dictionary/tables/dic_purchase_voucher.h"
#include "dictionary/tables/dic_size_grid.h"
#include "dictionary/tables/dic_status.h"
#include "dictionary/tables/dic_synchronization.h"
#include "dictionary/tables/dic_third_party.h"
#include "dictionary/tables/dic_user.h"
#include "dictionary/tables/dic_user_group.h"

namespace neska {

namespace {

using Make = std::unique_ptr<DicTable> (*)();

template <typename D>
std::unique_ptr<DicTable> make() {
    return std::make_unique<D>();
}

struct Entry {
    const char* name;
    Make make;  // null until the table's dictionary exists
};

// Every stored table of a folder, in alphabetical order of the names. A dictionary joins by
// putting make<DicX> in place of nullptr on its own line (and including its header above).
//   name                          server code   group        singular key
const Entry kRegistry[] = {
    {"AccessRight", make<DicAccessRight>},         // "rights"     settings     "the_access right"
    {"Action", make<DicAction>},              // "hist"       crm          "the_action"
    {"ActionFolder", make<DicActionFolder>},        // "histfolder" crm          "the_action folder"
    {"ActionType", make<DicActionType>},          // "histtype"   crm          "the_action type"
    {"AdminLog", make<DicAdminLog>},            // "AdminLog"   admin        "the_log"
    {"AgentPos", make<DicAgentPos>},            // "agentpos"   pos          "the_agent"
    {"Analytics", make<DicAnalytics>},           // "anacode"    code         "the_analytics"
    {"AnalyticsStructure", make<DicAnalyticsStructure>},  // "anastru"    settings     "the_analytics structure"
    {"Attachment", make<DicAttachment>},          // "attach"     common       "the_attachment"
    {"Barcode", make<DicBarcode>},             // "barcode"    item         "the_barcode"
    {"BatchSerial", make<DicBatchSerial>},         // "lotser"     item         "the_batch/serial number"
    {"BookingCategory", make<DicBookingCategory>},     // "acc"        settings     "the_booking category"
    {"Color", make<DicColor>},               // "color"      item         "the_color"
    {"ColorGrid", make<DicColorGrid>},           // "colrange"   code         "the_color grid"
    {"Contact", make<DicContact>},             // "pers"       thirdParty   "the_contact person"
    {"CustomField", make<DicCustomField>},         // "field"      dictionary   "the_custom field"
    {"CustomTable", make<DicCustomTable>},         // "table"      dictionary   "the_custom table"
    {"Discount", make<DicDiscount>},            // "discount"   document     "the_multi-criteria discount"
    {"Doc", make<DicDoc>},                 // "dochead"    document     "the_document"
    {"DocPayment", make<DicDocPayment>},          // "docpay"     document     "the_document payment"
    {"DocRow", make<DicDocRow>},              // "docdet"     document     "the_document row"
    {"Inventory", make<DicInventory>},           // "stk"        stock        "the_stock position"
    {"Item", make<DicItem>},                // "art"        item         "the_item"
    {"ItemComponent", make<DicItemComponent>},       // "artpart"    item         "the_component"
    {"ItemMinStock", make<DicItemMinStock>},        // "stkmin"     item         "the_minimum stock"
    {"ItemOrder", make<DicItemOrder>},           // ""           local        "the_item order"
    {"ItemPrice", make<DicItemPrice>},           // "price"      item         "the_specific price/discount"
    {"Journal", make<DicJournal>},             // "jnl"        document     "the_journal"
    {"LookupCode", make<DicLookupCode>},          // "incodes"    code         "the_lookup code"
    {"LookupTable", make<DicLookupTable>},         // "codes"      code         "the_lookup table"
    {"Loyalty", make<DicLoyalty>},             // "fidel"      document     "the_loyalty card"
    {"Payment", make<DicPayment>},             // "pay"        document     "the_payment"
    {"ProcessBL", make<DicProcessBL>},           // ""           local        "the_process"
    {"ProcessData", make<DicProcessData>},         // ""           local        "the_process data"
    {"PurchaseVoucher", make<DicPurchaseVoucher>},     // "purvouch"   document     "the_purchase voucher"
    {"SizeGrid", make<DicSizeGrid>},            // "category"   item         "the_size grid"
    {"Status", make<DicStatus>},              // "status"     code         "the_status"
    {"Synchronization", make<DicSynchronization>},     // ""           local        "the_synchronization"
    {"ThirdParty", make<DicThirdParty>},          // "cust"       thirdParty   "the_company"
    {"User", make<DicUser>},                // "user"       settings     "the_user"
    {"UserGroup", make<DicUserGroup>},           // "ugroup"     settings     "the_user group"
};

}  // namespace

Tables::Tables() {
    for (const Entry& e : kRegistry) {
        if (!e.make) continue;
        std::unique_ptr<DicTable> t = e.make();
        if (t->name != e.name)
            throw std::logic_error(std::string("Tables: the dictionary registered as ") + e.name + " describes " +
                                   t->name);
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
        for (const Entry& e : kRegistry) n.emplace_back(e.name);
        return n;
    }();
    return names;
}

void Tables::clearCaches() {
    DicTable::clearFieldCaches();
}

}  // namespace neska
