// The third-party lists: a page of 20 cards from a folder of 100,000 third parties (a fifth of them
// suppliers, one in 50 hidden, one in 100 deleted, one in 1,000 a warehouse), as the list page asks
// for it, for each of the five registrations: the first page, a deep page (the list walking on by
// name, and for comparison the same depth asked by offset), a text that a quarter of them hold and
// a text that one holds; beside the common text, what SQLite itself costs for its text index and
// for the walk of the names, bare and with the engine's test of each id. Run by hand:
//   build-<name>/bench/third_party_list_bench
// It works in a temporary folder of its own and removes it at the end.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/dyn_value.h"
#include "model/om_api/list_kinds.h"
#include "screens/simple_form_generator/task.h"
#include "screens/ui_gen/master_data/ui_gen_third_party.h"
#include "store/dao_sqlite/sqlite_schema.h"
#include "store/services/sqlite_service.h"
#include "support/bench_answer.h"
#include "support/bench_folder.h"

using namespace neska;

namespace {

const int kParties = bench::sized(100'000, 1'000);
constexpr int kPage = 20;
constexpr const char* kFolder = "benchthirdparties";

// Names in an order of their own (not the ids'): four trades and a shuffled number.
constexpr const char* kPartiesSql = R"(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)
INSERT INTO [ThirdParty] ([id], [thirdPartyId], [thirdPartyCode], [name], [contactName], [email], [addrCity], [addrZip],
                          [isCustomer], [isSupplier], [warehouseCode], [isHidden], [deleted], [sysUId], [isToSynchronize])
SELECT i, 'TP' || i, 'TP' || i,
       CASE i % 4 WHEN 0 THEN 'Garage ' WHEN 1 THEN 'Bakery ' WHEN 2 THEN 'Workshop ' ELSE 'Florist ' END ||
           printf('%06d', (i * 7919) % 1000003),
       CASE WHEN i % 3 = 0 THEN 'Contact ' || i ELSE '' END, 'info' || i || '@example.be',
       CASE i % 5 WHEN 0 THEN 'Liege' WHEN 1 THEN 'Namur' WHEN 2 THEN 'Mons' WHEN 3 THEN 'Gent' ELSE 'Brugge' END,
       printf('%04d', 1000 + i % 9000),
       CASE WHEN i % 5 = 0 THEN 0 ELSE 1 END, CASE WHEN i % 5 = 0 THEN 1 ELSE 0 END,
       CASE WHEN i % 1000 = 3 THEN 'W' || (i % 7) ELSE '' END,
       CASE WHEN i % 50 = 1 THEN 1 ELSE 0 END, CASE WHEN i % 100 = 2 THEN 1 ELSE 0 END, 'uid-tp-' || i, 0
FROM n)";

void prepare() {
    bench::openFolder(kFolder);
    static bool filled = false;
    if (filled) return;
    bench::check(SqliteService::runInTransaction([] { return SqliteService::tryExecuteSqlSync(kPartiesSql, {kParties}); }),
                 "third parties");
    bench::check(SqliteService::tryExecuteSqlSync("ANALYZE"), "ANALYZE");
    filled = true;
}

using bench::answerOf;

GenCards pageOf(UiGenThirdParty& screen, const std::string& filter, int offset) {
    GenRequest r;
    r.filter = filter;
    r.offset = offset;
    r.count = kPage;
    return answerOf(screen.genListGetCards(r));
}

// Times pages of the list; each iteration asks page(i).
template <typename F>
void runPages(benchmark::State& state, F&& page) {
    int64_t cards = 0;
    for (auto _ : state) {
        const GenCards shown = page();
        if (shown.empty() || shown.front()->objectId == 0) {
            state.SkipWithError("no cards");
            return;
        }
        cards += static_cast<int64_t>(shown.size());
        benchmark::DoNotOptimize(shown);
    }
    state.counters["cards/page"] = static_cast<double>(cards) / static_cast<double>(state.iterations());
}

std::shared_ptr<UiGenThirdParty> screenOf(ThirdPartyType type) {
    return std::make_shared<UiGenThirdParty>(std::string(formNameOf(type)), type);
}

void BM_FirstPage(benchmark::State& state, ThirdPartyType type) {
    prepare();
    auto screen = screenOf(type);
    runPages(state, [&] { return pageOf(*screen, "", 0); });
}

// The list walks on by name to 30 % of the kind's records, then each iteration reads the next page
// (and starts again at the deep page once the list ends).
void BM_DeepPageWalkedByName(benchmark::State& state, ThirdPartyType type, int depth) {
    prepare();
    auto screen = screenOf(type);
    const int deep = depth / kPage * kPage;
    int offset = 0;
    for (; offset < deep; offset += kPage)
        if (pageOf(*screen, "", offset).empty()) break;
    const int start = offset;
    runPages(state, [&] {
        GenCards shown = pageOf(*screen, "", offset);
        offset += kPage;
        if (shown.size() < kPage) {
            for (offset = 0; offset < start; offset += kPage) pageOf(*screen, "", offset);
            if (shown.empty()) shown = pageOf(*screen, "", offset);
        }
        return shown;
    });
}

void BM_DeepPageByOffset(benchmark::State& state, ThirdPartyType type, int depth) {
    prepare();
    auto screen = screenOf(type);
    runPages(state, [&] { return pageOf(*screen, "", depth / kPage * kPage); });
}

void BM_Text(benchmark::State& state, ThirdPartyType type, std::string text) {
    prepare();
    auto screen = screenOf(type);
    runPages(state, [&] { return pageOf(*screen, text, 0); });
}

// What SQLite itself costs for the common text of the whole list, statement by statement: the
// text index's matches (each handed over, as the list takes them), and the role's index walked in
// name order up to the first name that holds the text (counted inside the engine); and that walk
// with each entry's id tested among the matches inside the engine, as a page after a key walks
// (the matches read once, before the timing). The first page looks the matches up in the name
// order that the list keeps in memory.
enum class CommonTextHalf { textIndex, nameWalk, testedWalk };

void BM_CommonTextFloor(benchmark::State& state, CommonTextHalf half) {
    prepare();
    const std::string fts = SqliteSchema::quote(SqliteSchema::textIndex("ThirdParty")->name);
    const std::string matchSql = "SELECT rowid FROM " + fts + " WHERE " + fts + " MATCH ? ORDER BY rowid";
    const SqlValues matchValues{DynValue(std::string("\"Garage\""))};
    std::vector<int64_t> matches;
    if (half == CommonTextHalf::testedWalk)
        bench::check(SqliteService::tryScanSqlSync(
                         matchSql, matchValues, [&] { matches.clear(); },
                         [&](const SqlCursor& c) { matches.push_back(c.integer(0)); }),
                     "matches");
    const SqliteService::IdSet among(matches);
    // The tested walk counts the entries that pass the test (none holds the text before its first
    // name), each entry tested once.
    const std::string walkSql =
        std::string("SELECT count(*) FROM [ThirdParty] WHERE [isHidden] = 0 AND [deleted] = 0 AND [name] < ?") +
        (half == CommonTextHalf::testedWalk ? std::string(" AND ") + SqliteService::IdSet::kFunction + "([id])"
                                            : std::string());
    const bool textIndex = half == CommonTextHalf::textIndex;
    const std::string& sql = textIndex ? matchSql : walkSql;
    const SqlValues values = textIndex ? matchValues : SqlValues{DynValue(std::string("Garage"))};
    int64_t rows = 0;
    for (auto _ : state) {
        int64_t seen = 0;
        bench::check(SqliteService::tryScanSqlSync(
                         sql, values, [&] { seen = 0; },
                         [&](const SqlCursor& c) { seen += textIndex ? 1 : c.integer(0); }),
                     "floor");
        rows = seen;
        benchmark::DoNotOptimize(seen);
    }
    state.counters[textIndex ? "matches" : half == CommonTextHalf::nameWalk ? "entries" : "passed"] =
        static_cast<double>(rows);
}

// The deep page: 30 % of the records of the kind (warehouses: of their few).
int depthOf(ThirdPartyType type) {
    switch (type) {
        case ThirdPartyType::supplier: return kParties / 5 * 3 / 10;
        case ThirdPartyType::warehouse: return kParties / 1000 * 3 / 10;
        case ThirdPartyType::customer:
        case ThirdPartyType::customerPos: return kParties * 4 / 5 * 3 / 10;
        case ThirdPartyType::all: break;
    }
    return kParties * 3 / 10;
}

// The rare text: the e-mail address of one live, shown third party of the kind, half way.
std::string rareOf(ThirdPartyType type) {
    const int half = kParties / 2;
    switch (type) {
        case ThirdPartyType::supplier: return "info" + std::to_string(half / 100 * 100) + "@";
        case ThirdPartyType::warehouse: return "info" + std::to_string(half / 1000 * 1000 + 3) + "@";
        default: break;
    }
    return "info" + std::to_string(half / 100 * 100 + 6) + "@";
}

void registerAll() {
    for (ThirdPartyType type : {ThirdPartyType::all, ThirdPartyType::customer, ThirdPartyType::customerPos,
                                ThirdPartyType::supplier, ThirdPartyType::warehouse}) {
        const std::string name(formNameOf(type));
        const int depth = depthOf(type);
        benchmark::RegisterBenchmark(("BM_FirstPage/" + name).c_str(), BM_FirstPage, type)
            ->Unit(benchmark::kMillisecond)
            ->Apply(bench::minSeconds<1>);
        benchmark::RegisterBenchmark(("BM_DeepPageWalkedByName/" + name).c_str(), BM_DeepPageWalkedByName, type, depth)
            ->Unit(benchmark::kMillisecond)
            ->Apply(bench::minSeconds<1>);
        benchmark::RegisterBenchmark(("BM_DeepPageByOffset/" + name).c_str(), BM_DeepPageByOffset, type, depth)
            ->Unit(benchmark::kMillisecond)
            ->Apply(bench::minSeconds<1>);
        // Every warehouse is a florist.
        benchmark::RegisterBenchmark(("BM_CommonText/" + name).c_str(), BM_Text, type,
                                     std::string(type == ThirdPartyType::warehouse ? "Florist" : "Garage"))
            ->Unit(benchmark::kMillisecond)
            ->Apply(bench::minSeconds<1>);
        benchmark::RegisterBenchmark(("BM_RareText/" + name).c_str(), BM_Text, type, rareOf(type))
            ->Unit(benchmark::kMillisecond)
            ->Apply(bench::minSeconds<1>);
    }
    benchmark::RegisterBenchmark("BM_CommonTextFloor/TextIndex", BM_CommonTextFloor, CommonTextHalf::textIndex)
        ->Unit(benchmark::kMillisecond)
        ->Apply(bench::minSeconds<1>);
    benchmark::RegisterBenchmark("BM_CommonTextFloor/NameWalk", BM_CommonTextFloor, CommonTextHalf::nameWalk)
        ->Unit(benchmark::kMillisecond)
        ->Apply(bench::minSeconds<1>);
    benchmark::RegisterBenchmark("BM_CommonTextFloor/TestedWalk", BM_CommonTextFloor, CommonTextHalf::testedWalk)
        ->Unit(benchmark::kMillisecond)
        ->Apply(bench::minSeconds<1>);
}

}  // namespace

int main(int argc, char** argv) {
    registerAll();
    return bench::runBenchmarks(argc, argv);
}
