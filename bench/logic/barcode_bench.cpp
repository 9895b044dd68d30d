// The barcode lookups of the counter and the numbering over a full table. Run by hand:
//   build-<name>/bench/barcode_bench
// It works in a temporary folder of its own and removes it at the end.
//
// 100,000 barcodes (numbers 1,000,001 on, 1 in 10 a text that is not a number): the scan of one
// barcode text, the list of one text, the last number of the range, and the next free number.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "logic/services/settings/settings.h"
#include "store/dao_client/barcode_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "support/bench_folder.h"

using namespace neska;

namespace {

const int kBarcodes = bench::sized(100'000, 1'000);
constexpr int64_t kFirst = 1'000'000;
constexpr const char* kFolder = "benchbarcodes";

std::string textOf(int i) {
    if (i % 10 == 9) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "B-%06d", i);
        return buf;
    }
    return std::to_string(kFirst + 1 + i);
}

void prepare() {
    bench::openFolder(kFolder);
    BarcodeSDAO store;
    if (store.countAllSync().valueOr(0) == kBarcodes) return;
    store.deleteAllSync();
    bench::check(Settings::save("BARCODE_FIRST_NUM", DynValue(kFirst)), "first barcode number");
    std::vector<Barcode> all;
    all.reserve(kBarcodes);
    for (int i = 0; i < kBarcodes; ++i) {
        Barcode b;
        b.barcodeId = "BC" + std::to_string(i);
        b.sysUId = "uid-bc-" + std::to_string(i);
        b.barcode = textOf(i);
        b.itemId = "IT" + std::to_string(i / 4);
        b.size = std::to_string(i % 4);
        b.qty = 1;
        all.push_back(std::move(b));
    }
    bench::check(BarcodeLDAO::justSaveAllSync(all), "barcodes");
}

void BM_BarcodeScan(benchmark::State& state) {
    prepare();
    int i = 0;
    for (auto _ : state) {
        auto found = BarcodeLDAO::getFirstByBarcodeSync(textOf((i * 7919) % kBarcodes));
        if (!found.ok() || !found.value()) state.SkipWithError("barcode not found");
        ++i;
    }
}
BENCHMARK(BM_BarcodeScan)->Unit(benchmark::kMicrosecond);

void BM_BarcodeListOfText(benchmark::State& state) {
    prepare();
    int i = 0;
    for (auto _ : state) {
        auto found = BarcodeLDAO::getListByBarcodeSync(textOf((i * 7919) % kBarcodes));
        if (!found.ok() || found->size() != 1) state.SkipWithError("barcode not found");
        ++i;
    }
}
BENCHMARK(BM_BarcodeListOfText)->Unit(benchmark::kMicrosecond);

void BM_BarcodeLastOfRange(benchmark::State& state) {
    prepare();
    for (auto _ : state) {
        auto range = BarcodeLDAO::getLastBarcodeNumber();
        if (range.first == 0) state.SkipWithError("no range");
        benchmark::DoNotOptimize(range);
    }
}
BENCHMARK(BM_BarcodeLastOfRange)->Unit(benchmark::kMicrosecond);

void BM_BarcodeOfItemColorSize(benchmark::State& state) {
    prepare();
    int i = 0;
    for (auto _ : state) {
        const int n = (i * 7919) % kBarcodes;
        auto found = BarcodeLDAO::getByItemColorSize("IT" + std::to_string(n / 4), "", std::to_string(n % 4));
        if (!found.ok() || !found.value()) state.SkipWithError("barcode not found");
        ++i;
    }
}
BENCHMARK(BM_BarcodeOfItemColorSize)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
