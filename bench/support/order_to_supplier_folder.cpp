/*
 * Fills a folder with items, stock, minimum stock and document rows on the first call, and only
 * opens it on later ones. Items and their stock records are built in memory and saved in bulk,
 * then the journals, then the rows in slices. Item, supplier and row keys come from a loop index
 * through one helper, so a row names an item by building the same key again. The values follow
 * from that index by remainders, so each fill of the same size gives the same data.
 */
#include "support/order_to_supplier_folder.h"

#include <string>
#include <utility>
#include <vector>

#include "logic/services/use.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/inventory.h"
#include "model/om_api/item.h"
#include "model/om_api/item_min_stock.h"
#include "model/om_api/journal.h"
#include "model/om_api/lookup_code.h"
#include "store/dao_client/item_min_stock_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_sqlite/inventory_sdao.h"
#include "store/dao_sqlite/item_sdao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "support/bench_folder.h"

namespace neska::bench {

namespace {

const int kOrderSupplierItems = bench::sized(100'000, 1'000);
const int kOrderSupplierRows = bench::sized(1'000'000, 10'000);
// Must divide the row count and not exceed it: the fill opens every 50th row (1,000,000 / 20,000,
// and 10,000 / 200 likewise), and a quotient of 0 would mean a division by zero.
const int kOrderSupplierOpenRows = bench::sized(20'000, 200);
constexpr const char* kOrderSupplierFolder = "benchordersupplier";

std::string orderSupplierKey(const char* prefix, int i) { return bench::code(prefix, i, 7); }

}  // namespace

void openOrderToSupplierFolder() {
    bench::openFolder(kOrderSupplierFolder);
    static bool done = false;
    if (done) return;
    done = true;
    bench::check(Use::save("STOCK", true), "stock option");
    for (const char* code : {"W1", "W2"}) {
        LookupCode w = LookupCodeLDAO::create();
        w.code = code;
        w.valueAlphas[0] = code;
        bench::check(LookupCodeLDAO("STOCK").save(w), "warehouse");
    }

    std::vector<Item> items;
    std::vector<Inventory> stock;
    std::vector<ItemMinStock> mins;
    items.reserve(kOrderSupplierItems);
    for (int i = 0; i < kOrderSupplierItems; ++i) {
        Item it;
        it.itemId = orderSupplierKey("IT", i);
        it.names = {"Item " + std::to_string(i)};
        it.stockMethod = 1;
        it.minStockQty = i % 2 == 0 ? 5 : 0;
        it.supplierThirdPartyId = orderSupplierKey("S", i % 50);
        it.sysUId = "uid-" + it.itemId;
        items.push_back(std::move(it));
        for (const char* w : {"W1", "W2"}) {
            Inventory p;
            // The key is built again because the item was moved into its list just above.
            p.itemId = orderSupplierKey("IT", i);
            p.warehouseCode = w;
            p.stockQty = i % 7;
            p.sysUId = "uid-inv-" + p.itemId + w;
            stock.push_back(std::move(p));
            ItemMinStock m;
            m.itemId = orderSupplierKey("IT", i);
            m.warehouseCode = w;
            m.minQty = 3;
            // Item 6 gets 6 in stock, a minimum of 3 and a maximum of 8 in each warehouse; item 7
            // gets 0, 3 and 0.
            m.maxQty = i % 3 == 0 ? 8 : 0;
            m.sysUId = "uid-min-" + m.itemId + w;
            mins.push_back(std::move(m));
        }
    }
    bench::check(ItemSDAO().justSaveAllSync(items), "items");
    bench::check(InventorySDAO().justSaveAllSync(stock), "stock");
    bench::check(ItemMinStockLDAO::justSaveAllSync(mins), "minimum stock");

    for (const auto& [id, type] : std::vector<std::pair<std::string, std::string>>{{"ORD", "CO"}, {"SOR", "SO"}, {"DLV", "CD"}}) {
        Journal j;
        j.journalId = id;
        j.type = type;
        j.sysUId = "uid-jnl-" + id;
        bench::check(JournalSDAO().justSaveSync(j), "journal");
    }
    // Written in slices: a million rows at once would hold them all in memory twice.
    std::vector<DocRow> rows;
    for (int i = 0; i < kOrderSupplierRows; ++i) {
        DocRow r;
        // Row 50 is open and goes to SOR (50 / 50 = 1, odd), row 100 is open and goes to ORD, row
        // 101 is closed and goes to DLV.
        const bool open = i % (kOrderSupplierRows / kOrderSupplierOpenRows) == 0;
        const bool customer = (i / (kOrderSupplierRows / kOrderSupplierOpenRows)) % 2 == 0;
        r.journalId = open ? (customer ? "ORD" : "SOR") : (i % 2 == 0 ? "ORD" : "DLV");
        r.journalType = open ? (customer ? "CO" : "SO") : (i % 2 == 0 ? "CO" : "CD");
        r.status = open ? "" : "D";
        r.itemId = orderSupplierKey("IT", (i * 13) % kOrderSupplierItems);
        r.warehouseCode = i % 3 == 0 ? "W2" : "W1";
        r.qty = 4;
        r.dlv = open ? 1 : 4;
        r.docRowId = orderSupplierKey("R", i);
        r.sysUId = "uid-" + r.docRowId;
        rows.push_back(std::move(r));
        // The second test saves the last slice; with 10,000 rows it is the only one, as 50,000 is
        // never reached.
        if (rows.size() == 50'000 || i + 1 == kOrderSupplierRows) {
            bench::check(DocRowSDAO().justSaveAllSync(rows), "rows");
            rows.clear();
        }
    }
}

}  // namespace neska::bench
