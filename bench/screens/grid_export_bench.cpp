// The sheet viewer's exports: a workbook of 100,000 rows of 10 cells, and a PDF of 10,000 rows of
// the same cells (portrait and landscape), each with its time, its file size and the memory it
// needed above the grid it was given (peakMB: the peak resident size less the size before). Run
// by hand:
//   build-<name>/bench/grid_export_bench
// It works in a temporary folder of its own and removes it at the end.

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <malloc.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>

#include "screens/simple_form_generator/grid_export.h"
#include "support/bench_folder.h"

using namespace neska;

namespace {

void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A "VmHWM:" or "VmRSS:" line of the process status, in megabytes.
double statusMb(std::string_view key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) != 0) continue;
        const size_t at = line.find_first_of("0123456789");
        int64_t kb = 0;
        if (at != std::string::npos) std::from_chars(line.data() + at, line.data() + line.size(), kb);
        return static_cast<double>(kb) / 1024.0;
    }
    return 0;
}

// The memory each grid took (gridMB): what the viewer's copy of its grid costs.
std::map<int, double> gridMb;

// The rows a report gives: codes, names, quantities, amounts, dates, flags and notes.
const GridSnapshot& gridOf(int rows) {
    static std::map<int, GridSnapshot> made;
    if (auto it = made.find(rows); it != made.end()) return it->second;
    malloc_trim(0);
    const double before = statusMb("VmRSS:");
    GridSnapshot g;
    g.columns = {{"0^Code", 90},  {"1^Name", 180},   {"2^Qty", 60},  {"3^Price", 80},  {"4^Amount", 90},
                 {"5^Date", 110}, {"6^Done", 50},    {"7^Group", 80}, {"8^VAT", 50},    {"9^Note", 140}};
    g.types = {GridColumnType::text,    GridColumnType::text,     GridColumnType::integer, GridColumnType::decimal,
               GridColumnType::decimal, GridColumnType::dateTime, GridColumnType::boolean, GridColumnType::text,
               GridColumnType::decimal, GridColumnType::text};
    g.formats = {"", "", "#,##0", "#,##0.00", "#,##0.00", "", "", "", "0.0", ""};
    g.rows.reserve(static_cast<size_t>(rows));
    const DateTime start = DateTime::local(2026, 1, 1, 8, 0);
    for (int i = 0; i < rows; ++i) {
        const int64_t qty = 1 + i % 17;
        const double price = 2.5 + (i % 101) * 0.37;
        g.rows.push_back({bench::code("IT", i, 6), "Article " + std::to_string(i) + " in blue", qty, price,
                          static_cast<double>(qty) * price, start.addSeconds(int64_t{i} * 420), i % 3 == 0,
                          "Group " + std::to_string(i % 40), 21.0, i % 5 == 0 ? std::string("Ελληνικά €") : std::string()});
    }
    gridMb[rows] = statusMb("VmRSS:") - before;
    return made.emplace(rows, std::move(g)).first->second;
}

template <typename Export>
void measure(benchmark::State& state, const char* file, Export run) {
    const std::string path = (std::filesystem::current_path() / file).string();
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // What an earlier export freed goes back first, or reusing it would hide this one's need.
        malloc_trim(0);
        resetPeak();
        const double before = statusMb("VmRSS:");
        state.ResumeTiming();
        const GridExportResult r = run(path);
        state.PauseTiming();
        peak = std::max(peak, statusMb("VmHWM:") - before);
        state.ResumeTiming();
        if (!r.written()) {
            state.SkipWithError(r.error.c_str());
            return;
        }
    }
    std::error_code ec;
    state.counters["kB"] = static_cast<double>(std::filesystem::file_size(path, ec)) / 1024.0;
    state.counters["peakMB"] = peak;
}

void BM_ExcelExport(benchmark::State& state) {
    const GridSnapshot& g = gridOf(static_cast<int>(bench::sized<int64_t>(state.range(0), 2000)));
    state.counters["rows"] = static_cast<double>(g.rows.size());
    state.counters["gridMB"] = gridMb[static_cast<int>(g.rows.size())];
    measure(state, "bench_grid.xlsx", [&](const std::string& path) { return exportToExcel(g, path); });
}

void BM_PdfExport(benchmark::State& state) {
    const GridSnapshot& g = gridOf(static_cast<int>(bench::sized<int64_t>(state.range(0), 200)));
    const bool portrait = state.range(1) != 0;
    state.counters["rows"] = static_cast<double>(g.rows.size());
    measure(state, "bench_grid.pdf", [&](const std::string& path) { return exportToPdf(g, path, portrait); });
}

BENCHMARK(BM_ExcelExport)->Arg(100000)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<3>);
BENCHMARK(BM_PdfExport)
    ->Args({10000, 1})
    ->Args({10000, 0})
    ->ArgNames({"rows", "portrait"})
    ->Unit(benchmark::kMillisecond)
    ->Apply(bench::iterations<3>);

}  // namespace

int main(int argc, char** argv) {
    // The fonts of the PDF need a GUI application; no display is needed.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
