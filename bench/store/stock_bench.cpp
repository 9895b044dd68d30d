// The stock table under load. Run by hand:
//   build-<name>/bench/stock_bench
// It works in a temporary folder of its own and removes it at the end.
//
// 200,000 stock positions (20,000 items in 5 colours and 2 warehouses): their first full import,
// an import that matches each incoming position with the local one, and the stock movements of
// one 1,000-row document, each with and without the index of the four key texts.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/services/log_service.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "store/dao_client/inventory_ldao.h"
#include "store/dao_sqlite/inventory_sdao.h"
#include "store/dao_sqlite/sqlite_schema.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/services/sqlite_service.h"
#include "support/bench_folder.h"

using namespace neska;

namespace {

const int kItems = bench::sized(20'000, 200);
constexpr int kColours = 5;
constexpr int kWarehouses = 2;
const int kPositions = kItems * kColours * kWarehouses;
const int kDocRows = bench::sized(1'000, 100);
constexpr const char* kFolder = "benchstock";
const char* const kColourIds[kColours] = {"red", "blue", "green", "black", "white"};
const char* const kWarehouseIds[kWarehouses] = {"A", "B"};
const std::vector<std::string> kKeyIndex = {"itemId", "colorId", "warehouseCode", "batchSerialNumber"};

std::string key(const char* prefix, int i) { return bench::code(prefix, i, 6); }

std::vector<Inventory> makePositions() {
    std::vector<Inventory> out;
    out.reserve(kPositions);
    for (int i = 0; i < kItems; ++i)
        for (const char* colour : kColourIds)
            for (const char* warehouse : kWarehouseIds) {
                Inventory p;
                p.itemId = key("IT", i);
                p.colorId = colour;
                p.warehouseCode = warehouse;
                p.stockQty = 10;
                p.stockQtys = {10};
                p.externalIntId = static_cast<int64_t>(out.size()) + 1;
                p.sysUId = "uid-" + p.itemId + colour + warehouse;
                out.push_back(std::move(p));
            }
    return out;
}

const std::vector<Inventory>& positions() {
    static const std::vector<Inventory> all = makePositions();
    return all;
}

void setKeyIndex(bool on) {
    const std::string name = SqliteSchema::indexName("Inventory", kKeyIndex);
    if (on)
        bench::check(SqliteService::createOneIndex("Inventory", kKeyIndex), "the inventory key index");
    else
        SqliteService::tryExecuteSql("DROP INDEX IF EXISTS " + SqliteSchema::quote(name));
}

// The folder with its items and journal once, and the 200,000 positions.
void prepare() {
    bench::openFolder(kFolder);
    ItemSDAO items;
    if (items.countAllSync().valueOr(0) != kItems) {
        items.deleteAllSync();
        std::vector<Item> all;
        for (int i = 0; i < kItems; ++i) {
            Item it;
            it.itemId = key("IT", i);
            it.stockMethod = 1;
            it.sysUId = "uid-" + it.itemId;
            all.push_back(std::move(it));
        }
        bench::check(items.justSaveAllSync(all), "items");
        Journal j;
        j.journalId = "SDL";
        j.type = "SD";
        j.sysUId = "uid-jnl-SDL";
        bench::check(JournalSDAO().justSaveSync(j), "journal");
    }
    InventorySDAO store;
    if (store.countAllSync().valueOr(0) != kPositions) {
        store.deleteAllSync();
        std::vector<Inventory> all = positions();
        bench::check(store.justSaveAllSync(all), "stock positions");
    }
}

// The first full import: every position in one transaction into an empty table.
void BM_StockImportFull(benchmark::State& state) {
    prepare();
    setKeyIndex(state.range(0) != 0);
    InventorySDAO store;
    for (auto _ : state) {
        state.PauseTiming();
        store.deleteAllSync();
        std::vector<Inventory> all = positions();
        state.ResumeTiming();
        if (std::string e = InventoryLDAO::justSaveAllSync(all); !e.empty()) state.SkipWithError(e.c_str());
    }
    setKeyIndex(true);
    state.counters["rows/s"] = benchmark::Counter(kPositions, benchmark::Counter::kIsIterationInvariantRate);
}

// A change import: each incoming position matched with the local one (getLocalObject) and stored
// over it, in one transaction. Without the index only a sample is run: a match then reads the table.
void BM_StockImportMatched(benchmark::State& state) {
    prepare();
    const bool indexed = state.range(0) != 0;
    setKeyIndex(indexed);
    const int count = indexed ? kPositions : 500;
    const int stride = kPositions / count;  // the sample spread over the whole table
    for (auto _ : state) {
        std::string error = SqliteService::runInTransaction([&]() -> std::string {
            for (int i = 0; i < count; ++i) {
                Inventory incoming = positions()[static_cast<size_t>(i) * static_cast<size_t>(stride)];
                Result<std::optional<Inventory>> local = InventoryLDAO::getLocalObject(incoming);
                if (!local.ok()) return local.error();
                if (local.value()) incoming.id = local.value()->id;
                incoming.stockQty += 1;
                if (std::string e = InventoryLDAO::justSaveSync(incoming); !e.empty()) return e;
            }
            return "";
        });
        if (!error.empty()) state.SkipWithError(error.c_str());
    }
    setKeyIndex(true);
    state.counters["rows"] = count;
    state.counters["rows/s"] = benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate);
}

std::vector<DocRow> documentRows() {
    std::vector<DocRow> rows;
    for (int i = 0; i < kDocRows; ++i) {
        DocRow r;
        r.itemId = key("IT", (i * 17) % kItems);
        r.colorId = kColourIds[i % kColours];
        r.warehouseCode = kWarehouseIds[i % kWarehouses];
        r.qty = 2;
        rows.push_back(std::move(r));
    }
    return rows;
}

// The stock movements of one 1,000-row supplier delivery (one transaction).
void BM_DocumentStock(benchmark::State& state) {
    prepare();
    setKeyIndex(state.range(0) != 0);
    Doc doc;
    doc.journalId = "SDL";
    doc.journalType = "SD";
    for (auto _ : state) {
        std::vector<DocRow> rows = documentRows();
        if (std::string e = InventoryLDAO::addRowsStock(doc, rows); !e.empty()) state.SkipWithError(e.c_str());
    }
    setKeyIndex(true);
    state.counters["rows/s"] = benchmark::Counter(kDocRows, benchmark::Counter::kIsIterationInvariantRate);
}

// The same rows each moved on its own (a transaction per row), for comparison.
void BM_DocumentStockRowByRow(benchmark::State& state) {
    prepare();
    for (auto _ : state) {
        for (DocRow& r : documentRows())
            if (std::string e = InventoryLDAO::updateRow(r, 1); !e.empty()) state.SkipWithError(e.c_str());
    }
    state.counters["rows/s"] = benchmark::Counter(kDocRows, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_StockImportFull)->ArgName("index")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<3>);
BENCHMARK(BM_StockImportMatched)->ArgName("index")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DocumentStock)->ArgName("index")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentStockRowByRow)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
