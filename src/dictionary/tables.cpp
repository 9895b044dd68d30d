#include "dictionary/tables.h"

#include <stdexcept>

#include "services/count.h"
#include "services/field_size.h"

// The table dictionaries, one include each.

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
    {"AccessRight", nullptr},         // "rights"     settings     "the_access right"
    {"Action", nullptr},              // "hist"       crm          "the_action"
    {"ActionFolder", nullptr},        // "histfolder" crm          "the_action folder"
    {"ActionType", nullptr},          // "histtype"   crm          "the_action type"
    {"AdminLog", nullptr},            // "AdminLog"   admin        "the_log"
    {"AgentPos", nullptr},            // "agentpos"   pos          "the_agent"
    {"Analytics", nullptr},           // "anacode"    code         "the_analytics"
    {"AnalyticsStructure", nullptr},  // "anastru"    settings     "the_analytics structure"
    {"Attachment", nullptr},          // "attach"     common       "the_attachment"
    {"Barcode", nullptr},             // "barcode"    item         "the_barcode"
    {"BatchSerial", nullptr},         // "lotser"     item         "the_batch/serial number"
    {"BookingCategory", nullptr},     // "acc"        settings     "the_booking category"
    {"Color", nullptr},               // "color"      item         "the_color"
    {"ColorGrid", nullptr},           // "colrange"   code         "the_color grid"
    {"Contact", nullptr},             // "pers"       thirdParty   "the_contact person"
    {"CustomField", nullptr},         // "field"      dictionary   "the_custom field"
    {"CustomTable", nullptr},         // "table"      dictionary   "the_custom table"
    {"Discount", nullptr},            // "discount"   document     "the_multi-criteria discount"
    {"Doc", nullptr},                 // "dochead"    document     "the_document"
    {"DocPayment", nullptr},          // "docpay"     document     "the_document payment"
    {"DocRow", nullptr},              // "docdet"     document     "the_document row"
    {"Inventory", nullptr},           // "stk"        stock        "the_stock position"
    {"Item", nullptr},                // "art"        item         "the_item"
    {"ItemComponent", nullptr},       // "artpart"    item         "the_component"
    {"ItemMinStock", nullptr},        // "stkmin"     item         "the_minimum stock"
    {"ItemOrder", nullptr},           // ""           local        "the_item order"
    {"ItemPrice", nullptr},           // "price"      item         "the_specific price/discount"
    {"Journal", nullptr},             // "jnl"        document     "the_journal"
    {"LookupCode", nullptr},          // "incodes"    code         "the_lookup code"
    {"LookupTable", nullptr},         // "codes"      code         "the_lookup table"
    {"Loyalty", nullptr},             // "fidel"      document     "the_loyalty card"
    {"Payment", nullptr},             // "pay"        document     "the_payment"
    {"ProcessBL", nullptr},           // ""           local        "the_process"
    {"ProcessData", nullptr},         // ""           local        "the_process data"
    {"PurchaseVoucher", nullptr},     // "purvouch"   document     "the_purchase voucher"
    {"SizeGrid", nullptr},            // "category"   item         "the_size grid"
    {"Status", nullptr},              // "status"     code         "the_status"
    {"Synchronization", nullptr},     // ""           local        "the_synchronization"
    {"ThirdParty", nullptr},          // "cust"       thirdParty   "the_company"
    {"User", nullptr},                // "user"       settings     "the_user"
    {"UserGroup", nullptr},           // "ugroup"     settings     "the_user group"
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
    Count::clearCache();
    FieldSize::clearCache();
}

}  // namespace neska
