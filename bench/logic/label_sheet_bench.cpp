// A sheet of 1,000 labels with a barcode each, filled and drawn to PDF bytes: must stay under a
// second. Barcode pictures are made once per barcode, fonts once per size.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdlib>
#include <string>
#include <vector>

#include "logic/layout/pdf_labels.h"
#include "support/bench_folder.h"

namespace {

void ensureLabelGui() {
    if (QCoreApplication::instance()) return;
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "label_sheet_bench";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}

// Filled labels of the default markup; a delivery repeats each barcode for every piece.
std::vector<std::string> benchLabels(int count, int distinctBarcodes) {
    std::vector<std::string> labels;
    labels.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::string code = std::to_string(540000000000 + i % distinctBarcodes);
        labels.push_back("{{IT" + std::to_string(i % distinctBarcodes) + "^font8}} {{RED^font8}} {{L^font8}}\n" +
                         "{{Cotton shirt with a long name^font12}}\n{{19.99^font12}} \xE2\x82\xAC\n{{" + code +
                         "^barcode_image}}\n");
    }
    return labels;
}

// range(0): labels; range(1): distinct barcodes among them.
void BM_LabelSheet(benchmark::State& state) {
    ensureLabelGui();
    const std::vector<std::string> labels =
        benchLabels(neska::bench::sized(static_cast<int>(state.range(0)), 24), static_cast<int>(state.range(1)));
    const neska::PdfParameters parameters;
    size_t bytes = 0;
    for (auto _ : state) {
        neska::Result<std::vector<uint8_t>> pdf = neska::PdfLabels::_generate(parameters, labels);
        if (!pdf.ok()) {
            state.SkipWithError(pdf.error().c_str());
            break;
        }
        bytes = pdf.value().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["pdf_kB"] = static_cast<double>(bytes) / 1000;
}
BENCHMARK(BM_LabelSheet)
    ->Args({1000, 1000})
    ->Args({1000, 50})
    ->Apply(neska::bench::iterations<3>)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
