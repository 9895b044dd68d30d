// The record store against the database underneath it. Run by hand:
//   build-<name>/bench/sqlite_bench
// It works in a temporary folder of its own and removes it at the end.

#include <benchmark/benchmark.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/services/file_tools.h"
#include "base/services/log_service.h"
#include "base/tools/date_time.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/string_tools.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/services/sqlite_service.h"
#include "support/bench_folder.h"

namespace fs = std::filesystem;
using namespace neska;

using bench::openFolder;

namespace {

// Sizes items(), the rows/s counters and the count test in BM_ListSearchItems, so filling and
// checking agree on one number.
const int kItems = bench::sized(100'000, 1'000);
const int kDocs = bench::sized(1'000'000, 2'000);
// Also the name of the database file: BM_RawInsertItems opens benchitems.db in this folder. The
// documents have a folder of their own, so emptying Item never costs a refill of them.
constexpr const char* kItemFolder = "benchitems";
constexpr const char* kDocFolder = "benchdocs";

// Best time of one iteration of each way of storing the items, for the ratio printed at the end.
double bestStoreSeconds = 0.0;
double bestRawSeconds = 0.0;
// In all three, 0.0 means not measured: the first timing replaces it whatever its size, and main
// leaves out a ratio when one of its sides did not run.
double bestRawOnceSeconds = 0.0;

// The filling and the lookups both build their codes here, so a key drawn at random has the same
// text as the stored one.
std::string key(const char* prefix, int i) { return bench::code(prefix, i, 7); }

// Everything derives from i, so each run stores the same rows. The cycles nest: 50 families is a
// multiple of 5 colours, so a family has one colour. Item 6 is in family 6, "Shirt blue 6", at 10
// + 6 * 0.25 = 11.50.
std::vector<Item> makeItems() {
    const DateTime stamp = DateTime::local(2024, 5, 17, 10, 30);
    const char* colours[] = {"red", "blue", "green", "black", "white"};
    std::vector<Item> items;
    items.reserve(kItems);
    for (int i = 0; i < kItems; ++i) {
        Item it;
        it.itemId = key("IT", i);
        it.names = {"Shirt " + std::string(colours[i % 5]) + " " + std::to_string(i), "Chemise " + std::to_string(i)};
        it.familyCode = key("FAM", i % 50);
        it.unit = "pc";
        it.salePrice = 10.0 + (i % 100) * 0.25;
        it.salePrices = {it.salePrice, it.salePrice + 1.0};
        it.supplierThirdPartyId = key("SUP", i % 300);
        it.isToSynchronize = true;
        it.sysCreationDateTime = stamp;
        it.sysModificationDateTime = stamp;
        it.sysCreationUserId = "AB admin";
        it.sysModificationUserId = "AB admin";
        it.sysUId = "uid-" + it.itemId;
        items.push_back(std::move(it));
    }
    return items;
}

// Built on the first call and shared from then on; the benchmarks that save through the store work
// on a copy.
const std::vector<Item>& items() {
    static const std::vector<Item> all = makeItems();
    return all;
}

std::string listText(const std::vector<double>& values) {
    std::vector<std::string> parts;
    for (double v : values) parts.push_back(NumericTools::removeZeroDecimals(v, 2));
    return StringTools::join(parts, "|");
}

// (a) 100,000 items in one transaction through the store.
void BM_StoreItems(benchmark::State& state) {
    openFolder(kItemFolder);
    ItemSDAO store;
    std::vector<Item> batch = items();
    for (auto _ : state) {
        // Emptying the table stays out of both clocks: the benchmark's is paused, and the one
        // below starts after it resumes.
        state.PauseTiming();
        store.deleteAllSync();
        state.ResumeTiming();
        // A clock of its own, because the ratio in main needs the best single iteration and the
        // benchmark reports an average.
        const auto start = std::chrono::steady_clock::now();
        std::string e = store.justSaveAllSync(batch);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!e.empty()) state.SkipWithError(e.c_str());
        if (bestStoreSeconds == 0.0 || seconds < bestStoreSeconds) bestStoreSeconds = seconds;
    }
    // The library multiplies the value by the iterations and divides by the time: 3 iterations of
    // 100,000 rows in 6 s give 50,000 rows/s.
    state.counters["rows/s"] = benchmark::Counter(kItems, benchmark::Counter::kIsIterationInvariantRate);
}

// The baseline: the same rows and columns through one prepared insert, bound by hand. With
// range 1 the text index is filled as a batch of the store fills it: its insert and update
// triggers taken out inside the transaction, one statement for all the rows, the triggers back.
void BM_RawInsertItems(benchmark::State& state) {
    openFolder(kItemFolder);
    SqliteService::close();  // the raw connection alone writes
    const fs::path path = FileTools::getDbDir(kItemFolder) / (std::string(kItemFolder) + ".db");
    // Without OPEN_CREATE a missing file throws, so openFolder has to come first.
    SQLite::Database db(path.string(), SQLite::OPEN_READWRITE);
    // WAL mode is kept in the file, but synchronous belongs to the connection and has to be set on
    // this one.
    db.exec("PRAGMA journal_mode = WAL;PRAGMA synchronous = NORMAL;");
    const bool indexOnce = state.range(0) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        // The two triggers are in place here in every iteration, since the previous one created
        // them again before its commit.
        db.exec("DELETE FROM Item");
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        // Triggers are transactional in SQLite: if anything below throws, the destructor rolls
        // back and the dropped ones return with the old state.
        SQLite::Transaction tx(db);
        std::vector<std::string> triggers;
        if (indexOnce) {
            // The creation texts must be read before the drop, which removes their rows from
            // sqlite_master.
            SQLite::Statement read(db,
                                   "SELECT [sql] FROM sqlite_master WHERE [type] = 'trigger' AND [name] IN "
                                   "('fts_item_insert', 'fts_item_update')");
            while (read.executeStep()) triggers.push_back(read.getColumn(0).getString());
            db.exec("DROP TRIGGER [fts_item_insert]; DROP TRIGGER [fts_item_update];");
        }
        // Prepared after the drop: SQLite compiles triggers into the insert, so an earlier
        // statement would have to be compiled again.
        SQLite::Statement insert(
            db,
            "INSERT INTO Item ([itemId], [names], [familyCode], [unit], [salePrice], [salePrices], "
            "[supplierThirdPartyId], [isToSynchronize], [sysCreationDateTime], [sysModificationDateTime], "
            "[sysCreationUserId], [sysModificationUserId], [sysUId]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (const Item& it : items()) {
            insert.bind(1, it.itemId);
            // SQLiteCpp copies a bound std::string, so this temporary may end before exec.
            insert.bind(2, StringTools::join(it.names, "|"));
            insert.bind(3, it.familyCode);
            insert.bind(4, it.unit);
            insert.bind(5, it.salePrice);
            insert.bind(6, listText(it.salePrices));
            insert.bind(7, it.supplierThirdPartyId);
            // isToSynchronize, which makeItems sets to true on every item.
            insert.bind(8, int64_t{1});
            insert.bind(9, static_cast<int64_t>(it.sysCreationDateTime->millisecondsSinceEpoch()));
            insert.bind(10, static_cast<int64_t>(it.sysModificationDateTime->millisecondsSinceEpoch()));
            insert.bind(11, it.sysCreationUserId);
            insert.bind(12, it.sysModificationUserId);
            insert.bind(13, it.sysUId);
            insert.exec();
            // SQLite refuses new bindings on a statement that has been stepped and not reset.
            insert.reset();
        }
        if (indexOnce) {
            // rowid takes the item's id, which ties each text entry to its row.
            db.exec("INSERT INTO [fts_item] (rowid, [itemId], [names], [analyticsIds], [familyCode]) SELECT [id], "
                    "[itemId], [names], [analyticsIds], [familyCode] FROM [Item] ORDER BY [id]");
            for (const std::string& create : triggers) db.exec(create);
        }
        // The commit is part of the time, as it is for the store, whose save includes its own
        // transaction.
        tx.commit();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        double& best = indexOnce ? bestRawOnceSeconds : bestRawSeconds;
        if (best == 0.0 || seconds < best) best = seconds;
    }
    state.counters["rows/s"] = benchmark::Counter(kItems, benchmark::Counter::kIsIterationInvariantRate);
}

// (b) One page of a list search over the 100,000 items: two filters, a free-text search and a sort.
void BM_ListSearchItems(benchmark::State& state) {
    openFolder(kItemFolder);
    ItemSDAO store;
    // A failed count gives -1 and so refills. After BM_RawInsertItems the rows are already there;
    // run alone, this benchmark stores them itself.
    if (store.countAllSync().valueOr(-1) != kItems) {
        store.deleteAllSync();
        std::vector<Item> batch = items();
        bench::check(store.justSaveAllSync(batch), "items");
    }
    size_t found = 0;
    for (auto _ : state) {
        // Family 6 holds the items with i % 50 = 6, all of them blue: 2,000 of 100,000. Their
        // prices are 11.50 (i % 100 = 6) or 24.00 (i % 100 = 56), so the descending sort starts
        // with 1,000 ties at 24.00, and itemId decides which 50 make the page.
        auto page = store.getListFilterSync({.count = 50,
                                             .filters = {{"deleted", false}, {"familyCode", key("FAM", 6)}},
                                             .listSearchProperties = {"itemId", "names"},
                                             .search = "blue",
                                             .sortProperties = {SqlSortProperty::desc("salePrice"),
                                                                SqlSortProperty::asc("itemId")}});
        // Keeps the last page's size; a failed search shows as 0.
        found = page.ok() ? page.value().size() : 0;
        benchmark::DoNotOptimize(page);
    }
    state.counters["found"] = static_cast<double>(found);
}

// (c) Documents: a table of 1,000,000 rows, looked up by business key and by cross-device id.
void fillDocs() {
    openFolder(kDocFolder);
    DocSDAO store;
    // The library may call a benchmark several times to settle its iterations, and two benchmarks
    // share this table; only the first call pays for the filling.
    if (store.countAllSync().valueOr(-1) == kDocs) return;
    store.deleteAllSync();
    const DateTime day = DateTime::local(2024, 1, 1);
    std::vector<Doc> chunk;
    for (int i = 0; i < kDocs; ++i) {
        Doc d;
        d.docId = key("DOC", i);
        d.journalId = "INV";
        d.number = i + 1;
        d.journalType = "CI";
        d.date = day;
        d.thirdPartyId = key("CUS", i % 5000);
        d.thirdPartyName = "Customer " + std::to_string(i % 5000);
        d.amountToPay = 100.0 + i % 1000;
        d.sysUId = "uid-" + d.docId;
        chunk.push_back(std::move(d));
        // Saving in chunks bounds the memory held. 1,000,000 documents make ten full chunks and
        // leave the last call an empty list; 2,000 never fill one and are all stored by that last
        // call.
        if (chunk.size() == 100'000) {
            bench::check(store.justSaveAllSync(chunk), "documents");
            chunk.clear();
        }
    }
    bench::check(store.justSaveAllSync(chunk), "documents");
}

void BM_DocByKey(benchmark::State& state) {
    fillDocs();
    DocSDAO store;
    std::mt19937 random(42);
    // Both ends are included, hence kDocs - 1: each key drawn exists, and a miss is an error. The
    // fixed seed repeats the same sequence of keys in every run.
    std::uniform_int_distribution<int> pick(0, kDocs - 1);
    for (auto _ : state) {
        auto doc = store.getByKeySync(key("DOC", pick(random)));
        if (!doc.ok() || !doc.value()) state.SkipWithError("document not found");
        benchmark::DoNotOptimize(doc);
    }
}

void BM_DocBySysUId(benchmark::State& state) {
    fillDocs();
    DocSDAO store;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, kDocs - 1);
    for (auto _ : state) {
        // The prefix must stay the one fillDocs puts before docId.
        auto doc = store.getBySysUIdSync("uid-" + key("DOC", pick(random)));
        if (!doc.ok() || !doc.value()) state.SkipWithError("document not found");
        benchmark::DoNotOptimize(doc);
    }
}

BENCHMARK(BM_StoreItems)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<3>);
// Argument 0 leaves the triggers to index row by row, 1 fills the text index once.
BENCHMARK(BM_RawInsertItems)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<3>);
BENCHMARK(BM_ListSearchItems)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocByKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DocBySysUId)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, [] {
        if (bestStoreSeconds > 0.0 && bestRawSeconds > 0.0)
            std::printf("\nStoring %d items: store %.3f s, raw prepared insert %.3f s, ratio %.2f\n", kItems,
                        bestStoreSeconds, bestRawSeconds, bestStoreSeconds / bestRawSeconds);
        // Tested apart from the first ratio, since a filter can select just one of the two
        // arguments. Above 1 the store is the slower: 3 s against 2 s prints 1.50.
        if (bestStoreSeconds > 0.0 && bestRawOnceSeconds > 0.0)
            std::printf("Storing %d items: store %.3f s, raw prepared insert with the text index filled once %.3f s, "
                        "ratio %.2f\n",
                        kItems, bestStoreSeconds, bestRawOnceSeconds, bestStoreSeconds / bestRawOnceSeconds);
    });
}
