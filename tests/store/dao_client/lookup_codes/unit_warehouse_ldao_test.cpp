#include "store/dao_client/lookup_codes/unit_ldao.h"
#include "store/dao_client/lookup_codes/warehouse_ldao.h"

#include "model/om_api/doc_row.h"
#include "model/om_api/item.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

using UnitLDAOTest = test::FolderTest;
using WarehouseLDAOTest = test::FolderTest;

void addUnit(const std::string& code, const std::string& name, double decimals) {
    LookupCode c = LookupCodeLDAO::create();
    c.code = code;
    c.valueAlphas[0] = code;
    c.valueAlphas[1] = name;
    c.valueNumerics[0] = decimals;
    ASSERT_EQ(LookupCodeLDAO("UNIT").save(c), "");
}

TEST_F(UnitLDAOTest, NamesAndDecimalsOfUnitsAndRows) {
    // No table: the code in lower case, "pc" for no unit, 2 decimals; the table is not made.
    EXPECT_EQ(must(UnitLDAO::getUnitNameSync("")), "pc");
    EXPECT_EQ(must(UnitLDAO::getUnitNameSync("KG")), "kg");
    EXPECT_EQ(must(UnitLDAO::countDecimalsSync("KG")), 2);
    EXPECT_FALSE(must(LookupTableLDAO::getByNameSync("UNIT", false)));

    addUnit("KG", "Kilogram", 3);
    addUnit("PCE", "", 0);
    addUnit("M", "Metre", 1.7);
    Item item;
    item.itemId = "A1";
    item.unit = "KG";
    ASSERT_EQ(ItemLDAO::justSaveSync(item), "");

    struct Case {
        const char* unit;
        const char* itemId;
        const char* name;
        int64_t decimals;
    };
    const Case cases[] = {
        {"KG", "", "Kilogram", 3},
        {"PCE", "", "", 0},        // a stored empty name stays empty
        {"M", "", "Metre", 1},     // truncated
        {"BOX", "", "box", 2},     // not stored
        {"", "A1", "Kilogram", 3},  // the item's unit
        {"M", "A1", "Metre", 1},   // the row's own unit first
        {"", "", "pc", 2},
        {"", "NONE", "pc", 2},     // an unknown item has no unit
    };
    for (const Case& c : cases) {
        DocRow row;
        row.unit = c.unit;
        row.itemId = c.itemId;
        EXPECT_EQ(must(UnitLDAO::getRowUnitNameSync(row)), c.name) << c.unit << "/" << c.itemId;
        EXPECT_EQ(must(UnitLDAO::countRowQtyDecimalsSync(row)), c.decimals) << c.unit << "/" << c.itemId;
    }
}

TEST_F(WarehouseLDAOTest, ListsSelectByOneYesNoColumn) {
    EXPECT_TRUE(must(WarehouseLDAO::getListAvailableForSales()).empty());

    // Columns: 0 not in the inventory, 1 not available, 3 not in back orders, 4 not for sales.
    const std::vector<std::pair<std::string, std::vector<bool>>> warehouses = {
        {"W1", {false, false, false, false, false}},
        {"W2", {true, false, false, true, true}},
        {"W3", {false, true, false, false, true}},
        {"W4", {true, true}},  // stored padded with "no" to the table's five columns
    };
    LookupCodeLDAO table("STOCK");
    for (const auto& [code, flags] : warehouses) {
        LookupCode c = LookupCodeLDAO::create();
        c.code = code;
        c.valueAlphas[0] = code;
        c.valueBooleans = flags;
        ASSERT_EQ(table.save(c), "");
    }
    using Codes = std::vector<std::string>;
    EXPECT_EQ(must(WarehouseLDAO::getListInInventory()), (Codes{"W1", "W3"}));
    EXPECT_EQ(must(WarehouseLDAO::getListAvailable()), (Codes{"W1", "W2"}));
    EXPECT_EQ(must(WarehouseLDAO::getListNotInBackOrders()), (Codes{"W2"}));
    EXPECT_EQ(must(table.getListSync()).back().valueBooleans.size(), 5u);
    EXPECT_EQ(must(WarehouseLDAO::getListAvailableForSales()), (Codes{"W1", "W4"}));
    EXPECT_EQ(must(WarehouseLDAO::getListNotAvailableForSales()), (Codes{"W2", "W3"}));
    EXPECT_EQ(must(WarehouseLDAO::getListValBoolean(2, false)), (Codes{"W1", "W2", "W3", "W4"}));
    // A column beyond every warehouse's list: in neither list.
    EXPECT_TRUE(must(WarehouseLDAO::getListValBoolean(5, false)).empty());
    EXPECT_TRUE(must(WarehouseLDAO::getListValBoolean(5, true)).empty());
}

}  // namespace
}  // namespace neska
