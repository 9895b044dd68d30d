// The dashboard's stock step over the real order computation: incremental, at most every few
// minutes, never while another order run goes on.
#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <string>
#include <thread>

#include "base/tools/date_time.h"
#include "logic/business_logic/menu_process/order_to_supplier.h"
#include "logic/business_logic/menu_process/order_to_supplier_lock.h"
#include "logic/services/use.h"
#include "model/om_api/inventory.h"
#include "model/om_api/item.h"
#include "model/om_api/lookup_code.h"
#include "model/om_client/item_order.h"
#include "screens/ui_gen/dashboard/stat_dash_board.h"
#include "screens/ui_gen/dashboard/ui_gen_dashboard.h"
#include "store/dao_client/inventory_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/item_order_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

class DashboardOrderStepTest : public test::FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        ASSERT_EQ(Use::save("STOCK", true), "");
        LookupCode w = LookupCodeLDAO::create();
        w.code = "W1";
        w.valueAlphas[0] = "W1";
        ASSERT_EQ(LookupCodeLDAO("STOCK").save(w), "");
        for (const char* code : {"A", "B"}) {
            Item it;
            it.itemId = code;
            it.stockMethod = 1;
            it.minStockQty = 5;
            it.sysUId = std::string("uid-dash-") + code;
            ASSERT_EQ(ItemLDAO::justSaveSync(it), "");
        }
    }
    static void addStock(const std::string& itemId, double qty) {
        Inventory inv;
        inv.itemId = itemId;
        inv.warehouseCode = "W1";
        inv.stockQty = qty;
        inv.sysUId = "uid-dash-inv-" + std::to_string(++count);
        ASSERT_EQ(InventoryLDAO::justSaveSync(inv), "");
    }
    static ItemOrder recordOf(const std::string& itemId) {
        for (ItemOrder& r : must(ItemOrderLDAO::getListSync()))
            if (r.itemId == itemId) return r;
        ADD_FAILURE() << itemId;
        return ItemOrder(0, "", "", "");
    }
    static bool flagOf(const std::string& itemId) { return must(ItemLDAO::getByItemIdSync(itemId))->isOrderComputed; }
    // The last dashboard computation of the orders that long ago.
    static void lastComputedMinutesAgo(int64_t minutes) {
        setSetting("no_cache_dashboard_order_computed",
                   DynValue(static_cast<double>(DateTime::nowUtc().addSeconds(-minutes * 60).millisecondsSinceEpoch())));
    }
    StatDashBoard step() {
        StatDashBoard s(2024, 2024);
        UiGenDashboard::_computeStock(s, task);
        return s;
    }

    const BaseBL task = ProcessOrderToSupplier::definition();
    static inline int64_t count = 0;
};

TEST_F(DashboardOrderStepTest, TheStepRecomputesOnlyWhatChangedAndKeepsTheReviewsEdits) {
    EXPECT_EQ(step().stockLowerMin, 2);
    ItemOrder a = recordOf("A");
    a.orderQty = 9;  // edited on the review
    ASSERT_EQ(ItemOrderLDAO::saveSync(a), "");
    addStock("B", 6);
    lastComputedMinutesAgo(6);
    EXPECT_EQ(step().stockLowerMin, 1);
    EXPECT_DOUBLE_EQ(recordOf("A").orderQty, 9);
    EXPECT_DOUBLE_EQ(recordOf("B").orderQty, 0);
}

TEST_F(DashboardOrderStepTest, TheStepComputesAtMostEveryFiveMinutesAndNeverBesideAnotherRun) {
    EXPECT_EQ(step().stockLowerMin, 2);
    addStock("B", 6);
    lastComputedMinutesAgo(4);
    EXPECT_EQ(step().stockLowerMin, 2);  // the counts of the records as they are
    EXPECT_FALSE(flagOf("B"));

    lastComputedMinutesAgo(6);
    std::promise<void> held, release;
    std::thread other([&] {
        const OrderToSupplierLock lock;
        held.set_value();
        release.get_future().wait();
    });
    held.get_future().wait();
    EXPECT_EQ(step().stockLowerMin, 2);
    EXPECT_FALSE(flagOf("B"));
    release.set_value();
    other.join();

    EXPECT_EQ(step().stockLowerMin, 1);
    EXPECT_TRUE(flagOf("B"));
}

}  // namespace
}  // namespace neska
