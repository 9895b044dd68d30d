// The lookup-code screen: a page of 20 codes of a table holding 100,000 (beside a VAT table of 40
// codes), as the list page asks for it: the first page, a text that a quarter of the codes hold and
// a text that one holds; the VAT drop-down's list of one type and region; a code's drop-down
// display. Run by hand:
//   build-<name>/bench/lookup_code_bench
// It works in a temporary folder of its own and removes it at the end.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/tools/dyn_value.h"
#include "base/tools/result.h"
#include "model/om_api/lookup_code.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/task.h"
#include "screens/ui_gen/master_data/ui_gen_lookup_code.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "store/services/sqlite_service.h"
#include "support/bench_answer.h"
#include "support/bench_folder.h"

using namespace neska;

namespace {

const int kCodes = bench::sized(100'000, 1'000);
constexpr int kVatCodes = 40;
constexpr int kPage = 20;
constexpr const char* kFolder = "benchlookupcodes";
constexpr const char* kTable = "PACKAGING";

struct Fixture {
    std::int64_t table = 0;
    std::int64_t vat = 0;
    std::int64_t someCode = 0;
};

// Codes in an order of their own (not the ids'); a quarter of them are boxes.
LookupCode packaging(std::int64_t tableNumber, int i) {
    LookupCode c = LookupCodeLDAO::create();
    c.lookupTableId = tableNumber;
    c.code = bench::code("P", (i * 7919) % 1'000'003);
    c.valueAlphas.at(0) = c.code;
    const char* kinds[] = {"Box of ", "Crate of ", "Pallet of ", "Bag of "};
    c.valueAlphas.at(1) = kinds[i % 4] + std::to_string(i % 250) + " pieces";
    return c;
}

const Fixture& prepare() {
    static Fixture f;
    bench::openFolder(kFolder);
    if (f.table != 0) return f;
    Result<LookupTable> table = LookupTableLDAO::getByName(kTable);
    bench::check(table.ok() ? "" : table.error(), "table");
    Result<LookupTable> vat = LookupTableLDAO::getByName("VAT");
    bench::check(vat.ok() ? "" : vat.error(), "VAT table");
    f.table = table->id;
    f.vat = vat->id;
    std::vector<LookupCode> codes;
    for (int i = 1; i <= kCodes; ++i) codes.push_back(packaging(table->lookupTableId, i));
    for (int i = 1; i <= kVatCodes; ++i) {
        LookupCode c = LookupCodeLDAO::create();
        c.lookupTableId = vat->lookupTableId;
        c.code = bench::code("V", i, 3);
        c.valueAlphas.at(0) = c.code;
        c.valueAlphas.at(1) = "VAT " + std::to_string(i);
        c.valueNumerics.at(3) = 1 + i % 3;  // purchase, sale, both
        c.valueNumerics.at(4) = 1 + i % 4;  // national, community, international, all
        codes.push_back(std::move(c));
    }
    bench::check(SqliteService::runInTransaction([&] { return LookupCodeLDAO::justSaveAllSync(codes); }), "codes");
    bench::check(SqliteService::tryExecuteSqlSync("ANALYZE"), "ANALYZE");
    Result<std::optional<LookupCode>> some = LookupCodeLDAO(kTable).getByCode(codes[static_cast<size_t>(kCodes / 2)].code);
    bench::check(some.ok() && some.value() ? "" : "no code half way", "a code");
    f.someCode = some.value()->id;
    return f;
}

using bench::answerOf;

GenCards pageOf(UiGenLookupCode& screen, std::int64_t table, const std::string& filter,
                std::optional<GenArgs> args = std::nullopt) {
    GenRequest r;
    r.parentId = table;
    r.filter = filter;
    r.count = kPage;
    r.args = std::move(args);
    return answerOf(screen.genListGetCards(r));
}

void runPages(benchmark::State& state, std::int64_t table, const std::string& filter,
              std::optional<GenArgs> args = std::nullopt) {
    auto screen = std::make_shared<UiGenLookupCode>();
    int64_t cards = 0;
    for (auto _ : state) {
        const GenCards shown = pageOf(*screen, table, filter, args);
        if (shown.empty() || shown.front()->objectId == 0) {
            state.SkipWithError("no cards");
            return;
        }
        cards += static_cast<int64_t>(shown.size());
        benchmark::DoNotOptimize(shown);
    }
    state.counters["cards/page"] = static_cast<double>(cards) / static_cast<double>(state.iterations());
}

void BM_FirstPage(benchmark::State& state) { runPages(state, prepare().table, ""); }

void BM_CommonText(benchmark::State& state) { runPages(state, prepare().table, "Crate"); }

// The code of one of them (the codes' numbers run from 0 to about a million).
void BM_RareText(benchmark::State& state) {
    runPages(state, prepare().table, bench::code("P", (kCodes / 2 * 7919) % 1'000'003));
}

void BM_VatByTypeAndRegion(benchmark::State& state) {
    runPages(state, prepare().vat, "", GenArgs{{"type", DynValue(std::int64_t{2})}, {"region", DynValue(std::int64_t{1})}});
}

void BM_DropdownDisplay(benchmark::State& state) {
    const Fixture& f = prepare();
    auto screen = std::make_shared<UiGenLookupCode>();
    GenRequest r;
    r.objectId = f.someCode;
    for (auto _ : state) {
        const std::string shown = answerOf(screen->genGetDropdownDisplay(r));
        if (shown.empty() || shown.find("not found") != std::string::npos) {
            state.SkipWithError("no code");
            return;
        }
        benchmark::DoNotOptimize(shown);
    }
}

}  // namespace

BENCHMARK(BM_FirstPage)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_CommonText)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_RareText)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_VatByTypeAndRegion)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_DropdownDisplay)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
