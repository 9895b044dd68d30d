// The item preview in a folder of 100,000 items, 1,000,000 document rows and 200,000 stock
// records: the whole preview on the stock tab (stock overview above the tabs, stock per warehouse
// and size) and on the order tab, for an item of ten rows and for the item of 100,000 rows; that
// item's history, the background job alone, and the window thread's share of the preview on the
// history tab. Run by hand:
//   build-<name>/bench/item_preview_bench
// Filling the folder takes a while, so its two files are kept beside the program
// (item_preview_bench.folder/) and copied into the sandbox by later runs; remove that folder
// after a change of the fill.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "base/services/cache_service.h"
#include "base/services/file_tools.h"
#include "base/services/session_service.h"
#include "base/tools/date_time.h"
#include "base/tools/result.h"
#include "logic/services/count.h"
#include "logic/services/use.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/inventory.h"
#include "model/om_api/item.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/size_grid.h"
#include "model/sheet/neska_sheet.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/task.h"
#include "screens/ui_gen/gen_item/item.h"
#include "screens/ui_gen/gen_item/item_preview.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "store/dao_sqlite/doc_row_sdao.h"
#include "store/dao_sqlite/inventory_sdao.h"
#include "store/dao_sqlite/item_sdao.h"
#include "store/services/sqlite_service.h"
#include "support/bench_answer.h"
#include "support/bench_folder.h"
#include "support/inline_page.h"

using namespace neska;
namespace fs = std::filesystem;

namespace {

const int kPreviewItems = bench::sized(100'000, 1'000);
const int kPreviewRows = bench::sized(1'000'000, 10'000);
const int kPreviewHeavyRows = bench::sized(100'000, 1'000);  // all of the first item
constexpr int kPreviewSizes = 10;
constexpr const char* kPreviewFolder = "benchitempreview";
constexpr const char* kPreviewColors = "R-Red-16711680\r\nG-Green-65280\r\nB-Blue-255\r\nW-White-16777215";
const char* const kPreviewColorIds[] = {"R", "G", "B", "W"};

int64_t previewHeavyId = 0;
int64_t previewTypicalId = 0;

std::string previewCode(int i) { return bench::code("IT", i, 6); }

fs::path previewCacheDir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    const std::string name = std::string(kPreviewFolder) + (bench::smoke() ? "-smoke" : "") + ".v2";
    return (ec ? fs::temp_directory_path() : exe.parent_path()) / "item_preview_bench.folder" / name;
}

void previewOpen() {
    CloudDbAccess access;
    access.dbType = "local-only";
    access.dbName = kPreviewFolder;
    access.prefixId = "BE";
    SessionService::setCloudDbAccess(access);
    if (!SqliteService::open(kPreviewFolder)) {
        std::fprintf(stderr, "cannot open %s: %s\n", kPreviewFolder, SqliteService::lastError.c_str());
        std::exit(1);
    }
}

void previewWarehouse(const std::string& code, bool notAvailable) {
    LookupCode c = LookupCodeLDAO::create();
    c.code = code;
    c.valueAlphas[0] = code;
    c.valueBooleans = {false, notAvailable};
    bench::check(LookupCodeLDAO("STOCK").save(c), "a warehouse");
}

// Every tenth item (the first among them) has ten sizes and four colours.
bool previewSized(int i) { return i % 10 == 0; }

void previewFillFolder() {
    bench::openFolder(kPreviewFolder);
    bench::check(Count::saveSync("SIZE", kPreviewSizes), "the size count");
    for (const char* key : {"STOCK", "ORDER", "SIZE", "COLOR"}) bench::check(Use::save(key, true), key);
    CacheService::clear();
    SizeGrid grid = SizeGridLDAO::create().value();
    grid.sizeGridId = "G10";
    grid.names = {"Ten sizes"};
    grid.sizes.resize(kPreviewSizes);
    for (int s = 0; s < kPreviewSizes; ++s) grid.sizes[static_cast<size_t>(s)] = std::to_string(36 + 2 * s);
    bench::check(SizeGridLDAO::justSaveSync(grid), "the size grid");
    previewWarehouse("MAIN", false);
    previewWarehouse("REPAIR", true);

    std::vector<Item> items;
    items.reserve(static_cast<size_t>(kPreviewItems));
    std::vector<Inventory> stock;
    stock.reserve(static_cast<size_t>(2 * kPreviewItems));
    const std::vector<double> perSize(kPreviewSizes, 1.0);
    for (int i = 0; i < kPreviewItems; ++i) {
        Item it;
        it.itemId = previewCode(i);
        it.names = {"Item " + std::to_string(i)};
        it.stockMethod = 1;
        if (previewSized(i)) {
            it.sizeGridId = "G10";
            it.colorGridId = "RGBW";
            it.colorList = kPreviewColors;
        }
        it.sysUId = "uid-bip-" + std::to_string(i);
        items.push_back(std::move(it));
        for (const char* w : {"MAIN", "REPAIR"}) {
            Inventory p;
            p.itemId = previewCode(i);
            p.colorId = previewSized(i) ? kPreviewColorIds[i % 4] : "";
            p.warehouseCode = w;
            p.stockQty = previewSized(i) ? kPreviewSizes : 7;
            if (previewSized(i)) p.stockQtys = perSize;
            p.sysUId = "uid-bip-inv-" + std::to_string(i) + w;
            stock.push_back(std::move(p));
        }
    }
    bench::check(ItemSDAO().justSaveAllSync(items), "the items");
    bench::check(InventorySDAO().justSaveAllSync(stock), "the stock");

    // The first item's rows first, then the others' spread over the other items; a third each
    // of invoices, customer and supplier orders, the first item's orders mostly delivered (closed).
    const DateTime start = DateTime::local(2020, 1, 1, 9, 0, 0);
    const char* const journals[] = {"INV", "CO", "SO"};
    std::vector<DocRow> rows;
    const int chunk = 100'000;
    rows.reserve(static_cast<size_t>(chunk));
    for (int n = 0; n < kPreviewRows; ++n) {
        const bool heavy = n < kPreviewHeavyRows;
        const int item = heavy ? 0 : 1 + (n * 7) % (kPreviewItems - 1);
        DocRow r;
        r.itemId = previewCode(item);
        r.journalType = journals[n % 3];
        r.journalId = r.journalType + "1";
        r.number = n / 3 + 1;
        r.date = start.addDays(n % 2000);
        r.qty = 1 + n % 5;
        r.amount = r.qty * 10.5;
        r.amountVatIncluded = r.amount * 1.21;
        r.warehouseCode = "MAIN";
        if (previewSized(item)) {
            r.colorId = kPreviewColorIds[n % 4];
            r.qtys.assign(kPreviewSizes, 0.0);
            r.qtys[static_cast<size_t>(n % kPreviewSizes)] = r.qty;
        }
        if (heavy && r.journalType != "INV" && n % 50 != 1 && n % 50 != 2) r.status = "C";
        r.sysUId = "uid-bip-row-" + std::to_string(n);
        rows.push_back(std::move(r));
        if (static_cast<int>(rows.size()) == chunk || n + 1 == kPreviewRows) {
            bench::check(DocRowSDAO().justSaveAllSync(rows), "the document rows");
            rows.clear();
        }
    }
}

// Once per run: the folder from the kept copy, or filled and kept.
void previewPrepare() {
    static bool done = false;
    if (done) return;
    done = true;
    const fs::path cache = previewCacheDir();
    const fs::path dbDir = FileTools::getDbDir(kPreviewFolder);
    const std::vector<std::string> files = {std::string(kPreviewFolder) + ".db",
                                            std::string(kPreviewFolder) + "-local.db"};
    std::error_code ec;
    if (fs::exists(cache / files[0]) && fs::exists(cache / files[1])) {
        fs::create_directories(dbDir, ec);
        for (const std::string& f : files) fs::copy_file(cache / f, dbDir / f, fs::copy_options::overwrite_existing, ec);
        if (ec) bench::check(ec.message(), "copying the kept folder");
    } else {
        const auto began = std::chrono::steady_clock::now();
        previewFillFolder();
        SqliteService::close();
        fs::create_directories(cache, ec);
        for (const std::string& f : files) fs::copy_file(dbDir / f, cache / f, fs::copy_options::overwrite_existing, ec);
        if (ec) bench::check(ec.message(), "keeping the folder");
        std::fprintf(stderr, "folder filled in %.0f s, kept in %s\n",
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(),
                     cache.c_str());
    }
    previewOpen();
    CacheService::clear();
    previewHeavyId = ItemLDAO::getByItemId(previewCode(0)).value()->id;
    previewTypicalId = ItemLDAO::getByItemId(previewCode(kPreviewItems / 2)).value()->id;
    // The tabs are shown outside a local-only folder.
    CloudDbAccess access = *SessionService::apiParam().cloudDbAccess;
    access.dbType = "logistics";
    SessionService::setCloudDbAccess(access);
}

// A page whose background job runs inline and is timed apart, so that the rest is the window
// thread's share.
class TimedJobPage : public bench::InlinePage {
public:
    Task<void> runInBackground(std::function<void()> job) override {
        const auto began = std::chrono::steady_clock::now();
        job();
        jobSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        co_return;
    }
    double jobSeconds = 0;
};

GenControls previewOf(UiGenItem& screen, PageHost& page, int64_t id) {
    GenRequest r;
    r.objectId = id;
    r.context = page.ref();
    return bench::answerOf(screen.genPreviewGetControls(std::move(r)));
}

void previewOnTab(benchmark::State& state, ItemPreviewPage tab, bool heavy) {
    previewPrepare();
    UiGenItem screen;
    bench::InlinePage page;
    size_t controls = 0;
    for (auto _ : state) {
        UiGenItemPreview::itemPreviewPage = tab;
        const GenControls list = previewOf(screen, page, heavy ? previewHeavyId : previewTypicalId);
        controls = list.size();
        benchmark::DoNotOptimize(controls);
    }
    state.counters["controls"] = static_cast<double>(controls);
}

void BM_PreviewStockTab(benchmark::State& state) { previewOnTab(state, ItemPreviewPage::stock, false); }
void BM_PreviewStockTabOfTheBusyItem(benchmark::State& state) { previewOnTab(state, ItemPreviewPage::stock, true); }
void BM_PreviewOrderTab(benchmark::State& state) { previewOnTab(state, ItemPreviewPage::order, false); }
void BM_PreviewOrderTabOfTheBusyItem(benchmark::State& state) { previewOnTab(state, ItemPreviewPage::order, true); }

// The rows of the history read as records: every row of the item, by colour then newest first.
void BM_HistoryRead(benchmark::State& state) {
    previewPrepare();
    size_t rows = 0;
    for (auto _ : state) {
        Result<std::vector<DocRow>> read = DocRowLDAO::getItemHistorySync(previewCode(0));
        if (!read.ok()) state.SkipWithError(read.error().c_str());
        rows = read.ok() ? read->size() : 0;
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// The same rows read as the job reads them: each handed on as it is read, no record built.
void BM_HistoryScan(benchmark::State& state) {
    previewPrepare();
    int64_t rows = 0;
    for (auto _ : state) {
        double sum = 0;
        Result<int64_t> read = DocRowLDAO::scanItemHistorySync(
            previewCode(0), nullptr, [&](const DocRowSDAO::HistoryRow& row) { sum += row.qty; });
        if (!read.ok()) state.SkipWithError(read.error().c_str());
        rows = read.ok() ? read.value() : 0;
        benchmark::DoNotOptimize(sum);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// The background job of the history: every row of the item read and put in its sheet.
void BM_HistoryJob(benchmark::State& state) {
    previewPrepare();
    const Item item = *ItemLDAO::get(previewHeavyId).value();
    size_t rows = 0;
    for (auto _ : state) {
        const UiGenItemPreview::HistorySheet built = UiGenItemPreview::historySheet(item);
        if (!built.error.empty() || !built.sheet) state.SkipWithError(built.error.c_str());
        rows = built.sheet ? built.sheet->data().size() : 0;
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// The preview on the history tab; "window_ms" is the time outside the background job, which the
// window thread spends before and after it.
void BM_PreviewHistoryTab(benchmark::State& state) {
    previewPrepare();
    UiGenItem screen;
    TimedJobPage page;
    double windowSeconds = 0;
    double worstWindow = 0;
    for (auto _ : state) {
        UiGenItemPreview::itemPreviewPage = ItemPreviewPage::history;
        const double jobBefore = page.jobSeconds;
        const auto began = std::chrono::steady_clock::now();
        const GenControls list = previewOf(screen, page, previewHeavyId);
        const double all = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        const double window = all - (page.jobSeconds - jobBefore);
        windowSeconds += window;
        if (window > worstWindow) worstWindow = window;
        benchmark::DoNotOptimize(list.size());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["window_ms"] = 1000 * windowSeconds / n;
    state.counters["worst_window_ms"] = 1000 * worstWindow;
    state.counters["job_ms"] = 1000 * page.jobSeconds / n;
}

}  // namespace

BENCHMARK(BM_PreviewStockTab)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<2>);
BENCHMARK(BM_PreviewStockTabOfTheBusyItem)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<2>);
BENCHMARK(BM_PreviewOrderTab)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<2>);
BENCHMARK(BM_PreviewOrderTabOfTheBusyItem)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<2>);
BENCHMARK(BM_HistoryRead)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<5>);
BENCHMARK(BM_HistoryScan)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<5>);
BENCHMARK(BM_HistoryJob)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<5>);
BENCHMARK(BM_PreviewHistoryTab)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<5>);

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
