// The barcode form of an item of 20 colours and 20 sizes, in a folder of 100,000 items and
// 100,000 barcodes: the form built (one read of the item's barcodes), and its 400 barcodes given
// new texts and saved in one transaction. Run by hand:
//   build-<name>/bench/item_barcode_bench
// It works in a temporary folder of its own and removes it at the end.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "base/services/cache_service.h"
#include "logic/services/count.h"
#include "logic/services/use.h"
#include "model/om_api/barcode.h"
#include "model/om_api/item.h"
#include "model/om_api/size_grid.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_value.h"
#include "screens/simple_form_generator/task.h"
#include "screens/ui_gen/gen_item/ui_gen_item_barcode.h"
#include "store/dao_client/barcode_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "store/dao_sqlite/item_sdao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/services/sqlite_service.h"
#include "support/bench_answer.h"
#include "support/bench_folder.h"

using namespace neska;

namespace {

// Must stay above 1: the fill spreads barcodes with a modulo by this count less one.
const int kBarcodeBenchItems = bench::sized(100'000, 500);
// Used for both colours and sizes, so the first item gets 20 * 20 = 400 barcodes. The form
// benchmark checks for a literal 800 text fields, which has to change along with this.
constexpr int kBarcodeBenchSide = 20;
constexpr const char* kBarcodeBenchFolder = "benchitembarcode";
// Zero until the fill has run; a form request built before that would carry no real item id.
int64_t barcodeBenchItemId = 0;

// Opens the folder on each call but fills it once per process. The flag is set last, after the
// item id is known, so both benchmarks can call this first in either order.
void barcodeBenchFill() {
    static bool filled = false;
    bench::openFolder(kBarcodeBenchFolder);
    if (filled) return;
    bench::check(Count::saveSync("SIZE", kBarcodeBenchSide), "the size count");
    bench::check(Use::save("SIZE", true), "the size option");
    bench::check(Use::save("COLOR", true), "the colour option");
    // Cleared after the count and the two options are written, so that values cached earlier do
    // not reach the size grid and the forms made below.
    CacheService::clear();
    SizeGrid grid = SizeGridLDAO::create().value();
    grid.sizeGridId = "G20";
    grid.names = {"Twenty sizes"};
    grid.sizes.resize(kBarcodeBenchSide);
    for (int s = 0; s < kBarcodeBenchSide; ++s) grid.sizes[static_cast<size_t>(s)] = "S" + std::to_string(s);
    bench::check(SizeGridLDAO::justSaveSync(grid), "the size grid");
    std::string colors;
    // One line per colour, with the line break put before each but the first. The code in front
    // comes from the same call that fills colorId in the barcodes, so the two must change
    // together.
    for (int c = 0; c < kBarcodeBenchSide; ++c)
        colors += (c ? "\r\n" : "") + bench::code("C", c) + "-Colour " + std::to_string(c) + "-255";

    std::vector<Item> items;
    items.reserve(static_cast<size_t>(kBarcodeBenchItems));
    for (int i = 0; i < kBarcodeBenchItems; ++i) {
        Item it;
        it.itemId = bench::code("IT", i);
        it.names = {"Item " + std::to_string(i)};
        it.sizeGridId = "G20";
        it.colorList = colors;
        it.sysUId = "uid-bib-" + std::to_string(i);
        items.push_back(std::move(it));
    }
    bench::check(ItemSDAO().justSaveAllSync(items), "the items");

    // 400 barcodes of the first item, one per colour and size; the rest spread over the others.
    std::vector<Barcode> barcodes;
    // Has to be at least 400, or the first item's form would lack barcodes.
    const int total = bench::sized(100'000, 2'000);
    barcodes.reserve(static_cast<size_t>(total));
    for (int n = 0; n < total; ++n) {
        Barcode b;
        const bool mine = n < kBarcodeBenchSide * kBarcodeBenchSide;
        // Gives 1 up to the item count less one, never 0, so the first item keeps exactly its 400.
        // With 100,000 items, n = 400 goes to item 401 and n = 99,999 wraps to item 1.
        const int item = mine ? 0 : 1 + n % (kBarcodeBenchItems - 1);
        b.itemId = bench::code("IT", item);
        // The quotient picks the colour and the remainder the size, so the first 400 numbers meet
        // each pair once: n = 45 gives colour 2, size S5 and indexOfSize 6, which counts from 1.
        b.colorId = bench::code("C", (n / kBarcodeBenchSide) % kBarcodeBenchSide);
        b.size = "S" + std::to_string(n % kBarcodeBenchSide);
        b.indexOfSize = n % kBarcodeBenchSide + 1;
        b.qty = 1;
        b.barcode = std::to_string(5'400'000'000'000LL + n);
        b.barcodeId = "BC" + std::to_string(n);
        b.sysUId = "uid-bbc-" + std::to_string(n);
        barcodes.push_back(std::move(b));
    }
    bench::check(BarcodeLDAO::justSaveAllSync(barcodes), "the barcodes");
    // Run after the rows are in, since SQLite's planner statistics describe the tables as they are
    // at that moment.
    bench::check(SqliteService::tryExecuteSqlSync("ANALYZE"), "ANALYZE");
    barcodeBenchItemId = ItemLDAO::getByItemIdSync(bench::code("IT", 0)).value()->id;
    filled = true;
}

GenControls barcodeBenchForm(UiGenItemBarcode& screen) {
    GenRequest r;
    r.objectId = barcodeBenchItemId;
    r.parentId = barcodeBenchItemId;
    r.parentTableName = "Item";
    return bench::answerOf(screen.genFormGetControls(r));
}

void BM_ItemBarcodeForm(benchmark::State& state) {
    barcodeBenchFill();
    auto screen = std::make_shared<UiGenItemBarcode>();
    GenControls controls;
    for (auto _ : state) {
        controls = barcodeBenchForm(*screen);
        benchmark::DoNotOptimize(controls);
    }
    size_t fields = 0;
    for (const GenControlPtr& c : controls) fields += c->controlType == GenControlType::textField ? 1 : 0;
    // Checked on the last form built: two text fields for each of the 400 colour and size pairs.
    if (fields != 800) state.SkipWithError(("fields: " + std::to_string(fields)).c_str());
    state.counters["fields"] = static_cast<double>(fields);
}

// Every stored barcode of the form given a new text, saved; the form is built outside the clock.
void BM_ItemBarcodeSave400(benchmark::State& state) {
    barcodeBenchFill();
    auto screen = std::make_shared<UiGenItemBarcode>();
    int64_t round = 0;
    int64_t answer = 0;
    for (auto _ : state) {
        state.PauseTiming();
        GenControls controls = barcodeBenchForm(*screen);
        ++round;
        int n = 0;
        for (const GenControlPtr& c : controls) {
            // Fields that started empty are left alone and do not advance n.
            if (c->controlType != GenControlType::textField || c->initialValue.get<std::string>().empty()) continue;
            // Each round has its own block of 1,000 numbers, so a save never repeats the texts of
            // the round before: round 1 starts at 7000000001000, round 2 at 7000000002000. The
            // stored barcodes start at 5400000000000, well below.
            c->value = GenValue(std::to_string(7'000'000'000'000LL + round * 1000 + n++));
        }
        state.ResumeTiming();
        // The request carries the controls but no item id, so the save goes to the same screen
        // object that built the form.
        answer = bench::answerOf(screen->genFormSave(GenRequest{.controls = controls}));
    }
    if (answer != 1) state.SkipWithError(("refused: " + screen->lastError).c_str());
}

BENCHMARK(BM_ItemBarcodeForm)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<30>);
BENCHMARK(BM_ItemBarcodeSave400)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<10>);

}  // namespace

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
