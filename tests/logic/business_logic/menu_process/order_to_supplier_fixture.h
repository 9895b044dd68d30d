/*
 * Stores warehouses, items, stock, minimum stock and order rows straight into a test folder, runs
 * the order computation on them and reads the resulting records back. A test normally stores its
 * warehouses and settings first, then items and their sources, then calls a compute helper, and
 * only then looks at records or item flags. The storing helpers check that their save returned an
 * empty error text. The readers go to the store at each call, so they show what a run or a later
 * save left there, not the objects the test still holds.
 */
#pragma once

#include <gtest/gtest.h>

#include <any>
#include <optional>
#include <string>
#include <vector>

#include "base/services/cache_service.h"
#include "logic/business_logic/menu_process/order_to_supplier.h"
#include "logic/services/settings/settings.h"
#include "logic/services/use.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/inventory.h"
#include "model/om_api/item.h"
#include "model/om_api/item_min_stock.h"
#include "model/om_api/lookup_code.h"
#include "model/om_client/item_order.h"
#include "model/om_client/process_bl.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/inventory_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/item_min_stock_ldao.h"
#include "store/dao_client/item_order_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "support/doc_fixture.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska::test {

// A folder with stock-managed items, their stock, minimum stock and open order rows stored as
// they are, and the runs of the order computation awaited in place.
class OrderToSupplierFixture : public FolderTest {
protected:
    struct Warehouse {
        std::string code;
        bool notForSale = false;
        bool notInBackOrders = false;
    };

    // Adds to the warehouses already stored, so a test whose set-up made W1 gets a second one by
    // passing only W2.
    static void warehouses(const std::vector<Warehouse>& list) {
        LookupCodeLDAO table("STOCK");
        for (const Warehouse& w : list) {
            LookupCode c = LookupCodeLDAO::create();
            c.code = w.code;
            c.valueAlphas[0] = w.code;
            // The flags go by position: index 3 keeps a warehouse out of the back orders and index
            // 4 marks it not for sale, the reverse of their order in the struct.
            c.valueBooleans = {false, false, false, w.notInBackOrders, w.notForSale};
            ASSERT_EQ(table.save(c), "");
        }
    }
    static void backOrdersByWarehouse(bool on) {
        ASSERT_EQ(Settings::save("BACK_ORDER_BY_DEPOT", on), "");
        // Without this, a setting cached by an earlier run in the same test could outlive the
        // change.
        CacheService::clear();
    }
    static void sizes() {
        ASSERT_EQ(Use::save("SIZE", true), "");
        storeSizeGridG3();
    }

    static Item item(const std::string& code, double minQty = 0, double maxQty = 0, const std::string& grid = "",
                     const std::string& supplier = "") {
        Item it;
        it.itemId = code;
        it.names = {"Name " + code};
        it.stockMethod = 1;
        it.minStockQty = minQty;
        it.maxStockQty = maxQty;
        it.sizeGridId = grid;
        it.supplierThirdPartyId = supplier;
        it.purchasePrice = 2.5;
        // Built from the code, so a test must give each item a different code; the other helpers
        // take theirs from the counter.
        it.sysUId = "uid-item-" + code;
        EXPECT_EQ(ItemLDAO::justSaveSync(it), "");
        return it;
    }
    static void stock(const std::string& itemId, const std::string& warehouse, double qty,
                      const std::vector<double>& qtys = {}, const std::string& color = "") {
        Inventory inv;
        inv.itemId = itemId;
        inv.colorId = color;
        inv.warehouseCode = warehouse;
        inv.stockQty = qty;
        inv.stockQtys = qtys;
        inv.sysUId = "uid-inv-" + std::to_string(++counter);
        EXPECT_EQ(InventoryLDAO::justSaveSync(inv), "");
    }
    static void minStock(const std::string& itemId, const std::string& warehouse, double minQty, double maxQty = 0,
                         const std::vector<double>& mins = {}, const std::vector<double>& maxs = {}) {
        ItemMinStock m;
        m.itemId = itemId;
        m.warehouseCode = warehouse;
        m.minQty = minQty;
        m.maxQty = maxQty;
        m.minQtys = mins;
        m.maxQtys = maxs;
        m.sysUId = "uid-min-" + std::to_string(++counter);
        EXPECT_EQ(ItemMinStockLDAO::justSaveSync(m), "");
    }
    // An open row of a customer ("CO") or supplier ("SO") order.
    static DocRow openRow(const std::string& type, const std::string& itemId, double qty, double dlv = 0,
                          const std::string& warehouse = "", const std::vector<double>& qtys = {},
                          const std::vector<double>& dlvs = {}) {
        DocRow r;
        // Any type but "CO" gets the journal "SOR", also "CD" or "CI". A test that needs another
        // journal changes the returned row and saves it again.
        r.journalId = type == "CO" ? "ORD" : "SOR";
        r.journalType = type;
        r.itemId = itemId;
        r.qty = qty;
        r.dlv = dlv;
        r.qtys = qtys;
        r.dlvs = dlvs;
        r.warehouseCode = warehouse;
        r.docRowId = "row-" + std::to_string(++counter);
        r.sysUId = "uid-" + r.docRowId;
        EXPECT_EQ(DocRowLDAO::justSaveSync(r), "");
        // Returned after the save, so a test can change or delete this very row later.
        return r;
    }

    static ProcessBL compute(ProcessOrderToSupplierParameters p = {}) {
        IsolateArgs args;
        args["parameters"] = p;
        // The second argument false runs the process in place, so its records and status are final
        // when this returns. The sheet parameter also picks which definition runs.
        return ProcessOrderToSupplier::definition(p.showNeskaSheet).run(args, false);
    }
    static ProcessBL computeAll() {
        ProcessOrderToSupplierParameters p;
        p.recomputeAll = true;
        return compute(p);
    }
    static std::vector<ItemOrder> records() { return must(ItemOrderLDAO::getListSync()); }
    static std::vector<ItemOrder> recordsOf(const std::string& itemId) {
        std::vector<ItemOrder> out;
        // Moving out of the loop variable is fine because the list is a temporary that belongs to
        // this loop alone.
        for (ItemOrder& r : records())
            if (r.itemId == itemId) out.push_back(std::move(r));
        return out;
    }
    // An empty colour matches only a record without colour. When nothing matches, the test is
    // marked failed but goes on with an empty record, so further failures may follow from the
    // first.
    static ItemOrder recordOf(const std::string& itemId, const std::string& warehouse, const std::string& color = "") {
        for (ItemOrder& r : records())
            if (r.itemId == itemId && r.warehouseCode == warehouse && r.colorId == color) return r;
        ADD_FAILURE() << "no record " << itemId << "/" << color << "/" << warehouse;
        return ItemOrder(0, "", "", "");
    }
    static bool flagOf(const std::string& itemId) {
        std::optional<Item> it = must(ItemLDAO::getByItemIdSync(itemId));
        EXPECT_TRUE(it.has_value()) << itemId;
        return it && it->isOrderComputed;
    }

    // Shared by stock, minimum stock and order rows and not reset between tests, so the ids made
    // from it do not repeat within one test program.
    static inline int64_t counter = 0;
};

}  // namespace neska::test
