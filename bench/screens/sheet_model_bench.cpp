// What the sheet model pays for a big report: 100,000 keyed rows added in random key order (target
// 1 s) and in key order (target 100 ms), the same with a tenth of the rows merging into others,
// and the pixel widths of 100,000 rows of 10 cells in the window's font (target 200 ms), computed
// afresh and again on an unchanged sheet. Run by hand:
//   build-<name>/bench/sheet_model_bench

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "model/sheet/neska_sheet.h"
#include "screens/simple_form_generator/gen_control_sheet_cell.h"
#include "screens/simple_form_generator/sheet_text_measurer_qt.h"
#include "support/bench_folder.h"

using namespace neska;

namespace {

int rowCount() { return bench::sized(100000, 2000); }

NeskaSheet keyedSheet() {
    Result<NeskaSheet> sheet = NeskaSheet::create(
        {.titles = {"code", "qty", "amount", "name"},
         .types = {SheetColumnType::String, SheetColumnType::Int, SheetColumnType::Double, SheetColumnType::String},
         .keyColumnCount = 1});
    return std::move(sheet).value();
}

// Item codes in the order given; `repeats` of them again at random places, to be merged.
std::vector<SheetRow> keyedRows(bool shuffled, int repeats) {
    std::vector<SheetRow> rows;
    const int n = rowCount();
    rows.reserve(static_cast<size_t>(n + repeats));
    for (int i = 0; i < n; ++i)
        rows.push_back({bench::code("IT", i), i % 7, i * 0.25, "Article " + std::to_string(i)});
    std::mt19937 random(42);
    for (int i = 0; i < repeats; ++i) rows.push_back({bench::code("IT", static_cast<int>(random() % n)), 1, 0.5, ""});
    if (shuffled) std::shuffle(rows.begin(), rows.end(), random);
    return rows;
}

void addAll(benchmark::State& state, const std::vector<SheetRow>& rows, size_t expectedRows) {
    for (auto _ : state) {
        state.PauseTiming();
        NeskaSheet sheet = keyedSheet();
        std::vector<SheetRow> batch = rows;
        state.ResumeTiming();
        for (SheetRow& row : batch) {
            std::string error = sheet.addData(std::move(row));
            if (!error.empty()) {
                state.SkipWithError(error.c_str());
                return;
            }
        }
        if (sheet.rowCount() != expectedRows) state.SkipWithError("rows were lost or doubled");
        state.PauseTiming();
        { NeskaSheet gone = std::move(sheet); }
        batch.clear();
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(rows.size());
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows.size()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SheetAddKeyedRandomOrder(benchmark::State& state) {
    static const std::vector<SheetRow> rows = keyedRows(true, 0);
    addAll(state, rows, rows.size());
}

void BM_SheetAddKeyedInKeyOrder(benchmark::State& state) {
    static const std::vector<SheetRow> rows = keyedRows(false, 0);
    addAll(state, rows, rows.size());
}

// A tenth more rows whose keys are already there: each adds its numbers into its row.
void BM_SheetAddKeyedRandomWithMerges(benchmark::State& state) {
    static const std::vector<SheetRow> rows = keyedRows(true, rowCount() / 10);
    addAll(state, rows, static_cast<size_t>(rowCount()));
}

// 10 cells a row as a report has them: codes, names, numbers, dates, a flag, now and then a
// button, a text of Greek or Arabic.
NeskaSheet widthsSheet() {
    Result<NeskaSheet> made = NeskaSheet::create(
        {.titles = {"Item", "Description", "Qty", "Price", "Amount", "Date", "Done", "Family", "Action", "Note"},
         .types = {SheetColumnType::String, SheetColumnType::String, SheetColumnType::Int, SheetColumnType::Double,
                   SheetColumnType::Double, SheetColumnType::DateTime, SheetColumnType::Bool, SheetColumnType::String,
                   SheetColumnType::Control, SheetColumnType::String}});
    NeskaSheet sheet = std::move(made).value();
    auto button = GenControl::buttonFunction("Open", nullptr);
    button->fieldName = "btnOpen";
    const SheetCell action = sheetCellOf(button);
    static const char* const kFamilies[] = {"Shoes", "Shirts", "Trousers", "Jackets", "Socks"};
    std::vector<SheetRow> rows;
    const int n = rowCount();
    rows.reserve(static_cast<size_t>(n));
    std::mt19937 random(7);
    for (int i = 0; i < n; ++i) {
        std::string note = i % 100 == 0 ? "\xce\xb1\xce\xbb\xcf\x86\xce\xb1 " + std::to_string(i)
                           : i % 1000 == 1 ? "\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85 " + std::to_string(i)
                                           : "note " + std::to_string(random() % 1000);
        rows.push_back({bench::code("IT", i), "Article " + std::to_string(i) + " in size " + std::to_string(36 + i % 12),
                        static_cast<int>(random() % 500), (random() % 100000) / 100.0, (random() % 10000000) / 100.0,
                        DateTime::local(2024, 1 + i % 12, 1 + i % 28, i % 24, i % 60), i % 2 == 0,
                        kFamilies[i % 5], i % 50 == 0 ? action : SheetCell(), std::move(note)});
    }
    if (!sheet.setData(std::move(rows)).empty()) std::abort();
    return sheet;
}

NeskaSheet& sharedWidthsSheet() {
    static NeskaSheet sheet = widthsSheet();
    return sheet;
}

// Afresh each time: a change of the padding and back makes the sheet measure again.
void BM_SheetPixelWidths(benchmark::State& state) {
    NeskaSheet& sheet = sharedWidthsSheet();
    const auto measurer = SheetTextMeasurer::installed();
    for (auto _ : state) {
        state.PauseTiming();
        sheet.horizontalPadding = sheet.horizontalPadding == 12 ? 12.5 : 12;
        state.ResumeTiming();
        sheet.computeColumnsPixelWidths(measurer);
    }
    if (sheet.columnsPixelWidths.size() != 10) state.SkipWithError("not one width a column");
    state.counters["cells"] = static_cast<double>(sheet.rowCount() * 10);
}

// Nothing changed: the widths of the last time.
void BM_SheetPixelWidthsUnchanged(benchmark::State& state) {
    NeskaSheet& sheet = sharedWidthsSheet();
    const auto measurer = SheetTextMeasurer::installed();
    sheet.computeColumnsPixelWidths(measurer);
    for (auto _ : state) {
        sheet.computeColumnsPixelWidths(measurer);
        benchmark::DoNotOptimize(sheet.columnsPixelWidths.data());
    }
}

// The same measure without its cheap bounds: every distinct text is measured.
class WithoutBounds : public SheetTextMeasurer {
public:
    explicit WithoutBounds(std::shared_ptr<const SheetTextMeasurer> inner) : inner_(std::move(inner)) {}
    double measure(std::string_view text, const SheetTextStyle& style, double maxWidth) const override {
        return inner_->measure(text, style, maxWidth);
    }

private:
    std::shared_ptr<const SheetTextMeasurer> inner_;
};

void BM_SheetPixelWidthsWithoutBounds(benchmark::State& state) {
    NeskaSheet sheet = widthsSheet();
    const std::vector<double> bounded = [&] {
        sheet.computeColumnsPixelWidths(SheetTextMeasurer::installed());
        return sheet.columnsPixelWidths;
    }();
    const auto measurer = std::make_shared<const WithoutBounds>(SheetTextMeasurer::installed());
    for (auto _ : state) {
        state.PauseTiming();
        sheet.horizontalPadding = sheet.horizontalPadding == 12 ? 12.5 : 12;
        state.ResumeTiming();
        sheet.computeColumnsPixelWidths(measurer);
    }
    sheet.horizontalPadding = 12;
    sheet.computeColumnsPixelWidths(measurer);
    if (sheet.columnsPixelWidths != bounded) state.SkipWithError("the bounds changed the widths");
}

}  // namespace

BENCHMARK(BM_SheetAddKeyedRandomOrder)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<5>);
BENCHMARK(BM_SheetAddKeyedInKeyOrder)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<10>);
BENCHMARK(BM_SheetAddKeyedRandomWithMerges)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<5>);
BENCHMARK(BM_SheetPixelWidths)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<10>);
BENCHMARK(BM_SheetPixelWidthsUnchanged)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_SheetPixelWidthsWithoutBounds)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<3>);

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
