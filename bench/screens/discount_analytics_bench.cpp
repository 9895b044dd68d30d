// The analytic-code and discount screens: a page of 20 codes of one plan holding 100,000, the
// first one, one for a text a quarter of the codes hold and one for a text a single code holds;
// a page of 20 of 1,000 discount rules with three criteria (a family, an analytic level, the
// item's code), the first and the last, and one searched; one read of the criteria, which each
// page makes once. Run by hand:
//   build-<name>/bench/discount_analytics_bench
// It works in a temporary folder of its own and removes it at the end.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/tools/result.h"
#include "logic/services/count.h"
#include "logic/services/settings/settings.h"
#include "logic/services/use.h"
#include "model/om_api/analytics.h"
#include "model/om_api/analytics_structure.h"
#include "model/om_api/discount.h"
#include "model/om_api/lookup_code.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/task.h"
#include "screens/ui_gen/master_data/ui_gen_analytics.h"
#include "screens/ui_gen/master_data/ui_gen_discount.h"
#include "store/dao_client/analytics_ldao.h"
#include "store/dao_client/analytics_structure_ldao.h"
#include "store/dao_client/discount_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/services/sqlite_service.h"
#include "support/bench_answer.h"
#include "support/bench_folder.h"

using namespace neska;

namespace {

// Two limits tie these counts together: prepare() reads codes[i] for rule numbers up to kRules, so
// kCodes has to stay above kRules, and the last page starts at kRules - kPage, so kRules may not
// fall below 20.
const int kCodes = bench::sized(100'000, 1'000);
const int kRules = bench::sized(1'000, 50);
constexpr int kPage = 20;
constexpr const char* kFolder = "benchdiscountanalytics";

// Worked out once and kept. "A" and "1" have to match the entity and level that region() and
// prepare() store, or the screen would ask for a plan that was not filled.
const std::string& planName() {
    static const std::string name = UiGenAnalytics::getTableName("A", "1");
    return name;
}

// Codes in an order of their own (not the ids'); a quarter of them are shops.
Analytics region(int i) {
    Analytics a = AnalyticsLDAO::create().value();
    a.entity = "A";
    a.level = "1";
    // 7919 shares no factor with 1,000,003, so different i below that modulus give different
    // numbers, but scattered: i = 1 gives 7919 and i = 127 gives 5710. The product is an int:
    // 791,900,000 at i = 100,000, and it would overflow from i = 271,182 on.
    a.analyticsId = bench::code("R", (i * 7919) % 1'000'003);
    const char* kinds[] = {"Shop ", "Depot ", "Office ", "Stand "};
    a.names[0] = kinds[i % 4] + std::to_string(i % 250) + " of " + a.analyticsId;
    return a;
}

// The formula of region() for the code in the middle: i = 50,000 gives 948,815. Both have to
// change together, or this text may belong to no code and the benchmark would end with "no cards".
std::string rareText() { return bench::code("R", (kCodes / 2 * 7919) % 1'000'003); }

void prepare() {
    static bool done = false;
    // Each benchmark opens the folder, but only the first call fills it; the later ones count on
    // its rows still being there.
    bench::openFolder(kFolder);
    if (done) return;
    done = true;
    bench::check(Use::saveSync("DISCOUNT_CRIT", true), "option");
    bench::check(Count::saveSync("CRIT_DISC", 3), "count");
    bench::check(Settings::save("DISCOUNT_FIELD_1", "art.family"), "criterion 1");
    bench::check(Settings::save("DISCOUNT_FIELD_2", "art.ANA1"), "criterion 2");
    bench::check(Settings::save("DISCOUNT_FIELD_3", "art.artid"), "criterion 3");
    AnalyticsStructure level = AnalyticsStructureLDAO::create().value();
    level.entity = "A";
    level.level = "1";
    level.names[0] = "Region";
    bench::check(AnalyticsStructureLDAO::justSaveSync(level), "level");
    std::vector<Analytics> codes;
    codes.reserve(static_cast<size_t>(kCodes));
    for (int i = 1; i <= kCodes; ++i) codes.push_back(region(i));
    bench::check(SqliteService::runInTransaction([&] { return AnalyticsLDAO::justSaveAllSync(codes); }), "codes");
    for (int f = 0; f < 20; ++f) {
        LookupCode c = LookupCodeLDAO::create();
        c.code = bench::code("F", f, 3);
        c.valueAlphas.resize(2);
        c.valueAlphas[0] = c.code;
        c.valueAlphas[1] = "Family " + std::to_string(f);
        bench::check(LookupCodeLDAO("ARTFAMILY").save(c), "family");
    }
    std::vector<Discount> rules;
    for (int i = 1; i <= kRules; ++i) {
        Discount d = DiscountLDAO::create().value();
        d.evaluationOrder = i;
        // The values follow the order of the three criteria above. Rule 42 has all three, as 42
        // divides by 3 and by 7, and being even it gets a discountPc of 5 + 2 = 7 and no final
        // price; rule 21 also has all three, but a final price of 31.
        d.fieldValues = {bench::code("F", i % 20, 3), i % 3 == 0 ? codes[static_cast<size_t>(i)].analyticsId : "",
                         i % 7 == 0 ? bench::code("IT", i, 6) : ""};
        DiscountLDAO::resize(d);
        d.discountPc = i % 2 == 0 ? 5 + i % 20 : 0;
        d.finalPrice = i % 2 == 0 ? 0 : 10.0 + i;
        d.type = 2;
        rules.push_back(std::move(d));
    }
    bench::check(SqliteService::runInTransaction([&] { return DiscountLDAO::justSaveAllSync(rules); }), "rules");
    // Comes after the last insert, so that SQLite plans its queries with statistics of the full
    // tables.
    bench::check(SqliteService::tryExecuteSqlSync("ANALYZE"), "ANALYZE");
}

using bench::answerOf;

void runPages(benchmark::State& state, const std::shared_ptr<GenListForm>& screen, const std::string& filter,
              int offset = 0) {
    prepare();
    int64_t cards = 0;
    for (auto _ : state) {
        GenRequest r;
        r.filter = filter;
        r.offset = offset;
        r.count = kPage;
        const GenCards shown = answerOf(screen->genListGetCards(r));
        // A first card with objectId 0 counts as no result, just like an empty page, so that a
        // search that finds nothing is not reported as a fast one.
        if (shown.empty() || shown.front()->objectId == 0) {
            state.SkipWithError("no cards");
            return;
        }
        cards += static_cast<int64_t>(shown.size());
        benchmark::DoNotOptimize(shown);
    }
    state.counters["cards/page"] = static_cast<double>(cards) / static_cast<double>(state.iterations());
}

// Evaluated as an argument of runPages, hence before its prepare(): in the first benchmark the
// plan's name and the screen are made while the folder is not yet open.
std::shared_ptr<GenListForm> plan() { return std::make_shared<UiGenAnalytics>(planName()); }

void BM_CodesFirstPage(benchmark::State& state) { runPages(state, plan(), ""); }
void BM_CodesCommonText(benchmark::State& state) { runPages(state, plan(), "shop"); }
void BM_CodesRareText(benchmark::State& state) { runPages(state, plan(), rareText()); }

void BM_RulesFirstPage(benchmark::State& state) { runPages(state, std::make_shared<UiGenDiscount>(), ""); }
void BM_RulesLastPage(benchmark::State& state) {
    runPages(state, std::make_shared<UiGenDiscount>(), "", kRules - kPage);
}
// F007 is the family of rules 7, 27, 47 and so on to 987: 50 of 1,000, enough to fill a page, but
// only 3 when there are 50 rules.
void BM_RulesSearched(benchmark::State& state) { runPages(state, std::make_shared<UiGenDiscount>(), "F007"); }

// What the criteria cost a page: read once whatever the number of cards.
void BM_CriteriaRead(benchmark::State& state) {
    prepare();
    for (auto _ : state) {
        Result<std::vector<TableDicField>> criteria = DiscountLDAO::getListTableDicFields();
        // Three is the count saved as CRIT_DISC in prepare(); both have to change together.
        if (!criteria.ok() || criteria->size() != 3) {
            state.SkipWithError("criteria");
            return;
        }
        benchmark::DoNotOptimize(criteria);
    }
}

}  // namespace

BENCHMARK(BM_CodesFirstPage)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_CodesCommonText)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_CodesRareText)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_RulesFirstPage)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_RulesLastPage)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_RulesSearched)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_CriteriaRead)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
