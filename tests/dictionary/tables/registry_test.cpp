#include <gtest/gtest.h>

#include "dictionary/tables/tables.h"

using namespace neska;

// The registry holds every stored table, in the fixed order, each with its server code and
// group; the schema of a folder is made from it.
TEST(RegistryTest, HoldsEveryStoredTableInOrder) {
    struct Row {
        const char* name;
        const char* apiName;
        TableGroup group;
    } expected[] = {
        {"AccessRight", "rights", TableGroup::settings},       {"Action", "hist", TableGroup::crm},
        {"ActionFolder", "histfolder", TableGroup::crm},      {"ActionType", "histtype", TableGroup::crm},
        {"AdminLog", "AdminLog", TableGroup::admin},          {"AgentPos", "agentpos", TableGroup::pos},
        {"Analytics", "anacode", TableGroup::code},           {"AnalyticsStructure", "anastru", TableGroup::settings},
        {"Attachment", "attach", TableGroup::common},         {"Barcode", "barcode", TableGroup::item},
        {"BatchSerial", "lotser", TableGroup::item},          {"BookingCategory", "acc", TableGroup::settings},
        {"Color", "color", TableGroup::item},                 {"ColorGrid", "colrange", TableGroup::code},
        {"Contact", "pers", TableGroup::thirdParty},          {"CustomField", "field", TableGroup::dictionary},
        {"CustomTable", "table", TableGroup::dictionary},     {"Discount", "discount", TableGroup::document},
        {"Doc", "dochead", TableGroup::document},             {"DocPayment", "docpay", TableGroup::document},
        {"DocRow", "docdet", TableGroup::document},           {"Inventory", "stk", TableGroup::stock},
        {"Item", "art", TableGroup::item},                    {"ItemComponent", "artpart", TableGroup::item},
        {"ItemMinStock", "stkmin", TableGroup::item},         {"ItemOrder", "", TableGroup::local},
        {"ItemPrice", "price", TableGroup::item},             {"Journal", "jnl", TableGroup::document},
        {"LookupCode", "incodes", TableGroup::code},          {"LookupTable", "codes", TableGroup::code},
        {"Loyalty", "fidel", TableGroup::document},           {"Payment", "pay", TableGroup::document},
        {"ProcessBL", "", TableGroup::local},                 {"ProcessData", "", TableGroup::local},
        {"PurchaseVoucher", "purvouch", TableGroup::document}, {"SizeGrid", "category", TableGroup::item},
        {"Status", "status", TableGroup::code},               {"Synchronization", "", TableGroup::local},
        {"ThirdParty", "cust", TableGroup::thirdParty},       {"User", "user", TableGroup::settings},
        {"UserGroup", "ugroup", TableGroup::settings},
    };
    Tables tables;
    ASSERT_EQ(Tables::tableNames().size(), std::size(expected));
    ASSERT_EQ(tables.tables().size(), std::size(expected)) << "every table has its dictionary";
    for (size_t i = 0; i < std::size(expected); ++i) {
        const DicTable& t = *tables.tables()[i];
        EXPECT_EQ(Tables::tableNames()[i], expected[i].name);
        EXPECT_EQ(t.name, expected[i].name);
        EXPECT_EQ(t.apiName, expected[i].apiName) << t.name;
        EXPECT_EQ(t.tableGroup, expected[i].group) << t.name;
        EXPECT_EQ(tables.find(expected[i].name), &t);
        EXPECT_FALSE(t.fields().empty()) << t.name;
    }
    EXPECT_EQ(tables.find("Nothing"), nullptr);
}
