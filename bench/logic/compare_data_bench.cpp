// The comparison of the local store with the server: 50,000 items on the server (a table server
// on 127.0.0.1) against the same 50,000 items in the local store, one in a hundred with another
// price, the 21 other tables empty. The run goes in place, as its worker runs it: one read of
// each table, one local lookup per server record, the local server ids checked against the
// server's in a hash set, progress saved every 100 records, the sheet of 500 rows stored.
// Run by hand:
//   build-rel/bench/compare_data_bench
// It works in a temporary folder of its own and removes it at the end.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/services/session_service.h"
#include "base/tools/date_time.h"
#include "logic/business_logic/base_bl.h"
#include "logic/business_logic/menu_tools/developer/compare_data_bl.h"
#include "model/om_api/item.h"
#include "model/om_client/process_bl.h"
#include "store/dao/item_dao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/unit_of_work.h"
#include "store/dao_sqlite/sqlite_record_map.h"
#include "store/services/sqlite_service.h"
#include "support/bench_folder.h"
#include "support/import_server.h"

using namespace neska;

namespace {

const int64_t kItems = bench::sized<int64_t>(50'000, 500);
constexpr int64_t kDifferentEvery = 100;
constexpr const char* kFolder = "benchcompare";
constexpr const char* kToken = "tok-bench-0123456789";
constexpr const char* kSentinel = "987654321";
constexpr int64_t kSentinelId = 987654321;

const std::vector<std::string> kOtherTables = {"rights", "agentpos", "anastru", "anacode", "barcode", "lotser",
                                               "colrange", "color",  "field",   "discount", "dochead", "docdet",
                                               "docpay", "price",    "jnl",     "incodes",  "category", "cust",
                                               "user",   "ugroup",   "attach"};

DateTime stamp() { return DateTime::local(2024, 5, 17, 10, 30); }

// The item of that server id; the sentinel in the template stands where the id goes.
Item itemOf(int64_t id, const std::string& idText) {
    Item it;
    it.externalIntId = id;
    it.sysUId = "uid-item-" + idText;
    it.itemId = "IT" + idText;
    it.names = {"Shirt " + idText, "Chemise"};
    it.familyCode = "FAM01";
    it.unit = "pc";
    it.salePrice = 10.0;
    it.salePrices = {10.0, 11.0};
    it.tariffQtys = {1, 10};
    it.supplierThirdPartyId = "SUP001";
    it.stockMethod = 1;
    it.sysCreationDateTime = stamp();
    it.sysModificationDateTime = stamp();
    it.sysCreationUserId = "bench";
    it.sysModificationUserId = "bench";
    return it;
}

bench::ImportServer& server() {
    static bench::ImportServer* s = [] {
        auto* made = new bench::ImportServer();
        const bench::RowTemplate row(itemOf(kSentinelId, kSentinel).toJsonText(), kSentinel);
        std::vector<int64_t> ids;
        for (int64_t i = 1; i <= kItems; ++i) ids.push_back(i);
        // The run reads without a filter: the server answers the "changed" list, here all of them.
        made->addTable("art", {row, kItems, row, ids});
        for (const std::string& code : kOtherTables)
            made->addTable(code, {bench::RowTemplate("{}", kSentinel), 0, bench::RowTemplate("{}", kSentinel), {}});
        made->start();
        return made;
    }();
    return *s;
}

void openCloudFolder() {
    CloudDbAccess access;
    access.dbType = "logistics";
    access.dbName = kFolder;
    access.prefixId = "BE";
    access.dbToken = kToken;
    SessionService::setCloudDbAccess(access);
    SessionService::setBaseUrl(server().baseUrl());
    if (!SqliteService::isOpen() && !SqliteService::open(kFolder)) {
        std::fprintf(stderr, "cannot open %s: %s\n", kFolder, SqliteService::lastError.c_str());
        std::exit(1);
    }
}

// The local items, once: the server's, with another price on one in a hundred.
void storeLocalItems() {
    static bool done = false;
    if (done) return;
    done = true;
    UnitOfWork::setExportStarter({});
    std::vector<Item> items;
    items.reserve(static_cast<size_t>(kItems));
    for (int64_t i = 1; i <= kItems; ++i) {
        Item it = itemOf(i, std::to_string(i));
        if (i % kDifferentEvery == 0) it.salePrice = 9.0;
        items.push_back(std::move(it));
    }
    bench::check(ItemLDAO::justSaveAllSync(items), "storing the local items");
}

std::map<std::string, double> best;

void BM_CompareItems(benchmark::State& state) {
    openCloudFolder();
    storeLocalItems();
    const BaseBL task = CompareDataBL::definition();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const ProcessBL run = task.run({{"withDateTime", true}, {"onlyDoc", false}}, false);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (run.status != 2) {
            state.SkipWithError(("the run ended with status " + std::to_string(run.status) + ": " + run.errorMessage).c_str());
            break;
        }
        if (run.rowCount != kItems / kDifferentEvery) {
            state.SkipWithError(("rows " + std::to_string(run.rowCount)).c_str());
            break;
        }
        auto [it, added] = best.emplace("compare " + std::to_string(kItems) + " items", seconds);
        if (!added && seconds < it->second) it->second = seconds;
        state.counters["rows"] = static_cast<double>(run.rowCount);
    }
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(kItems), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CompareItems)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<3>);

// The parts of the run alone: the server's list read and turned into records, and one local
// lookup by server id for each of its records.
void BM_ServerListOnly(benchmark::State& state) {
    openCloudFolder();
    for (auto _ : state) {
        const std::optional<std::vector<Item>> list = ItemDAO::getList(SessionService::apiParam(), std::nullopt, std::string());
        if (!list || static_cast<int64_t>(list->size()) != kItems) {
            state.SkipWithError("the server's list is not whole");
            break;
        }
    }
}
BENCHMARK(BM_ServerListOnly)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<3>);

void BM_LocalLookupsOnly(benchmark::State& state) {
    openCloudFolder();
    storeLocalItems();
    for (auto _ : state) {
        // As the run reads them: the list lengths asked once.
        RecordReadBatch batch;
        int64_t found = 0;
        for (int64_t i = 1; i <= kItems; ++i) found += ItemLDAO::getByExternalIdSync(i).valueOr(std::nullopt) ? 1 : 0;
        if (found != kItems) {
            state.SkipWithError("a local item is missing");
            break;
        }
    }
}
BENCHMARK(BM_LocalLookupsOnly)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<3>);

}  // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, [] {
        for (const auto& [name, seconds] : best) std::printf("%s: best %.2f s (target 10 s)\n", name.c_str(), seconds);
    });
}
