// What a keystroke in the filter of the Peppol suppliers costs: the list call that the page makes
// after each change (the kept suppliers filtered, the first page of 20 cards built), over 10,000
// suppliers kept by a Refresh (target under 16 ms a key). Run by hand:
//   build-<name>/bench/peppol_supplier_bench
//
// The suppliers are "Company <n>" with every tenth a "Bakery", VAT numbers "BE0" and nine digits;
// the filters are each prefix of a word as it is typed: one that every tenth name holds, one that a
// single VAT number holds, one that none holds, and the empty filter after a clear.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "model/om_api/zavivi_supplier.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/master_data/ui_gen_peppol_supplier.h"
#include "support/bench_answer.h"
#include "support/bench_folder.h"

using namespace neska;

namespace {

int supplierCount() { return bench::sized(10000, 200); }

std::shared_ptr<UiGenPeppolSupplier> keptScreen() {
    std::vector<ZaviviSupplier> list;
    const int n = supplierCount();
    list.reserve(n);
    for (int i = 0; i < n; ++i) {
        ZaviviSupplier s;
        s.id = "sup-" + std::to_string(i);
        ZaviviSupplierAttributes& a = s.attributes;
        a.enterpriseIdentification.vatNumber = "BE0" + bench::code("", 100000000 + i * 7, 9);
        a.names = {{s.id + "-name-1", (i % 10 == 0 ? "Bakery " : "Company ") + std::to_string(i)}};
        a.ibans = {{s.id + "-iban-1", "BE68539007547034"}};
        a.onboardingStatus = i % 50 == 0 ? "OFFBOARDED" : "ONBOARDED";
        list.push_back(std::move(s));
    }
    auto screen = std::make_shared<UiGenPeppolSupplier>();
    screen->state().suppliers = UiGenPeppolSupplier::keep(std::move(list));
    return screen;
}

// One list call per key of `word`, as typed.
void typeFilter(benchmark::State& state, const std::string& word, size_t expectLast) {
    const std::shared_ptr<UiGenPeppolSupplier> screen = keptScreen();
    GenRequest r;
    r.controls = bench::answerOf(screen->genListFirstControls({}));
    r.count = 20;
    std::vector<std::string> keys;
    for (size_t i = 1; i <= word.size(); ++i) keys.push_back(word.substr(0, i));
    if (keys.empty()) keys.push_back("");
    Field::stringSet(r.controls, keys.back(), UiGenPeppolSupplier::kSearch);
    if (bench::answerOf(screen->genListGetCards(r)).size() != expectLast)
        state.SkipWithError("the filter did not find what it should");
    for (auto _ : state) {
        for (const std::string& key : keys) {
            Field::stringSet(r.controls, key, UiGenPeppolSupplier::kSearch);
            benchmark::DoNotOptimize(bench::answerOf(screen->genListGetCards(r)));
        }
    }
    state.counters["perKey"] = benchmark::Counter(double(keys.size()) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["suppliers"] = supplierCount();
}

void BM_TypeCommonName(benchmark::State& state) { typeFilter(state, "bakery", 20); }
void BM_TypeRareVatNumber(benchmark::State& state) { typeFilter(state, "be0100000007", 1); }
void BM_TypeNothingFound(benchmark::State& state) { typeFilter(state, "zzzz", 0); }
void BM_ClearedFilter(benchmark::State& state) { typeFilter(state, "", 20); }

}  // namespace

BENCHMARK(BM_TypeCommonName)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_TypeRareVatNumber)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_TypeNothingFound)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_ClearedFilter)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
